/*
 * Drives the limit rules second by second against the fakes. PlanRules loads a real plan that
 * charges per started minute; each test sets cost levels and starting costs, arms the rules with
 * connect(), advances with run() and inspects the recorded window requests. ConnectionRules has no
 * plan and covers inactivity, the scheduled time and traffic disconnects, disarming, and going
 * offline. In every test the cost at a given second is traced from the starting today or period
 * figure, plus the subscription and the first minute's charge at connect.
 */
#include "common/format.h"
#include "common/sound.h"
#include "limitfixture.h"
#include "tariff/planwriter.h"

#include <gtest/gtest.h>

namespace {
// One unit per started minute, subscription 10, invoicing day 31.
class PlanRules : public ::testing::Test {
protected:
    // Only the daily allowance and the total cost limit are switched on, with fixed figures. Sound
    // and disconnect are off and messages are on for every rule, so a firing shows as an info
    // popup. Countdowns last 30 s, and the clock starts at 10:00.
    void SetUp() override
    {
        ClearPlanFolder();
        TestPlan p;
        p.everyDay({{QStringLiteral("00:00"), QStringLiteral("00:00"), 1, 60}});
        p.invoicingDay = 31;
        p.includedSeconds = 0;
        WriteTestPlan(QStringLiteral("minute"), p);
        ASSERT_TRUE(plan.Load(QStringLiteral("minute")));
        env.connection.plan = &plan;
        auto &s = Settings();
        s.setBool(QStringLiteral("LimitaCostSesiune"), true);
        s.setBool(QStringLiteral("CalculareAutomataLS"), false);
        s.setBool(QStringLiteral("LimitaCostTotal"), true);
        s.setInt(QStringLiteral("TimeoutAD"), 30);
        for (const char *rule : {"LS", "LG", "LR", "OreIncluse"}) {
            const QString r = QString::fromLatin1(rule);
            s.setBool(QStringLiteral("IncarcaSunet") + r, false);
            s.setBool(QStringLiteral("Deconecteaza") + r, false);
            s.setBool(QStringLiteral("Mesaj") + r, true);
        }
        Clock::setManual(dt::encodeDateTime(2026, 6, 10, 10));
    }
    // The plan is started before ArmRules, so the first minute's charge is already counted when
    // the rules decide which levels still lie ahead.
    void connect()
    {
        plan.Start();
        env.connection.connect(Clock::now());
        ArmRules(env.connection);
    }
    // Plan tick and connection tick of one second.
    void run(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            env.connection.second();
            plan.Tick();
        }
    }
    // Collects the first text line of each request, not the window title, because the first line
    // names the rule that fired.
    QStringList titles() const
    {
        QStringList t;
        for (const auto &r : env.windows.shown)
            t.append(r.lines.value(0));
        return t;
    }

    LimitEnvironment env;
    TTarif plan;
};
} // namespace

// The allowance of 5 is already reached at connect (today 5), so it is not armed and no popup
// appears over 600 s.
TEST_F(PlanRules, DailyAllowanceAlreadyReachedAtConnectNeverWarns)
{
    Settings().setReal(QStringLiteral("LimitaSesiune"), 5);
    env.stats.today = 5;
    connect();
    EXPECT_FALSE(plan.OnConnectionLimit);
    run(600);
    EXPECT_TRUE(env.windows.shown.isEmpty());
}

// With the daily allowance switched off, ConnectionCostLimit reads -1 and nothing is armed, even
// with a limit of 1 set.
TEST_F(PlanRules, DailyAllowanceSwitchedOffIsNeverArmed)
{
    Settings().setBool(QStringLiteral("LimitaCostSesiune"), false);
    Settings().setReal(QStringLiteral("LimitaSesiune"), 1);
    connect();
    EXPECT_EQ(plan.ConnectionCostLimit, -1);
    EXPECT_FALSE(plan.OnConnectionLimit);
    run(300);
    EXPECT_TRUE(env.windows.shown.isEmpty());
}

// Traced cost: 2 today + 1 at connect = 3, then 4 once the second minute starts, then 5 after 120
// s, which equals the allowance and fires. The popup appears only once; another 300 s add nothing.
TEST_F(PlanRules, DailyAllowanceFiresOnReachingOnce)
{
    Settings().setReal(QStringLiteral("LimitaSesiune"), 5);
    env.stats.today = 2;
    connect(); // cost 1 at once: 3
    run(60);   // 4
    EXPECT_TRUE(env.windows.shown.isEmpty());
    run(60); // 5: reached on equality
    ASSERT_EQ(env.windows.shown.size(), 1);
    const auto &r = env.windows.shown.first();
    EXPECT_FALSE(r.countdown);
    EXPECT_EQ(r.title, QStringLiteral("Wirepenny"));
    EXPECT_EQ(r.lines, QStringList({QStringLiteral("The today allocated cost"),
                                    plan.FormatMA(true, 5), QStringLiteral("has been reached")}));
    run(300);
    EXPECT_EQ(env.windows.shown.size(), 1);
}

// The period starts at 99 and the second minute makes it 100, which fires yellow. Two more minutes
// make it 102, which fires red, and the red popup quotes 102.
TEST_F(PlanRules, YellowAndRedFireOnReachingInOrder)
{
    auto &s = Settings();
    s.setBool(QStringLiteral("LimitaCostSesiune"), false);
    s.setReal(QStringLiteral("LimitaGalbena"), 100);
    s.setReal(QStringLiteral("LimitaRosie"), 102);
    env.stats.period = 88; // + subscription 10 + 1 at connect = 99
    connect();
    run(59);
    EXPECT_TRUE(env.windows.shown.isEmpty());
    run(1); // 100
    EXPECT_EQ(titles(), QStringList({QStringLiteral("The yellow cost level")}));
    run(120); // 102
    EXPECT_EQ(titles(), QStringList({QStringLiteral("The yellow cost level"),
                                     QStringLiteral("The red cost level")}));
    EXPECT_EQ(env.windows.shown.last().lines.value(1), plan.FormatMA(true, 102));
}

// With both disconnect and message on for red, only a countdown is shown. It uses the 30 s timeout
// and keeps the message's last line.
TEST_F(PlanRules, DisconnectWinsOverMessage)
{
    auto &s = Settings();
    s.setBool(QStringLiteral("LimitaCostSesiune"), false);
    s.setReal(QStringLiteral("LimitaRosie"), 12);
    s.setBool(QStringLiteral("DeconecteazaLR"), true);
    s.setBool(QStringLiteral("MesajLR"), true);
    connect(); // 10 + 1
    run(60);
    ASSERT_EQ(env.windows.shown.size(), 1);
    const auto &r = env.windows.shown.first();
    EXPECT_TRUE(r.countdown);
    EXPECT_EQ(r.title, QStringLiteral("Disconnecting"));
    EXPECT_EQ(r.seconds, 30);
    EXPECT_EQ(r.lines.value(2), QStringLiteral("has been reached"));
}

// At connect the cost is 56: yellow (50) is already passed and stays unarmed, while red (60) is
// still ahead and is armed. One more minute only reaches 57. Rearming re-reads the raised levels
// 80 and 90.
TEST_F(PlanRules, LevelsAlreadyPassedAreNotArmedAndOptionsOkRearms)
{
    auto &s = Settings();
    s.setBool(QStringLiteral("LimitaCostSesiune"), false);
    s.setReal(QStringLiteral("LimitaGalbena"), 50);
    s.setReal(QStringLiteral("LimitaRosie"), 60);
    env.stats.period = 45; // + subscription 10 + 1 at connect = 56
    connect();
    EXPECT_FALSE(plan.OnYellowLimit);
    EXPECT_TRUE(plan.OnTotalLimit);
    run(60);
    EXPECT_TRUE(env.windows.shown.isEmpty());
    // The user raises the levels while online: both are armed again.
    s.setReal(QStringLiteral("LimitaGalbena"), 80);
    s.setReal(QStringLiteral("LimitaRosie"), 90);
    RearmOnlineConnection();
    EXPECT_TRUE(plan.OnYellowLimit);
    EXPECT_EQ(plan.TotalCostLimit, 90);
}

// The plan includes 120 free seconds. No popup appears within 119 s, and one appears within the
// next 5. Its lines give the plan's included duration and "are over".
TEST_F(PlanRules, IncludedTimeOverTellsThePlansAmount)
{
    ClearPlanFolder();
    TestPlan p;
    p.everyDay({{QStringLiteral("00:00"), QStringLiteral("00:00"), 1, 60}});
    p.includedSeconds = 120;
    WriteTestPlan(QStringLiteral("free"), p);
    ASSERT_TRUE(plan.Load(QStringLiteral("free")));
    Settings().setBool(QStringLiteral("LimitaCostSesiune"), false);
    connect();
    run(119);
    EXPECT_TRUE(env.windows.shown.isEmpty());
    run(5);
    EXPECT_EQ(titles(), QStringList({QStringLiteral("The included free hours")}));
    EXPECT_EQ(env.windows.shown.first().lines.value(1), FormatDuration(120 * dt::kSecond));
    EXPECT_EQ(env.windows.shown.first().lines.value(2), QStringLiteral("are over"));
}

// On the invoicing day at 23:59 the daily allowance is 300 - 10 subscription = 290. Two minutes
// later the day is 1 June. RefreshAllowancesAtDayChange returns true only once for that day
// change; it recomputes 300 / 30 = 10 but leaves the fired rule unarmed.
TEST_F(PlanRules, MidnightRecomputesAllowancesWithoutRefilling)
{
    auto &s = Settings();
    s.setBool(QStringLiteral("CalculareAutomataLS"), true);
    s.setInt(QStringLiteral("MetodaCalculLS"), 0);
    s.setReal(QStringLiteral("LimitaRosie"), 300);
    Clock::setManual(dt::encodeDateTime(2026, 5, 31, 23, 59)); // invoicing day: 300 - 10 spent
    connect();
    EXPECT_DOUBLE_EQ(plan.ConnectionCostLimit, 290);
    MarkAllowancesRefreshed();
    EXPECT_FALSE(RefreshAllowancesAtDayChange());
    plan.OnConnectionLimit = nullptr; // as if it had fired
    run(120);
    EXPECT_TRUE(AllowanceDayChanged());
    MarkAllowancesRefreshed(); // the plan tick's label refresh came first
    EXPECT_TRUE(RefreshAllowancesAtDayChange());
    EXPECT_DOUBLE_EQ(plan.ConnectionCostLimit, 10); // 300 over June's 30 days
    EXPECT_FALSE(plan.OnConnectionLimit);
    EXPECT_FALSE(RefreshAllowancesAtDayChange());
}

// An allowance of -1 is treated as unlimited, so the cost is never over it. With 52, three started
// minutes put 50 + 3 above it.
TEST_F(PlanRules, ConnectionCostStaysBelowAnUnlimitedAllowance)
{
    Settings().setBool(QStringLiteral("LimitaCostSesiune"), true);
    Settings().setReal(QStringLiteral("LimitaSesiune"), -1);
    env.stats.today = 50;
    connect();
    run(120);
    EXPECT_FALSE(ConnectionCostOverAllowance(plan));
    Settings().setReal(QStringLiteral("LimitaSesiune"), 52);
    RearmOnlineConnection();
    EXPECT_TRUE(ConnectionCostOverAllowance(plan)); // 50 + 3 > 52
}

namespace {
// The connection is online at 22:00 with no plan and nothing armed; each test arms only the rules
// it checks.
class ConnectionRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings().setInt(QStringLiteral("TimeoutAD"), 30);
        Clock::setManual(dt::encodeDateTime(2026, 6, 10, 22));
        env.connection.connect(Clock::now());
    }
    LimitEnvironment env;
    FakeConnection &c = env.connection;
};
} // namespace

// The only activity is at second 101, because 500 + 500 bytes is not above 1024. After 299 further
// seconds nothing has fired; the 300th quiet second, five whole minutes, fires. The window appears
// once and is not shown again while the line stays quiet.
TEST_F(ConnectionRules, InactivityAfterWholeQuietMinutes)
{
    Settings().setBool(QStringLiteral("ADInactivitate"), true);
    Settings().setInt(QStringLiteral("VADInactivitate"), 5);
    ArmRules(c);
    EXPECT_TRUE(c.idleOn);
    for (int i = 0; i < 100; ++i)
        c.second(1024); // exactly 1024 bytes is no activity
    c.second(600, 425); // 1025 bytes is
    for (int i = 0; i < 299; ++i)
        c.second(500, 500);
    EXPECT_TRUE(env.windows.shown.isEmpty());
    c.second();
    ASSERT_EQ(env.windows.shown.size(), 1);
    const auto &r = env.windows.shown.first();
    EXPECT_TRUE(r.countdown);
    EXPECT_EQ(r.title, QStringLiteral("Disconnecting - Inactivity"));
    EXPECT_EQ(r.lines, QStringList({QStringLiteral("The connection hasn't been used for"),
                                    FormatDuration(300 * dt::kSecond), QString()}));
    for (int i = 0; i < 600; ++i)
        c.second();
    EXPECT_EQ(env.windows.shown.size(), 1);
}

// 1:30 is 5400 s. The remaining text counts down to 00:00:01, and the deadline is reached at 23:30
// exactly. The time rule reports false, disarms itself and blanks the remaining text.
TEST_F(ConnectionRules, ScheduledAfterADuration)
{
    ArmRules(c);
    ASSERT_TRUE(ArmScheduledAfter(dt::encodeTime(1, 30, 0)));
    EXPECT_EQ(RemainingToDisconnectionText(c), QStringLiteral("01:30:00"));
    for (int i = 0; i < 5399; ++i)
        c.second();
    EXPECT_EQ(RemainingToDisconnectionText(c), QStringLiteral("00:00:01"));
    EXPECT_TRUE(env.windows.shown.isEmpty());
    c.second();
    EXPECT_EQ(c.Now(), dt::encodeDateTime(2026, 6, 10, 23, 30));
    ASSERT_EQ(env.windows.shown.size(), 1);
    EXPECT_EQ(env.windows.shown.first().title, QStringLiteral("Scheduled disconnecting"));
    EXPECT_EQ(env.windows.shown.first().lines.value(0),
              QStringLiteral("Scheduled disconnecting reached:"));
    EXPECT_EQ(env.windows.shown.first().lines.value(1),
              FormatShortDate(c.deadline) + QStringLiteral(", ") + FormatTimeOfDay(c.deadline));
    EXPECT_EQ(env.windows.scheduledFired, QList<bool>({false}));
    EXPECT_FALSE(c.timeOn);
    EXPECT_TRUE(RemainingToDisconnectionText(c).isEmpty());
}

// A deadline already in the past does not fire when armed, only at the next tick; an "after 0"
// deadline behaves the same way.
TEST_F(ConnectionRules, ScheduledMomentInThePastFiresAtTheNextTick)
{
    ASSERT_TRUE(ArmScheduledAt(dt::encodeDateTime(2026, 6, 9, 8)));
    EXPECT_TRUE(env.windows.shown.isEmpty());
    c.second();
    EXPECT_EQ(env.windows.shown.size(), 1);
    ASSERT_TRUE(ArmScheduledAfter(0));
    c.second();
    EXPECT_EQ(env.windows.shown.size(), 2);
}

// Both scheduled rules are disarmed before any bytes arrive, so 20 s of 1000 received bytes (over
// the threshold of 100) fires nothing.
TEST_F(ConnectionRules, DisarmedScheduleNeverFires)
{
    ASSERT_TRUE(ArmScheduledAfter(dt::encodeTime(0, 0, 10)));
    ASSERT_TRUE(ArmScheduledTraffic(0, 100));
    DisarmScheduledTime();
    DisarmScheduledTraffic();
    for (int i = 0; i < 20; ++i)
        c.second(1000);
    EXPECT_TRUE(env.windows.shown.isEmpty());
}

// The threshold is the current received count plus the amount: 200000 + 1000000. After 99 s the
// count is 1190000, after 9999 more it is one short, and the last byte reaches the threshold and
// fires. Sent bytes never count in mode 0.
TEST_F(ConnectionRules, ScheduledTrafficCountsFromArming)
{
    c.received = 200000;
    ASSERT_TRUE(ArmScheduledTraffic(0, 1000000));
    EXPECT_EQ(c.threshold, 1200000u);
    EXPECT_EQ(RemainingToDisconnectionText(c), FormatMB(1000000, 2, true));
    for (int i = 0; i < 99; ++i)
        c.second(10000, 50000); // sending does not count in mode 0
    EXPECT_EQ(c.received, 1190000u);
    EXPECT_TRUE(env.windows.shown.isEmpty());
    c.second(9999);
    EXPECT_TRUE(env.windows.shown.isEmpty());
    c.second(1);
    ASSERT_EQ(env.windows.shown.size(), 1);
    EXPECT_EQ(env.windows.shown.first().lines.value(1),
              FormatMB(1000000, 2, true) + QStringLiteral(" were received"));
    EXPECT_EQ(env.windows.scheduledFired, QList<bool>({true}));
    c.second(100000);
    EXPECT_EQ(env.windows.shown.size(), 1);
}

// Mode 2 counts both directions: 5000000001 + 6000000000 = 11000000001. Sending 5999999999 leaves
// the count one short, and one received byte fires.
TEST_F(ConnectionRules, ScheduledTrafficTakesSixtyFourBitAmounts)
{
    c.sent = 5000000000ull;
    c.received = 1;
    ASSERT_TRUE(ArmScheduledTraffic(2, 6000000000ll));
    EXPECT_EQ(c.threshold, 11000000001ull);
    c.second(0, 5999999999ull);
    EXPECT_TRUE(env.windows.shown.isEmpty());
    c.second(1);
    ASSERT_EQ(env.windows.shown.size(), 1);
    EXPECT_TRUE(env.windows.shown.first().lines.value(1).endsWith(QStringLiteral("transferred")));
    // The largest amount does not wrap the threshold.
    ASSERT_TRUE(ArmScheduledTraffic(1, std::numeric_limits<qint64>::max()));
    EXPECT_GT(c.threshold, c.sent);
}

// While offline, arming fails without touching the connection and DisconnectOnline returns false.
// Online, the hang-up is recorded with reason 2.
TEST_F(ConnectionRules, OfflineArmsNothingAndDisconnectHangsUpNormally)
{
    c.online = false;
    EXPECT_FALSE(ArmScheduledAfter(dt::kHour));
    EXPECT_FALSE(ArmScheduledTraffic(0, 1));
    EXPECT_FALSE(c.timeOn || c.trafficOn);
    EXPECT_FALSE(DisconnectOnline());
    c.online = true;
    EXPECT_TRUE(DisconnectOnline());
    EXPECT_EQ(c.hangUps, QList<int>({2}));
}

// Yellow has a sound set to a nonexistent file, and red has sound off. Both fire within the same
// two minutes (11 to 13), but only one sound plays: the fallback whose path ends in notify.wav.
TEST_F(PlanRules, SoundFallsBackToNotifyWhenTheFileIsMissing)
{
    QStringList played;
    SetSoundPlayer([&](const QString &path) { played.append(path); });
    auto &s = Settings();
    s.setBool(QStringLiteral("LimitaCostSesiune"), false);
    s.setReal(QStringLiteral("LimitaGalbena"), 12);
    s.setReal(QStringLiteral("LimitaRosie"), 13);
    s.setBool(QStringLiteral("IncarcaSunetLG"), true);
    s.setString(QStringLiteral("FisierSunetLG"), QStringLiteral("/nonexistent/yellow.wav"));
    s.setBool(QStringLiteral("IncarcaSunetLR"), false);
    connect(); // 11
    run(120);  // 13: yellow and red, only yellow sounds
    // The player is reset before the assertions, so a failed ASSERT does not leave the capturing
    // lambda installed.
    SetSoundPlayer(nullptr);
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played.first().endsWith(QStringLiteral("/notify.wav")));
    EXPECT_EQ(env.windows.shown.size(), 2);
}
