// The rules on the real connection registry, dialer and meter (simulated dial-up service).
#include "connections/dialfixture.h"
#include "database/stats.h"
#include "limitfixture.h"
#include "limits/connectionlimits.h"
#include "tariff/tariffenv.h"

namespace {
// The simulated service every test in this file dials.
const QString kDemo = QStringLiteral("Demo ISP");

class LimitsOnRegistry : public DialFixture {
protected:
    // The real limit hooks are installed first, then FakeWindows replaces the windows. Inactivity
    // is on with a one-minute limit, and the countdown lasts 30 s.
    void SetUp() override
    {
        DialFixture::SetUp();
        InstallConnectionLimits();
        SetLimitWindows(&windows);
        Settings().setInt(QStringLiteral("TimeoutAD"), 30);
        Settings().setBool(QStringLiteral("ADInactivitate"), true);
        Settings().setInt(QStringLiteral("VADInactivitate"), 1);
    }
    // Each limit hook is reset to null before the dial fixture's own teardown.
    void TearDown() override
    {
        SetLimitWindows(nullptr);
        SetLimitStatistics(nullptr);
        SetOnlineConnectionSource(nullptr);
        SetSpentBeforeSource(nullptr);
        SetGrandTotalSource(nullptr);
        DialFixture::TearDown();
    }
    // Dials the demo service, which comes online within 7 simulated seconds. It then silences the
    // line and sets LastActivity to the current moment, so quiet time counts from the return of
    // this helper.
    TConnection &online()
    {
        select(kDemo);
        dialer->ConnectCommand();
        seconds(7);
        dialer->SetWindowVisible(false);
        TConnection &c = conn(kDemo);
        EXPECT_TRUE(c.Online);
        // A quiet line: no background traffic.
        simCommand({QStringLiteral("traffic"), kDemo, QStringLiteral("0"), QStringLiteral("0")});
        seconds(1);
        c.LastActivity = c.CurrentMomentOf();
        return c;
    }
    FakeWindows windows;
};
} // namespace

// The one-minute limit fires at the 60th quiet second and clears OnIdle, so it fires no second
// time. DisconnectOnline ends the countdown, and the single record carries reason 2. Once offline,
// a second call returns false.
TEST_F(LimitsOnRegistry, InactivityCountdownEndsInANormalDisconnect)
{
    TConnection &c = online();
    EXPECT_TRUE(c.IdleDisconnect);
    EXPECT_TRUE(c.OnIdle);
    seconds(59);
    EXPECT_TRUE(windows.shown.isEmpty());
    seconds(1);
    ASSERT_EQ(windows.shown.size(), 1);
    EXPECT_EQ(windows.shown.first().title, QStringLiteral("Disconnecting - Inactivity"));
    EXPECT_FALSE(c.OnIdle); // fired once
    seconds(60);
    EXPECT_EQ(windows.shown.size(), 1);
    // The countdown ran out.
    ASSERT_TRUE(DisconnectOnline());
    EXPECT_FALSE(c.Online);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].motivDeconectare, 2);
    EXPECT_FALSE(DisconnectOnline());
}

// Inactivity is off here so that only the traffic rule can fire. The 100000 B/s feed crosses
// before + 1000000 within 20 s; the rule then fires once and switches TrafficLimitEnabled off.
TEST_F(LimitsOnRegistry, ScheduledTrafficOnTheMeteredCounters)
{
    Settings().setBool(QStringLiteral("ADInactivitate"), false);
    TConnection &c = online();
    simCommand({QStringLiteral("traffic"), kDemo, QStringLiteral("100000"), QStringLiteral("0")});
    seconds(2);
    const quint64 before = c.BytesReceived;
    ASSERT_GT(before, 0u);
    ASSERT_TRUE(ArmScheduledTraffic(0, 1000000));
    EXPECT_EQ(c.TrafficLimit, before + 1000000);
    EXPECT_TRUE(c.TrafficLimitEnabled);
    seconds(20);
    ASSERT_EQ(windows.shown.size(), 1);
    EXPECT_EQ(windows.scheduledFired, QList<bool>({true}));
    EXPECT_FALSE(c.TrafficLimitEnabled);
    EXPECT_GE(c.BytesReceived, before + 1000000);
}

// After the one-minute rule has fired, raising the limit to 3 and rearming turns OnIdle back on
// with the new minutes.
TEST_F(LimitsOnRegistry, OptionsOkWhileOnlineRearms)
{
    TConnection &c = online();
    seconds(60);
    EXPECT_FALSE(c.OnIdle);
    Settings().setInt(QStringLiteral("VADInactivitate"), 3);
    RearmOnlineConnection();
    EXPECT_TRUE(c.OnIdle);
    EXPECT_EQ(c.IdleMinutes, 3);
}

// A dropped line and a user hang-up each report the end of the online period exactly once, while a
// countdown is showing.
TEST_F(LimitsOnRegistry, EveryEndOfTheOnlinePeriodClosesItsCountdown)
{
    // A lost line while the inactivity countdown shows.
    TConnection &c = online();
    seconds(60);
    ASSERT_EQ(windows.shown.size(), 1);
    EXPECT_EQ(windows.periodsEnded, 0);
    simCommand({QStringLiteral("drop"), kDemo});
    seconds(2);
    ASSERT_FALSE(c.Online);
    EXPECT_EQ(windows.periodsEnded, 1);
    // The next connection, hung up by the user while its countdown shows.
    TConnection &next = online();
    seconds(60);
    ASSERT_EQ(windows.shown.size(), 2);
    dialer->HangUp(next, false);
    ASSERT_FALSE(next.Online);
    EXPECT_EQ(windows.periodsEnded, 2);
}
// The deadline is set 30 s ahead on the connection's own clock. It fires on the 30th second,
// clears AlarmEnabled and does not repeat.
TEST_F(LimitsOnRegistry, ScheduledTimeOnTheMeteringPath)
{
    Settings().setBool(QStringLiteral("ADInactivitate"), false);
    TConnection &c = online();
    ASSERT_TRUE(ArmScheduledAt(c.CurrentMomentOf() + 30 * dt::kSecond));
    EXPECT_TRUE(c.AlarmEnabled);
    seconds(29);
    EXPECT_TRUE(windows.shown.isEmpty());
    seconds(1);
    ASSERT_EQ(windows.shown.size(), 1);
    EXPECT_EQ(windows.shown.first().title, QStringLiteral("Scheduled disconnecting"));
    EXPECT_EQ(windows.scheduledFired, QList<bool>({false}));
    EXPECT_FALSE(c.AlarmEnabled);
    seconds(30);
    EXPECT_EQ(windows.shown.size(), 1);
}

// A clock change while online (daylight saving, resume): the quiet time and an "After ..."
// deadline are measured on the connection's own clock, whichever way the clock moved.
class LimitsThroughAClockJump : public LimitsOnRegistry,
                                public ::testing::WithParamInterface<double> {};

// Quiet time and the "After" deadline both start at online(). Quiet time is 90 s after the jump,
// and 190 s (above the 3 minutes) once the next 100 s have passed. The 5-minute deadline has not
// been reached at 295 s and has fired by 305 s, whichever direction the clock jumped.
TEST_P(LimitsThroughAClockJump, QuietTimeAndAfterDeadlineKeepTheirCount)
{
    Settings().setInt(QStringLiteral("VADInactivitate"), 3);
    TConnection &c = online();
    ASSERT_TRUE(ArmScheduledAfter(5 * dt::kMinute));
    seconds(30);
    Clock::setWallClock(Clock::now() + GetParam());
    c.ClockChanged();
    seconds(60);
    EXPECT_TRUE(windows.shown.isEmpty()); // a minute and a half of quiet
    seconds(100);
    ASSERT_EQ(windows.shown.size(), 1); // three minutes of quiet
    EXPECT_EQ(windows.shown.first().title, QStringLiteral("Disconnecting - Inactivity"));
    seconds(105);
    EXPECT_TRUE(windows.scheduledFired.isEmpty());
    seconds(10);
    EXPECT_EQ(windows.scheduledFired, QList<bool>({false}));
}

// One hour forward and one hour back.
INSTANTIATE_TEST_SUITE_P(Jumps, LimitsThroughAClockJump, ::testing::Values(dt::kHour, -dt::kHour));

// With safe recording the online connection's record is in the table while it runs; the sums
// made for it leave that record out, so a clock change or a plan reassignment changes neither
// the running total nor the included time left.
struct CountedOnceCase {
    // Used as the test name suffix by the instantiation below.
    const char *name;
    const char *plan;
    bool clockJump; // else the same plan is assigned again
};

class LimitsLiveCountedOnce : public LimitsOnRegistry,
                              public ::testing::WithParamInterface<CountedOnceCase> {
protected:
    // Statistics come from the shared database through DatabasePeriodSums, and the recompute hook
    // rebuilds the display statistics. They are computed once up front, so totals exist before the
    // first connection.
    void SetUp() override
    {
        LimitsOnRegistry::SetUp();
        SetSharedDatabase(db.get());
        sums = std::make_unique<DatabasePeriodSums>(*db);
        SetPeriodSums(sums.get());
        Hooks().recomputeStatistics = [](TDateTime m) { DisplayStatistics().Compute(true, m); };
        DisplayStatistics().Compute(true, Clock::now());
    }
    void TearDown() override
    {
        SetPeriodSums(nullptr);
        SetSharedDatabase(nullptr);
        LimitsOnRegistry::TearDown();
    }
    std::unique_ptr<DatabasePeriodSums> sums;
};

// After 600 s the running record holds more than 500 s (durata is in days, hence the 86400). The
// total and the included time left are then captured, and must stay within 1e-9 and 1 s after the
// clock jump or the reassignment.
TEST_P(LimitsLiveCountedOnce, ClockJumpOrReassignmentKeepsTotalAndIncludedTime)
{
    Settings().setBool(QStringLiteral("ContorizareDBSigura"), true);
    Settings().setBool(QStringLiteral("ADInactivitate"), false);
    const QString name = QString::fromLatin1(GetParam().plan);
    conn(kDemo).Tariff->AssignPlan(name);
    TConnection &c = online();
    seconds(600);
    ASSERT_EQ(records().size(), 1);
    ASSERT_GT(records().first().durata * 86400, 500); // rewritten every minute
    TTarif &plan = *c.Tariff;
    const double total = TotalCost(plan);
    const double left = plan.IncludedTimeLeft() * 86400;
    if (GetParam().clockJump) {
        Clock::setWallClock(Clock::now() + dt::kHour);
        c.ClockChanged();
    } else {
        plan.AssignPlan(name);
    }
    EXPECT_NEAR(TotalCost(plan), total, 1e-9);
    EXPECT_NEAR(plan.IncludedTimeLeft() * 86400, left, 1.0);
}

// Clock jumps on a plan without and with included hours, and a reassignment on the included-hours
// plan.
INSTANTIATE_TEST_SUITE_P(Cases, LimitsLiveCountedOnce,
                         ::testing::Values(CountedOnceCase{"jump", "Default", true},
                                           CountedOnceCase{"jump_included", "Demo-Hours", true},
                                           CountedOnceCase{"reassign_included", "Demo-Hours",
                                                           false}),
                         [](const auto &info) { return std::string(info.param.name); });
