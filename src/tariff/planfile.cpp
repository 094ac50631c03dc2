/*
 * Reads, lists and partly rewrites tariff plan INI files in the user's plan folder. ReadPlanFile
 * first checks the format version, then reads each field through a FieldReader, which compares
 * numbers with their ranges and records problems in a PlanReadReport, and reads the bands of the
 * seven weekdays and of each special day. ListPlanFiles reads a short summary of each file and
 * groups the plans by provider; ListPlanNames flattens those groups, and DefaultPlanName picks
 * from that list. The one piece of shared state is the accessor pair that SetDefaultPlanOption
 * installs and DefaultPlanName consults. WritePlanRateFile and WritePlanCurrencies change single
 * keys of an existing file.
 */
#include "tariff/planfile.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "common/privatefolders.h"
#include "settings/settings.h"
#include "tariff/planranges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>

namespace {
// Section holding "Versiune", which is checked before any other field is read.
const QString kFormat = QStringLiteral("FormatWPT");
const QString kInfo = QStringLiteral("Info");
const QString kAbonament = QStringLiteral("Abonament");
const QString kZileSpeciale = QStringLiteral("Zile speciale");
// Key used both by the weekday sections and by each special-day section to give that section's
// band count.
const QString kNrPaliere = QStringLiteral("Nr. paliere");
// The lower-case extension; PlanFilePath falls back to a case-insensitive search, and
// ListPlanFiles cuts these four characters off to get the plan's name.
const QString kExt = QStringLiteral(".wp5");

// Both accessors are empty until SetDefaultPlanOption runs. DefaultPlanName tests each one on its
// own and uses the settings store for whichever is missing.
struct DefaultPlanOption {
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};

// A function-local static, so it is built on first use whatever the order in which other files
// initialise.
DefaultPlanOption &defaultOption()
{
    static DefaultPlanOption o;
    return o;
}

// Reads the numeric fields of a plan file against their ranges and keeps a line for every
// field that is not what its range allows.
class FieldReader {
public:
    // Holds references only, so the IniFile and the report must outlive the reader.
    FieldReader(const IniFile &ini, PlanReadReport &report) : m_ini(ini), m_report(report) {}

    // `hard` is what the plan may hold at all (outside it the plan is refused); `range` is what
    // a sound plan holds (outside it the field is reported and kept, or read as `def` when
    // `keep` is false).
    qint64 integer(const QString &section, const QString &key, qint64 def,
                   const PlanRange::Int &range, const PlanRange::Int &hard, bool keep = true)
    {
        // A missing key gives the default without a report line; only values that are present but
        // wrong are reported.
        if (!m_ini.hasKey(section, key))
            return def;
        const QString text = m_ini.readString(section, key);
        qint64 v = 0;
        // Text that is not a whole number only adds a note, so the plan still loads with the
        // default.
        if (!IniFile::parseInt64(text, &v)) {
            note(section, key, text, QStringLiteral("not a whole number, read as %1").arg(def));
            return def;
        }
        // The hard limit is checked first. For example, Culoare passes the whole qint64 range as
        // hard, so it is never refused; a colour outside kColour is noted and, since keep is
        // false, read as 0.
        if (!hard.contains(v)) {
            refuse(section, key, text, QStringLiteral("outside ") + PlanRange::text(hard));
            return def;
        }
        if (!range.contains(v)) {
            note(section, key, text,
                 QStringLiteral("outside ") + PlanRange::text(range) +
                     (keep ? QString() : QStringLiteral(", read as %1").arg(def)));
            return keep ? v : def;
        }
        return v;
    }
    // With hard equal to range, every value outside the range refuses the plan.
    qint64 integer(const QString &section, const QString &key, qint64 def,
                   const PlanRange::Int &range)
    {
        return integer(section, key, def, range, range);
    }

    double real(const QString &section, const QString &key, double def,
                const PlanRange::Real &range)
    {
        if (!m_ini.hasKey(section, key))
            return def;
        const QString text = m_ini.readString(section, key);
        double v = 0;
        // Numeric-looking text that will not parse, such as "1e999", refuses the plan; plain text
        // such as "abc" is only noted and read as the default.
        if (!IniFile::parseReal(text, &v)) {
            // Also infinities and values beyond a double, which parse to nothing.
            if (looksNumeric(text))
                refuse(section, key, text, QStringLiteral("outside ") + PlanRange::text(range));
            else
                note(section, key, text, QStringLiteral("not a number, read as %1").arg(def));
            return def;
        }
        // Reals have no soft range: any value outside it refuses the plan.
        if (!range.contains(v)) {
            refuse(section, key, text, QStringLiteral("outside ") + PlanRange::text(range));
            return def;
        }
        return v;
    }

    bool hasSection(const QString &section) const { return m_ini.hasSection(section); }

private:
    // A number a double cannot hold ("1e999", "inf", "nan"), as opposed to text.
    static bool looksNumeric(const QString &text)
    {
        // Built once. After trimming it accepts forms such as "1.", ".5", "-2e5", "INF" and "nan".
        static const QRegularExpression number(
            QStringLiteral(
                "^[+-]?(([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?|inf|infinity|nan)$"),
            QRegularExpression::CaseInsensitiveOption);
        return number.match(text.trimmed()).hasMatch();
    }
    static QString line(const QString &section, const QString &key, const QString &text,
                        const QString &reason)
    {
        // A value longer than 40 characters is cut to 40 followed by "...", which keeps each
        // report line short.
        const QString shown = text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
        return QStringLiteral("field: [%1] %2=%3: %4").arg(section, key, shown, reason);
    }
    void note(const QString &section, const QString &key, const QString &text,
              const QString &reason)
    {
        m_report.fields << line(section, key, text, reason);
    }
    void refuse(const QString &section, const QString &key, const QString &text,
                const QString &reason)
    {
        const QString l = line(section, key, text, reason);
        // Every refused field is also listed with the suffix, but `refusal` keeps only the first,
        // so the first refused field is the one that explains the failure.
        m_report.fields << l + QStringLiteral(" (the plan cannot be used)");
        if (m_report.refusal.isEmpty())
            m_report.refusal = l;
    }

    const IniFile &m_ini;
    PlanReadReport &m_report;
};

TPalier readBand(FieldReader &r, const IniFile &ini, const QString &section)
{
    using namespace PlanRange;
    // A colour is never refused, and the period's limits are those of qint32, so the casts below
    // cannot truncate a value that was accepted.
    constexpr Int anyInt{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    constexpr Int int32{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    TPalier b;
    b.Descriere = ini.readString(section, QStringLiteral("Descriere"));
    b.Inceput = r.real(section, QStringLiteral("Inceput"), 0, kTimeOfDay);
    // The stored end is exclusive; keep the last second that still belongs to the band.
    b.Sfarsit = r.real(section, QStringLiteral("Sfarsit"), 0, kTimeOfDay) + 1.0 - dt::kSecond;
    b.ValoareImpuls = r.real(section, QStringLiteral("Valoare impuls"), 0, kValue);
    // A period below 1 is priced as 1 and the plan still loads; `plan check` names the band.
    b.PerTaxare = qint32(r.integer(section, QStringLiteral("Per. taxare"), 0, int32));
    // keep=false: a colour outside kColour loads as 0 and is noted.
    b.Culoare = qint32(r.integer(section, QStringLiteral("Culoare"), 0, kColour, anyInt, false));
    return b;
}

TPalierList readBands(FieldReader &r, const IniFile &ini, const QString &section)
{
    TPalierList bands;
    // A count outside kBandCount refuses the plan, and the loop then reads no bands.
    const qint64 count = r.integer(section, kNrPaliere, 0, PlanRange::kBandCount);
    // Bands are numbered from 0; a count beyond the sections the file holds adds nothing.
    for (qint64 i = 0; i < count; ++i) {
        const QString band = section + QLatin1Char('_') + QString::number(i);
        // Reading stops at the first gap: a count of 5 with sections _0, _1 and _3 yields two
        // bands.
        if (!r.hasSection(band))
            break;
        bands.append(readBand(r, ini, band));
    }
    return bands;
}

// The exchange sort the plan manager has always used; equal keys may change places.
template <typename T, typename Key> void exchangeSort(QList<T> &items, Key key)
{
    // Each item is compared with every earlier one and swapped whenever the earlier key is
    // greater, which leaves the list ascending. The comparison is case-sensitive, so "a" sorts
    // after "Z".
    for (qsizetype i = 0; i < items.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (QString::compare(key(items[j]), key(items[i]), Qt::CaseSensitive) > 0)
                items.swapItemsAt(j, i);
}
} // namespace

namespace PlanKeys {
// The order matches the indexes of TPlanData::Zile and PlanDocument::days, 0 being Monday.
const QStringList &daySections()
{
    static const QStringList names = {
        QStringLiteral("Luni"),     QStringLiteral("Marti"),  QStringLiteral("Miercuri"),
        QStringLiteral("Joi"),      QStringLiteral("Vineri"), QStringLiteral("Sambata"),
        QStringLiteral("Duminica"),
    };
    return names;
}
} // namespace PlanKeys

bool PlanVersionAccepted(const QString &version)
{
    if (version.isEmpty())
        return false;
    // An ordinal byte comparison: "1.0", "1.5" and "2" pass, "0.9" fails, and "1" fails too
    // because a prefix sorts before the longer text.
    return QByteArray(kPlanFormatVersion) <= version.toUtf8();
}

QString ReadPlanVersion(const QString &path)
{
    const IniFile ini(path);
    return ini.readString(kFormat, QStringLiteral("Versiune"));
}

bool IsValidPlanName(const QString &name)
{
    // The NUL test guards against a name that would be cut short when passed on as a file name.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

QString PlanFilePath(const QString &name)
{
    const QString folder = Paths::planFolder();
    const QString exact = folder + QLatin1Char('/') + name + kExt;
    // isFile, so a folder that happens to carry the plan's name is not taken for it.
    if (QFileInfo(exact).isFile())
        return exact;
    // Files copied from other systems may be named "X.WP5" or "x.wp5": the plan's name matches
    // them whatever the letter case; of several, the first in name order.
    const QString wanted = name + kExt;
    QStringList matches;
    for (const QString &file : QDir(folder).entryList(
             {QStringLiteral("*.wp5")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            matches << file;
    // With no match the exact path is returned even though no file is there, so callers can test
    // it or create it.
    return matches.isEmpty() ? exact : folder + QLatin1Char('/') + matches.first();
}

bool ReadPlanFile(const QString &path, TPlanData &plan, PlanReadReport *report)
{
    PlanReadReport local;
    // A local report stands in when the caller passes none, so the FieldReader always has
    // somewhere to write.
    PlanReadReport &rep = report ? *report : local;
    // Both outputs are reset first, so nothing from an earlier read survives a failed one.
    rep = PlanReadReport{};
    plan = TPlanData{};
    const IniFile ini(path);
    const QString version = ini.readString(kFormat, QStringLiteral("Versiune"));
    if (!PlanVersionAccepted(version)) {
        // A version refusal leaves `fields` empty and `plan` at its defaults.
        rep.refusal = version.isEmpty()
                          ? QStringLiteral("version: missing")
                          : QStringLiteral("version: %1 is older than %2")
                                .arg(version, QString::fromLatin1(kPlanFormatVersion));
        return false;
    }

    using namespace PlanRange;
    FieldReader r(ini, rep);
    plan.Descriere = ini.readString(kInfo, QStringLiteral("Descriere"));
    plan.Realizator = ini.readString(kInfo, QStringLiteral("Realizator"));
    plan.Comentarii = ini.readString(kInfo, QStringLiteral("Comentarii"));
    // Every accepted value other than 1 reads as a time plan.
    plan.Tip = r.integer(kInfo, QStringLiteral("Tip abonament"), 0, kPlanType) == 1
                   ? PlanType::Traffic
                   : PlanType::Time;
    plan.MonedaCalcul = CurrencyCode(ini.readString(kInfo, QStringLiteral("Moneda calcul")));
    plan.MonedaAfisare = CurrencyCode(ini.readString(kInfo, QStringLiteral("Moneda afisare")));
    // Decimals outside kDecimals but within 0..kMaxReadDecimals are kept and noted; beyond that
    // the plan is refused.
    constexpr Int readDecimals{0, kMaxReadDecimals};
    plan.ZecimaleMC =
        int(r.integer(kInfo, QStringLiteral("ZecimaleMC"), 0, kDecimals, readDecimals));
    plan.ZecimaleMA =
        int(r.integer(kInfo, QStringLiteral("ZecimaleMA"), 0, kDecimals, readDecimals));
    plan.Paritate = r.real(kInfo, QStringLiteral("Paritate"), 1.0, kRate);
    plan.IncludeTVA = ini.readBool(kInfo, QStringLiteral("IncludeTVA"), true);
    plan.TVA = int(r.integer(kInfo, QStringLiteral("TVA"), 0, kVat));
    plan.IaCurs = ini.readBool(kInfo, QStringLiteral("Ia curs"), true);
    plan.ZiFacturare =
        int(r.integer(kAbonament, QStringLiteral("Zi facturare"), 31, kInvoicingDay));
    plan.PretAbonament = r.real(kAbonament, QStringLiteral("Pret abonament"), 0, kPrice);
    // Minutes and seconds are checked softly against their own ranges but hard against
    // kIncludedHours, so a count beyond kIncludedMinutes is noted and kept while it stays within
    // kIncludedHours. The three parts are summed into one span.
    plan.TimpInclus =
        double(r.integer(kAbonament, QStringLiteral("Ore incluse"), 0, kIncludedHours)) *
            dt::kHour +
        double(r.integer(kAbonament, QStringLiteral("Minute incluse"), 0, kIncludedMinutes,
                         kIncludedHours)) *
            dt::kMinute +
        double(r.integer(kAbonament, QStringLiteral("Secunde incluse"), 0, kIncludedSeconds,
                         kIncludedHours)) *
            dt::kSecond;
    plan.KBInclusi = r.integer(kAbonament, QStringLiteral("KB inclusi"), 0, kIncludedKB);

    for (int d = 0; d < 7; ++d)
        plan.Zile[d] = readBands(r, ini, PlanKeys::daySections().at(d));

    const qint64 specials = r.integer(kZileSpeciale, QStringLiteral("Nr"), 0, kSpecialDayCount);
    for (qint64 i = 0; i < specials; ++i) {
        const QString section = QStringLiteral("ZiSpeciala_") + QString::number(i);
        // A special day and its band list are appended together, which keeps ZileSpeciale and
        // PaliereSpeciale the same length; a missing section ends the list.
        if (!r.hasSection(section))
            break;
        TZiSpeciala day;
        day.Descriere = ini.readString(section, QStringLiteral("Descriere"));
        day.Data = r.real(section, QStringLiteral("Data"), 0, kDate);
        day.FiecareAn = ini.readBool(section, QStringLiteral("Fiecare an"), true);
        plan.ZileSpeciale.append(day);
        plan.PaliereSpeciale.append(readBands(r, ini, section));
    }
    // Fields after the first refusal are still read, so the report lists every problem; only at
    // the end is the plan cleared.
    if (!rep.refusal.isEmpty()) {
        plan = TPlanData{};
        return false;
    }
    return true;
}

void ReadPlanSummaryFile(const QString &path, TWPTFileInfo &info)
{
    const IniFile ini(path);
    // A summary runs no range checks. A failed version test clears the text fields and IaCurs but
    // keeps Nume, so the file still appears in lists.
    if (!PlanVersionAccepted(ini.readString(kFormat, QStringLiteral("Versiune")))) {
        info.Provider.clear();
        info.Descriere.clear();
        info.Realizator.clear();
        info.Comentarii.clear();
        info.IaCurs = false;
        return;
    }
    info.Provider = ini.readString(kInfo, QStringLiteral("Provider"));
    info.Descriere = ini.readString(kInfo, QStringLiteral("Descriere"));
    info.Realizator = ini.readString(kInfo, QStringLiteral("Realizator"));
    info.Comentarii = ini.readString(kInfo, QStringLiteral("Comentarii"))
                          .replace(QLatin1Char('|'), QLatin1String("\r\n"));
    info.IaCurs = ini.readBool(kInfo, QStringLiteral("Ia curs"), true);
}

void ReadPlanSummary(TWPTFileInfo &info)
{
    if (!IsValidPlanName(info.Nume)) {
        // An invalid name is read through an empty path instead of one built from it, so a name
        // with separators never reaches the plan folder.
        ReadPlanSummaryFile(QString(), info);
        return;
    }
    ReadPlanSummaryFile(PlanFilePath(info.Nume), info);
}

bool PlanExists(const QString &name)
{
    return IsValidPlanName(name) && QFileInfo(PlanFilePath(name)).isFile();
}

void ListPlanFiles(const QString &folder, VWPTFileInfoRoot &groups)
{
    groups.clear();
    const QDir dir(folder);
    const QStringList files = dir.entryList(
        {QStringLiteral("*.wp5")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &file : files) {
        TWPTFileInfo info;
        info.Nume = file.left(file.size() - 4);
        ReadPlanSummaryFile(dir.filePath(file), info);
        qsizetype g = 0;
        // Providers are matched without regard to letter case.
        while (g < groups.size() &&
               QString::compare(groups[g].Nume, info.Provider, Qt::CaseInsensitive) != 0)
            ++g;
        if (g == groups.size()) {
            TWPTFileInfoRoot root;
            root.Nume = info.Provider.trimmed().isEmpty() ? info.Descriere : info.Provider;
            groups.append(root);
        }
        groups[g].Fisiere.append(info);
    }
    // Groups are sorted by name, then each group's plans by description.
    exchangeSort(groups, [](const TWPTFileInfoRoot &r) -> const QString & { return r.Nume; });
    for (TWPTFileInfoRoot &root : groups)
        exchangeSort(root.Fisiere,
                     [](const TWPTFileInfo &f) -> const QString & { return f.Descriere; });
}

void ListPlanNames(const QString &folder, QStringList &names)
{
    names.clear();
    VWPTFileInfoRoot groups;
    ListPlanFiles(folder, groups);
    for (const TWPTFileInfoRoot &root : groups)
        for (const TWPTFileInfo &f : root.Fisiere)
            names.append(f.Nume);
}

void SetDefaultPlanOption(std::function<QString()> get, std::function<void(const QString &)> set)
{
    defaultOption().get = std::move(get);
    defaultOption().set = std::move(set);
}

QString DefaultPlanName()
{
    DefaultPlanOption &o = defaultOption();
    const QString option = QStringLiteral("TarifImplicit");
    // An installed accessor takes the place of the settings store.
    const QString current = o.get ? o.get() : Settings().getString(option);
    if (PlanExists(current))
        return current;
    QStringList names;
    ListPlanNames(Paths::planFolder(), names);
    if (names.isEmpty())
        return {};
    // The first name in sorted order is stored, so the next call finds it through PlanExists.
    if (o.set)
        o.set(names.first());
    else
        Settings().setString(option, names.first());
    return names.first();
}

QString CurrencyCode(const QString &text)
{
    // " (" is tried first so that "EUR (Euro)" gives "EUR" and not "EUR "; "USD(x)" falls through
    // to the bare parenthesis.
    qsizetype at = text.indexOf(QLatin1String(" ("));
    if (at < 0)
        at = text.indexOf(QLatin1Char('('));
    return at < 0 ? text : text.left(at);
}

bool WritePlanRate(const QString &name, double rate)
{
    if (!IsValidPlanName(name))
        return false;
    return WritePlanRateFile(PlanFilePath(name), rate);
}

bool WritePlanRateFile(const QString &path, double rate)
{
    // The file must already exist: a rate alone never creates a plan.
    if (!QFileInfo(path).isFile())
        return false;
    IniFile ini(path);
    if (!ini.readable())
        return false;
    ini.writeReal(kInfo, QStringLiteral("Paritate"), rate);
    return ini.save();
}

bool WritePlanCurrencies(const QString &name, const QString &currencyText)
{
    if (!PlanExists(name))
        return false;
    IniFile ini(PlanFilePath(name));
    if (!ini.readable())
        return false;
    // A text the file refuses (a line break) leaves the plan as it was.
    if (!ini.writeString(kInfo, QStringLiteral("Moneda afisare"), currencyText) ||
        !ini.writeString(kInfo, QStringLiteral("Moneda calcul"), currencyText))
        return false;
    // Both currencies are now the same, so the rate between them is 1.
    ini.writeInteger(kInfo, QStringLiteral("Paritate"), 1);
    return ini.save();
}

void EnsureUserPlans()
{
    const QString target = Paths::planFolder();
    const QStringList filter = {QStringLiteral("*.wp5")};
    // Any plan file, hidden ones included, means the user already has plans, and nothing is
    // copied.
    if (!QDir(target).entryList(filter, QDir::Files | QDir::Hidden).isEmpty())
        return;
    MakePrivatePath(target);
    const QDir source(Paths::shippedPlanFolder());
    for (const QString &file : source.entryList(filter, QDir::Files)) {
        const QString copy = target + QLatin1Char('/') + file;
        // Installed files are read-only; the user's copies are edited and rewritten.
        if (QFile::copy(source.filePath(file), copy))
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther);
    }
}
