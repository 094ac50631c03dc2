#include "common/inifile.h"
#include "common/paths.h"
#include "settings/settings.h"
#include "tariff/plancheck.h"
#include "tariff/planfile.h"
#include "tariff/planwriter.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {
class PlanFileTest : public ::testing::Test {
protected:
    // The accessors a test installs capture its locals by reference, so none may be left installed
    // for the next test.
    void SetUp() override
    {
        ClearPlanFolder();
        SetDefaultPlanOption(nullptr, nullptr);
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The second of the day a day fraction falls on, used to check where band ends land.
int secondOfDay(TDateTime t)
{
    return dt::secondOfDay(t);
}
} // namespace

// Versions are compared by number, not text: "10.0" and "2" load, while "0.9", "0", an empty
// version and no format section are refused.
TEST_F(PlanFileTest, VersionTest)
{
    struct Case {
        const char *version; // null: no "FormatWPT" section
        bool loads;
    };
    const Case cases[] = {{"1.0", true},  {"1.1", true}, {"2", true}, {"10.0", true},
                          {"0.9", false}, {"0", false},  {"", false}, {nullptr, false}};
    for (const Case &c : cases) {
        TestPlan plan;
        // A null version leaves out the "FormatWPT" section altogether.
        plan.version = c.version ? QString::fromLatin1(c.version) : QString();
        const QString path = WriteTestPlan(QStringLiteral("v"), plan);
        TPlanData data;
        EXPECT_EQ(ReadPlanFile(path, data), c.loads) << (c.version ? c.version : "(none)");
        TWPTFileInfo info;
        info.Nume = QStringLiteral("v");
        // ReadPlanSummary finds the file by its plan name, without folder or extension.
        ReadPlanSummary(info);
        // The test writer gives every plan a description, so an empty description means the
        // summary was refused.
        EXPECT_EQ(info.Descriere.isEmpty(), !c.loads);
        if (!c.loads) {
            EXPECT_FALSE(info.IaCurs);
        }
    }
    TPlanData data;
    EXPECT_FALSE(ReadPlanFile(Paths::planFolder() + QStringLiteral("/missing.wp5"), data));
}

// The file has only a few keys, several of them unreadable; each must fall back to a default
// rather than fail the load.
TEST_F(PlanFileTest, BadOrMissingValuesReadAsDefaults)
{
    const QString path = WriteTestPlanBytes(
        QStringLiteral("d"), "[FormatWPT]\nVersiune=1.0\n[Info]\nParitate=abc\n"
                             "Moneda calcul=EUR (Euro)\nMoneda afisare=RON\n[Luni]\nNr. paliere=1\n"
                             "[Luni_0]\nInceput=x\nSfarsit=\nValoare impuls=?\nPer. taxare=1.5\n");
    TPlanData plan;
    ASSERT_TRUE(ReadPlanFile(path, plan));
    EXPECT_EQ(plan.Paritate, 1.0);
    EXPECT_EQ(plan.TVA, 0);
    // Missing flags read as on; a missing invoice day reads as 31.
    EXPECT_TRUE(plan.IncludeTVA);
    EXPECT_TRUE(plan.IaCurs);
    EXPECT_EQ(plan.ZiFacturare, 31);
    // The calculation currency keeps only its code; "RON" has no bracket and stays as it is.
    EXPECT_EQ(plan.MonedaCalcul, QStringLiteral("EUR"));
    EXPECT_EQ(plan.MonedaAfisare, QStringLiteral("RON"));
    ASSERT_EQ(plan.Zile[0].size(), 1);
    EXPECT_EQ(plan.Zile[0][0].Inceput, 0.0);
    EXPECT_EQ(plan.Zile[0][0].ValoareImpuls, 0.0);
    // "1.5" is not an integer, so the period reads as 0.
    EXPECT_EQ(plan.Zile[0][0].PerTaxare, 0);
    // Days without a section have no bands.
    EXPECT_TRUE(plan.Zile[1].isEmpty());
}

// Band ends are stored as the last second they include, so the engine can treat ends as inclusive.
TEST_F(PlanFileTest, BandEndsHoldTheirLastSecond)
{
    TestPlan p;
    p.days[0] = {{QStringLiteral("00:00"), QStringLiteral("00:00"), 1},
                 {QStringLiteral("22:00"), QStringLiteral("06:00"), 2},
                 {QStringLiteral("08:00"), QStringLiteral("20:00"), 3}};
    p.specials = {{QStringLiteral("Xmas"),
                   QStringLiteral("2024-12-25"),
                   false,
                   {{QStringLiteral("00:00"), QStringLiteral("12:00"), 4}}}};
    p.includedSeconds = 90;
    TPlanData plan;
    ASSERT_TRUE(ReadPlanFile(WriteTestPlan(QStringLiteral("e"), p), plan));
    const TPalierList &mon = plan.Zile[0];
    ASSERT_EQ(mon.size(), 3);
    // An end of 00:00 means midnight: 86399 is 23:59:59.
    EXPECT_EQ(secondOfDay(mon[0].Sfarsit), 86399);
    EXPECT_EQ(secondOfDay(mon[1].Inceput), 22 * 3600);
    // The night band starts at 22:00 exactly and ends at 05:59:59.
    EXPECT_EQ(secondOfDay(mon[1].Sfarsit), 6 * 3600 - 1);
    EXPECT_EQ(secondOfDay(mon[2].Sfarsit), 20 * 3600 - 1);
    ASSERT_EQ(plan.ZileSpeciale.size(), 1);
    EXPECT_FALSE(plan.ZileSpeciale[0].FiecareAn);
    EXPECT_EQ(plan.ZileSpeciale[0].Data, dt::encodeDate(2024, 12, 25));
    ASSERT_EQ(plan.PaliereSpeciale.size(), 1);
    EXPECT_EQ(secondOfDay(plan.PaliereSpeciale[0][0].Sfarsit), 12 * 3600 - 1);
    // 90 included seconds give 90000 ms.
    EXPECT_EQ(dt::toMsec(plan.TimpInclus), 90000);
}

// Groups are formed by provider without regard to case and sorted by name; the plans within a
// group are sorted by description.
TEST_F(PlanFileTest, ProviderGroupsMergeIgnoringCaseAndSort)
{
    struct File {
        const char *name, *provider, *description;
    };
    const File files[] = {{"b1", "Zeta", "beta"},
                          {"a1", "ACME", "delta"},
                          {"a2", "acme", "Charlie"},
                          {"a3", "Acme", "alpha"},
                          {"n1", "  ", "No provider"}};
    for (const File &f : files) {
        TestPlan p;
        p.provider = QString::fromLatin1(f.provider);
        p.description = QString::fromLatin1(f.description);
        WriteTestPlan(QString::fromLatin1(f.name), p);
    }
    VWPTFileInfoRoot groups;
    ListPlanFiles(Paths::planFolder(), groups);
    QStringList groupNames;
    for (const auto &g : groups)
        groupNames << g.Nume.toUpper();
    // A blank provider groups the plan under its description.
    EXPECT_EQ(groupNames, (QStringList{QStringLiteral("ACME"), QStringLiteral("NO PROVIDER"),
                                       QStringLiteral("ZETA")}));
    ASSERT_EQ(groups[0].Fisiere.size(), 3);
    // Ordinal comparison: upper case sorts before lower case.
    EXPECT_EQ(groups[0].Fisiere[0].Descriere, QStringLiteral("Charlie"));
    EXPECT_EQ(groups[0].Fisiere[1].Descriere, QStringLiteral("alpha"));
    EXPECT_EQ(groups[0].Fisiere[2].Descriere, QStringLiteral("delta"));
    // Comments stored with '|' come back with CRLF line breaks.
    EXPECT_EQ(groups[0].Fisiere[1].Comentarii, QStringLiteral("a\r\nb"));

    QStringList names;
    ListPlanNames(Paths::planFolder(), names);
    // Names follow the group order and then the order of descriptions within each group.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a1"),
                                  QStringLiteral("n1"), QStringLiteral("b1")}));
}

// DefaultPlanName checks the stored option against the existing plans and replaces it with the
// first listed plan when it names none, writing the option only then.
TEST_F(PlanFileTest, DefaultPlanName)
{
    QString option = QStringLiteral("Gone");
    int writes = 0;
    SetDefaultPlanOption([&] { return option; },
                         [&](const QString &v) {
                             option = v;
                             ++writes;
                         });
    // With no plans there is nothing to choose: the name is empty and the option is not written.
    EXPECT_EQ(DefaultPlanName(), QString());
    EXPECT_EQ(option, QStringLiteral("Gone"));
    EXPECT_EQ(writes, 0);

    TestPlan p;
    p.description = QStringLiteral("b");
    WriteTestPlan(QStringLiteral("Second"), p);
    p.description = QStringLiteral("a");
    WriteTestPlan(QStringLiteral("First"), p);
    // "First" has description "a", which sorts before "b", so it is the first listed plan.
    EXPECT_EQ(DefaultPlanName(), QStringLiteral("First"));
    EXPECT_EQ(option, QStringLiteral("First"));
    option = QStringLiteral("Second");
    EXPECT_EQ(DefaultPlanName(), QStringLiteral("Second"));
    // An option that names an existing plan is returned unchanged and not written again.
    EXPECT_EQ(writes, 1);

    // Without an accessor the settings store holds the option.
    SetDefaultPlanOption(nullptr, nullptr);
    // Settings keeps the option under "TarifImplicit"; the stale value is replaced the same way.
    Settings().setString(QStringLiteral("TarifImplicit"), QStringLiteral("Gone"));
    EXPECT_EQ(DefaultPlanName(), QStringLiteral("First"));
    EXPECT_EQ(Settings().getString(QStringLiteral("TarifImplicit")), QStringLiteral("First"));
}

TEST_F(PlanFileTest, NamesThatLeaveThePlanFolderAreRefused)
{
    WriteTestPlan(QStringLiteral("ok"), TestPlan{});
    EXPECT_TRUE(PlanExists(QStringLiteral("ok")));
    // The empty name, "..", and names holding either kind of slash are refused, even when they
    // would reach an existing plan.
    for (const char *bad : {"", "..", "../Tariffs/ok", "sub/ok", "..\\ok"})
        EXPECT_FALSE(PlanExists(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(WritePlanRate(QStringLiteral("../x"), 2.0));
}

TEST_F(PlanFileTest, CurrencyCode)
{
    // The code is the text before the first '(' without surrounding blanks; text with no bracket
    // stays whole.
    const std::pair<const char *, const char *> cases[] = {
        {"EUR (Euro)", "EUR"}, {"USD(x)", "USD"}, {"RON", "RON"}, {"", ""}, {"A (b) (c)", "A"}};
    for (const auto &[text, code] : cases)
        EXPECT_EQ(CurrencyCode(QString::fromLatin1(text)), QString::fromLatin1(code)) << text;
}

// WritePlanRate must change only the Paritate line and keep every other section, key and value in
// order.
TEST_F(PlanFileTest, RateWriteKeepsTheRestOfTheFile)
{
    TestPlan p;
    p.rate = QStringLiteral("4.5");
    p.days[2] = {{QStringLiteral("00:00"), QStringLiteral("00:00"), 0.5}};
    const QByteArray before = p.text();
    const QString path = WriteTestPlanBytes(QStringLiteral("r"), before);
    ASSERT_TRUE(WritePlanRate(QStringLiteral("r"), 4.97));
    QByteArray expected = before;
    expected.replace("Paritate=4.5\n", "Paritate=4.97\n");
    // Same sections, keys and order; only the rate changed (blank lines are the writer's own).
    auto lines = [](const QByteArray &b) {
        QList<QByteArray> out;
        for (const QByteArray &l : b.split('\n'))
            if (!l.trimmed().isEmpty())
                out << l.trimmed();
        return out;
    };
    EXPECT_EQ(lines(readAll(path)), lines(expected));
    TPlanData plan;
    ASSERT_TRUE(ReadPlanFile(path, plan));
    EXPECT_EQ(plan.Paritate, 4.97);
    // The bands are still read after the rewrite.
    EXPECT_EQ(plan.Zile[2][0].ValoareImpuls, 0.5);
}

// WritePlanCurrencies sets the display currency, makes the calculation currency the same and sets
// the rate to 1.
TEST_F(PlanFileTest, FirstRunCurrenciesAreWrittenWithRateOne)
{
    TestPlan p;
    p.rate = QStringLiteral("4.5");
    p.currencyMC = QStringLiteral("EUR (Euro)");
    const QString path = WriteTestPlan(QStringLiteral("fr"), p);
    ASSERT_TRUE(WritePlanCurrencies(QStringLiteral("fr"), QStringLiteral("USD (Dollar)")));
    const IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Info"), QStringLiteral("Moneda afisare")),
              QStringLiteral("USD (Dollar)"));
    EXPECT_EQ(ini.readString(QStringLiteral("Info"), QStringLiteral("Paritate")),
              QStringLiteral("1"));
    TPlanData plan;
    ASSERT_TRUE(ReadPlanFile(path, plan));
    // The calculation currency now reads as the new display currency's code.
    EXPECT_EQ(plan.MonedaCalcul, QStringLiteral("USD"));
    EXPECT_EQ(plan.Paritate, 1.0);
    // There is no plan named "none" to change, so the call fails.
    EXPECT_FALSE(WritePlanCurrencies(QStringLiteral("none"), QStringLiteral("USD")));
    // A text that would add a section to the plan is refused; the plan stays as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // A line break followed by a section header would add a section to the file, so the text is
    // refused and the bytes stay the same.
    EXPECT_FALSE(WritePlanCurrencies(QStringLiteral("fr"), QStringLiteral("EUR\n[Luni_9]")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// The file is in a single-byte code page with CRLF line ends; other tests write UTF-8, so the
// reader must tell the two encodings apart.
TEST_F(PlanFileTest, Windows1250FileIsReadRight)
{
    // "Tarif de noapte ţ ş Ă" and a provider "Ştiinţa" in code page 1250.
    const QByteArray bytes = "[FormatWPT]\r\nVersiune=1.0\r\n[Info]\r\nProvider=\xAA"
                             "tiin\xFE"
                             "a\r\nDescriere=Tarif de noapte \xFE \xBA \xC3\r\n";
    WriteTestPlanBytes(QStringLiteral("w"), bytes);
    TWPTFileInfo info;
    info.Nume = QStringLiteral("w");
    ReadPlanSummary(info);
    EXPECT_EQ(info.Provider, QStringLiteral("Ştiinţa"));
    EXPECT_EQ(info.Descriere, QStringLiteral("Tarif de noapte ţ ş Ă"));
}

TEST_F(PlanFileTest, ShippedPlansLoadInEditorKeyOrderAndAreCopiedOnce)
{
    // The folder is removed entirely, so EnsureUserPlans sees no plans and copies the shipped
    // ones.
    QDir(Paths::planFolder()).removeRecursively();
    EnsureUserPlans();
    QStringList names;
    ListPlanNames(Paths::planFolder(), names);
    ASSERT_TRUE(names.contains(QStringLiteral("Default")));
    ASSERT_GE(names.size(), 3);

    // The Info keys in the order the editor writes them; the copied files must hold exactly these.
    const QStringList info = {QStringLiteral("Provider"),      QStringLiteral("Descriere"),
                              QStringLiteral("Realizator"),    QStringLiteral("Comentarii"),
                              QStringLiteral("Tip abonament"), QStringLiteral("Moneda afisare"),
                              QStringLiteral("ZecimaleMA"),    QStringLiteral("Moneda calcul"),
                              QStringLiteral("ZecimaleMC"),    QStringLiteral("Paritate"),
                              QStringLiteral("IncludeTVA"),    QStringLiteral("TVA"),
                              QStringLiteral("Ia curs")};
    const QStringList band = {QStringLiteral("Descriere"),   QStringLiteral("Inceput"),
                              QStringLiteral("Sfarsit"),     QStringLiteral("Valoare impuls"),
                              QStringLiteral("Per. taxare"), QStringLiteral("Culoare")};
    for (const QString &name : names) {
        const IniFile ini(PlanFilePath(name));
        EXPECT_EQ(ini.keys(QStringLiteral("Info")), info) << qPrintable(name);
        QStringList expectedSections = {QStringLiteral("FormatWPT"), QStringLiteral("Info"),
                                        QStringLiteral("Abonament")};
        // The expected sections are built from the counts each file holds: each day section with
        // its bands, then the special days with theirs.
        for (const QString &day : PlanKeys::daySections()) {
            expectedSections << day;
            const int n = ini.readInteger(day, QStringLiteral("Nr. paliere"));
            for (int i = 0; i < n; ++i) {
                expectedSections << day + QLatin1Char('_') + QString::number(i);
                // Every band section holds the six band keys in editor order.
                EXPECT_EQ(ini.keys(expectedSections.last()), band);
            }
        }
        expectedSections << QStringLiteral("Zile speciale");
        const int specials = ini.readInteger(QStringLiteral("Zile speciale"), QStringLiteral("Nr"));
        for (int s = 0; s < specials; ++s) {
            const QString section = QStringLiteral("ZiSpeciala_") + QString::number(s);
            expectedSections << section;
            for (int i = 0; i < ini.readInteger(section, QStringLiteral("Nr. paliere")); ++i)
                expectedSections << section + QLatin1Char('_') + QString::number(i);
        }
        EXPECT_EQ(ini.sections(), expectedSections) << qPrintable(name);
        TPlanData plan;
        EXPECT_TRUE(ReadPlanFile(PlanFilePath(name), plan)) << qPrintable(name);
    }

    TPlanData def;
    ASSERT_TRUE(ReadPlanFile(PlanFilePath(QStringLiteral("Default")), def));
    // The shipped default plan has no included time, a positive TVA and subscription price, and
    // one special day.
    EXPECT_EQ(def.TimpInclus, 0.0);
    EXPECT_GT(def.TVA, 0);
    EXPECT_GT(def.PretAbonament, 0.0);
    EXPECT_EQ(def.ZileSpeciale.size(), 1);

    // A folder that already holds a plan gets nothing copied.
    ClearPlanFolder();
    WriteTestPlan(QStringLiteral("Mine"), TestPlan{});
    EnsureUserPlans();
    ListPlanNames(Paths::planFolder(), names);
    EXPECT_EQ(names, QStringList{QStringLiteral("Mine")});
}

namespace {
// A sound one-band plan with one key set to a hand-typed value.
QString planWith(const QString &section, const QString &key, const QString &value)
{
    // Every day gets one band from 00:00 to 00:00 and one yearly special day with a morning band,
    // so only the overwritten key can be out of range; each call rewrites the same file "f".
    TestPlan p;
    p.everyDay({{QStringLiteral("00:00"), QStringLiteral("00:00"), 0.5, 60}});
    p.specials = {{QStringLiteral("Day"),
                   QStringLiteral("2024-12-25"),
                   true,
                   {{QStringLiteral("00:00"), QStringLiteral("12:00"), 1, 60}}}};
    const QString path = WriteTestPlan(QStringLiteral("f"), p);
    IniFile ini(path);
    // Written through IniFile, so the value reaches the file as it is typed.
    ini.writeString(section, key, value);
    EXPECT_TRUE(ini.save());
    return path;
}
} // namespace

// Each case puts one value outside its field's range and expects exactly one report line naming
// section, key, value and range; the plan is either refused or loaded with the value corrected or
// kept, as the reason says.
TEST_F(PlanFileTest, EveryNumericFieldIsHeldToItsRange)
{
    struct Case {
        const char *section;
        const char *key;
        const char *value;
        bool loads;
        const char *reason; // what the line says after the value
    };
    // The values that still load are the calculation decimals, the included minutes, a colour read
    // as 0 and a rate read as 1; the rest are refused.
    const Case cases[] = {
        {"Info", "TVA", "150", false, "outside 0-100"},
        {"Info", "TVA", "-1", false, "outside 0-100"},
        {"Info", "TVA", "99999999999", false, "outside 0-100"},
        {"Info", "ZecimaleMA", "2000000000", false, "outside 0-15"},
        {"Info", "ZecimaleMC", "9", true, "outside 0-6"},
        {"Info", "Paritate", "1e308", false, "outside above 0 to 1000000000000"},
        {"Info", "Paritate", "0", false, "outside above 0"},
        {"Info", "Paritate", "inf", false, "outside above 0"},
        {"Info", "Paritate", "1e999", false, "outside above 0"},
        {"Info", "Paritate", "abc", true, "not a number, read as 1"},
        {"Info", "Tip abonament", "2", false, "outside 0-1"},
        {"Abonament", "Zi facturare", "0", false, "outside 1-31"},
        {"Abonament", "Zi facturare", "32", false, "outside 1-31"},
        {"Abonament", "Pret abonament", "-3", false, "outside from 0"},
        {"Abonament", "Minute incluse", "60", true, "outside 0-59"},
        {"Abonament", "Secunde incluse", "-1", false, "outside 0-2147483647"},
        {"Abonament", "KB inclusi", "9223372036854775807", false, "outside 0-"},
        {"Luni_0", "Valoare impuls", "1e308", false, "outside from 0 to 1000000000000"},
        {"Luni_0", "Valoare impuls", "-0.5", false, "outside from 0"},
        {"Luni_0", "Inceput", "2", false, "outside from 0 to 1"},
        {"Luni_0", "Sfarsit", "-0.25", false, "outside from 0 to 1"},
        {"Luni_0", "Per. taxare", "99999999999", false, "outside -2147483648-2147483647"},
        {"Luni_0", "Culoare", "-5", true, "outside 0-16777215, read as 0"},
        {"ZiSpeciala_0", "Data", "1e308", false, "outside from -693593 to 2958465"},
        {"ZiSpeciala_0_0", "Valoare impuls", "nan", false, "outside from 0"},
    };
    for (const Case &c : cases) {
        const QString path = planWith(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                      QString::fromLatin1(c.value));
        // Lines are compared by their start, because some reasons go on after the part given here.
        const QString line = QStringLiteral("field: [%1] %2=%3: %4")
                                 .arg(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                      QString::fromLatin1(c.value), QString::fromLatin1(c.reason));
        TPlanData plan;
        PlanReadReport report;
        EXPECT_EQ(ReadPlanFile(path, plan, &report), c.loads) << c.key << "=" << c.value;
        ASSERT_EQ(report.fields.size(), 1) << c.key << "=" << c.value;
        EXPECT_TRUE(report.fields[0].startsWith(line)) << qPrintable(report.fields[0]);
        // A refusal text is set exactly when the plan does not load.
        EXPECT_EQ(report.refusal.isEmpty(), c.loads) << qPrintable(report.refusal);
        // `plan check` names the field too.
        const QStringList problems = CheckPlanFile(path);
        EXPECT_TRUE(problems.contains(report.fields[0])) << qPrintable(problems.join('\n'));
        if (c.loads) {
            // A loaded plan never holds a rate that is not finite.
            EXPECT_TRUE(std::isfinite(plan.Paritate));
        } else {
            EXPECT_TRUE(plan.Zile[0].isEmpty()); // nothing of a refused plan is kept
        }
    }
    // A sound plan has nothing to report.
    TPlanData plan;
    PlanReadReport report;
    EXPECT_TRUE(
        ReadPlanFile(planWith(QStringLiteral("Info"), QStringLiteral("TVA"), QStringLiteral("19")),
                     plan, &report));
    EXPECT_TRUE(report.fields.isEmpty()) << qPrintable(report.fields.join('\n'));
    EXPECT_EQ(plan.TVA, 19);
}

// Counts of bands or special days above a fixed maximum refuse the file without reading the
// sections they would name.
TEST_F(PlanFileTest, HugeCountsAreRefusedOrBoundedByTheFile)
{
    // Above the fixed maximum the file is not valid: read at once, refused.
    for (const auto &[section, key] :
         {std::pair{"Luni", "Nr. paliere"}, std::pair{"Zile speciale", "Nr"},
          std::pair{"ZiSpeciala_0", "Nr. paliere"}}) {
        const QString path = planWith(QString::fromLatin1(section), QString::fromLatin1(key),
                                      QStringLiteral("2000000000"));
        TPlanData plan;
        PlanReadReport report;
        EXPECT_FALSE(ReadPlanFile(path, plan, &report)) << section;
        EXPECT_TRUE(report.refusal.startsWith(
            QStringLiteral("field: [%1] %2=2000000000: outside 0-")
                .arg(QString::fromLatin1(section), QString::fromLatin1(key))))
            << qPrintable(report.refusal);
    }
    // Below it, a count beyond the sections the file holds adds nothing.
    const QString path =
        planWith(QStringLiteral("Marti"), QStringLiteral("Nr. paliere"), QStringLiteral("80000"));
    IniFile ini(path);
    ini.writeString(QStringLiteral("Zile speciale"), QStringLiteral("Nr"), QStringLiteral("9999"));
    ASSERT_TRUE(ini.save());
    TPlanData plan;
    ASSERT_TRUE(ReadPlanFile(path, plan));
    EXPECT_EQ(plan.Zile[1].size(), 1);
    EXPECT_EQ(plan.ZileSpeciale.size(), 1);
    EXPECT_EQ(plan.PaliereSpeciale.size(), 1);
}

// Plan lookup ignores letter case, so files copied from systems that write upper-case extensions
// are still found.
TEST_F(PlanFileTest, PlanFilesAreFoundWhateverTheLetterCase)
{
    TestPlan p;
    p.everyDay({{QStringLiteral("00:00"), QStringLiteral("00:00"), 1, 60}});
    // Copied from another system: the extension in capitals.
    const QString upper = Paths::planFolder() + QStringLiteral("/Windows.WP5");
    ASSERT_TRUE(QFile::rename(WriteTestPlan(QStringLiteral("tmp"), p), upper));
    QStringList names;
    ListPlanNames(Paths::planFolder(), names);
    EXPECT_EQ(names, QStringList{QStringLiteral("Windows")});
    EXPECT_TRUE(PlanExists(QStringLiteral("Windows")));
    EXPECT_TRUE(PlanExists(QStringLiteral("windows")));
    // The path is the file's real name, upper-case extension included.
    EXPECT_EQ(PlanFilePath(QStringLiteral("Windows")), upper);
    TPlanData plan;
    EXPECT_TRUE(ReadPlanFile(PlanFilePath(QStringLiteral("Windows")), plan));

    // The default plan becomes a plan that loads.
    QString option = QStringLiteral("gone");
    // The stale option "gone" is replaced by a name PlanExists accepts.
    SetDefaultPlanOption([&] { return option; }, [&](const QString &v) { option = v; });
    EXPECT_EQ(DefaultPlanName(), QStringLiteral("Windows"));
    EXPECT_TRUE(PlanExists(option));
    SetDefaultPlanOption(nullptr, nullptr);

    // Of two files that differ in case only, the exact name wins.
    p.description = QStringLiteral("lower");
    // A second file differs from the first only in case.
    const QString lower = WriteTestPlan(QStringLiteral("windows"), p);
    EXPECT_EQ(PlanFilePath(QStringLiteral("windows")), lower);
    EXPECT_EQ(PlanFilePath(QStringLiteral("Windows")), upper);
    // "WINDOWS" matches neither file exactly, so the first one in name order wins: "Windows.WP5"
    // sorts before "windows.wp5".
    EXPECT_EQ(PlanFilePath(QStringLiteral("WINDOWS")), upper); // first in name order
}
