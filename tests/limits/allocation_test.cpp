/*
 * Checks how DailyAllocation and TotalAllocation follow from the limit settings, the spend of the
 * invoicing period, the manual clock and the connection's plan, all held by a LimitEnvironment.
 * Each DailyCase row drives one run of DailyAllocationTest, which writes the row into Settings()
 * and compares the result with the row's expected value. The other tests change settings between
 * calls on one environment, and the last adds a written plan whose subscription counts as spent
 * while online.
 */
#include "limitfixture.h"
#include "limits/allocation.h"
#include "tariff/planwriter.h"

#include <gtest/gtest.h>

namespace {
struct DailyCase {
    const char *name;
    bool automatic;
    // The rows show method 0 as an equal share of the period (300 / 30 = 10) and method 1 as the
    // rest shared over the days left ((300 - 120) / 9 = 20).
    int method;
    bool periodLevels;
    // The rows use -1, the factory setting, for a red level that is not set.
    double red;
    double spent;
    // The run sets the clock to 15:00 on this day.
    TDateTime today;
    // -1 stands for no limit; on the invoicing day the whole rest is allowed (300 - 120 = 180).
    double expected;
};

// The invoicing day is 31 (no plans): June's period runs from 31 May to 30 June, 30 days.
const DailyCase kDailyCases[] = {
    {"equal share of a 30-day period", true, 0, true, 300, 0, dt::encodeDate(2026, 6, 10), 10},
    {"equal share ignores what was spent", true, 0, true, 300, 250, dt::encodeDate(2026, 6, 10),
     10},
    {"share of the rest, 9 days left", true, 1, true, 300, 120, dt::encodeDate(2026, 6, 21), 20},
    {"share of the rest, overspent", true, 1, true, 300, 320, dt::encodeDate(2026, 6, 21), 0},
    {"invoicing day, method 0", true, 0, true, 300, 120, dt::encodeDate(2026, 6, 30), 180},
    {"invoicing day, method 1", true, 1, true, 300, 120, dt::encodeDate(2026, 6, 30), 180},
    {"invoicing day, overspent", true, 1, true, 300, 400, dt::encodeDate(2026, 6, 30), 0},
    {"invoicing day without period levels", true, 1, false, 300, 100, dt::encodeDate(2026, 6, 30),
     200},
    {"method 0 without period levels", true, 0, false, 300, 0, dt::encodeDate(2026, 6, 10), 10},
    {"method 1 without period levels", true, 1, false, 300, 0, dt::encodeDate(2026, 6, 10), -1},
    {"fixed allowance", false, 1, true, 300, 120, dt::encodeDate(2026, 6, 21), 7.5},
    // A red level of -1 (the factory setting) is not set: nothing to share out.
    {"red level not set, invoicing day", true, 1, true, -1, 0, dt::encodeDate(2026, 6, 30), -1},
    {"red level not set, equal share", true, 0, true, -1, 0, dt::encodeDate(2026, 6, 10), -1},
    {"red level not set, share of the rest", true, 1, true, -1, 0, dt::encodeDate(2026, 6, 10), -1},
};

class DailyAllocationTest : public ::testing::TestWithParam<DailyCase> {};
} // namespace

TEST_P(DailyAllocationTest, Computes)
{
    const DailyCase &c = GetParam();
    LimitEnvironment env;
    // Offline, so a plan subscription is not added to what was spent.
    env.connection.online = false;
    env.stats.period = c.spent;
    Clock::setManual(c.today + 15 * dt::kHour);
    auto &s = Settings();
    s.setBool(QStringLiteral("LimitaCostSesiune"), true);
    s.setBool(QStringLiteral("CalculareAutomataLS"), c.automatic);
    s.setReal(QStringLiteral("LimitaSesiune"), 7.5);
    s.setInt(QStringLiteral("MetodaCalculLS"), c.method);
    s.setBool(QStringLiteral("LimitaCostTotal"), c.periodLevels);
    s.setReal(QStringLiteral("LimitaRosie"), c.red);
    // The row's name is printed so a failed instance shows which case it was.
    EXPECT_DOUBLE_EQ(DailyAllocation(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DailyAllocationTest, ::testing::ValuesIn(kDailyCases));

TEST(Allocation, OffSwitchesGiveNoLimit)
{
    LimitEnvironment env;
    Clock::setManual(dt::encodeDateTime(2026, 6, 10, 12));
    auto &s = Settings();
    s.setReal(QStringLiteral("LimitaRosie"), 300);
    s.setBool(QStringLiteral("LimitaCostTotal"), true);
    // With period levels on, the total allocation is the red level itself.
    EXPECT_EQ(TotalAllocation(), 300);
    s.setBool(QStringLiteral("LimitaCostTotal"), false);
    EXPECT_EQ(TotalAllocation(), -1);
    // Any negative level is "not set".
    s.setBool(QStringLiteral("LimitaCostTotal"), true);
    s.setReal(QStringLiteral("LimitaRosie"), -5);
    EXPECT_EQ(TotalAllocation(), -1);
    // With the session limit switched off there is no daily limit at all.
    s.setBool(QStringLiteral("LimitaCostSesiune"), false);
    EXPECT_EQ(DailyAllocation(), -1);
}

TEST(Allocation, OnlineSubscriptionCountsAsSpent)
{
    LimitEnvironment env;
    ClearPlanFolder();
    TestPlan p;
    p.everyDay({{QStringLiteral("00:00"), QStringLiteral("00:00"), 1, 60}});
    // Invoicing day 31 gives the same period as the table rows: 31 May to 30 June.
    p.invoicingDay = 31;
    WriteTestPlan(QStringLiteral("sub"), p); // subscription 10
    TTarif plan;
    ASSERT_TRUE(plan.Load(QStringLiteral("sub")));
    // The connection is left online, so the plan's subscription of 10 counts as spent.
    env.connection.plan = &plan;
    Clock::setManual(dt::encodeDateTime(2026, 6, 21, 15));
    auto &s = Settings();
    s.setBool(QStringLiteral("LimitaCostSesiune"), true);
    s.setBool(QStringLiteral("CalculareAutomataLS"), true);
    s.setInt(QStringLiteral("MetodaCalculLS"), 1);
    s.setBool(QStringLiteral("LimitaCostTotal"), true);
    s.setReal(QStringLiteral("LimitaRosie"), 300);
    env.stats.period = 110;
    EXPECT_DOUBLE_EQ(DailyAllocation(), 20); // (300 - 110 - 10) / 9
    env.connection.online = false;
    // Offline the subscription is no longer subtracted: 190 / 9, about 21.11.
    EXPECT_DOUBLE_EQ(DailyAllocation(), (300.0 - 110) / 9);
}
