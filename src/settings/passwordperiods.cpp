/*
 * Tests times of day against the password periods and moves the period list to and from an INI
 * file. PasswordPeriods() is the single process-wide list: LoadSettings fills it through
 * ReadPasswordPeriods and SaveSettings writes it through WritePasswordPeriods. Writing first
 * erases item sections beyond the new count, so rows removed in the window stay removed.
 */
#include "settings/passwordperiods.h"

#include "common/inifile.h"
#include "settings/options.h"

namespace {
const QString kList = QStringLiteral("lv");
const QString kItems = QStringLiteral("Items");
const QString kStart = QStringLiteral("Timp1");
const QString kEnd = QStringLiteral("Timp2");

QString itemSection(int i)
{
    return QStringLiteral("Item") + QString::number(i);
}
} // namespace

bool PeriodCovers(const TPasswordPeriod &period, TDateTime timeOfDay)
{
    // Compared to the second, as the times are shown.
    const int start = dt::secondOfDay(period.start);
    // Example: start 22:00 is 79200 and end 06:00 is 21600; because the end is before the start,
    // the wrap branch runs. In that case 23:30 (84600) and 03:00 (10800) pass, but 12:00 (43200)
    // does not.
    const int end = dt::secondOfDay(period.end);
    const int now = dt::secondOfDay(timeOfDay);
    // Two default periods (both 0) therefore cover every moment.
    if (start == end)
        return true;
    if (end > start)
        return start <= now && now <= end;
    return now >= start || now <= end;
}

bool AnyPeriodCovers(const QList<TPasswordPeriod> &periods, TDateTime timeOfDay)
{
    for (const TPasswordPeriod &p : periods) {
        if (PeriodCovers(p, timeOfDay))
            return true;
    }
    return false;
}

QList<TPasswordPeriod> ReadPasswordPeriods(const QString &path)
{
    QList<TPasswordPeriod> out;
    const IniFile ini(path);
    // A missing count reads as -1, so the loop does not run and the list is empty; the 100000 cap
    // bounds the loop against an absurd count.
    const qint64 count = ini.readInt64(kList, kItems, -1);
    for (qint64 i = 0; i < count && i < 100000; ++i) {
        const QString section = itemSection(int(i));
        TPasswordPeriod p;
        // A missing key defaults to "0" (midnight) and is kept; only a value that fails to convert
        // ends the read.
        if (!ParseRealLenient(ini.readString(section, kStart, QStringLiteral("0")), &p.start) ||
            !ParseRealLenient(ini.readString(section, kEnd, QStringLiteral("0")), &p.end))
            break;
        out.append(p);
    }
    return out;
}

bool WritePasswordPeriods(const QString &path, const QList<TPasswordPeriod> &periods)
{
    IniFile ini(path);
    // Returning before any write leaves an unreadable existing file intact.
    if (!ini.readable())
        return false;
    // Rows deleted since the last save must not come back.
    const qint64 old = ini.readInt64(kList, kItems, -1);
    // Example: 5 rows before and 3 now erases Item3 and Item4.
    for (qint64 i = periods.size(); i < old && i < 100000; ++i)
        ini.eraseSection(itemSection(int(i)));
    ini.writeInteger(kList, kItems, periods.size());
    for (int i = 0; i < periods.size(); ++i) {
        ini.writeReal(itemSection(i), kStart, periods[i].start);
        ini.writeReal(itemSection(i), kEnd, periods[i].end);
    }
    return ini.save();
}

QList<TPasswordPeriod> &PasswordPeriods()
{
    // Shared, unsynchronised state, used only from the user-interface thread like the store.
    static QList<TPasswordPeriod> periods;
    return periods;
}
