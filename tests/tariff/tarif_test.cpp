/*
 * Tests TTarif, the cost engine, against plans that WriteTestPlan puts in the plan folder before
 * each Load or owner-bound construction. Many cases compare the recorded queries
 * (NextImpulseAfter, ImpulsesBetween, CostBetween) with the live meter driven by run(), and expect
 * the same figures from both paths. Impulses count at both ends of a window: the start moment is
 * charged, and an impulse falling exactly on the end is counted too. Fake owners, period sums and
 * message capture come from the fixture and are reset around each test.
 */
#include "common/paths.h"
#include "settings/settings.h"
#include "tariff/tariffixture.h"

#include <QFile>

namespace {
// Builds one band from "hh:mm" bounds, the value charged per impulse and the period (seconds, or
// kilobytes per block in a traffic plan). The name is what FindBand reports as Descriere.
TestBand band(const char *from, const char *to, double value, int period = 60,
              const char *name = "Band")
{
    return {QString::fromLatin1(from), QString::fromLatin1(to), value, period,
            QString::fromLatin1(name)};
}

// Ticks the meter once per second of the manual clock.
void run(TTarif &t, int seconds)
{
    // Each step moves the clock before ticking, so after run(t, n) the clock stands n seconds
    // later and Tick has seen every whole second in between.
    for (int i = 0; i < seconds; ++i) {
        Clock::advance(1);
        t.Tick();
    }
}
} // namespace

TEST_F(TarifTest, DayAndNightExampleCostsTheSameLiveAndRecorded)
{
    TestPlan p;
    // The day band charges 1 per minute and the night band 2; the window 19:59:30 to 20:01:10
    // crosses the 20:00 boundary.
    p.everyDay({band("08:00", "20:00", 1), band("20:00", "08:00", 2)});
    WriteTestPlan(QStringLiteral("dn"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("dn")));

    const TDateTime start = monday(19, 59, 30);
    const TDateTime end = monday(20, 1, 10);
    // The night band restarts the period grid at its own start, so the next impulse after 19:59:30
    // is 20:00, not 20:00:30.
    EXPECT_EQ(t.NextImpulseAfter(start), monday(20));
    // Impulses fall at 19:59:30 (1), 20:00 (2) and 20:01 (2): three impulses, costing 5.
    EXPECT_EQ(t.ImpulsesBetween(start, end), 3);
    EXPECT_EQ(t.CostBetween(start, end, 0), 5.0);
    // 20:02 is the first impulse moment past the 20:01:10 end.
    EXPECT_EQ(t.FirstBoundaryAfter(start, end), monday(20, 2));

    Clock::setManual(start);
    int changes = 0;
    t.OnChange = [&](TTarif &) { ++changes; };
    t.Start();
    EXPECT_TRUE(t.Running());
    // Start charges the first impulse at once, so the cost is 1 before any tick.
    EXPECT_EQ(t.Cost(), 1.0);
    run(t, 30);
    // After 30 ticks the clock reads 20:00:00, and the first night impulse has added 2.
    EXPECT_EQ(t.Cost(), 3.0);
    EXPECT_EQ(t.SecondsToNextImpulse(), 60);
    run(t, 70);
    EXPECT_EQ(t.Cost(), 5.0);
    EXPECT_EQ(t.Impulses(), 3);
    EXPECT_EQ(changes, 3); // Start and two charged impulses
    t.Stop();
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(t.Cost(), 5.0);
    EXPECT_EQ(t.Impulses(), 3);
    // 100 s of ticking, from 19:59:30 to 20:01:10.
    EXPECT_EQ(dt::toMsec(t.Duration()), 100000);

    // Back-dated start: rebuilt up to now with the same figures.
    TTarif late;
    ASSERT_TRUE(late.Load(QStringLiteral("dn")));
    // The clock still reads 20:01:10, so starting from the earlier moment reprices the whole 100 s
    // at once.
    late.Start(start);
    EXPECT_EQ(late.Cost(), 5.0);
    EXPECT_EQ(late.Impulses(), 3);
    EXPECT_EQ(late.ElapsedSeconds(), 100);
}

TEST_F(TarifTest, AdjacentBandsWithOneValueKeepThePeriodInForce)
{
    TestPlan p;
    // Both bands charge 1, but the afternoon period is 30 s.
    p.everyDay({band("00:00", "12:00", 1, 60), band("12:00", "00:00", 1, 30)});
    WriteTestPlan(QStringLiteral("same"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("same")));
    // The value does not change at 12:00, so no impulse falls there: the 60 s period begun at
    // 11:59:30 runs out at 12:00:30, and the 30 s period applies after that, giving 12:01.
    EXPECT_EQ(t.NextImpulseAfter(monday(11, 59, 30)), monday(12, 0, 30));
    EXPECT_EQ(t.NextImpulseAfter(monday(12, 0, 30)), monday(12, 1));
    // 11:59:30, 12:00:30, 12:01:00 and 12:01:30, counting the end.
    EXPECT_EQ(t.ImpulsesBetween(monday(11, 59, 30), monday(12, 1, 30)), 4);
    EXPECT_EQ(t.PeriodAt(monday(11)), 60);
    EXPECT_EQ(t.PeriodAt(monday(12)), 30);
}

TEST_F(TarifTest, BandsCoverTheirSecondsAcrossMidnight)
{
    TestPlan p;
    p.everyDay({band("00:00", "00:00", 1, 60, "All")});
    // days[0] overrides Monday only, and its night band wraps past midnight; every other day keeps
    // the single all-day band.
    p.days[0] = {band("22:00", "06:00", 2, 60, "Night"), band("06:00", "22:00", 1, 60, "Day")};
    WriteTestPlan(QStringLiteral("cover"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("cover")));
    // Moments just inside and outside each boundary. Monday's early hours belong to Monday's own
    // wrapping night band, while "+ 1" adds a day and lands on Tuesday, which uses the all-day
    // band.
    const struct {
        TDateTime at;
        const char *band;
    } cases[] = {
        {monday(0), "Night"},
        {monday(5, 59, 59, 999), "Night"},
        {monday(6), "Day"},
        {monday(21, 59, 59), "Day"},
        {monday(22), "Night"},
        {monday(23, 59, 59, 400), "Night"},
        {monday(0) + 1, "All"}, // Tuesday
        {monday(23, 59, 59, 999) + 1, "All"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(t.FindBand(c.at).Descriere, QString::fromLatin1(c.band)) << c.band;
    // The night band found just after midnight does not start its periods that evening.
    EXPECT_EQ(t.NextImpulseAfter(monday(0, 0, 30)), monday(0, 1, 30));
    // From 23:00 the night band runs until 06:00 of the next day, even though that day's plan has
    // no such band.
    EXPECT_EQ(t.BandEnd(monday(23)), monday(6) + 1);
    // At 01:00 the same band ends that morning at 06:00.
    EXPECT_EQ(t.BandEnd(monday(1)), monday(6));
}

TEST_F(TarifTest, YearlySpecialDayCoversOnlyItsMorning)
{
    TestPlan p;
    p.everyDay({band("00:00", "00:00", 1)});
    // Recurs every year on 8 January; the exact-date one belongs to another year.
    p.specials = {
        {QStringLiteral("Holiday"),
         QStringLiteral("2001-01-08"),
         true,
         {band("00:00", "12:00", 3)}},
        {QStringLiteral("Once"), QStringLiteral("2023-01-08"), false, {band("00:00", "00:00", 9)}}};
    WriteTestPlan(QStringLiteral("holiday"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("holiday")));
    // 10:00 on 8 January 2024 falls in the recurring special's morning band, so the value is 3.
    EXPECT_EQ(t.ImpulseValueAt(monday(10)), 3.0);
    // The special has no afternoon band, so the everyday value of 1 applies.
    EXPECT_EQ(t.ImpulseValueAt(monday(15)), 1.0);
    // A week later is no longer 8 January.
    EXPECT_EQ(t.ImpulseValueAt(monday(10) + 7), 1.0);
    EXPECT_EQ(t.ImpulseValueAt(monday(10) + 366), 3.0); // 8 January 2025
    // Afternoon periods run forward from where they are, never back to the morning.
    EXPECT_EQ(t.NextImpulseAfter(monday(13)), monday(13, 1));
    // The value drops from 3 to 1 at 12:00, so a new period starts there.
    EXPECT_EQ(t.NextImpulseAfter(monday(11, 59, 30)), monday(12));
    // Impulses at 11:58 and 11:59 cost 3 each; those at 12:00, 12:01 and 12:02 cost 1 each,
    // counting the end.
    EXPECT_EQ(t.CostBetween(monday(11, 58), monday(12, 2), 0), 3.0 + 3 + 1 + 1 + 1);
}

TEST_F(TarifTest, WeekdayGapUnloadsThePlanAndStopsTheMeter)
{
    TestPlan p;
    p.everyDay({band("00:00", "00:00", 1)});
    // Monday leaves 08:00 to 09:00 uncovered.
    p.days[0] = {band("00:00", "08:00", 1), band("09:00", "00:00", 2)};
    WriteTestPlan(QStringLiteral("gap"), p);
    // Turned on here so the test can check below that the unload leaves the setting as it was.
    Settings().setBool(QStringLiteral("CheckConnections"), true);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("gap")));
    int updates = 0;
    t.SetOnUpdate([&](TTarif &) { ++updates; });
    // Half a second past the minute, so 119 ticks end at 07:59:59.5, still inside the first band.
    Clock::setManual(monday(7, 58, 0, 500));
    t.Start();
    run(t, 119);
    EXPECT_TRUE(t.Running());
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    const double cost = t.Cost();
    run(t, 1); // 08:00:00.500
    // The tick that reaches the gap unloads the plan, stops the meter and shows two messages: one
    // for the unset interval and one for the stopped monitoring.
    EXPECT_FALSE(t.Loaded());
    EXPECT_FALSE(t.Running());
    ASSERT_EQ(MessageSeam::shown().size(), 2);
    EXPECT_EQ(MessageSeam::shown()[0].text,
              QStringLiteral("Invalid tariff plan file: the \"Monday 08:00:00\" time interval is "
                             "not set!"));
    EXPECT_TRUE(MessageSeam::shown()[1].text.startsWith(
        QStringLiteral("The tariff plan file gap is invalid!\n\nThe monitoring has been stop.")));
    EXPECT_EQ(t.Cost(), cost); // what was metered stays
    EXPECT_EQ(dt::toMsec(t.Duration()), 120000);
    EXPECT_TRUE(Settings().getBool(QStringLiteral("CheckConnections")));
    // Once the meter is stopped, further ticks and Stop bring no update callbacks and no more
    // messages.
    const int seen = updates;
    run(t, 5);
    t.Stop();
    EXPECT_EQ(updates, seen);
    EXPECT_EQ(MessageSeam::shown().size(), 2);
    // With no plan left, the queries fall back to the same defaults as a plan that never loaded:
    // period 60, no colour, value 0.
    EXPECT_EQ(t.PeriodAt(monday(8, 30)), 60);
    EXPECT_EQ(t.ColorAt(monday(8, 30)), TTarif::kNoColor);
    EXPECT_EQ(t.ImpulseValueAt(monday(10)), 0.0);
}

TEST_F(TarifTest, TrafficPlanChargesEveryBegunBlock)
{
    TestPlan p;
    // Type 1 prices traffic: each begun block of 100 KB (102400 bytes) costs 0.5.
    p.type = 1;
    p.everyDay({band("00:00", "00:00", 0.5, 100)});
    WriteTestPlan(QStringLiteral("kb"), p);
    FakeOwner owner;
    owner.plan = QStringLiteral("kb");
    TTarif t(&owner);
    ASSERT_TRUE(t.Loaded());
    Clock::setManual(monday(10));
    t.Start();
    // The first block is begun at zero bytes, so Start charges it.
    EXPECT_EQ(t.Impulses(), 1);
    EXPECT_EQ(t.Cost(), 0.5);
    owner.traffic = 102399;
    run(t, 1);
    EXPECT_EQ(t.Impulses(), 1);
    // 102399 bytes is one byte short of the second block.
    EXPECT_EQ(t.BytesToNextImpulse(), 1);
    owner.traffic = 102400;
    run(t, 1);
    EXPECT_EQ(t.Impulses(), 2);
    EXPECT_EQ(t.Cost(), 1.0);
    owner.traffic = 1000000; // ten blocks begun, eight of them in this second
    run(t, 1);
    EXPECT_EQ(t.Impulses(), 10);
    EXPECT_EQ(t.Cost(), 5.0);
    // Past 4 GiB the counters do not wrap.
    owner.traffic = 5ull << 30;
    run(t, 1);
    // floor(5 GiB / 102400) + 1 begun blocks; the byte count is past 32 bits.
    const qint64 blocks = qint64((5ull << 30) / 102400) + 1;
    EXPECT_EQ(t.Impulses(), blocks);
    EXPECT_DOUBLE_EQ(t.Cost(), 0.5 * double(blocks));
    // One call for each of the three ticks that added blocks, not one per block; neither the Start
    // impulse nor the 102399-byte tick adds one.
    EXPECT_EQ(owner.charged, 3);

    TTarif small(&owner);
    // The owner is shared, so its traffic is reset before Start and this meter begins at zero
    // bytes.
    owner.traffic = 0;
    small.Start();
    owner.traffic = 10000;
    run(small, 3);
    const double live = small.Cost();
    small.Stop();
    EXPECT_EQ(small.Impulses(), 1);
    EXPECT_EQ(small.Cost(), 0.5);
    // 10000 bytes stay within the first block, so the price Stop records equals the live one.
    EXPECT_EQ(live, small.Cost());
}

TEST_F(TarifTest, IncludedKilobytesAreFreeThenEachBlockIsCharged)
{
    TestPlan p;
    p.type = 1;
    p.includedKB = 300;
    p.everyDay({band("00:00", "00:00", 2, 100)});
    WriteTestPlan(QStringLiteral("kbfree"), p);
    FakeSums sums;
    sums.traffic = 100 * 1024; // already used this period
    // From here the engine reads its already-used totals from sums.
    SetPeriodSums(&sums);
    FakeOwner owner;
    owner.plan = QStringLiteral("kbfree");
    TTarif t(&owner);
    Clock::setManual(monday(10));
    t.Start();
    // 300 KB included minus the 100 KB already used.
    EXPECT_EQ(t.FreeKBAtStart(), 200.0);
    EXPECT_EQ(t.Cost(), 0.0);
    // One byte before the 200 free KB are used up, so it is still free.
    owner.traffic = 200 * 1024 - 1;
    run(t, 1);
    EXPECT_EQ(t.Cost(), 0.0);
    EXPECT_FALSE(t.IncludedKBUsedUp());
    owner.traffic = 200 * 1024;
    run(t, 1);
    // At exactly 200 KB the first paid block begins: one block, costing 2.
    EXPECT_EQ(t.Cost(), 2.0);
    EXPECT_TRUE(t.IncludedKBUsedUp());
    // Two ticks after 10:00.
    EXPECT_EQ(t.FreeKBRanOut(), monday(10, 0, 2));
    // With 200 KB free, 204800 bytes make one begun paid block.
    EXPECT_EQ(t.CostForTraffic(owner.traffic, 200, monday(10)), 2.0);
}

TEST_F(TarifTest, IncludedTimeChargesNothingUntilUsedUp)
{
    TestPlan p;
    p.includedSeconds = 3600;
    p.everyDay({band("00:00", "00:00", 1, 60)});
    WriteTestPlan(QStringLiteral("free"), p);
    FakeSums sums;
    // 3500 of the 3600 included seconds are used, so 100 s remain.
    sums.duration = 3500 * dt::kSecond;
    SetPeriodSums(&sums);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("free")));
    Clock::setManual(monday(10));
    t.Start();
    // The used-up sum is asked for up to the date of the start.
    EXPECT_EQ(sums.to, dt::encodeDate(2024, 1, 8));
    EXPECT_EQ(dt::toMsec(t.FreeTimeAtStart()), 100000);
    EXPECT_EQ(t.Cost(), 0.0);
    // The Start impulse is counted but costs nothing.
    EXPECT_EQ(t.Impulses(), 1);
    int usedUp = 0;
    // Bound after Start, so only a later exhaustion counts.
    t.OnIncludedTimeUsedUp = [&](TTarif &) { ++usedUp; };
    run(t, 99);
    EXPECT_EQ(t.Cost(), 0.0);
    // Impulses at 10:00 and 10:01, both within the free 100 s.
    EXPECT_EQ(t.Impulses(), 2);
    EXPECT_EQ(dt::toMsec(t.IncludedTimeLeft()), 1000);
    EXPECT_EQ(usedUp, 0);
    // At 10:01:40 the free time runs out: an impulse is charged at that moment and the callback
    // fires once.
    run(t, 1);
    EXPECT_EQ(t.Cost(), 1.0);
    EXPECT_EQ(t.FreeTimeRanOut(), monday(10, 1, 40));
    EXPECT_EQ(usedUp, 1);
    run(t, 60);
    // The next charge falls at 10:02:40, one period later.
    EXPECT_EQ(t.Cost(), 2.0);
    const double live = t.Cost();
    const qint64 liveImpulses = t.Impulses();
    t.Stop();
    EXPECT_EQ(t.Cost(), live);
    EXPECT_EQ(t.Impulses(), liveImpulses);

    // More already used than included: nothing left, never negative.
    sums.duration = 2 * 3600 * dt::kSecond;
    // 7200 s used against 3600 included clamps to 0.
    EXPECT_EQ(t.IncludedTimeAvailable(monday(10)), 0.0);
}

TEST_F(TarifTest, MovedClockChangesNoDuration)
{
    TestPlan p;
    // 10 s periods, with 20:00 dividing the day value (1) from the night value (2).
    p.everyDay({band("08:00", "20:00", 1, 10), band("20:00", "08:00", 2, 10)});
    WriteTestPlan(QStringLiteral("clock"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("clock")));
    Clock::setManual(monday(19, 58));
    t.Start();
    run(t, 100);
    EXPECT_EQ(dt::toMsec(t.Duration()), 100000);
    // The wall clock jumps to 21:00 while the ticks stand at 100 s.
    Clock::setWallClock(monday(21));
    t.Resynchronize();
    EXPECT_EQ(dt::toMsec(t.Duration()), 100000);
    // Resynchronize keeps the duration and moves the connect moment back from the new time: 21:00
    // minus 100 s.
    EXPECT_EQ(t.ConnectMoment(), monday(20, 58, 20));
    EXPECT_EQ(t.Cost(), t.CostBetween(monday(20, 58, 20), monday(21), 0));
    // Repriced from 20:58:20 to 21:00, all in the night band: 11 impulses of 2, counting both
    // ends.
    EXPECT_EQ(t.Cost(), 22.0);
    run(t, 10);
    // One more impulse, at 21:00:10.
    EXPECT_EQ(t.Cost(), 24.0);
    EXPECT_EQ(dt::toMsec(t.Duration()), 110000);
}

TEST_F(TarifTest, PeriodBelowOneIsPricedAsOneSecond)
{
    TestPlan p;
    p.everyDay({band("00:00", "00:00", 1, 0)});
    WriteTestPlan(QStringLiteral("zero"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("zero")));
    // A period of 0 is read as 1 s.
    EXPECT_EQ(t.PeriodAt(monday(10)), 1);
    // One impulse per second from 10:00:00 to 10:00:10, both ends included.
    EXPECT_EQ(t.ImpulsesBetween(monday(10), monday(10, 0, 10)), 11);
    EXPECT_EQ(t.CostBetween(monday(10), monday(10, 0, 10), 0), 11.0);
}

TEST_F(TarifTest, PlanThatIsNotLoaded)
{
    TTarif t;
    EXPECT_FALSE(t.Load(QStringLiteral("missing")));
    // The name is kept even though the file is missing.
    EXPECT_EQ(t.PlanName(), QStringLiteral("missing"));
    // Without a plan the queries return defaults instead of failing.
    EXPECT_EQ(t.ImpulseValueAt(monday(10)), 0.0);
    EXPECT_EQ(t.PeriodAt(monday(10)), 60);
    EXPECT_EQ(t.ColorAt(monday(10)), TTarif::kNoColor);
    EXPECT_EQ(t.RateText(monday(10)), QStringLiteral("tariff plan file undefined!"));
    EXPECT_EQ(t.InvoicingDay(), 31);
    // Start with no plan does nothing and shows no message.
    t.Start();
    EXPECT_FALSE(t.Running());
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
}

TEST_F(TarifTest, AssignPlanSwitchesOrFallsBack)
{
    TestPlan p;
    p.everyDay({band("00:00", "00:00", 1, 60)});
    WriteTestPlan(QStringLiteral("one"), p);
    p.everyDay({band("00:00", "00:00", 2, 60)});
    WriteTestPlan(QStringLiteral("two"), p);
    FakeOwner owner;
    owner.plan = QStringLiteral("one");
    // The owner is offline, so the meter runs only from the explicit Start.
    owner.online = false;
    TTarif t(&owner);
    Clock::setManual(monday(10));
    t.Start();
    run(t, 120);
    // 10:00, 10:01 and 10:02, at 1 each.
    EXPECT_EQ(t.Cost(), 3.0);
    t.AssignPlan(QStringLiteral("two"));
    // AssignPlan reprices the running connection under the new plan: three impulses at 2.
    EXPECT_EQ(t.Cost(), 6.0);
    t.AssignPlan(QStringLiteral("nothere"));
    // A name that does not load leaves the current plan in place and the meter running.
    EXPECT_EQ(t.PlanName(), QStringLiteral("two"));
    EXPECT_TRUE(t.Loaded());
    EXPECT_TRUE(t.Running());
    run(t, 60);
    // One more impulse, at 10:03.
    EXPECT_EQ(t.Cost(), 8.0);
    t.Stop();

    // A stopped meter of an online connection starts from the connection's start moment.
    Settings().setInt(QStringLiteral("DurataAutentificare"), 10);
    owner.online = true;
    owner.start = monday(10, 10);
    Clock::setManual(monday(10, 11));
    TTarif idle(&owner);
    owner.plan = QStringLiteral("two");
    // Assigning a plan to a stopped meter whose owner is online starts it.
    idle.AssignPlan(QStringLiteral("two"));
    EXPECT_TRUE(idle.Running());
    // The owner's 10:10 start minus the 10 s of DurataAutentificare.
    EXPECT_EQ(idle.ConnectMoment(), monday(10, 9, 50));
    EXPECT_EQ(idle.Cost(), 4.0); // 10:09:50 and 10:10:50, the tick moved to 10:11:01
}

TEST_F(TarifTest, MoneyAndRateText)
{
    TestPlan p;
    p.addVat = true;
    p.vat = 19;
    // A rate of 4 converts MC (EUR) into MA (RON).
    p.rate = QStringLiteral("4");
    p.currencyMC = QStringLiteral("EUR (Euro)");
    p.currencyMA = QStringLiteral("RON (Romanian Leu)");
    p.everyDay({band("00:00", "00:00", 0.1, 60)});
    WriteTestPlan(QStringLiteral("money"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("money")));
    EXPECT_DOUBLE_EQ(t.WithVAT(1.0), 1.19);
    // 1 plus 19 % VAT is 1.19, and times the rate of 4 that is 4.76.
    EXPECT_DOUBLE_EQ(t.ToDisplay(1.0), 4.76);
    EXPECT_EQ(t.FormatMA(true, 4.76), QStringLiteral("4.76 RON"));
    // Thousands separator and two decimals; with false no currency is appended.
    EXPECT_EQ(t.FormatMC(false, 1234.5), QStringLiteral("1,234.50"));
    // 0.1 plus VAT is 0.119, shown as 0.12; times 4 it is 0.476, shown as 0.48.
    EXPECT_EQ(t.RateText(monday(10)), QStringLiteral("0.12 EUR (0.48 RON)/60 s"));
    t.SetCurrencies(QStringLiteral("EUR"), QStringLiteral("EUR"), 1.0);
    // With both currencies the same, the converted amount is left out.
    EXPECT_EQ(t.RateText(monday(10)), QStringLiteral("0.12 EUR/60 s"));

    p.addVat = false;
    WriteTestPlan(QStringLiteral("novat"), p);
    // Loading another plan into the same object replaces the VAT setting.
    ASSERT_TRUE(t.Load(QStringLiteral("novat")));
    EXPECT_EQ(t.WithVAT(2.5), 2.5);
    EXPECT_EQ(t.ToDisplay(2.5), 10.0);
    Clock::setManual(monday(10));
    t.Start();
    run(t, 60);
    // Impulses at 10:00 and 10:01 of 0.1 each, without VAT; MA is four times that.
    EXPECT_DOUBLE_EQ(t.CostMC(), 0.2);
    EXPECT_DOUBLE_EQ(t.CostMA(), 0.8);
    EXPECT_EQ(t.CostMAText(true), QStringLiteral("0.80 RON"));
}

TEST_F(TarifTest, RateUpdateWritesThePlanOnlyWhenItChanged)
{
    TestPlan p;
    p.rate = QStringLiteral("4.5");
    p.everyDay({band("00:00", "00:00", 1)});
    // The returned path is used to check whether the file gets rewritten.
    const QString path = WriteTestPlan(QStringLiteral("rate"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("rate")));
    // A zero or negative operand is refused.
    EXPECT_FALSE(t.UpdateRate(0, 4.5));
    EXPECT_FALSE(t.UpdateRate(4.5, -1));
    EXPECT_FALSE(t.UpdateRate(9.0, 2.0)); // same rate: the file is not touched
    // The file still has the length of the text it was written with.
    EXPECT_EQ(QFile(path).size(), p.text().size());
    // The rate is the first value over the second: 9.0 / 2.0 gave 4.5, the rate already held,
    // while 4.97 / 1.0 differs, so it is stored and written.
    EXPECT_TRUE(t.UpdateRate(4.97, 1.0));
    EXPECT_EQ(t.Rate(), 4.97);
    TTarif again;
    // A fresh load reads 4.97 back from the file.
    ASSERT_TRUE(again.Load(QStringLiteral("rate")));
    EXPECT_EQ(again.Rate(), 4.97);
}

TEST_F(TarifTest, TimeToReachLimit)
{
    TestPlan p;
    p.everyDay({band("00:00", "00:00", 1, 60)});
    WriteTestPlan(QStringLiteral("lim"), p);
    p.everyDay({band("00:00", "00:00", 0, 60)});
    WriteTestPlan(QStringLiteral("free0"), p);
    p.type = 1;
    p.everyDay({band("00:00", "00:00", 1, 10)});
    WriteTestPlan(QStringLiteral("kblim"), p);

    FakeOwner owner;
    owner.plan = QStringLiteral("lim");
    TTarif t(&owner);
    // Going past 2.5 takes three impulses of 1; the expected 180 s is three 60 s periods.
    EXPECT_EQ(dt::toMsec(t.TimeToReachLimit(monday(10), 0.0, 2.5)), 180000);
    ASSERT_TRUE(t.Load(QStringLiteral("free0")));
    // Impulses worth 0 never reach any limit.
    EXPECT_EQ(t.TimeToReachLimit(monday(10), 0.0, 2.5), TTarif::kNever);
    ASSERT_TRUE(t.Load(QStringLiteral("kblim")));
    // A traffic plan with zero throughput never advances.
    EXPECT_EQ(t.TimeToReachLimit(monday(10), 0.0, 2.5), TTarif::kNever);
    owner.throughput = 1024; // one 10 KB block every 10 seconds
    // Three 10 s blocks.
    EXPECT_EQ(dt::toMsec(t.TimeToReachLimit(monday(10), 0.0, 2.5)), 30000);
}

TEST_F(TarifTest, CostLimitEvents)
{
    TestPlan p;
    p.everyDay({band("00:00", "00:00", 1, 60)});
    WriteTestPlan(QStringLiteral("ev"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("ev")));
    int connection = 0, yellow = 0, total = 0;
    t.OnConnectionLimit = [&](TTarif &) { ++connection; };
    t.OnYellowLimit = [&](TTarif &) { ++yellow; };
    t.OnTotalLimit = [&](TTarif &) { ++total; };
    double grand = 0;
    // The grand total is read through the lambda at each check, so changing grand changes what the
    // next tick sees.
    SetGrandTotalSource([&] { return grand; });
    // The 1 already spent counts towards the connection limit.
    SetSpentBeforeSource([] { return 1.0; });
    Settings().setReal(QStringLiteral("LimitaGalbena"), 5.0);
    t.ConnectionCostLimit = 3;
    t.TotalCostLimit = 10;
    Clock::setManual(monday(10));
    t.Start();
    run(t, 59);
    EXPECT_EQ(connection, 0); // 1 + 1 spent before
    run(t, 1);
    // 10:01 adds the second impulse: 2 plus the 1 spent before reaches 3.
    EXPECT_EQ(connection, 1);
    grand = 6;
    run(t, 1);
    // A grand total of 6 passes the LimitaGalbena of 5.
    EXPECT_EQ(yellow, 1);
    EXPECT_EQ(total, 0);
    grand = 10;
    run(t, 1);
    EXPECT_EQ(total, 1);
    // Reset because the lambdas hold a reference to grand, which goes out of scope.
    SetGrandTotalSource(nullptr);
    SetSpentBeforeSource(nullptr);
}

TEST_F(TarifTest, HugeTrafficIsPricedAtOnceLiveAndRecorded)
{
    TestPlan p;
    p.type = 1;
    // Each begun 1 KB block is one impulse at 0.25.
    p.everyDay({band("00:00", "00:00", 0.25, 1)});
    WriteTestPlan(QStringLiteral("huge"), p);
    FakeOwner owner;
    owner.plan = QStringLiteral("huge");
    TTarif t(&owner);
    ASSERT_TRUE(t.Loaded());
    // 10^17 bytes: about 10^14 blocks, once priced one by one.
    const quint64 bytes = 100000000000000000ull;
    const double blocks = double(bytes / 1024 + 1);
    // Priced in one computation rather than block by block.
    EXPECT_EQ(t.CostForTraffic(bytes, 0, monday(10)), blocks * 0.25);
    Clock::setManual(monday(10));
    t.Start();
    owner.traffic = bytes;
    run(t, 1);
    const double live = t.Cost();
    EXPECT_EQ(live, blocks * 0.25);
    t.Stop();
    EXPECT_EQ(t.Cost(), live);
    // The converted cost stays finite.
    EXPECT_TRUE(std::isfinite(t.CostMA()));
}

TEST_F(TarifTest, VatIsAddedInFloatingPoint)
{
    TestPlan p;
    p.addVat = true;
    p.vat = 100;
    p.everyDay({band("00:00", "00:00", 1, 60)});
    WriteTestPlan(QStringLiteral("vat"), p);
    TTarif t;
    ASSERT_TRUE(t.Load(QStringLiteral("vat")));
    // 100 % VAT doubles the amount.
    EXPECT_EQ(t.WithVAT(3), 6.0);
    // A VAT beyond any percentage is a plan that cannot be used, and the reason is kept.
    p.vat = 2147483647;
    WriteTestPlan(QStringLiteral("vat"), p);
    // Load on an already loaded object can fail, and LoadProblem names the field that caused it.
    EXPECT_FALSE(t.Load(QStringLiteral("vat")));
    EXPECT_TRUE(t.LoadProblem().startsWith(QStringLiteral("field: [Info] TVA=2147483647")))
        << qPrintable(t.LoadProblem());
}

TEST_F(TarifTest, MomentsAroundTheStartOfTheCalendarArePriced)
{
    TestPlan p;
    p.everyDay({band("00:00", "12:00", 1, 60), band("12:00", "00:00", 2, 60)});
    WriteTestPlan(QStringLiteral("early"), p);
    FakeOwner owner;
    owner.plan = QStringLiteral("early");
    // 1899-12-29 is day -1, 1899-12-30 00:00:00 is the moment 0.
    for (const TDateTime start : {-1.0, -0.5 - 30 * dt::kSecond, -10 * dt::kSecond, 0.0}) {
        TTarif t(&owner);
        ASSERT_TRUE(t.Loaded());
        // The expected value comes from dt::timeOf, so the band follows the time of day that
        // helper gives each moment.
        EXPECT_EQ(t.ImpulseValueAt(start), dt::timeOf(start) < 0.5 ? 1.0 : 2.0);
        const TDateTime end = start + 120 * dt::kSecond;
        // start, +60 s and +120 s.
        EXPECT_EQ(t.ImpulsesBetween(start, end), 3) << start;
        // Live from that moment on.
        Clock::setManual(start);
        t.Start();
        ASSERT_TRUE(t.Running());
        run(t, 120);
        const double live = t.Cost();
        // Stop(end) reprices up to end.
        t.Stop(end);
        EXPECT_EQ(t.Impulses(), 3) << start;
        EXPECT_EQ(t.Cost(), t.CostBetween(start, end, 0)) << start;
        // The recorded cost never exceeds what was live.
        EXPECT_LE(t.Cost(), live);
        // Back-dated to exactly that moment, 0 included: a typed moment is not "now".
        Clock::setManual(end);
        TTarif back(&owner);
        // The clock already reads end, so the typed start is 120 s in the past.
        back.StartFrom(start);
        EXPECT_EQ(back.ConnectMoment(), start);
        EXPECT_EQ(dt::toMsec(back.Duration()), 120000);
        back.Stop(end);
        EXPECT_EQ(back.Cost(), t.Cost()) << start;
    }
    // None of these moments made the engine show a message.
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
}
