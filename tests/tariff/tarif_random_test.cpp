// Live meter against after-the-fact pricing over random plans, starts and lengths: after every
// tick the cost shown must be the cost that would be recorded for the interval so far.
#include "tariff/tariffixture.h"

#include <QTime>
#include <random>

namespace {
// Values of 86400 and above wrap around: 86700 gives "00:05:00".
QString hms(int second)
{
    return QTime(0, 0).addSecs(second % 86400).toString(QStringLiteral("HH:mm:ss"));
}

// Bands cut at random seconds around `focus`, the last one running round to the first cut.
QList<TestBand> randomDay(std::mt19937 &rng, int focus)
{
    // Between 1 and 6 cuts, each from 900 seconds before focus to 1500 seconds after it.
    std::uniform_int_distribution<int> count(1, 6), offset(-900, 1500), valuePick(0, 3),
        periodPick(0, 6);
    static const double values[] = {0.5, 1, 2, 3};
    static const int periods[] = {1, 7, 30, 60, 90, 0, 13};
    QList<int> cuts;
    const int n = count(rng);
    while (cuts.size() < n) {
        // The double modulo brings negative sums into range: focus 100 with offset -900 gives
        // -800, and (-800 % 86400 + 86400) % 86400 = 85600.
        const int c = ((focus + offset(rng)) % 86400 + 86400) % 86400;
        // Duplicate cuts are skipped, so no two bands share a start. The loop runs until n
        // distinct cuts exist.
        if (!cuts.contains(c))
            cuts.append(c);
    }
    std::sort(cuts.begin(), cuts.end());
    QList<TestBand> bands;
    for (int i = 0; i < n; ++i) {
        const int from = cuts[i];
        // After sorting, the last band runs from the largest cut to the smallest, across midnight.
        // With a single cut, the band's start and end are equal.
        const int to = cuts[(i + 1) % n];
        bands.append({hms(from), n == 1 ? hms(from) : hms(to), values[valuePick(rng)],
                      periods[periodPick(rng)], QStringLiteral("B%1").arg(i)});
    }
    return bands;
}
} // namespace

TEST_F(TarifTest, LiveTimeMeterMatchesPricingAfterEveryTick)
{
    // A fixed seed makes every run build the same plans, so a failing case number can be replayed.
    std::mt19937 rng(20240108);
    std::uniform_int_distribution<int> second(0, 86399), length(30, 900), ms(0, 999),
        freePick(0, 2), freeSeconds(1, 400), dayPick(0, 6);
    for (int c = 0; c < 60; ++c) {
        // Some starts close to midnight so that connections cross it.
        const int focus = c % 5 == 0 ? 86400 - 300 : second(rng);
        TestPlan p;
        for (auto &day : p.days)
            day = randomDay(rng, focus);
        // Every third case adds a special day on 10 January; whether it repeats each year
        // alternates with c. Starts fall between 8 and 14 January, so the special day can be
        // inside the connection.
        if (c % 3 == 0)
            p.specials = {{QStringLiteral("S"), QStringLiteral("2024-01-10"), c % 2 == 0,
                           randomDay(rng, focus)}};
        // About one plan in three gets 1 to 400 included seconds.
        p.includedSeconds = freePick(rng) == 0 ? freeSeconds(rng) : 0;
        WriteTestPlan(QStringLiteral("rnd"), p);
        TTarif t;
        ASSERT_TRUE(t.Load(QStringLiteral("rnd")));

        // Midnight of a day from 8 to 14 January, plus focus shifted by -600 to +599 seconds, plus
        // 0 to 999 ms.
        const TDateTime start = dt::encodeDateTime(2024, 1, 8 + dayPick(rng), 0, 0, 0, 0) +
                                (focus + second(rng) % 1200 - 600) * dt::kSecond +
                                ms(rng) * dt::kMillisecond;
        Clock::setManual(start);
        t.Start();
        ASSERT_TRUE(t.Running()) << c;
        const TDateTime free = t.FreeTimeAtStart();
        // The free time at start must equal the plan's included seconds, compared in milliseconds.
        EXPECT_EQ(dt::toMsec(free), p.includedSeconds * 1000);
        const TDateTime from = t.ConnectMoment();
        const int n = length(rng);
        for (int i = 1; i <= n; ++i) {
            Clock::advance(1);
            t.Tick();
            const TDateTime now = t.CurrentMoment();
            // The live cost must equal the cost priced afterwards over the same interval with the
            // same free time. Impulses must match too, and the next impulse must always lie after
            // now.
            ASSERT_DOUBLE_EQ(t.Cost(), t.CostBetween(from, now, free))
                << "case " << c << " tick " << i;
            ASSERT_EQ(t.Impulses(), t.ImpulsesBetween(from, now)) << "case " << c << " tick " << i;
            ASSERT_GT(t.NextImpulseMoment(), now);
        }
        const double live = t.Cost();
        const qint64 impulses = t.Impulses();
        t.Stop();
        // Stopping must keep the cost and impulse count that were last shown.
        EXPECT_DOUBLE_EQ(t.Cost(), live) << c;
        EXPECT_EQ(t.Impulses(), impulses) << c;
        EXPECT_TRUE(MessageSeam::shown().isEmpty()) << c;
    }
}

TEST_F(TarifTest, LiveTrafficMeterMatchesPricingAfterEveryTick)
{
    std::mt19937 rng(4242);
    // Each tick adds up to 300 KiB of traffic.
    std::uniform_int_distribution<int> length(10, 300), burst(0, 300 * 1024), blockPick(0, 4),
        freePick(0, 2), freeKB(1, 2000);
    static const int blocks[] = {1, 10, 100, 0, 37};
    for (int c = 0; c < 40; ++c) {
        TestPlan p;
        p.type = 1;
        p.includedKB = freePick(rng) == 0 ? freeKB(rng) : 0;
        // Two bands split every day at noon, priced 0.25 and 0.75, with block sizes that include 0
        // and 37.
        p.everyDay(
            {{QStringLiteral("00:00"), QStringLiteral("12:00"), 0.25, blocks[blockPick(rng)]},
             {QStringLiteral("12:00"), QStringLiteral("00:00"), 0.75, blocks[blockPick(rng)]}});
        WriteTestPlan(QStringLiteral("rndkb"), p);
        FakeOwner owner;
        owner.plan = QStringLiteral("rndkb");
        TTarif t(&owner);
        ASSERT_TRUE(t.Loaded());
        // Starting before noon keeps the morning band for the whole connection.
        Clock::setManual(monday(11, 59, 50));
        t.Start();
        const TDateTime from = t.ConnectMoment();
        const int n = length(rng);
        for (int i = 1; i <= n; ++i) {
            // Every fourth tick adds no traffic, so some ticks leave the total unchanged.
            owner.traffic += quint64(i % 4 == 0 ? 0 : burst(rng));
            Clock::advance(1);
            t.Tick();
            // Compares against pricing the running traffic total with the KB that were free at
            // start.
            ASSERT_DOUBLE_EQ(t.Cost(), t.CostForTraffic(owner.traffic, t.FreeKBAtStart(), from))
                << "case " << c << " tick " << i;
            ASSERT_EQ(t.Impulses(), t.ImpulsesForTraffic(owner.traffic, from)) << c;
        }
        const double live = t.Cost();
        t.Stop();
        EXPECT_DOUBLE_EQ(t.Cost(), live) << c;
        // The impulse value at the connect moment is the morning band's 0.25.
        EXPECT_DOUBLE_EQ(t.ImpulseValueAt(from), 0.25);
    }
}

// Pricing a whole stretch of one band at once must give what the walk, one billing period at
// a time, gives: same impulses, and the same cost to the last bit (the live meter's sum).
TEST_F(TarifTest, ClosedFormPricingMatchesTheWalk)
{
    std::mt19937 rng(7031);
    std::uniform_int_distribution<int> second(0, 86399), ms(0, 999), dayPick(0, 13),
        lengthKind(0, 3), freePick(0, 3);
    // None of these values is exact in binary, so any difference in summation order shows up in
    // the exact comparison below.
    static const double values[] = {0.07, 0.013, 1.1, 0.33};
    for (int c = 0; c < 150; ++c) {
        const int focus = second(rng);
        TestPlan p;
        for (auto &day : p.days) {
            day = randomDay(rng, focus);
            for (TestBand &b : day)
                b.value = values[std::size_t(rng() % 4)];
        }
        if (c % 4 == 0)
            p.specials = {{QStringLiteral("S"), QStringLiteral("2024-01-10"), c % 2 == 0,
                           randomDay(rng, focus)}};
        WriteTestPlan(QStringLiteral("cf"), p);
        TTarif t;
        ASSERT_TRUE(t.Load(QStringLiteral("cf")));
        // Starts fall from 1 to 14 January, within 1800 seconds of focus, plus some milliseconds.
        const TDateTime start = dt::encodeDate(2024, 1, 1 + dayPick(rng)) +
                                (focus + second(rng) % 3600 - 1800) * dt::kSecond +
                                ms(rng) * dt::kMillisecond;
        // Seconds, minutes to hours, and days: the stretches and the band changes between them.
        const int kind = lengthKind(rng);
        // The lengths are under two minutes, under two hours, under a day or under three days.
        // Zero is possible.
        const qint64 lengthMs = kind == 0   ? qint64(rng() % 120'000)
                                : kind == 1 ? qint64(rng() % 7'200'000)
                                : kind == 2 ? qint64(rng() % 86'400'000)
                                            : qint64(rng() % (3 * 86'400'000LL));
        const TDateTime end = start + double(lengthMs) * dt::kMillisecond;
        // One case in four gets up to 5,400,000 ms of free time.
        const TDateTime free =
            freePick(rng) == 0 ? double(rng() % 5'400'000) * dt::kMillisecond : 0.0;
        const double walk = t.CostBetweenByWalk(start, end, free);
        const double fast = t.CostBetween(start, end, free);
        // EXPECT_EQ rather than EXPECT_DOUBLE_EQ, so the two costs must match bit for bit.
        EXPECT_EQ(fast, walk) << "case " << c;
        EXPECT_EQ(t.ImpulsesBetween(start, end), t.ImpulsesBetweenByWalk(start, end))
            << "case " << c;
        EXPECT_TRUE(MessageSeam::shown().isEmpty()) << c;
    }
}
