#include "common/clock.h"
#include "common/datetime.h"

#include <QDateTime>
#include <QString>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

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
    EXPECT_EQ(dt::dayOfWeek(0.0), 5);                          // 1899-12-30, Saturday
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

namespace {
// Runs the test body in another time zone and puts the old one back.
class ZoneScope {
public:
    explicit ZoneScope(const char *zone)
    {
        const char *old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

qint64 utcMs(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}
} // namespace

TEST(Clock, LocalTimeFollowsDaylightSavingAndClockJumpsAsTheSystemReadsIt)
{
    // Newfoundland changes on the half hour of UTC, so an offset kept for longer than its
    // minute would show.
    const ZoneScope zone("America/St_Johns");
    struct Case {
        qint64 utc;
        TDateTime local; // 0: only compared with the system's reading
    };
    // In reading order, as a running program would ask: the spring change (02:00 -> 03:00
    // local at 05:30 UTC) read on both sides within one minute, the clock set back across it,
    // then forward over the autumn change (02:00 -> 01:00 local at 04:30 UTC).
    const Case cases[] = {
        {utcMs(2026, 3, 8, 5, 29, 30), dt::encodeDateTime(2026, 3, 8, 1, 59, 30)},
        {utcMs(2026, 3, 8, 5, 29, 59, 999), dt::encodeDateTime(2026, 3, 8, 1, 59, 59, 999)},
        {utcMs(2026, 3, 8, 5, 30, 0), dt::encodeDateTime(2026, 3, 8, 3, 0, 0)},
        {utcMs(2026, 3, 8, 5, 30, 30), dt::encodeDateTime(2026, 3, 8, 3, 0, 30)},
        {utcMs(2026, 3, 8, 5, 29, 45), dt::encodeDateTime(2026, 3, 8, 1, 59, 45)},
        {utcMs(2026, 11, 1, 4, 29, 59), dt::encodeDateTime(2026, 11, 1, 1, 59, 59)},
        {utcMs(2026, 11, 1, 4, 30, 0), dt::encodeDateTime(2026, 11, 1, 1, 0, 0)},
        {utcMs(2026, 11, 1, 4, 30, 1), dt::encodeDateTime(2026, 11, 1, 1, 0, 1)},
        {utcMs(2000, 1, 1, 3, 30, 0), dt::encodeDateTime(2000, 1, 1, 0, 0, 0)},
        {utcMs(2026, 12, 15, 9, 30, 15, 250), 0},
        {utcMs(2026, 7, 1, 23, 59, 59), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QDateTime::fromMSecsSinceEpoch(c.utc, Qt::UTC)
                         .toString(Qt::ISODateWithMs)
                         .toStdString());
        const TDateTime system =
            dt::fromQDateTime(QDateTime::fromMSecsSinceEpoch(c.utc, Qt::LocalTime));
        EXPECT_EQ(dt::toMsec(Clock::localFromUtcMs(c.utc)), dt::toMsec(system));
        if (c.local != 0) {
            EXPECT_EQ(dt::toMsec(Clock::localFromUtcMs(c.utc)), dt::toMsec(c.local));
        }
    }
}

TEST(Clock, SystemClockReadsLocalTime)
{
    // A zone half an hour off the hour, so a wrong offset cannot pass for a right one.
    const ZoneScope scope("America/St_Johns");
    const TDateTime before = dt::fromQDateTime(QDateTime::currentDateTime());
    const TDateTime now = Clock::now();
    const TDateTime after = dt::fromQDateTime(QDateTime::currentDateTime());
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}
