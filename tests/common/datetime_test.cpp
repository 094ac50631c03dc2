#include "common/clock.h"
#include "common/datetime.h"

#include <gtest/gtest.h>

TEST(DateTime, EncodeDecodeRoundTrip)
{
    struct Case {
        int y, mo, d, h, mi, s, ms;
    };
    for (const Case c : {Case{1899, 12, 30, 0, 0, 0, 0}, Case{2024, 2, 29, 23, 59, 59, 999},
                         Case{2026, 12, 15, 12, 0, 0, 0}, Case{1970, 1, 1, 0, 0, 1, 0}}) {
        const TDateTime t = dt::encodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        const auto date = dt::decodeDate(t);
        const auto time = dt::decodeTime(t);
        EXPECT_EQ(date.year, c.y);
        EXPECT_EQ(date.month, c.mo);
        EXPECT_EQ(date.day, c.d);
        EXPECT_EQ(time.hour, c.h);
        EXPECT_EQ(time.minute, c.mi);
        EXPECT_EQ(time.second, c.s);
        EXPECT_EQ(time.msec, c.ms);
    }
    EXPECT_DOUBLE_EQ(dt::encodeDate(1899, 12, 31), 1.0);
    EXPECT_DOUBLE_EQ(dt::encodeTime(12, 0, 0), 0.5);
}

TEST(DateTime, RoundingNeverSplitsDateFromTime)
{
    // Just below midnight by less than half a millisecond belongs to the next day, at 00:00.
    const TDateTime t = dt::encodeDate(2025, 3, 1) - 1e-10;
    EXPECT_EQ(dt::decodeDate(t).day, 1);
    EXPECT_EQ(dt::decodeTime(t).hour, 0);
    EXPECT_EQ(dt::secondOfDay(t), 0);
}

TEST(DateTime, DayOfWeekMondayFirst)
{
    EXPECT_EQ(dt::dayOfWeek(dt::encodeDate(2026, 12, 14)), 0); // Monday
    EXPECT_EQ(dt::dayOfWeek(dt::encodeDate(2026, 12, 20)), 6); // Sunday
    EXPECT_EQ(dt::dayOfWeek(0.0), 5);                           // 1899-12-30, Saturday
}

TEST(DateTime, MonthLengths)
{
    EXPECT_EQ(dt::daysInMonth(2023, 2), 28);
    EXPECT_EQ(dt::daysInMonth(2024, 2), 29);
    EXPECT_EQ(dt::daysInMonth(1900, 2), 28);
    EXPECT_EQ(dt::daysInMonth(2000, 2), 29);
    EXPECT_EQ(dt::daysInMonth(2026, 4), 30);
}

TEST(Clock, ManualClockMovesWallAndMonotonicTogetherUnlessSet)
{
    Clock::setManual(dt::encodeDateTime(2026, 1, 1, 10, 0, 0));
    const qint64 mono = Clock::monotonicMs();
    Clock::advance(1.5);
    EXPECT_EQ(dt::decodeTime(Clock::now()).msec, 500);
    EXPECT_EQ(Clock::monotonicMs() - mono, 1500);
    Clock::setWallClock(dt::encodeDateTime(2026, 1, 1, 9, 0, 0));
    EXPECT_EQ(Clock::monotonicMs() - mono, 1500);
    EXPECT_EQ(dt::decodeTime(Clock::now()).hour, 9);
    Clock::useSystem();
    EXPECT_FALSE(Clock::isManual());
}
