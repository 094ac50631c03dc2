/*
 * Tests the editable plan document: how a plan file is read into a PlanDocument, checked by
 * ValidatePlanDocument, written back by WritePlanDocument and turned into engine data by
 * ToPlanData. Plans come from the TestPlan helper, NewPlanDocument or the shipped tariff folder,
 * and are written into the plan folder, which SetUp empties before each test. Results are compared
 * in several ways: the exact bytes on disk, the section and key order through IniFile, and the
 * TPlanData that ReadPlanFile loads against the one ToPlanData builds. Further tests cover refused
 * writes that must leave the old file untouched, and the gap, overlap and period lines CheckPlan
 * reports for bands.
 */
#include "common/datetime.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "tariff/plancheck.h"
#include "tariff/plandocument.h"
#include "tariff/planfile.h"
#include "tariff/planwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {
// Every test starts from an empty plan folder, so checks that count the folder's files or read a
// fixed name see only what that test wrote.
class PlanDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { ClearPlanFolder(); }
};

// Returns the whole file as bytes, so a file can be compared byte for byte before and after a
// write.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Sections, keys and values in file order, blank lines aside.
std::string keysInOrder(const QString &path)
{
    // Builds one text of "[section]" lines, each followed by its "key=value" lines, in the order
    // IniFile reports them; two files give equal texts only when sections, keys, values and their
    // order all match, whatever the blank lines between sections.
    const IniFile ini(path);
    std::string out;
    for (const QString &s : ini.sections()) {
        out += "[" + s.toStdString() + "]\n";
        for (const QString &k : ini.keys(s))
            out += k.toStdString() + "=" + ini.readString(s, k).toStdString() + "\n";
    }
    return out;
}

// WriteTestPlan puts name.wp5 in this folder; the validator test relies on folder()/base.wp5 being
// the file it wrote.
QString folder()
{
    return Paths::planFolder();
}

// A plan with something in every part: bands past midnight, a special day, two currencies.
TestPlan fullPlan()
{
    // The rate is held as text, so other tests can place a value in the file that is not a number.
    TestPlan p;
    p.currencyMA = QStringLiteral("RON (Romanian Leu)");
    p.currencyMC = QStringLiteral("EUR (Euro)");
    p.rate = QStringLiteral("4.97");
    p.addVat = true;
    p.vat = 19;
    p.includedSeconds = 30;
    // Every day gets a day band and a night band; the night band runs from 20:00 past midnight to
    // 08:00, so together they cover the whole day.
    p.everyDay(
        {{QStringLiteral("08:00"), QStringLiteral("20:00"), 0.5, 60, QStringLiteral("Day")},
         {QStringLiteral("20:00"), QStringLiteral("08:00"), 0.25, 90, QStringLiteral("Night")}});
    // Index 6 is the last day section (Duminica in the written layout); one band from 00:00 to
    // 00:00 covers the whole day.
    p.days[6] = {
        {QStringLiteral("00:00"), QStringLiteral("00:00"), 0.125, 30, QStringLiteral("Sunday")}};
    // A special day repeated every year, with one band that covers the morning only.
    p.specials = {{QStringLiteral("New Year"),
                   QStringLiteral("2027-01-01"),
                   true,
                   {{QStringLiteral("00:00"), QStringLiteral("12:00"), 0.1, 120,
                     QStringLiteral("Morning")}}}};
    return p;
}

// Exact equality everywhere, doubles included, so any value that changes in a text round trip
// shows up; each day is compared on its own so the failure message names the day.
void expectSamePlan(const TPlanData &a, const TPlanData &b)
{
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(a.Zile[d], b.Zile[d]) << "day " << d;
    EXPECT_EQ(a.ZileSpeciale, b.ZileSpeciale);
    EXPECT_EQ(a.PaliereSpeciale, b.PaliereSpeciale);
    EXPECT_EQ(a.Descriere, b.Descriere);
    EXPECT_EQ(a.Realizator, b.Realizator);
    EXPECT_EQ(a.Comentarii, b.Comentarii);
    EXPECT_EQ(a.Tip, b.Tip);
    EXPECT_EQ(a.MonedaCalcul, b.MonedaCalcul);
    EXPECT_EQ(a.MonedaAfisare, b.MonedaAfisare);
    EXPECT_EQ(a.ZecimaleMC, b.ZecimaleMC);
    EXPECT_EQ(a.ZecimaleMA, b.ZecimaleMA);
    EXPECT_EQ(a.Paritate, b.Paritate);
    EXPECT_EQ(a.IncludeTVA, b.IncludeTVA);
    EXPECT_EQ(a.TVA, b.TVA);
    EXPECT_EQ(a.IaCurs, b.IaCurs);
    EXPECT_EQ(a.ZiFacturare, b.ZiFacturare);
    EXPECT_EQ(a.PretAbonament, b.PretAbonament);
    EXPECT_EQ(a.TimpInclus, b.TimpInclus);
    EXPECT_EQ(a.KBInclusi, b.KBInclusi);
}
} // namespace

// Both plan kinds run through the same loop; includedKB is set so that the traffic kind has its
// kilobyte key to write.
TEST_F(PlanDocumentTest, ReadWriteKeepsEveryKeyInOrder)
{
    // The test writer lays plans out in the order the editor writes them: an unchanged
    // document writes the same bytes, and the engine loads the same plan from both.
    for (int type : {0, 1}) {
        TestPlan plan = fullPlan();
        plan.type = type;
        plan.includedKB = 2048;
        const QString source = WriteTestPlan(QStringLiteral("source"), plan);
        PlanDocument doc;
        ASSERT_TRUE(ReadPlanDocument(source, doc).ok());
        // The file keeps comment lines joined by a separator; the document holds them with plain
        // line breaks.
        EXPECT_EQ(doc.comments, QStringLiteral("a\nb"));
        // Set because the plan's two currencies differ.
        EXPECT_TRUE(doc.differentCurrency);
        const QString copy = folder() + QStringLiteral("/copy.wp5");
        QString error;
        ASSERT_TRUE(WritePlanDocument(doc, copy, &error)) << qPrintable(error);
        // Same sections, keys, values and order as the source the test writer made.
        EXPECT_EQ(keysInOrder(copy), keysInOrder(source));
        TPlanData fromSource;
        TPlanData fromCopy;
        ASSERT_TRUE(ReadPlanFile(source, fromSource));
        ASSERT_TRUE(ReadPlanFile(copy, fromCopy));
        expectSamePlan(fromCopy, fromSource);
        // ToPlanData must give the engine exactly what a reload of the written file gives, so an
        // edited document charges the same before and after saving.
        expectSamePlan(ToPlanData(doc), fromCopy);
    }
}

TEST_F(PlanDocumentTest, EditedValuesReachTheEngineAsAReloadSeesThem)
{
    // With one currency, the fields of a second currency must be dropped on the way to the engine
    // and the file.
    PlanDocument doc = NewPlanDocument(QStringLiteral("EUR (Euro)"));
    // Both kinds of line break become the file's '|' separator.
    doc.comments = QStringLiteral("one\r\ntwo\nthree");
    doc.rate = 3.3; // ignored: one currency
    doc.calcCurrency = QStringLiteral("USD (US dollar)");
    doc.displayDecimals = 2;
    doc.includedHours = 1;
    doc.includedMinutes = 2;
    doc.includedKB = 99; // a time plan keeps no kilobytes
    // A time picker's thirds of a second and a typed price with many digits.
    TPalier band;
    band.Descriere = QStringLiteral("All day");
    band.Inceput = 1.0 / 3.0;
    band.Sfarsit = 1.0 / 3.0;
    band.ValoareImpuls = 0.1 + 0.2;
    band.PerTaxare = 60;
    band.Culoare = 0x00FF80;
    doc.days[0] = {band};
    const QString path = folder() + QStringLiteral("/edited.wp5");
    ASSERT_TRUE(WritePlanDocument(doc, path));
    TPlanData loaded;
    ASSERT_TRUE(ReadPlanFile(path, loaded));
    // ToPlanData must round values just as writing and reloading does, or the engine data and the
    // reloaded data would differ.
    expectSamePlan(ToPlanData(doc), loaded);
    EXPECT_EQ(loaded.Comentarii, QStringLiteral("one|two|three"));
    EXPECT_EQ(loaded.MonedaCalcul, QStringLiteral("EUR"));
    EXPECT_EQ(loaded.Paritate, 1.0);
    // With one currency the calculation decimals follow the display decimals, so 2 is read back.
    EXPECT_EQ(loaded.ZecimaleMC, 2);
    EXPECT_EQ(loaded.KBInclusi, 0);
    const IniFile ini(path);
    // The kilobyte key is not written for a time plan.
    EXPECT_FALSE(ini.hasKey(QStringLiteral("Abonament"), QStringLiteral("KB inclusi")));
    EXPECT_EQ(ini.readString(QStringLiteral("Info"), QStringLiteral("Moneda calcul")),
              QStringLiteral("EUR (Euro)"));

    // Reading it back gives the document (comments with plain line breaks).
    PlanDocument again;
    ASSERT_TRUE(ReadPlanDocument(path, again).ok());
    // The expected document is brought to what a reload holds: plain line breaks, the display
    // currency as calculation currency, rate 1, matching decimals and no kilobytes.
    doc.comments = QStringLiteral("one\ntwo\nthree");
    doc.calcCurrency = doc.displayCurrency;
    doc.rate = 1;
    doc.calcDecimals = 2;
    doc.includedKB = 0;
    // The reloaded start is the written 15-digit text parsed back, not 1/3 itself; the three reals
    // are then set back so the comparison covers only the other fields.
    EXPECT_EQ(again.days[0][0].Inceput, IniFile::formatReal(1.0 / 3.0).toDouble());
    again.days[0][0].Inceput = band.Inceput;
    again.days[0][0].Sfarsit = band.Sfarsit;
    again.days[0][0].ValoareImpuls = band.ValoareImpuls;
    EXPECT_EQ(again, doc);
}

// Every failed read must leave the target document exactly as it was.
TEST_F(PlanDocumentTest, VersionFailuresChangeNothing)
{
    PlanDocument doc = NewPlanDocument(QStringLiteral("EUR (Euro)"));
    doc.provider = QStringLiteral("kept");
    const PlanDocument before = doc;

    TestPlan old;
    old.version = QStringLiteral("0.9");
    // Version 0.9 is below the supported format; the result gives both the status and the version
    // found.
    PlanDocumentRead r = ReadPlanDocument(WriteTestPlan(QStringLiteral("old"), old), doc);
    EXPECT_EQ(r.status, PlanDocumentRead::IncompatibleVersion);
    EXPECT_EQ(r.version, QStringLiteral("0.9"));
    EXPECT_EQ(doc, before);

    TestPlan none;
    // A null version writes no format section, and such a file is not a plan.
    none.version = QString();
    EXPECT_EQ(ReadPlanDocument(WriteTestPlan(QStringLiteral("none"), none), doc).status,
              PlanDocumentRead::NotValid);
    EXPECT_EQ(ReadPlanDocument(folder() + QStringLiteral("/missing.wp5"), doc).status,
              PlanDocumentRead::NotValid);
    // A folder's path is refused the same way as a missing file.
    EXPECT_EQ(ReadPlanDocument(folder(), doc).status, PlanDocumentRead::NotValid);
    EXPECT_EQ(doc, before);
    // Reading a missing path does not create it.
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/missing.wp5")));
}

// Unreadable numbers fall back to defaults, while readable numbers outside their range are kept as
// they are, so the validator can name them.
TEST_F(PlanDocumentTest, BadNumbersReadAsDefaultsAndOutOfRangeValuesAreKept)
{
    TestPlan plan = fullPlan();
    plan.rate = QStringLiteral("abc");
    plan.vat = 150;
    QByteArray text = plan.text();
    // replace changes every band with period 60 (the day bands) to a value that is not a number.
    text.replace("Per. taxare=60", "Per. taxare=x");
    text.replace("Tip abonament=0", "Tip abonament=7");
    PlanDocument doc;
    ASSERT_TRUE(ReadPlanDocument(WriteTestPlanBytes(QStringLiteral("bad"), text), doc).ok());
    // "abc" reads as rate 1; the TVA of 150 is kept unchanged.
    EXPECT_EQ(doc.rate, 1.0);
    EXPECT_EQ(doc.vat, 150);
    EXPECT_EQ(doc.days[0][0].PerTaxare, 0);
    // An unknown plan type 7 reads as a time plan.
    EXPECT_EQ(doc.type, PlanType::Time);
    QStringList problems;
    for (const PlanProblem &p : ValidatePlanDocument(doc))
        problems << p.text();
    EXPECT_TRUE(problems.contains(QStringLiteral("[Info] TVA=150: outside 0-100")))
        << qPrintable(problems.join('\n'));
    EXPECT_TRUE(problems.contains(QStringLiteral("[Luni_0] Per. taxare=0: outside 1-2147483647")))
        << qPrintable(problems.join('\n'));
}

// Each case breaks exactly one field of a valid plan; the validator must name that field alone,
// and the writer must refuse the document.
TEST_F(PlanDocumentTest, ValidatorNamesEveryFieldOutsideItsRange)
{
    struct Case {
        std::function<void(PlanDocument &)> change;
        const char *section;
        const char *key;
    };
    // Cases hit both ends of a range where there are two (invoice day 0 and 32), non-finite reals,
    // line breaks in one-line texts, a colour past 24 bits and a band start of a whole day.
    const Case cases[] = {
        {[](PlanDocument &d) { d.invoiceDay = 0; }, "Abonament", "Zi facturare"},
        {[](PlanDocument &d) { d.invoiceDay = 32; }, "Abonament", "Zi facturare"},
        {[](PlanDocument &d) { d.vat = -1; }, "Info", "TVA"},
        {[](PlanDocument &d) { d.displayDecimals = 7; }, "Info", "ZecimaleMA"},
        {[](PlanDocument &d) { d.rate = 0; }, "Info", "Paritate"},
        {[](PlanDocument &d) { d.rate = std::numeric_limits<double>::infinity(); }, "Info",
         "Paritate"},
        {[](PlanDocument &d) { d.subscriptionPrice = -0.01; }, "Abonament", "Pret abonament"},
        {[](PlanDocument &d) { d.includedMinutes = 60; }, "Abonament", "Minute incluse"},
        {[](PlanDocument &d) { d.includedSeconds = -1; }, "Abonament", "Secunde incluse"},
        {[](PlanDocument &d) { d.provider = QStringLiteral("a\nb"); }, "Info", "Provider"},
        {[](PlanDocument &d) { d.days[2][0].PerTaxare = 0; }, "Miercuri_0", "Per. taxare"},
        {[](PlanDocument &d) { d.days[2][0].Culoare = 0x1000000; }, "Miercuri_0", "Culoare"},
        {[](PlanDocument &d) { d.days[2][0].Sfarsit = 1.5; }, "Miercuri_0", "Sfarsit"},
        {[](PlanDocument &d) { d.days[2][0].Inceput = 1.0; }, "Miercuri_0", "Inceput"},
        {[](PlanDocument &d) { d.days[2][0].ValoareImpuls = std::nan(""); }, "Miercuri_0",
         "Valoare impuls"},
        {[](PlanDocument &d) { d.specialBands[0][0].Descriere = QStringLiteral("x\ry"); },
         "ZiSpeciala_0_0", "Descriere"},
        {[](PlanDocument &d) { d.specialDays[0].Data = 1e9; }, "ZiSpeciala_0", "Data"},
    };
    PlanDocument base;
    ASSERT_TRUE(ReadPlanDocument(WriteTestPlan(QStringLiteral("base"), fullPlan()), base).ok());
    // The base document from fullPlan has nothing to report, so each case's single problem comes
    // from its change.
    ASSERT_TRUE(ValidatePlanDocument(base).isEmpty());
    // Fields of the other plan kind and of a cleared second currency are not the plan's.
    PlanDocument other = base;
    other.differentCurrency = false;
    other.rate = -5;
    other.includedKB = -5;
    EXPECT_TRUE(ValidatePlanDocument(other).isEmpty());

    // base.wp5 is the file WriteTestPlan wrote for the base plan; each refused write targets it.
    const QString target = folder() + QStringLiteral("/base.wp5");
    const QByteArray before = readAll(target);
    for (const Case &c : cases) {
        PlanDocument doc = base;
        c.change(doc);
        const QList<PlanProblem> problems = ValidatePlanDocument(doc);
        ASSERT_EQ(problems.size(), 1) << c.section << " " << c.key;
        EXPECT_EQ(problems[0].section, QString::fromLatin1(c.section));
        EXPECT_EQ(problems[0].key, QString::fromLatin1(c.key));
        // The writer refuses it and leaves the old file as it was.
        QString error;
        EXPECT_FALSE(WritePlanDocument(doc, target, &error));
        // The write error is the validator's text for the same problem.
        EXPECT_EQ(error, problems[0].text());
        EXPECT_EQ(readAll(target), before);
    }
    // Refused writes leave no other file behind in the folder.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 1);
}

// A write that fails at the file system must report an error and keep the previous contents.
TEST_F(PlanDocumentTest, FailedWriteLeavesTheOldFileWhole)
{
    PlanDocument doc;
    ASSERT_TRUE(ReadPlanDocument(WriteTestPlan(QStringLiteral("keep"), fullPlan()), doc).ok());
    doc.description = QStringLiteral("changed");

    // A folder's name.
    const QString dirTarget = folder() + QStringLiteral("/adir.wp5");
    // A folder stands where the plan file would go.
    QDir().mkpath(dirTarget);
    QString error;
    EXPECT_FALSE(WritePlanDocument(doc, dirTarget, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dirTarget).isDir());

    // An unwritable folder (root writes anywhere: nothing to show then).
    if (geteuid() != 0) {
        const QString locked = folder() + QStringLiteral("/locked");
        QDir().mkpath(locked);
        const QString path = locked + QStringLiteral("/p.wp5");
        ASSERT_TRUE(WritePlanDocument(doc, path));
        const QByteArray before = readAll(path);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        doc.description = QStringLiteral("again");
        error.clear();
        EXPECT_FALSE(WritePlanDocument(doc, path, &error));
        EXPECT_FALSE(error.isEmpty());
        // Permissions are restored before the checks so the next test's ClearPlanFolder can remove
        // the folder.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(readAll(path), before);
        // No temporary file is left beside the plan.
        EXPECT_EQ(QDir(locked).entryList(QDir::Files), QStringList{QStringLiteral("p.wp5")});
    }
}

// An existing .wp5 keeps its case, an old .wpt in any case becomes a lower-case .wp5, and any
// other extension or none gets .wp5 appended.
TEST(PlanSaveTarget, Extensions)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/p/a.wp5", "/p/a.wp5"},
        {"/p/a.WP5", "/p/a.WP5"},
        {"/p/old.wpt", "/p/old.wp5"},
        {"/p/old.WPT", "/p/old.wp5"},
        {"/p/x.txt", "/p/x.txt.wp5"},
        {"/p/plain", "/p/plain.wp5"},
        {"/p/a (1) b.wp5", "/p/a (1) b.wp5"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(PlanSaveTarget(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

// CheckPlan on a document must give the same lines as CheckPlanFile on the file it was read from.
TEST_F(PlanDocumentTest, CheckPlanListsBandProblemsAsPlanCheckDoes)
{
    TestPlan plan = fullPlan();
    // Tuesday gets bands 08:00-20:00 and 19:00-21:00 with no description, which the test writer
    // names "Band".
    plan.days[1] = {{QStringLiteral("08:00"), QStringLiteral("20:00"), 1, 60},
                    {QStringLiteral("19:00"), QStringLiteral("21:00"), 1, 60}};
    const QString path = WriteTestPlan(QStringLiteral("bands"), plan);
    PlanDocument doc;
    ASSERT_TRUE(ReadPlanDocument(path, doc).ok());
    const QStringList fromDoc = CheckPlan(ToPlanData(doc));
    EXPECT_EQ(fromDoc, CheckPlanFile(path));
    // Reported ranges end one second before the band's exclusive end: 08:00 gives 07:59:59.
    EXPECT_TRUE(fromDoc.contains(QStringLiteral("gap: Tuesday 00:00:00-07:59:59")))
        << qPrintable(fromDoc.join('\n'));
    EXPECT_TRUE(fromDoc.contains(QStringLiteral("overlap: Tuesday 19:00:00-19:59:59 \"Band\" and "
                                                "\"Band\"")))
        << qPrintable(fromDoc.join('\n'));
}

namespace {
// Every kind of field, with the values whose written form is easy to get wrong: a day's thirds,
// a sum that is not exact, an integral date, tiny and large prices, blanks and quotes that only
// survive in quotes, text beyond ASCII, comments of several lines.
PlanDocument documentOfEveryKind(PlanType type)
{
    // The comments mix both line break kinds; the provider has leading and trailing blanks and the
    // description has quotes, which the expected bytes show written inside quotes.
    PlanDocument doc = NewPlanDocument(QStringLiteral("RON (Romanian Leu)"));
    doc.provider = QStringLiteral(" Provider with blanks ");
    doc.description = QStringLiteral("\"quoted\"");
    // '=', brackets, ';' and '#' are written unquoted, and the diacritics as UTF-8.
    doc.author = QStringLiteral("Mărgărit Ştefan = [x]; #y");
    doc.comments = QStringLiteral("line one\nline two\r\nthree");
    doc.type = type;
    doc.displayDecimals = 2;
    doc.differentCurrency = true;
    doc.calcCurrency = QStringLiteral("EUR (Euro)");
    doc.calcDecimals = 3;
    doc.rate = 4.9731;
    doc.includeVat = false;
    doc.vat = 19;
    doc.takeRate = false;
    doc.invoiceDay = 15;
    doc.subscriptionPrice = 0.1 + 0.2;
    doc.includedHours = 10;
    doc.includedMinutes = 59;
    doc.includedSeconds = 1;
    doc.includedKB = 1048576;
    // Builds a band with every field set, the description given in UTF-8.
    const auto band = [](const char *name, double from, double to, double value, int period,
                         int colour) {
        TPalier b;
        b.Descriere = QString::fromUtf8(name);
        b.Inceput = from;
        b.Sfarsit = to;
        b.ValoareImpuls = value;
        b.PerTaxare = period;
        b.Culoare = colour;
        return b;
    };
    // The day's thirds have no exact 15-digit text; "Rest" ends at 0, which is midnight.
    doc.days[0] = {band("Morning", 0, 1.0 / 3.0, 0.0125, 60, 0xFF8000),
                   band("Rest", 1.0 / 3.0, 0, 1e-7, 1, 0)};
    // Starts one second after noon, with the largest int period, a full 24-bit colour and a price
    // whose fraction is an exact binary value.
    doc.days[3] = {band("", 0.5 + 1.0 / 86400, 0.75, 123456789.125, 2147483647, 0xFFFFFF)};
    doc.days[6] = {band("Duminică", 0, 0, 0, 30, 65280)};
    TZiSpeciala day;
    day.Descriere = QStringLiteral("Anul nou");
    day.Data = dt::encodeDate(2027, 1, 1);
    day.FiecareAn = true;
    doc.specialDays.append(day);
    doc.specialBands.append({band("Holiday", 0, 0, 0.05, 120, 255)});
    day.Descriere = QStringLiteral("Once");
    day.Data = dt::encodeDate(2028, 4, 16);
    day.FiecareAn = false;
    doc.specialDays.append(day);
    // The second special day has no bands, so its section is written with "Nr. paliere=0".
    doc.specialBands.append(TPalierList());
    return doc;
}
} // namespace

// Compares the writer's output with fixed bytes for both plan kinds, then reads the file and
// writes it again to check that the bytes do not drift.
TEST_F(PlanDocumentTest, WritesTheBytesPlanFilesHave)
{
    // The layout every plan written so far has; a change here changes every saved plan.
    const QByteArray common = "[FormatWPT]\n"
                              "Versiune=1.0\n"
                              "\n"
                              "\n"
                              "[Info]\n"
                              "Provider=\" Provider with blanks \"\n"
                              "Descriere=\"\"quoted\"\"\n"
                              "Realizator=Mărgărit Ştefan = [x]; #y\n"
                              "Comentarii=line one|line two|three\n";
    // Sections are followed by two blank lines; reals are written with up to 15 significant digits
    // ("0.333333333333333") and tiny ones in exponent form ("1e-07"); colours are decimal.
    const QByteArray days = "[Luni]\n"
                            "Nr. paliere=2\n"
                            "\n"
                            "\n"
                            "[Luni_0]\n"
                            "Descriere=Morning\n"
                            "Inceput=0\n"
                            "Sfarsit=0.333333333333333\n"
                            "Valoare impuls=0.0125\n"
                            "Per. taxare=60\n"
                            "Culoare=16744448\n"
                            "\n"
                            "\n"
                            "[Luni_1]\n"
                            "Descriere=Rest\n"
                            "Inceput=0.333333333333333\n"
                            "Sfarsit=0\n"
                            "Valoare impuls=1e-07\n"
                            "Per. taxare=1\n"
                            "Culoare=0\n"
                            "\n"
                            "\n"
                            "[Marti]\n"
                            "Nr. paliere=0\n"
                            "\n"
                            "\n"
                            "[Miercuri]\n"
                            "Nr. paliere=0\n"
                            "\n"
                            "\n"
                            "[Joi]\n"
                            "Nr. paliere=1\n"
                            "\n"
                            "\n"
                            "[Joi_0]\n"
                            "Descriere=\n"
                            "Inceput=0.500011574074074\n"
                            "Sfarsit=0.75\n"
                            "Valoare impuls=123456789.125\n"
                            "Per. taxare=2147483647\n"
                            "Culoare=16777215\n"
                            "\n"
                            "\n"
                            "[Vineri]\n"
                            "Nr. paliere=0\n"
                            "\n"
                            "\n"
                            "[Sambata]\n"
                            "Nr. paliere=0\n"
                            "\n"
                            "\n"
                            "[Duminica]\n"
                            "Nr. paliere=1\n"
                            "\n"
                            "\n"
                            "[Duminica_0]\n"
                            "Descriere=Duminică\n"
                            "Inceput=0\n"
                            "Sfarsit=0\n"
                            "Valoare impuls=0\n"
                            "Per. taxare=30\n"
                            "Culoare=65280\n"
                            "\n"
                            "\n"
                            "[Zile speciale]\n"
                            "Nr=2\n"
                            "\n"
                            "\n"
                            "[ZiSpeciala_0]\n"
                            "Descriere=Anul nou\n"
                            "Data=46388\n"
                            "Fiecare an=1\n"
                            "Nr. paliere=1\n"
                            "\n"
                            "\n"
                            "[ZiSpeciala_0_0]\n"
                            "Descriere=Holiday\n"
                            "Inceput=0\n"
                            "Sfarsit=0\n"
                            "Valoare impuls=0.05\n"
                            "Per. taxare=120\n"
                            "Culoare=255\n"
                            "\n"
                            "\n"
                            "[ZiSpeciala_1]\n"
                            "Descriere=Once\n"
                            "Data=46859\n"
                            "Fiecare an=0\n"
                            "Nr. paliere=0\n";
    // The time plan writes hours, minutes and seconds of included time; 0.1 + 0.2 is written as
    // 0.3.
    const QByteArray time = common +
                            "Tip abonament=0\n"
                            "Moneda afisare=RON (Romanian Leu)\n"
                            "ZecimaleMA=2\n"
                            "Moneda calcul=EUR (Euro)\n"
                            "ZecimaleMC=3\n"
                            "Paritate=4.9731\n"
                            "IncludeTVA=0\n"
                            "TVA=19\n"
                            "Ia curs=0\n"
                            "\n"
                            "\n"
                            "[Abonament]\n"
                            "Zi facturare=15\n"
                            "Pret abonament=0.3\n"
                            "Ore incluse=10\n"
                            "Minute incluse=59\n"
                            "Secunde incluse=1\n"
                            "\n"
                            "\n" +
                            days;
    // The traffic plan differs only in its type and in writing kilobytes in place of the three
    // included-time keys.
    QByteArray traffic = time;
    traffic.replace("Tip abonament=0", "Tip abonament=1");
    traffic.replace("Ore incluse=10\nMinute incluse=59\nSecunde incluse=1\n",
                    "KB inclusi=1048576\n");
    const std::pair<PlanType, QByteArray> cases[] = {{PlanType::Time, time},
                                                     {PlanType::Traffic, traffic}};
    for (const auto &[type, expected] : cases) {
        const QString path = folder() + QStringLiteral("/every.wp5");
        QString error;
        ASSERT_TRUE(WritePlanDocument(documentOfEveryKind(type), path, &error))
            << qPrintable(error);
        EXPECT_EQ(readAll(path).toStdString(), expected.toStdString());
        // Read back, it writes the same bytes again.
        PlanDocument again;
        ASSERT_TRUE(ReadPlanDocument(path, again).ok());
        ASSERT_TRUE(WritePlanDocument(again, path));
        EXPECT_EQ(readAll(path).toStdString(), expected.toStdString());
    }
}

// Shipped plans come from the data folder named by WIREPENNY_DATA_DIR; the test fails if none are
// found, so it cannot pass while checking nothing.
TEST_F(PlanDocumentTest, ShippedPlansWriteBackAsTheyAre)
{
    const QDir shipped(qEnvironmentVariable("WIREPENNY_DATA_DIR") + QStringLiteral("/Tariffs"));
    const QStringList names = shipped.entryList({QStringLiteral("*.wp5")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty()) << qPrintable(shipped.path());
    for (const QString &name : names) {
        PlanDocument doc;
        ASSERT_TRUE(ReadPlanDocument(shipped.filePath(name), doc).ok()) << qPrintable(name);
        const QString copy = folder() + QLatin1Char('/') + name;
        ASSERT_TRUE(WritePlanDocument(doc, copy)) << qPrintable(name);
        // The shipped files part sections by one blank line, the writer by two; nothing else
        // differs.
        QByteArray expected = readAll(shipped.filePath(name));
        // Adds the writer's second blank line before each section header of the shipped file.
        expected.replace("\n\n[", "\n\n\n[");
        EXPECT_EQ(readAll(copy).toStdString(), expected.toStdString()) << qPrintable(name);
        PlanDocument again;
        ASSERT_TRUE(ReadPlanDocument(copy, again).ok()) << qPrintable(name);
        // Reading the written copy gives back the same document.
        EXPECT_EQ(again, doc) << qPrintable(name);
    }
}

// Each case sets Monday's bands; the six other days get one band from 00:00 to 00:00, so any
// reported line concerns Monday.
TEST_F(PlanDocumentTest, CheckPlanNamesGapsOverlapsAndPeriodsInOrder)
{
    // One Monday per case, every other day covered; bands as the editor holds them (exclusive
    // ends, 00:00 at the end = midnight).
    struct Band {
        const char *name;
        int from; // minutes of the day
        int to;
        int period = 60;
    };
    struct Case {
        std::vector<Band> bands;
        QStringList lines;
    };
    // Lines come band by band (each band's period and overlaps with earlier bands), with gaps
    // after them in day order; bands that wrap past midnight, such as 22:00-02:00, are split into
    // their parts.
    const Case cases[] = {
        {{}, {QStringLiteral("gap: Monday 00:00:00-23:59:59")}},
        {{{"Day", 8 * 60, 20 * 60}, {"Night", 20 * 60, 8 * 60}}, {}},
        {{{"All", 0, 0}}, {}},
        {{{"A", 8 * 60, 20 * 60}, {"B", 19 * 60, 21 * 60}},
         {QStringLiteral("overlap: Monday 19:00:00-19:59:59 \"A\" and \"B\""),
          QStringLiteral("gap: Monday 00:00:00-07:59:59"),
          QStringLiteral("gap: Monday 21:00:00-23:59:59")}},
        {{{"Late", 22 * 60, 2 * 60}, {"Early", 60, 3 * 60}},
         {QStringLiteral("overlap: Monday 01:00:00-01:59:59 \"Late\" and \"Early\""),
          QStringLiteral("gap: Monday 03:00:00-21:59:59")}},
        {{{"All", 0, 0}, {"Inside", 10 * 60, 11 * 60}},
         {QStringLiteral("overlap: Monday 10:00:00-10:59:59 \"All\" and \"Inside\"")}},
        {{{"A", 0, 12 * 60}, {"B", 6 * 60, 18 * 60}, {"C", 11 * 60, 13 * 60, 0}},
         {QStringLiteral("overlap: Monday 06:00:00-11:59:59 \"A\" and \"B\""),
          QStringLiteral("period below 1: Monday band \"C\" (0)"),
          QStringLiteral("overlap: Monday 11:00:00-11:59:59 \"A\" and \"C\""),
          QStringLiteral("overlap: Monday 11:00:00-12:59:59 \"B\" and \"C\""),
          QStringLiteral("gap: Monday 18:00:00-23:59:59")}},
        {{{"Evening", 18 * 60, 0}, {"Morning", 0, 6 * 60}, {"Noon", 12 * 60, 13 * 60}},
         {QStringLiteral("gap: Monday 06:00:00-11:59:59"),
          QStringLiteral("gap: Monday 13:00:00-17:59:59")}},
    };
    for (const Case &c : cases) {
        PlanDocument doc = NewPlanDocument(QStringLiteral("EUR (Euro)"));
        TPalier all;
        // A default band with period 60; its start and end are equal, so it covers the whole day,
        // as the "All" case shows.
        all.PerTaxare = 60;
        for (int d = 1; d < 7; ++d)
            doc.days[d] = {all};
        for (const Band &b : c.bands) {
            TPalier p;
            p.Descriere = QString::fromLatin1(b.name);
            // Turns minutes into the day fraction the bands hold, so 8 * 60 is the start of 08:00.
            p.Inceput = b.from * dt::kMinute;
            p.Sfarsit = b.to * dt::kMinute;
            p.PerTaxare = b.period;
            doc.days[0].append(p);
        }
        EXPECT_EQ(CheckPlan(ToPlanData(doc)), c.lines) << c.lines.join('\n').toStdString();
    }
}

// Random reals must reach the engine exactly as a reload of their written text parses them.
TEST_F(PlanDocumentTest, AnyValueReachesTheEngineAsAReloadSeesIt)
{
    // Reals of every kind: short, needing all 17 digits, halfway between two 15-digit texts,
    // tiny.
    std::mt19937_64 rng(3);
    const auto value = [&rng](int kind) {
        std::uniform_real_distribution<double> unit(0, 1);
        switch (kind % 6) {
        case 0:
            return unit(rng);
        case 1:
            return double(rng() % 100000) / 100;
        case 2:
            // The shift leaves 40 bits; dividing by 64 keeps the value exact with six binary
            // fraction digits, up to about 1.7e10, so some values need 17 digits.
            return double(rng() >> 24) / 64; // exact, up to 17 digits: some halfway at 15
        case 3:
            return unit(rng) * 1e-300;
        case 4:
            // Subnormal multiples; a remainder of 0 gives zero.
            return std::numeric_limits<double>::denorm_min() * double(rng() % 1000);
        default:
            return 1.0 / double(rng() % 97 + 1);
        }
    };
    PlanDocument doc = NewPlanDocument(QStringLiteral("EUR (Euro)"));
    doc.differentCurrency = true;
    doc.calcCurrency = QStringLiteral("USD (US dollar)");
    doc.rate = 1.0 / 3.0;
    // 2^-7 makes the fraction exact; rounding at 15 digits lands on a tie.
    doc.subscriptionPrice = 123456789.0078125; // halfway between two 15-digit texts
    for (int i = 0; i < 300; ++i) {
        TPalier b;
        // Starts stay below 0.999 because a start of a whole day is refused by the validator.
        b.Inceput = std::uniform_real_distribution<double>(0, 0.999)(rng);
        b.Sfarsit = std::uniform_real_distribution<double>(0, 1)(rng);
        b.ValoareImpuls = value(i);
        b.PerTaxare = 60;
        doc.days[i % 7].append(b);
    }
    // The random plan must be valid, or the write would be refused.
    ASSERT_TRUE(ValidatePlanDocument(doc).isEmpty());
    const QString path = folder() + QStringLiteral("/random.wp5");
    ASSERT_TRUE(WritePlanDocument(doc, path));
    TPlanData loaded;
    ASSERT_TRUE(ReadPlanFile(path, loaded));
    const TPlanData engine = ToPlanData(doc);
    for (int d = 0; d < 7; ++d) {
        // Bands keep their order and count per day, so they can be compared by index.
        ASSERT_EQ(engine.Zile[d].size(), loaded.Zile[d].size());
        for (qsizetype i = 0; i < engine.Zile[d].size(); ++i) {
            const TPalier &a = engine.Zile[d][i];
            const TPalier &b = loaded.Zile[d][i];
            EXPECT_EQ(a.Inceput, b.Inceput) << IniFile::formatReal(a.Inceput).toStdString();
            EXPECT_EQ(a.Sfarsit, b.Sfarsit) << IniFile::formatReal(a.Sfarsit).toStdString();
            EXPECT_EQ(a.ValoareImpuls, b.ValoareImpuls)
                << IniFile::formatReal(a.ValoareImpuls).toStdString();
        }
    }
    EXPECT_EQ(engine.PretAbonament, loaded.PretAbonament);
    EXPECT_EQ(engine.Paritate, loaded.Paritate);
}
