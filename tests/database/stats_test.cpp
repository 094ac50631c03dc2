/*
 * Checks TStats, which sums the connection records of one invoicing period and of one day from a
 * ConnectionDatabase and a plans object, optionally with a live connection. Each test fills the
 * table opened in SetUp, then calls Compute with a chosen moment. That moment fixes both the
 * period, through the plans' first day, and the "today" figures. The checks cover counts, costs,
 * durations, traffic in MB, per-day records with their tie rule, averages, the text forms, and the
 * shared instances that Compute uses when called without a table or plans.
 */
#include "common/langtext.h"
#include "database/invoicing.h"
#include "database/stats.h"
#include "dbfixture.h"
#include "fakeplans.h"

#include <QLocale>

namespace {

// Shorthand for dt::encodeDateTime with the time parts defaulting to zero, so At(2024, 3, 1) is
// the first instant of that day.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return dt::encodeDateTime(y, mo, d, h, mi, s, ms);
}

class StatsTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A fixed en_US locale makes the text forms predictable, with thousands separators as in
        // "1,234.50" and short dates as in "3/5/24".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        db = openDb();
        // With the plan named "Default", even an empty period gets EUR and RON as its currencies;
        // an empty name gives "(?)" instead.
        plans.names = {QStringLiteral("Default")};
        // First day 31 makes the period the calendar month, so the moment 10 March gives a period
        // starting 1 March.
        plans.firstDay = 31;
    }
    void add(TDateTime start, double costMA, TDateTime durata = 0, qint64 bytes = 0)
    {
        // A fatal assertion inside a helper only returns from the helper; a failed insert still
        // marks the calling test as failed.
        ASSERT_GT(db->insert(MakeRecord(start, costMA, durata, bytes)), 0);
    }
    // A new TStats for every call, so no figure carries over from one computation to the next; by
    // default the plans' live connection is left out.
    TStats compute(TDateTime moment, bool excludeLive = true)
    {
        TStats s;
        s.Compute(db.get(), &plans, excludeLive, moment);
        return s;
    }

    std::unique_ptr<ConnectionDatabase> db;
    FakePlans plans;
};

TEST_F(StatsTest, EmptyPeriodTakesCurrenciesFromThePlan)
{
    TStats s = compute(At(2024, 3, 10, 12));
    EXPECT_EQ(s.PeriodCount, 0);
    EXPECT_EQ(s.TodayCount, 0);
    EXPECT_EQ(s.PeriodCostMA, 0);
    EXPECT_EQ(s.CurrencyMC, QStringLiteral("EUR"));
    EXPECT_EQ(s.CurrencyMA, QStringLiteral("RON"));
    EXPECT_EQ(s.DecimalsMA, 0);
    EXPECT_EQ(s.RecordCostMA, 0);
    EXPECT_EQ(s.RecordCostDay, 0);
    EXPECT_EQ(s.RecordCostText(true), QStringLiteral("0 RON, on (?)"));

    // A plan whose name is empty leaves both currencies unknown.
    plans.names = {QString()};
    s = compute(At(2024, 3, 10, 12));
    EXPECT_EQ(s.CurrencyMC, QStringLiteral("(?)"));
    EXPECT_EQ(s.CurrencyMA, QStringLiteral("(?)"));
    // Without a database or plans, Compute still returns, with the currency "(?)".
    s.Compute(nullptr, nullptr, false, At(2024, 3, 10));
    EXPECT_EQ(s.CurrencyMA, QStringLiteral("(?)"));
}

TEST_F(StatsTest, PeriodAndDayFiguresFollowTheConnectMoment)
{
    add(At(2024, 2, 29, 23, 0), 100);                       // previous period
    add(At(2024, 3, 1, 0, 0), 1, dt::kHour, 1048576);       // first moment of the period
    add(At(2024, 3, 9, 23, 30), 2, dt::kHour, 2 * 1048576); // runs past midnight: the 9th
    add(At(2024, 3, 10, 8), 4, dt::kMinute, 524288);
    add(At(2024, 3, 10, 23, 59, 59, 999), 8, dt::kMinute, 0);
    add(At(2024, 3, 11, 0, 0), 16, dt::kMinute, 0); // after the moment's day

    // The moment is 14:00 on the 10th. The record at 23:59:59.999 still counts for today and for
    // the period, but the one at midnight of the 11th does not, so the period runs to the end of
    // the moment's day. The costs are 1 + 2 + 4 + 8 = 15; the 100 of 29 February belongs to the
    // previous period.
    const TStats s = compute(At(2024, 3, 10, 14));
    EXPECT_EQ(s.PeriodStart, At(2024, 3, 1));
    EXPECT_EQ(s.PeriodCount, 4);
    EXPECT_DOUBLE_EQ(s.PeriodCostMA, 15);
    // This expectation implies that MakeRecord sets the MC cost to a quarter of the MA cost.
    EXPECT_DOUBLE_EQ(s.PeriodCostMC, 15.0 / 4);
    EXPECT_DOUBLE_EQ(s.PeriodDuration, 2 * dt::kHour + 2 * dt::kMinute);
    // Traffic is counted in units of 1048576 bytes: 1 + 2 + 0.5 = 3.5.
    EXPECT_DOUBLE_EQ(s.PeriodTrafficMB, 3.5);
    // Today holds the 08:00 and 23:59 records of the 10th: 4 + 8 = 12, two minutes and 0.5 MB.
    EXPECT_EQ(s.TodayCount, 2);
    EXPECT_DOUBLE_EQ(s.TodayCostMA, 12);
    EXPECT_DOUBLE_EQ(s.TodayDuration, 2 * dt::kMinute);
    EXPECT_DOUBLE_EQ(s.TodayTrafficMB, 0.5);
    // Days is indexed from the period start, so index 8 is the 9th; a connection counts for the
    // day it starts on.
    EXPECT_EQ(s.Days[8].count, 1) << "the connection over midnight counts for the 9th";
    EXPECT_EQ(s.Days[8].date, At(2024, 3, 9));
    // The first record of the period sets currencies and decimals.
    EXPECT_EQ(s.CurrencyMA, QStringLiteral("RON"));
    EXPECT_EQ(s.DecimalsMA, 2);
    // Records: cost on the 10th, duration on the 1st (tie with the 9th), traffic on the 9th.
    EXPECT_DOUBLE_EQ(s.RecordCostMA, 12);
    EXPECT_EQ(s.RecordCostDay, At(2024, 3, 10));
    EXPECT_DOUBLE_EQ(s.RecordDuration, dt::kHour);
    EXPECT_EQ(s.RecordDurationDay, At(2024, 3, 1));
    EXPECT_DOUBLE_EQ(s.RecordTrafficMB, 2);
    EXPECT_EQ(s.RecordTrafficDay, At(2024, 3, 9));
}

TEST_F(StatsTest, EqualHighestCostKeepsTheEarlierDay)
{
    // Calendar month: the 5th and the 20th cost the same.
    add(At(2024, 3, 5, 10), 7);
    add(At(2024, 3, 20, 10), 3);
    add(At(2024, 3, 20, 11), 4);
    add(At(2024, 3, 12, 10), 6.5);
    // The 20th sums two records, 3 + 4 = 7, which equals the single 7 on the 5th; the 6.5 on the
    // 12th is below both.
    TStats s = compute(At(2024, 3, 25));
    EXPECT_DOUBLE_EQ(s.RecordCostMA, 7);
    EXPECT_EQ(s.RecordCostDay, At(2024, 3, 5));

    // A period across two months (invoicing day 15): 20 February comes before 3 March even
    // though its day of the month is larger.
    plans.firstDay = 15;
    add(At(2024, 2, 20, 10), 9);
    add(At(2024, 3, 3, 10), 9);
    // With first day 15, the moment 10 March falls in the period that starts 16 February. The
    // records of 12 and 20 March lie after the moment's day, which leaves 20 February (9), 3 March
    // (9) and 5 March (7).
    s = compute(At(2024, 3, 10));
    EXPECT_EQ(s.PeriodStart, At(2024, 2, 16));
    EXPECT_DOUBLE_EQ(s.RecordCostMA, 9);
    EXPECT_EQ(s.RecordCostDay, At(2024, 2, 20));
}

TEST_F(StatsTest, LiveConnectionIsCountedOnce)
{
    add(At(2024, 3, 10, 8), 2, dt::kHour, 1048576);
    // The live figures reach TStats only through the plans object, and they join the table records
    // when excludeLive is false.
    LiveConnectionFigures live;
    live.start = At(2024, 3, 10, 12);
    live.costMC = 0.75;
    live.costMA = 3;
    live.duration = dt::kHour;
    live.trafficBytes = 3 * 1048576;
    live.currencyMC = QStringLiteral("USD");
    live.currencyMA = QStringLiteral("USD");
    live.decimalsMA = 3;
    plans.live = live;
    const TDateTime now = At(2024, 3, 10, 13);

    // With the live connection counted: 2 + 3 = 5 MA, 0.5 (the table record's quarter) + 0.75 MC,
    // 1 + 3 MB today and two hours. The currencies and decimals come from the live figures, even
    // though the table record starts earlier.
    TStats s = compute(now, false);
    EXPECT_EQ(s.PeriodCount, 2);
    EXPECT_EQ(s.TodayCount, 2);
    EXPECT_DOUBLE_EQ(s.PeriodCostMA, 5);
    EXPECT_DOUBLE_EQ(s.PeriodCostMC, 0.5 + 0.75);
    EXPECT_DOUBLE_EQ(s.TodayTrafficMB, 4);
    EXPECT_DOUBLE_EQ(s.PeriodDuration, 2 * dt::kHour);
    EXPECT_EQ(s.CurrencyMA, QStringLiteral("USD"));
    EXPECT_EQ(s.DecimalsMA, 3);

    // Excluded: only the table.
    s = compute(now, true);
    EXPECT_EQ(s.PeriodCount, 1);
    EXPECT_DOUBLE_EQ(s.TodayCostMA, 2);

    // Kept in the table while online (safe metering): its record is left out by its "ID", so the
    // connection counts once from its live figures, and not at all when excluded.
    TConnectionRecord record = MakeRecord(live.start, 1.5, live.duration, live.trafficBytes);
    // The row stores 1.5 instead of the live 3, so the sums below show which of the two was
    // counted.
    const int kept = db->insert(record);
    ASSERT_GT(kept, 0);
    plans.live->recordId = kept;
    // A total of 5 = 2 + 3 means the row named by recordId is skipped and the live figures are
    // counted in its place.
    s = compute(now, false);
    EXPECT_EQ(s.PeriodCount, 2);
    EXPECT_EQ(s.TodayCount, 2);
    EXPECT_DOUBLE_EQ(s.PeriodCostMA, 5);
    // Excluding the live connection also drops its row, so only the 2 of the 08:00 record remains.
    s = compute(now, true);
    EXPECT_EQ(s.PeriodCount, 1);
    EXPECT_DOUBLE_EQ(s.PeriodCostMA, 2);
    EXPECT_DOUBLE_EQ(s.TodayCostMA, 2);

    // A live connection outside the period asked for does not leak into that period's days.
    plans.live->recordId = 0;
    // With recordId cleared and the row removed, only the live connection of 10 March could reach
    // a February period.
    ASSERT_TRUE(db->remove(kept));
    s = compute(At(2024, 2, 10, 13), false);
    EXPECT_EQ(s.PeriodCount, 0);
    EXPECT_EQ(s.TodayCount, 0);
}

TEST_F(StatsTest, AveragesDivideByTheDaysSoFar)
{
    // Invoicing day 31, the 10th: ten days.
    add(At(2024, 3, 2, 10), 10, dt::encodeTime(10, 0, 0), 10 * 1048576);
    add(At(2024, 3, 4, 10), 5, dt::encodeTime(0, 0, 7), 0);
    // First day 31 with the moment on the 10th gives ten days so far; the 18:00 hour adds no
    // partial day. Costs of 10 + 5 = 15 make 1.5 a day, and 10 MB makes 1 MB a day.
    const TStats s = compute(At(2024, 3, 10, 18));
    EXPECT_EQ(s.DaysSoFar(), 10);
    EXPECT_DOUBLE_EQ(s.AverageCostMA(), 1.5);
    EXPECT_DOUBLE_EQ(s.AverageTrafficMB(), 1);
    // 36007 seconds / 10 = 3600 whole seconds.
    EXPECT_EQ(s.DurationText(s.AverageDuration()), QStringLiteral("01:00:00"));
}

TEST_F(StatsTest, TextForms)
{
    // The duration 1.5 is in TDateTime days, so 36 hours; the traffic of 1536 × 1048576 bytes is
    // 1536 MB.
    add(At(2024, 3, 5, 10), 1234.5, 1.5, qint64(1536) * 1048576);
    const TStats s = compute(At(2024, 3, 10));
    EXPECT_EQ(s.CountText(s.PeriodCount), QStringLiteral("1 connection"));
    EXPECT_EQ(s.CountText(2), QStringLiteral("2 connections"));
    // In the Romanian forms, "de" appears for 20 and 120 but not for 1, 19 or 101.
    LanguageSwitch::set(Language::Romanian);
    EXPECT_EQ(s.CountText(1), QStringLiteral("1 conectare"));
    EXPECT_EQ(s.CountText(19), QStringLiteral("19 conectari"));
    EXPECT_EQ(s.CountText(20), QStringLiteral("20 de conectari"));
    EXPECT_EQ(s.CountText(101), QStringLiteral("101 conectari"));
    EXPECT_EQ(s.CountText(120), QStringLiteral("120 de conectari"));
    // English is restored before the cost and record texts, which are checked in English words.
    LanguageSwitch::set(Language::English);
    // The two decimals come from the record; the second argument decides whether the currency is
    // added.
    EXPECT_EQ(s.CostText(s.PeriodCostMA, true), QStringLiteral("1,234.50 RON"));
    EXPECT_EQ(s.CostText(s.PeriodCostMA, false), QStringLiteral("1,234.50"));
    // Hours do not wrap at 24, so 36 hours show as 36:00:00.
    EXPECT_EQ(s.DurationText(s.PeriodDuration), QStringLiteral("36:00:00"));
    // Traffic keeps three decimals and the locale's thousands separator.
    EXPECT_EQ(s.TrafficText(s.PeriodTrafficMB), QStringLiteral("1,536.000 MB"));
    EXPECT_EQ(s.RecordCostText(true), QStringLiteral("1,234.50 RON, on 3/5/24"));
    EXPECT_EQ(s.RecordDurationText(), QStringLiteral("36:00:00, on 3/5/24"));
    EXPECT_EQ(s.RecordTrafficText(), QStringLiteral("1,536.000 MB, on 3/5/24"));
}

TEST_F(StatsTest, ComputeWithoutArgumentsUsesTheSharedTableAndPlans)
{
    add(At(2024, 3, 5, 10), 3);
    // Compute(bool, moment) reads the table and the plans set here, instead of taking them as
    // arguments.
    SetSharedDatabase(db.get());
    SetConnectionPlans(&plans);
    // DisplayStatistics returns a reference to a shared instance, and SummaryStatistics returns a
    // different one.
    TStats &shown = DisplayStatistics();
    shown.Compute(true, At(2024, 3, 10));
    EXPECT_EQ(shown.PeriodCount, 1);
    EXPECT_NE(&DisplayStatistics(), &SummaryStatistics());
    // Both pointers are cleared before the fixture releases its database, so the shared setters
    // stop pointing at it.
    SetConnectionPlans(nullptr);
    SetSharedDatabase(nullptr);
}

} // namespace

// Stored decimals are bounded when read: 2000000000 becomes 15 and -7 becomes 0, and the cost text
// then shows 15 decimals.
TEST_F(StatsTest, RecordWithAbsurdDecimalsIsShownAtOnce)
{
    // Written by an older build from a plan with two billion decimals.
    TConnectionRecord r = MakeRecord(At(2024, 3, 2, 10), 1.5);
    r.zecimaleMA = 2000000000;
    r.zecimaleMC = -7;
    const int id = db->insert(r);
    ASSERT_GT(id, 0);
    const TStats s = compute(At(2024, 3, 10, 14));
    EXPECT_EQ(s.DecimalsMA, 15);
    EXPECT_EQ(s.DecimalsMC, 0);
    EXPECT_EQ(s.CostText(1.5, false), QStringLiteral("1.500000000000000"));
    // Compute also writes the bounded values back, so the row read afresh holds 15 and 0.
    const QList<TConnectionRecord> all = db->records({});
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].zecimaleMA, 15);
    EXPECT_EQ(all[0].zecimaleMC, 0);
}
