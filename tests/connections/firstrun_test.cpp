/*
 * Tests for the first-run setup. They parse the user's monthly amount text and derive cost levels
 * from it. They apply the chosen amount, plan, currency and invoicing day through ApplyFirstRun,
 * decide when a currency change needs consent, copy a plan under a new name and list detected
 * connections. The parsing and level tests stand alone. The rest run on DialFixture's connection
 * list and check their effects in three places: saved settings, plan files on disk and each
 * connection's in-memory tariff. Byte snapshots taken before a call prove that a file was left
 * untouched.
 */
#include "connections/firstrun.h"
#include "dialfixture.h"
#include "tariff/plancopy.h"

namespace {

// The two entry names the fixture's connection list is expected to hold; the detection test
// expects Demo ISP first.
const QString kDemo = QStringLiteral("Demo ISP");
const QString kBusy = QStringLiteral("Busy ISP");

// A file that cannot be opened reads as an empty array, so two byte comparisons of missing files
// would pass.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads one key from a plan file, from section Info unless another is named; used to see what
// ApplyFirstRun and CopyPlan wrote.
QString infoValue(const QString &plan, const char *key, const char *section = "Info")
{
    return IniFile(PlanFilePath(plan))
        .readString(QString::fromLatin1(section), QString::fromLatin1(key));
}

TEST(MonthlyAmount, TakesTheAmountBeforeTheFirstBlankAndTheCurrencyAfterIt)
{
    struct Case {
        const char *text;
        double amount;
        const char *currency;
    };
    // Either decimal mark is taken ("12,5" gives 12.5), outer blanks are trimmed, and the currency
    // keeps its inner blanks, as in "USD (DOLLAR)".
    const Case good[] = {
        {"30 EUR", 30, "EUR"},     {"12,5 USD (DOLLAR)", 12.5, "USD (DOLLAR)"},
        {"12.5 USD", 12.5, "USD"}, {"  40 RON  ", 40, "RON"},
        {"0.01 X", 0.01, "X"},
    };
    for (const Case &c : good) {
        const auto parsed = ParseMonthlyAmount(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_DOUBLE_EQ(parsed->amount, c.amount) << c.text;
        EXPECT_EQ(parsed->currency, QString::fromUtf8(c.currency)) << c.text;
    }
    // One letter over the longest currency accepted; the check after the loop shows that 40
    // letters pass.
    const QString tooLong = QStringLiteral("30 ") + QString(41, QLatin1Char('A'));
    // Refused: no currency, currency first, zero, negative, infinite, NaN or overflowing amounts,
    // an empty currency, control characters, a thousands separator and the null string.
    const QString refused[] = {
        QStringLiteral("30"),
        QStringLiteral("EUR 30"),
        QStringLiteral("0 EUR"),
        QStringLiteral("-5 EUR"),
        QStringLiteral("inf EUR"),
        QStringLiteral("nan EUR"),
        QStringLiteral("1e400 EUR"),
        QStringLiteral("30 "),
        tooLong,
        QStringLiteral("30 EU\tR"),
        QStringLiteral("30 EUR\x7f"),
        QStringLiteral("1.000,5 EUR"),
        QString(),
    };
    for (const QString &text : refused)
        EXPECT_FALSE(ParseMonthlyAmount(text)) << qPrintable(text);
    EXPECT_TRUE(ParseMonthlyAmount(QStringLiteral("30 ") + QString(40, QLatin1Char('A'))));
}

// Red is the amount itself, yellow is half of it and daily is a 31st of it, both rounded half to
// even.
TEST(MonthlyAmount, LevelsRoundHalvesToEven)
{
    struct Case {
        double amount, yellow, daily;
    };
    // For 108.5: half is 54.25, which rounds to 54; 108.5 / 31 = 3.5, which goes to the even 4.
    // For 10, 10 / 31 = 0.32 rounds to 0.
    const Case cases[] = {
        {30, 15, 1},    // 30 / 31 = 0.97
        {25, 12, 1},    // 12.5 to the even 12
        {27, 14, 1},    // 13.5 to the even 14
        {77.5, 39, 2},  // 38.75; 77.5 / 31 = 2.5 to the even 2
        {108.5, 54, 4}, // 54.25; 3.5 to the even 4
        {10, 5, 0},
    };
    for (const Case &c : cases) {
        const CostLevels l = LevelsFromAmount(c.amount);
        EXPECT_EQ(l.red, c.amount);
        EXPECT_EQ(l.yellow, c.yellow) << c.amount;
        EXPECT_EQ(l.daily, c.daily) << c.amount;
    }
}

using FirstRun = DialFixture;

TEST_F(FirstRun, OkSetsLevelsDefaultPlanItsCurrencyAndDayAndTheEntrysPlan)
{
    // Snapshot of a plan nobody chose, compared at the end to show that ApplyFirstRun wrote only
    // the chosen plan.
    const QByteArray defaultBefore = bytesOf(PlanFilePath(QStringLiteral("Default")));
    int recomputed = 0;
    // Counts statistics recomputations; one apply must trigger exactly one.
    Hooks().recomputeStatistics = [&](TDateTime) { ++recomputed; };
    FirstRunChoice choice;
    // 25 gives red 25, yellow 12.5 to the even 12, and daily 25 / 31 = 0.81, which rounds to 1.
    choice.amount = {25, QStringLiteral("USD (DOLLAR)")};
    choice.entry = kBusy;
    choice.plan = QStringLiteral("Demo-Hours");
    choice.invoicingDay = 5;
    const FirstRunOutcome out = ApplyFirstRun(choice, list.get());
    EXPECT_TRUE(out.currencyWritten);
    EXPECT_TRUE(out.failedFiles.isEmpty());
    EXPECT_EQ(recomputed, 1);

    EXPECT_EQ(Settings().getReal(QStringLiteral("LimitaRosie")), 25.0);
    EXPECT_EQ(Settings().getReal(QStringLiteral("LimitaGalbena")), 12.0);
    EXPECT_EQ(Settings().getReal(QStringLiteral("LimitaSesiune")), 1.0);
    EXPECT_EQ(Settings().getString(QStringLiteral("TarifImplicit")), QStringLiteral("Demo-Hours"));
    // The file holds the whole text, at the integer rate 1, and the new day.
    EXPECT_EQ(infoValue(QStringLiteral("Demo-Hours"), "Moneda afisare"), choice.amount.currency);
    EXPECT_EQ(infoValue(QStringLiteral("Demo-Hours"), "Moneda calcul"), choice.amount.currency);
    // Checked on the raw bytes so that only the integer form "1" passes, not "1.0".
    EXPECT_TRUE(bytesOf(PlanFilePath(QStringLiteral("Demo-Hours"))).contains("\nParitate=1\n"));
    EXPECT_EQ(infoValue(QStringLiteral("Demo-Hours"), "Zi facturare", "Abonament"),
              QStringLiteral("5"));
    // The entry is priced by it, in memory with the code alone, and so it is saved.
    TTarif &busy = *conn(kBusy).Tariff;
    EXPECT_EQ(busy.PlanName(), QStringLiteral("Demo-Hours"));
    // In memory the tariff keeps only the code before the blank, while the file keeps "USD
    // (DOLLAR)".
    EXPECT_EQ(busy.CurrencyMC(), QStringLiteral("USD"));
    EXPECT_EQ(busy.CurrencyMA(), QStringLiteral("USD"));
    EXPECT_EQ(busy.Rate(), 1.0);
    EXPECT_EQ(busy.Plan().ZiFacturare, 5);
    EXPECT_EQ(AssignedPlanOf(kBusy), QStringLiteral("Demo-Hours"));
    // The other connection and the other plans are left alone.
    EXPECT_EQ(conn(kDemo).Tariff->PlanName(), QStringLiteral("Default"));
    EXPECT_EQ(conn(kDemo).Tariff->CurrencyMC(), QStringLiteral("EUR"));
    EXPECT_EQ(AssignedPlanOf(kDemo), QStringLiteral("Default"));
    EXPECT_EQ(bytesOf(PlanFilePath(QStringLiteral("Default"))), defaultBefore);
}

// Demo ISP is put on "default" in lower case while the choice names "Default"; the plan must still
// be reloaded in memory for both entries.
TEST_F(FirstRun, ConnectionsOnThePlanInAnotherLetterCaseFollowItInMemory)
{
    conn(kDemo).Tariff->AssignPlan(QStringLiteral("default"));
    ASSERT_TRUE(conn(kDemo).Tariff->Loaded());
    FirstRunChoice choice;
    choice.amount = {30, QStringLiteral("RON")};
    choice.entry = kBusy;
    choice.plan = QStringLiteral("Default");
    choice.invoicingDay = 31; // as the plan has it: not rewritten
    ApplyFirstRun(choice, list.get());
    EXPECT_EQ(conn(kDemo).Tariff->CurrencyMC(), QStringLiteral("RON"));
    EXPECT_EQ(conn(kDemo).Tariff->Rate(), 1.0);
    EXPECT_EQ(conn(kBusy).Tariff->CurrencyMA(), QStringLiteral("RON"));
}

TEST_F(FirstRun, DeclinedCurrencyLeavesThePlanFileAsItWas)
{
    const QString plan = QStringLiteral("Demo-Hours");
    // The user's own prices: the file no longer is the shipped one.
    ASSERT_TRUE(WritePlanRate(plan, 5.01));
    const QByteArray before = bytesOf(PlanFilePath(plan));
    // WritePlanRate made the file the user's own, so a switch from EUR to USD now needs consent.
    EXPECT_TRUE(CurrencyChangeNeedsConsent(plan, QStringLiteral("USD")));
    FirstRunChoice choice;
    choice.amount = {40, QStringLiteral("USD")};
    choice.entry = kDemo;
    choice.plan = plan;
    // Keeping the plan's own day means the day gives no reason to touch the file, so only
    // writeCurrency decides.
    choice.invoicingDay = PlanInvoicingDay(plan);
    choice.writeCurrency = false;
    const FirstRunOutcome out = ApplyFirstRun(choice, list.get());
    EXPECT_FALSE(out.currencyWritten);
    // The declined currency leaves the file byte for byte and the tariff on EUR, yet the amount's
    // levels are still saved.
    EXPECT_EQ(bytesOf(PlanFilePath(plan)), before);
    EXPECT_EQ(conn(kDemo).Tariff->PlanName(), plan);
    EXPECT_EQ(conn(kDemo).Tariff->CurrencyMC(), QStringLiteral("EUR"));
    EXPECT_EQ(Settings().getReal(QStringLiteral("LimitaRosie")), 40.0);
}

// Consent is needed only when the plan differs from the shipped one and the new code differs from
// the plan's, ignoring case and any name after the code.
TEST_F(FirstRun, ConsentIsAskedOnlyForAnotherCurrencyOverTheUsersOwnPrices)
{
    // Shipped demo plans as shipped: written silently, whatever the currency.
    EXPECT_FALSE(CurrencyChangeNeedsConsent(QStringLiteral("Default"), QStringLiteral("USD")));
    EXPECT_FALSE(CurrencyChangeNeedsConsent(QStringLiteral("default"), QStringLiteral("USD")));
    ASSERT_TRUE(WritePlanRate(QStringLiteral("Default"), 2));
    // Changed by the user: the same code (case aside, name or not) is no relabelling.
    EXPECT_FALSE(CurrencyChangeNeedsConsent(QStringLiteral("Default"), QStringLiteral("EUR")));
    EXPECT_FALSE(
        CurrencyChangeNeedsConsent(QStringLiteral("Default"), QStringLiteral("eur (Euro)")));
    EXPECT_TRUE(CurrencyChangeNeedsConsent(QStringLiteral("Default"), QStringLiteral("USD")));
    // A plan that is not there has nothing to relabel.
    EXPECT_FALSE(CurrencyChangeNeedsConsent(QStringLiteral("None"), QStringLiteral("USD")));
}

// The copy is checked against its source; the refusals then run while "My ISP" exists, so that
// name counts as taken.
TEST_F(FirstRun, APlanCopyIsWrittenWholeUnderAFreeValidName)
{
    const QString source = QStringLiteral("Demo-Traffic");
    EXPECT_EQ(CopyPlan(source, QStringLiteral("My ISP")), PlanCopyResult::Done);
    EXPECT_EQ(infoValue(QStringLiteral("My ISP"), "Descriere"), QStringLiteral("My ISP"));
    TPlanData copy, original;
    ASSERT_TRUE(ReadPlanFile(PlanFilePath(QStringLiteral("My ISP")), copy));
    ASSERT_TRUE(ReadPlanFile(PlanFilePath(source), original));
    EXPECT_EQ(copy.Zile[0].size(), original.Zile[0].size());
    EXPECT_EQ(copy.MonedaCalcul, original.MonedaCalcul);

    // No refused call may leave a file behind; the listing is compared after all of them.
    const QStringList before = QDir(Paths::planFolder()).entryList(QDir::Files);
    struct Case {
        QString name;
        PlanCopyResult result;
    };
    // Names are compared without regard to case. Separators, dot-leading names, blank names and
    // control characters are refused as invalid.
    const Case refused[] = {
        {QStringLiteral("default"), PlanCopyResult::Taken}, // "Default" by another case
        {QStringLiteral("My ISP"), PlanCopyResult::Taken},
        {QStringLiteral("a/b"), PlanCopyResult::InvalidName},
        {QStringLiteral(".."), PlanCopyResult::InvalidName},
        {QStringLiteral(".hidden"), PlanCopyResult::InvalidName},
        {QStringLiteral("  "), PlanCopyResult::InvalidName},
        {QStringLiteral("tab\there"), PlanCopyResult::InvalidName},
    };
    for (const Case &c : refused)
        EXPECT_EQ(CopyPlan(source, c.name), c.result) << qPrintable(c.name);
    // A missing source is reported before any file is written.
    EXPECT_EQ(CopyPlan(QStringLiteral("Gone"), QStringLiteral("New")), PlanCopyResult::NoSource);
    EXPECT_EQ(QDir(Paths::planFolder()).entryList(QDir::Files), before);
}

TEST_F(FirstRun, DetectedLinesNameEachEntryWithThePlanItGets)
{
    // One line per entry in list order, each naming the plan it gets: the chosen plan for the
    // entry given and the assigned plan for the others.
    const QStringList lines =
        DetectedConnectionLines(list.get(), kBusy, QStringLiteral("Demo-Hours"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Connection detected: \"Demo ISP\" -> The connection was "
                                       "configured using the \"Default\" tariff plan file."));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"Busy ISP\"")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"Demo-Hours\"")));
}

} // namespace
