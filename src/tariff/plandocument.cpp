/*
 * Reads, checks, converts and writes tariff plan documents kept as INI files. The sections are
 * FormatWPT with the version, Info, Abonament, one section per weekday, "Zile speciale" with the
 * count, ZiSpeciala_N for each special day, and OWNER_N for each band. ReadPlanDocument fills a
 * PlanDocument from the file. ValidatePlanDocument lists every field outside its PlanRange.
 * WritePlanDocument refuses any document with a problem and otherwise rewrites the whole file.
 * ToPlanData turns a document into the TPlanData used for pricing, rounding reals as the file
 * would keep them and moving each band's end to its last second.
 */
#include "tariff/plandocument.h"

#include "common/datetime.h"
#include "common/inifile.h"
#include "tariff/planranges.h"

#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {
const QString kFormat = QStringLiteral("FormatWPT");
const QString kInfo = QStringLiteral("Info");
const QString kAbonament = QStringLiteral("Abonament");
const QString kZileSpeciale = QStringLiteral("Zile speciale");
const QString kNrPaliere = QStringLiteral("Nr. paliere");
const QString kDescriere = QStringLiteral("Descriere");

// For example, 5000000000 does not fit in 32 bits and becomes 0.
qint32 toInt32(qint64 v)
{
    // A value a band cannot hold reads as 0, which the validator names.
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()
               ? qint32(v)
               : 0;
}

// Numbers that do not parse read as their defaults, the rest as they are.
TPalierList readBands(const IniFile &ini, const QString &section, const IniFile::Section &owner)
{
    TPalierList bands;
    const qint64 count = owner.readInt64("Nr. paliere", 0);
    // The loop reads at most one band more than kBandCount.max, so a file with too many bands
    // gives a list the validator reports under "Nr. paliere". It stops at the first missing
    // section, so bands after a gap are dropped and a count larger than the sections present just
    // gives fewer bands.
    for (qint64 i = 0; i < count && i <= PlanRange::kBandCount.max; ++i) {
        const IniFile::Section s = ini.section(section + QLatin1Char('_') + QString::number(i));
        if (!s.exists())
            break;
        TPalier b;
        b.Descriere = s.readString("Descriere");
        b.Inceput = s.readReal("Inceput", 0);
        b.Sfarsit = s.readReal("Sfarsit", 0);
        b.ValoareImpuls = s.readReal("Valoare impuls", 0);
        b.PerTaxare = toInt32(s.readInt64("Per. taxare", 0));
        b.Culoare = toInt32(s.readInt64("Culoare", 0));
        bands.append(b);
    }
    return bands;
}

QString bandSection(const QString &owner, qsizetype band)
{
    // For example, bandSection("ZiSpeciala_3", 2) gives "ZiSpeciala_3_2".
    return owner + QLatin1Char('_') + QString::number(band);
}

QString specialSection(qsizetype day)
{
    return QStringLiteral("ZiSpeciala_") + QString::number(day);
}

// A real as the file keeps it (15 significant digits), so the engine sees what a reload gives.
double stored(double v)
{
    if (!std::isfinite(v))
        return 0;
    // A value whose shortest exact text has at most 15 digits is that text: it reads back as it is.
    char shortest[32];
    const auto end =
        std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::scientific).ptr;
    // Only the mantissa's digits count; the sign, the point and the exponent do not. For 0.1 the
    // text is "1e-01", one digit, so 0.1 is returned unchanged.
    const auto digits = std::count_if(shortest, std::find(shortest, end, 'e'),
                                      [](char c) { return c >= '0' && c <= '9'; });
    if (digits <= 15)
        return v;
    // Any other is read back from the text the writer makes of it (a value halfway between two
    // 15-digit texts is written as the plan files always had it).
    double r = 0;
    // For example, 1.0/3 has the 16-digit shortest text "3.333333333333333e-01", so it becomes the
    // value parsed from its 15-digit written form.
    IniFile::parseReal(IniFile::formatReal(v), &r);
    return r;
}

QString storedComments(const QString &comments)
{
    QString c = comments;
    // CRLF is replaced first so that it becomes one bar, not two. For example, "a\r\nb\nc" becomes
    // "a|b|c"; ReadPlanDocument turns each '|' back into '\n'.
    c.replace(QLatin1String("\r\n"), QLatin1String("|"));
    c.replace(QLatin1Char('\n'), QLatin1Char('|'));
    c.replace(QLatin1Char('\r'), QLatin1Char('|'));
    return c;
}

// Collects one PlanProblem for each field out of range or unwritable. A section can be given as a
// name or as a callable that makes it, and the nameOf overloads choose between the two.
class Validator {
public:
    explicit Validator(QList<PlanProblem> &out) : m_out(out) {}

    // `section` is the section's name or what makes it: a band's name is made only for a field
    // found at fault.
    template <class Section>
    void integer(const Section &section, const QString &key, qint64 v, const PlanRange::Int &r)
    {
        if (!r.contains(v))
            add(nameOf(section), key, QString::number(v),
                QStringLiteral("outside ") + PlanRange::text(r));
    }
    template <class Section>
    void real(const Section &section, const QString &key, double v, const PlanRange::Real &r)
    {
        if (!r.contains(v))
            add(nameOf(section), key, IniFile::formatReal(v),
                QStringLiteral("outside ") + PlanRange::text(r));
    }
    template <class Section> void line(const Section &section, const QString &key, const QString &v)
    {
        if (!IniFile::validValue(v))
            add(nameOf(section), key, v.simplified(),
                QStringLiteral("a line break or a character "
                               "the file cannot hold"));
    }
    void bands(const QString &owner, const TPalierList &list)
    {
        using namespace PlanRange;
        // The check uses the list's real size, which is the count the writer stores.
        integer(owner, kNrPaliere, list.size(), kBandCount);
        for (qsizetype i = 0; i < list.size(); ++i) {
            const TPalier &b = list[i];
            const auto s = [&owner, i] { return bandSection(owner, i); };
            line(s, kDescriere, b.Descriere);
            // Times of day are written without the date: a start at 1 would be midnight again.
            real(s, QStringLiteral("Inceput"), b.Inceput, Real{0, 1.0 - dt::kSecond / 2});
            real(s, QStringLiteral("Sfarsit"), b.Sfarsit, kTimeOfDay);
            real(s, QStringLiteral("Valoare impuls"), b.ValoareImpuls, kValue);
            integer(s, QStringLiteral("Per. taxare"), b.PerTaxare, kPeriod);
            integer(s, QStringLiteral("Culoare"), b.Culoare, kColour);
        }
    }

private:
    static const QString &nameOf(const QString &section) { return section; }
    // Lambdas pick this template and are called only when a problem is added; a QString picks the
    // overload above.
    template <class Make> static QString nameOf(const Make &make) { return make(); }
    void add(const QString &section, const QString &key, const QString &value,
             const QString &reason)
    {
        m_out.append({section, key, value, reason});
    }
    QList<PlanProblem> &m_out;
};
} // namespace

// The reals are compared exactly, with no tolerance.
bool operator==(const TPalier &a, const TPalier &b)
{
    return a.Descriere == b.Descriere && a.Inceput == b.Inceput && a.Sfarsit == b.Sfarsit &&
           a.PerTaxare == b.PerTaxare && a.ValoareImpuls == b.ValoareImpuls &&
           a.Culoare == b.Culoare;
}

bool operator==(const TZiSpeciala &a, const TZiSpeciala &b)
{
    return a.Descriere == b.Descriere && a.Data == b.Data && a.FiecareAn == b.FiecareAn;
}

PlanDocument NewPlanDocument(const QString &currency)
{
    PlanDocument doc;
    // Both currencies are the same, so the document starts with one currency; every other field
    // keeps its default.
    doc.displayCurrency = currency;
    doc.calcCurrency = currency;
    return doc;
}

PlanDocumentRead ReadPlanDocument(const QString &path, PlanDocument &doc)
{
    PlanDocumentRead result;
    const IniFile ini(path);
    result.version = ini.readString(kFormat, QStringLiteral("Versiune"));
    // Both cases refuse before anything is parsed.
    if (result.version.isEmpty() || !QFileInfo(path).isFile()) {
        result.status = PlanDocumentRead::NotValid;
        return result;
    }
    if (!PlanVersionAccepted(result.version)) {
        result.status = PlanDocumentRead::IncompatibleVersion;
        return result;
    }

    // The document is built apart from `doc` and moved in only at the end, so a refused file
    // leaves the caller's document as it was.
    PlanDocument d;
    const IniFile::Section info = ini.section(kInfo);
    d.provider = info.readString("Provider");
    d.description = info.readString("Descriere");
    d.author = info.readString("Realizator");
    d.comments = info.readString("Comentarii");
    d.comments.replace(QLatin1Char('|'), QLatin1Char('\n'));
    d.type = info.readInt64("Tip abonament", 0) == 1 ? PlanType::Traffic : PlanType::Time;
    d.displayCurrency = info.readString("Moneda afisare");
    d.calcCurrency = info.readString("Moneda calcul");
    // The comparison ignores case, so "eur" and "EUR" count as one currency.
    d.differentCurrency = d.displayCurrency.compare(d.calcCurrency, Qt::CaseInsensitive) != 0;
    d.displayDecimals = info.readInt64("ZecimaleMA", 0);
    d.calcDecimals = info.readInt64("ZecimaleMC", 0);
    // Missing keys read as a rate of 1, VAT included and the rate taken. The invoicing day
    // defaults to 31 further down.
    d.rate = info.readReal("Paritate", 1);
    d.includeVat = info.readBool("IncludeTVA", true);
    d.vat = info.readInt64("TVA", 0);
    d.takeRate = info.readBool("Ia curs", true);
    const IniFile::Section subscription = ini.section(kAbonament);
    d.invoiceDay = subscription.readInt64("Zi facturare", 31);
    d.subscriptionPrice = subscription.readReal("Pret abonament", 0);
    // Only the included amount of the plan's kind is the plan's.
    if (d.type == PlanType::Time) {
        d.includedHours = subscription.readInt64("Ore incluse", 0);
        d.includedMinutes = subscription.readInt64("Minute incluse", 0);
        d.includedSeconds = subscription.readInt64("Secunde incluse", 0);
    } else {
        d.includedKB = subscription.readInt64("KB inclusi", 0);
    }
    for (int day = 0; day < 7; ++day) {
        const QString &name = PlanKeys::daySections().at(day);
        d.days[day] = readBands(ini, name, ini.section(name));
    }
    const qint64 specials = ini.section(kZileSpeciale).readInt64("Nr", 0);
    // The same cap and stop-at-gap rule as for bands. The special days and their band lists are
    // appended together, so their indices match.
    for (qint64 i = 0; i < specials && i <= PlanRange::kSpecialDayCount.max; ++i) {
        const QString name = specialSection(i);
        const IniFile::Section s = ini.section(name);
        if (!s.exists())
            break;
        TZiSpeciala day;
        day.Descriere = s.readString("Descriere");
        day.Data = s.readReal("Data", 0);
        day.FiecareAn = s.readBool("Fiecare an", true);
        d.specialDays.append(day);
        d.specialBands.append(readBands(ini, name, s));
    }
    doc = std::move(d);
    return result;
}

QString PlanProblem::text() const
{
    // For example, section "Info", key "TVA", value "150" and reason "outside …" give "[Info]
    // TVA=150: outside …".
    return QStringLiteral("[%1] %2=%3: %4").arg(section, key, value, reason);
}

QList<PlanProblem> ValidatePlanDocument(const PlanDocument &doc)
{
    using namespace PlanRange;
    QList<PlanProblem> out;
    Validator v(out);
    v.line(kInfo, QStringLiteral("Provider"), doc.provider);
    v.line(kInfo, kDescriere, doc.description);
    v.line(kInfo, QStringLiteral("Realizator"), doc.author);
    // Comments are checked in their stored form, because their line breaks are written as bars.
    v.line(kInfo, QStringLiteral("Comentarii"), storedComments(doc.comments));
    v.line(kInfo, QStringLiteral("Moneda afisare"), doc.displayCurrency);
    v.integer(kInfo, QStringLiteral("ZecimaleMA"), doc.displayDecimals, kDecimals);
    // The calculation currency, its decimals and the rate are checked only when they differ from
    // the display currency, since only then are they written as they are.
    if (doc.differentCurrency) {
        v.line(kInfo, QStringLiteral("Moneda calcul"), doc.calcCurrency);
        v.integer(kInfo, QStringLiteral("ZecimaleMC"), doc.calcDecimals, kDecimals);
        v.real(kInfo, QStringLiteral("Paritate"), doc.rate, kRate);
    }
    v.integer(kInfo, QStringLiteral("TVA"), doc.vat, kVat);
    v.integer(kAbonament, QStringLiteral("Zi facturare"), doc.invoiceDay, kInvoicingDay);
    v.real(kAbonament, QStringLiteral("Pret abonament"), doc.subscriptionPrice, kPrice);
    if (doc.type == PlanType::Time) {
        v.integer(kAbonament, QStringLiteral("Ore incluse"), doc.includedHours, kIncludedHours);
        v.integer(kAbonament, QStringLiteral("Minute incluse"), doc.includedMinutes,
                  kIncludedMinutes);
        v.integer(kAbonament, QStringLiteral("Secunde incluse"), doc.includedSeconds,
                  kIncludedSeconds);
    } else {
        v.integer(kAbonament, QStringLiteral("KB inclusi"), doc.includedKB, kIncludedKB);
    }
    for (int day = 0; day < 7; ++day)
        v.bands(PlanKeys::daySections().at(day), doc.days[day]);
    v.integer(kZileSpeciale, QStringLiteral("Nr"), doc.specialDays.size(), kSpecialDayCount);
    for (qsizetype i = 0; i < doc.specialDays.size(); ++i) {
        const QString s = specialSection(i);
        v.line(s, kDescriere, doc.specialDays[i].Descriere);
        v.real(s, QStringLiteral("Data"), doc.specialDays[i].Data, kDate);
        // value(i) gives an empty list when fewer band lists than special days exist.
        v.bands(s, doc.specialBands.value(i));
    }
    return out;
}

TPlanData ToPlanData(const PlanDocument &doc)
{
    TPlanData p;
    const auto bands = [](const TPalierList &list) {
        TPalierList out = list;
        for (TPalier &b : out) {
            b.Inceput = stored(b.Inceput);
            // The engine keeps the last second that still belongs to the band.
            b.Sfarsit = stored(b.Sfarsit) + 1.0 - dt::kSecond;
            b.ValoareImpuls = stored(b.ValoareImpuls);
            // Colours outside their range become 0 here instead of refusing the plan.
            if (!PlanRange::kColour.contains(b.Culoare))
                b.Culoare = 0;
        }
        return out;
    };
    for (int day = 0; day < 7; ++day)
        p.Zile[day] = bands(doc.days[day]);
    for (qsizetype i = 0; i < doc.specialDays.size(); ++i) {
        TZiSpeciala z = doc.specialDays[i];
        z.Data = stored(z.Data);
        p.ZileSpeciale.append(z);
        p.PaliereSpeciale.append(bands(doc.specialBands.value(i)));
    }
    p.Descriere = doc.description;
    p.Realizator = doc.author;
    p.Comentarii = storedComments(doc.comments);
    p.Tip = doc.type;
    p.MonedaAfisare = CurrencyCode(doc.displayCurrency);
    // With a single currency, the calculation currency and its decimals mirror the display ones
    // and the rate is 1.0.
    p.MonedaCalcul = CurrencyCode(doc.differentCurrency ? doc.calcCurrency : doc.displayCurrency);
    p.ZecimaleMA = int(doc.displayDecimals);
    p.ZecimaleMC = int(doc.differentCurrency ? doc.calcDecimals : doc.displayDecimals);
    p.Paritate = doc.differentCurrency ? stored(doc.rate) : 1.0;
    p.IncludeTVA = doc.includeVat;
    p.TVA = int(doc.vat);
    p.IaCurs = doc.takeRate;
    p.ZiFacturare = int(doc.invoiceDay);
    p.PretAbonament = stored(doc.subscriptionPrice);
    if (doc.type == PlanType::Time)
        p.TimpInclus = double(doc.includedHours) * dt::kHour +
                       double(doc.includedMinutes) * dt::kMinute +
                       double(doc.includedSeconds) * dt::kSecond;
    else
        p.KBInclusi = doc.includedKB;
    return p;
}

bool WritePlanDocument(const PlanDocument &doc, const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QList<PlanProblem> problems = ValidatePlanDocument(doc);
    // Only the first problem is reported, and nothing is written.
    if (!problems.isEmpty())
        return fail(problems.first().text());

    // Keys not written below do not survive, including the included amount of the other plan type.
    IniFile ini(path, IniFile::Replace{}); // the whole file is written anew
    const auto bands = [&ini](const QString &owner, IniFile::SectionWriter &o,
                              const TPalierList &list) {
        // The owner's section gets the count, and each band gets its own OWNER_N section.
        o.writeInteger("Nr. paliere", list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const TPalier &b = list[i];
            IniFile::SectionWriter s = ini.writeSection(bandSection(owner, i));
            s.writeString("Descriere", b.Descriere);
            s.writeReal("Inceput", b.Inceput);
            s.writeReal("Sfarsit", b.Sfarsit);
            s.writeReal("Valoare impuls", b.ValoareImpuls);
            s.writeInteger("Per. taxare", b.PerTaxare);
            s.writeInteger("Culoare", b.Culoare);
        }
    };

    ini.writeSection(kFormat).writeString("Versiune", QString::fromLatin1(kPlanFormatVersion));
    IniFile::SectionWriter info = ini.writeSection(kInfo);
    info.writeString("Provider", doc.provider);
    info.writeString("Descriere", doc.description);
    info.writeString("Realizator", doc.author);
    info.writeString("Comentarii", storedComments(doc.comments));
    info.writeInteger("Tip abonament", doc.type == PlanType::Traffic ? 1 : 0);
    info.writeString("Moneda afisare", doc.displayCurrency);
    info.writeInteger("ZecimaleMA", doc.displayDecimals);
    // With a single currency the display values are written in their place, so a reload finds the
    // two equal and reads differentCurrency as false.
    info.writeString("Moneda calcul",
                     doc.differentCurrency ? doc.calcCurrency : doc.displayCurrency);
    info.writeInteger("ZecimaleMC", doc.differentCurrency ? doc.calcDecimals : doc.displayDecimals);
    info.writeReal("Paritate", doc.differentCurrency ? doc.rate : 1.0);
    info.writeBool("IncludeTVA", doc.includeVat);
    info.writeInteger("TVA", doc.vat);
    info.writeBool("Ia curs", doc.takeRate);
    IniFile::SectionWriter subscription = ini.writeSection(kAbonament);
    subscription.writeInteger("Zi facturare", doc.invoiceDay);
    subscription.writeReal("Pret abonament", doc.subscriptionPrice);
    if (doc.type == PlanType::Time) {
        subscription.writeInteger("Ore incluse", doc.includedHours);
        subscription.writeInteger("Minute incluse", doc.includedMinutes);
        subscription.writeInteger("Secunde incluse", doc.includedSeconds);
    } else {
        subscription.writeInteger("KB inclusi", doc.includedKB);
    }
    for (int day = 0; day < 7; ++day) {
        const QString &name = PlanKeys::daySections().at(day);
        IniFile::SectionWriter s = ini.writeSection(name);
        bands(name, s, doc.days[day]);
    }
    ini.writeSection(kZileSpeciale).writeInteger("Nr", doc.specialDays.size());
    for (qsizetype i = 0; i < doc.specialDays.size(); ++i) {
        const QString name = specialSection(i);
        IniFile::SectionWriter s = ini.writeSection(name);
        s.writeString("Descriere", doc.specialDays[i].Descriere);
        s.writeReal("Data", doc.specialDays[i].Data);
        s.writeBool("Fiecare an", doc.specialDays[i].FiecareAn);
        bands(name, s, doc.specialBands.value(i));
    }
    // The error text comes from the save that failed.
    if (!ini.save())
        return fail(ini.errorString());
    return true;
}

QString PlanSaveTarget(const QString &path)
{
    // For example, "a.WPT" becomes "a.wp5", "a.wp5" is kept as it is, and "a.txt" becomes
    // "a.txt.wp5".
    if (path.endsWith(QLatin1String(".wp5"), Qt::CaseInsensitive))
        return path;
    if (path.endsWith(QLatin1String(".wpt"), Qt::CaseInsensitive))
        return path.left(path.size() - 4) + QStringLiteral(".wp5");
    return path + QStringLiteral(".wp5");
}
