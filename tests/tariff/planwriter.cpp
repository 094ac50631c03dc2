/*
 * Writes plan files for tests as INI-style text with fixed section and key order. TestPlan::text
 * builds the whole file: an optional format section, then Info and Abonament, then one section per
 * weekday with numbered band sections under it, and finally the special days with their own bands.
 * Times and dates go through the dt encoders and IniFile::formatReal, so they are stored as real
 * numbers. WriteTestPlanBytes saves the bytes as NAME.wp5 in the plan folder and creates the
 * folder first.
 */
#include "tariff/planwriter.h"

#include "common/datetime.h"
#include "common/inifile.h"
#include "common/paths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

namespace {
// Converts "HH:mm:ss" text, or "HH:mm" when seconds are missing, into the real-number time text.
// An empty string gives "0".
QString timeReal(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("HH:mm"));
    return IniFile::formatReal(dt::encodeTime(t.hour(), t.minute(), t.second()));
}

// Appends one band section named by the caller, such as "Luni_0". The last key is derived from the
// period: a period of 60 writes 421.
void appendBand(QString &out, const QString &section, const TestBand &b)
{
    out +=
        QStringLiteral("[%1]\nDescriere=%2\nInceput=%3\nSfarsit=%4\nValoare impuls=%5\n"
                       "Per. taxare=%6\nCuloare=%7\n\n")
            .arg(section, b.name, timeReal(b.start), timeReal(b.end), IniFile::formatReal(b.value))
            .arg(b.period)
            .arg(b.period * 7 + 1);
}
} // namespace

// Copies the same band list into all seven weekday slots and replaces what they held.
void TestPlan::everyDay(const QList<TestBand> &bands)
{
    for (auto &d : days)
        d = bands;
}

QByteArray TestPlan::text() const
{
    static const char *names[] = {"Luni",   "Marti",   "Miercuri", "Joi",
                                  "Vineri", "Sambata", "Duminica"};
    QString out;
    // A null version leaves out the format section. An empty but non-null version still writes it.
    if (!version.isNull())
        out += QStringLiteral("[FormatWPT]\nVersiune=%1\n\n").arg(version);
    // Each arg fills the lowest remaining placeholder. %5 appears twice, so both decimals keys get
    // the same value.
    out += QStringLiteral("[Info]\nProvider=%1\nDescriere=%2\nRealizator=Tests\nComentarii=a|b\n"
                          "Tip abonament=%3\nMoneda afisare=%4\nZecimaleMA=%5\nMoneda calcul=%6\n"
                          "ZecimaleMC=%5\nParitate=%7\nIncludeTVA=%8\nTVA=%9\nIa curs=0\n\n")
               .arg(provider, description)
               .arg(type)
               .arg(currencyMA)
               .arg(decimals)
               .arg(currencyMC, rate)
               .arg(addVat ? 1 : 0)
               .arg(vat);
    out += QStringLiteral("[Abonament]\nZi facturare=%1\nPret abonament=10\n").arg(invoicingDay);
    // Type 0 writes included seconds, with hours and minutes fixed at 0. Any other type writes
    // included KB instead.
    if (type == 0)
        out += QStringLiteral("Ore incluse=0\nMinute incluse=0\nSecunde incluse=%1\n\n")
                   .arg(includedSeconds);
    else
        out += QStringLiteral("KB inclusi=%1\n\n").arg(includedKB);
    for (int d = 0; d < 7; ++d) {
        const QString day = QString::fromLatin1(names[d]);
        // Writes the band count before the bands. Each band section is named after the day with a
        // zero-based suffix, for example "Luni_0", "Luni_1".
        out += QStringLiteral("[%1]\nNr. paliere=%2\n\n").arg(day).arg(days[d].size());
        for (int i = 0; i < days[d].size(); ++i)
            appendBand(out, day + QLatin1Char('_') + QString::number(i), days[d][i]);
    }
    out += QStringLiteral("[Zile speciale]\nNr=%1\n\n").arg(specials.size());
    for (int s = 0; s < specials.size(); ++s) {
        const TestSpecial &sp = specials[s];
        // The date must be ISO "YYYY-MM-DD". It is stored as a real through dt::encodeDate.
        const QDate date = QDate::fromString(sp.date, Qt::ISODate);
        const QString section = QStringLiteral("ZiSpeciala_") + QString::number(s);
        out += QStringLiteral("[%1]\nDescriere=%2\nData=%3\nFiecare an=%4\nNr. paliere=%5\n\n")
                   .arg(section, sp.name,
                        IniFile::formatReal(dt::encodeDate(date.year(), date.month(), date.day())))
                   .arg(sp.everyYear ? 1 : 0)
                   .arg(sp.bands.size());
        for (int i = 0; i < sp.bands.size(); ++i)
            appendBand(out, section + QLatin1Char('_') + QString::number(i), sp.bands[i]);
    }
    // The text is encoded as UTF-8, so non-ASCII descriptions such as "Ștefan" reach the file.
    return out.toUtf8();
}

// Truncate replaces any earlier file with the same name, so a loop that writes "rnd" again and
// again leaves only the latest plan.
QString WriteTestPlanBytes(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(Paths::planFolder());
    const QString path = Paths::planFolder() + QLatin1Char('/') + name + QStringLiteral(".wp5");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

QString WriteTestPlan(const QString &name, const TestPlan &plan)
{
    return WriteTestPlanBytes(name, plan.text());
}

// Deletes the plan folder with everything in it and recreates it empty.
void ClearPlanFolder()
{
    QDir(Paths::planFolder()).removeRecursively();
    QDir().mkpath(Paths::planFolder());
}
