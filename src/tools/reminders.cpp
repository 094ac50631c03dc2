/*
 * Reads and writes the reminder list as an INI file holding an "Items" count and one "ItemN"
 * section per entry, and picks the reminder that is due. load clears the list, reads up to
 * kMaxItems numbered sections in order, and cuts date to a whole day and time to a time of day, so
 * check can compare their sum with a moment. save writes the list back and stops at the first
 * failed write. The two text helpers build the caption and the one-line message of a list row.
 */
#include "tools/reminders.h"

#include "common/filebounds.h"
#include "common/format.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "tools/tooltexts.h"

#include <algorithm>

namespace {
const QString kSection = QStringLiteral("Reminder");
// Caps both the count read and the count written, so a huge "Items" value cannot make load loop
// that many times.
constexpr int kMaxItems = 1000;

// "." as written; "," from files of builds that wrote the locale's separator.
bool readNumber(const IniFile &ini, const QString &section, const QString &key, double *value)
{
    QString text = ini.readString(section, key).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // A value that parses but fails IsCalendarMoment also counts as unreadable, and the caller
    // then falls back to its default taken from now.
    return IniFile::parseReal(text, value) && IsCalendarMoment(*value);
}
} // namespace

QString ReminderList::filePath()
{
    return SettingsFilePath(QStringLiteral("WPRem.dat"));
}

bool ReminderList::load(const QString &path, TDateTime now)
{
    // Cleared first, so a failed or partial read never leaves entries from an earlier load.
    items.clear();
    IniFile ini(path);
    const int count =
        std::clamp(ini.readInteger(kSection, QStringLiteral("Items"), 0), 0, kMaxItems);
    for (int i = 0; i < count; ++i) {
        const QString s = QStringLiteral("Item") + QString::number(i);
        // Stops at the first gap: with Items=5 and Item2 missing, only Item0 and Item1 are kept,
        // even if Item3 exists.
        if (!ini.hasSection(s))
            break;
        TReminderObj r;
        // Any value other than 1, a missing key included, reads as AtMoment.
        r.kind = ini.readInteger(s, QStringLiteral("Tip eveniment"), 0) == 1
                     ? TReminderObj::NextConnection
                     : TReminderObj::AtMoment;
        r.message = UnescapeLines(ini.readString(s, QStringLiteral("Eveniment")));
        if (!readNumber(ini, s, QStringLiteral("Data"), &r.date))
            r.date = dt::dateOf(now);
        if (!readNumber(ini, s, QStringLiteral("Timp"), &r.time))
            r.time = dt::timeOf(now);
        // Whole day and time of day, so that a check is one sum.
        r.date = dt::dateOf(r.date);
        r.time = dt::timeOf(r.time);
        // A missing "Activ" key reads as inactive.
        r.active = ini.readBool(s, QStringLiteral("Activ"), false);
        items.append(r);
    }
    // The entries read so far stay in items whether this returns true or false.
    return ini.readable();
}

bool ReminderList::save(const QString &path) const
{
    IniFile ini(path);
    ini.clear();
    // With more than 1000 entries only the first 1000 are written, matching load's cap.
    const int count = int(std::min<qsizetype>(items.size(), kMaxItems));
    bool ok = ini.writeInteger(kSection, QStringLiteral("Items"), count);
    // The loop stops at the first failed write, and the function then returns false without
    // calling ini.save.
    for (int i = 0; i < count && ok; ++i) {
        const QString s = QStringLiteral("Item") + QString::number(i);
        const TReminderObj &r = items[i];
        ok = ini.writeInteger(s, QStringLiteral("Tip eveniment"), r.kind) &&
             ini.writeString(s, QStringLiteral("Eveniment"), EscapeLines(r.message)) &&
             ini.writeReal(s, QStringLiteral("Data"), r.date) &&
             ini.writeReal(s, QStringLiteral("Timp"), r.time) &&
             ini.writeBool(s, QStringLiteral("Activ"), r.active);
    }
    return ok && ini.save();
}

int ReminderList::check(TDateTime now, TDateTime onlineSince) const
{
    const qsizetype n = items.size();
    // Walks in list order, so when several are due the one earliest in the list wins.
    for (qsizetype i = 0; i < n; ++i) {
        const TReminderObj &r = items[i];
        if (!r.active)
            continue;
        if (r.kind == TReminderObj::NextConnection) {
            // Due only while online and only when saved strictly before the connection came up, so
            // one saved during the current connection waits for the next; date and time both 0
            // give a sum of 0, which is below any positive onlineSince.
            if (onlineSince > 0 && r.date + r.time < onlineSince)
                return int(i);
        } else if (now >= r.date + r.time) {
            return int(i);
        }
    }
    return -1;
}

QString ReminderCaption(const TReminderObj &r)
{
    if (r.kind == TReminderObj::NextConnection)
        return ReminderText("ID_NEXT_CONNECTION");
    return FormatShortDate(r.date) + QStringLiteral(", ") + FormatTimeOfDay(r.time);
}

QString ReminderMessageLine(const TReminderObj &r)
{
    QString line = r.message;
    // "\r\n" is replaced before its single characters, so one such line break becomes one " ; "
    // rather than two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ; "));
    line.replace(QLatin1Char('\n'), QStringLiteral(" ; "));
    line.replace(QLatin1Char('\r'), QStringLiteral(" ; "));
    return line;
}
