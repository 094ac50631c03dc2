#include "tariff/planfile.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kFormat = QStringLiteral("FormatWPT");
const QString kInfo = QStringLiteral("Info");
const QString kAbonament = QStringLiteral("Abonament");
const QString kZileSpeciale = QStringLiteral("Zile speciale");
const QString kNrPaliere = QStringLiteral("Nr. paliere");
const QString kExt = QStringLiteral(".wp5");

struct DefaultPlanOption {
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};

DefaultPlanOption &defaultOption()
{
    static DefaultPlanOption o;
    return o;
}

TPalier readBand(const IniFile &ini, const QString &section)
{
    TPalier b;
    b.Descriere = ini.readString(section, QStringLiteral("Descriere"));
    b.Inceput = ini.readReal(section, QStringLiteral("Inceput"), 0);
    // The stored end is exclusive; keep the last second that still belongs to the band.
    b.Sfarsit = ini.readReal(section, QStringLiteral("Sfarsit"), 0) + 1.0 - dt::kSecond;
    b.ValoareImpuls = ini.readReal(section, QStringLiteral("Valoare impuls"), 0);
    b.PerTaxare = ini.readInteger(section, QStringLiteral("Per. taxare"), 0);
    b.Culoare = ini.readInteger(section, QStringLiteral("Culoare"), 0);
    return b;
}

TPalierList readBands(const IniFile &ini, const QString &section)
{
    TPalierList bands;
    const int count = std::max(0, ini.readInteger(section, kNrPaliere, 0));
    bands.reserve(count);
    for (int i = 0; i < count; ++i)
        bands.append(readBand(ini, section + QLatin1Char('_') + QString::number(i)));
    return bands;
}

// The exchange sort the plan manager has always used; equal keys may change places.
template <typename T, typename Key> void exchangeSort(QList<T> &items, Key key)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (QString::compare(key(items[j]), key(items[i]), Qt::CaseSensitive) > 0)
                items.swapItemsAt(j, i);
}
} // namespace

namespace PlanKeys {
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
    return QByteArray(kPlanFormatVersion) <= version.toUtf8();
}

QString ReadPlanVersion(const QString &path)
{
    const IniFile ini(path);
    return ini.readString(kFormat, QStringLiteral("Versiune"));
}

bool IsValidPlanName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

QString PlanFilePath(const QString &name)
{
    return Paths::planFolder() + QLatin1Char('/') + name + kExt;
}

bool ReadPlanFile(const QString &path, TPlanData &plan)
{
    plan = TPlanData{};
    const IniFile ini(path);
    if (!PlanVersionAccepted(ini.readString(kFormat, QStringLiteral("Versiune"))))
        return false;

    plan.Descriere = ini.readString(kInfo, QStringLiteral("Descriere"));
    plan.Realizator = ini.readString(kInfo, QStringLiteral("Realizator"));
    plan.Comentarii = ini.readString(kInfo, QStringLiteral("Comentarii"));
    plan.Tip = ini.readInteger(kInfo, QStringLiteral("Tip abonament"), 0) == 1 ? PlanType::Traffic
                                                                               : PlanType::Time;
    plan.MonedaCalcul = CurrencyCode(ini.readString(kInfo, QStringLiteral("Moneda calcul")));
    plan.MonedaAfisare = CurrencyCode(ini.readString(kInfo, QStringLiteral("Moneda afisare")));
    plan.ZecimaleMC = ini.readInteger(kInfo, QStringLiteral("ZecimaleMC"), 0);
    plan.ZecimaleMA = ini.readInteger(kInfo, QStringLiteral("ZecimaleMA"), 0);
    plan.Paritate = ini.readReal(kInfo, QStringLiteral("Paritate"), 1.0);
    plan.IncludeTVA = ini.readBool(kInfo, QStringLiteral("IncludeTVA"), true);
    plan.TVA = ini.readInteger(kInfo, QStringLiteral("TVA"), 0);
    plan.IaCurs = ini.readBool(kInfo, QStringLiteral("Ia curs"), true);
    plan.ZiFacturare = ini.readInteger(kAbonament, QStringLiteral("Zi facturare"), 31);
    plan.PretAbonament = ini.readReal(kAbonament, QStringLiteral("Pret abonament"), 0);
    plan.TimpInclus =
        ini.readInteger(kAbonament, QStringLiteral("Ore incluse"), 0) * dt::kHour +
        ini.readInteger(kAbonament, QStringLiteral("Minute incluse"), 0) * dt::kMinute +
        ini.readInteger(kAbonament, QStringLiteral("Secunde incluse"), 0) * dt::kSecond;
    plan.KBInclusi = ini.readInt64(kAbonament, QStringLiteral("KB inclusi"), 0);

    for (int d = 0; d < 7; ++d)
        plan.Zile[d] = readBands(ini, PlanKeys::daySections().at(d));

    const int specials = std::max(0, ini.readInteger(kZileSpeciale, QStringLiteral("Nr"), 0));
    for (int i = 0; i < specials; ++i) {
        const QString section = QStringLiteral("ZiSpeciala_") + QString::number(i);
        TZiSpeciala day;
        day.Descriere = ini.readString(section, QStringLiteral("Descriere"));
        day.Data = ini.readReal(section, QStringLiteral("Data"), 0);
        day.FiecareAn = ini.readBool(section, QStringLiteral("Fiecare an"), true);
        plan.ZileSpeciale.append(day);
        plan.PaliereSpeciale.append(readBands(ini, section));
    }
    return true;
}

void ReadPlanSummaryFile(const QString &path, TWPTFileInfo &info)
{
    const IniFile ini(path);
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
    const QString current = o.get ? o.get() : Settings().getString(option);
    if (PlanExists(current))
        return current;
    QStringList names;
    ListPlanNames(Paths::planFolder(), names);
    if (names.isEmpty())
        return {};
    if (o.set)
        o.set(names.first());
    else
        Settings().setString(option, names.first());
    return names.first();
}

QString CurrencyCode(const QString &text)
{
    qsizetype at = text.indexOf(QLatin1String(" ("));
    if (at < 0)
        at = text.indexOf(QLatin1Char('('));
    return at < 0 ? text : text.left(at);
}

bool WritePlanRate(const QString &name, double rate)
{
    if (!IsValidPlanName(name))
        return false;
    const QString path = PlanFilePath(name);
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
    ini.writeInteger(kInfo, QStringLiteral("Paritate"), 1);
    return ini.save();
}

void EnsureUserPlans()
{
    const QString target = Paths::planFolder();
    const QStringList filter = {QStringLiteral("*.wp5")};
    if (!QDir(target).entryList(filter, QDir::Files | QDir::Hidden).isEmpty())
        return;
    QDir().mkpath(target);
    const QDir source(Paths::shippedPlanFolder());
    for (const QString &file : source.entryList(filter, QDir::Files)) {
        const QString copy = target + QLatin1Char('/') + file;
        // Installed files are read-only; the user's copies are edited and rewritten.
        if (QFile::copy(source.filePath(file), copy))
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther);
    }
}
