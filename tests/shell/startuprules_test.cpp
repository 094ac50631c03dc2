#include "common/clock.h"
#include "shell/startuprules.h"

#include <gtest/gtest.h>

TEST(FirstRunTrigger, FiresOnceOnTheThirdCountedTick)
{
    FirstRunTrigger t;
    EXPECT_FALSE(t.tick(0, false, false)); // not started: nothing counts
    t.activated();
    EXPECT_TRUE(t.running());
    EXPECT_FALSE(t.tick(1, true, false));  // only the main window: counts (1)
    EXPECT_FALSE(t.tick(2, true, false));  // another window too: does not count
    EXPECT_FALSE(t.tick(1, false, false)); // one other window: does not count
    EXPECT_FALSE(t.tick(0, false, false)); // nothing visible: counts (2)
    EXPECT_TRUE(t.tick(3, true, true));    // online status window visible: counts (3)
    EXPECT_FALSE(t.running());
    EXPECT_FALSE(t.tick(0, false, false));
    t.activated(); // the hook removed itself: no second start
    EXPECT_FALSE(t.running());
}

TEST(ClockJumpWatch, OnlyAMovedWallClockCounts)
{
    Clock::setManual(dt::encodeDateTime(2026, 12, 15, 12, 0));
    ClockJumpWatch w;
    Clock::advance(1);
    EXPECT_FALSE(w.check());
    Clock::advance(3600); // time passed, however much
    EXPECT_FALSE(w.check());
    Clock::setWallClock(Clock::now() + 2.5 * dt::kSecond);
    EXPECT_TRUE(w.check());
    EXPECT_FALSE(w.check()); // re-based
    Clock::setWallClock(Clock::now() - 1.5 * dt::kSecond);
    EXPECT_FALSE(w.check()); // within two seconds
    Clock::setWallClock(Clock::now() - 1.0);
    EXPECT_TRUE(w.check()); // put back a day
    Clock::useSystem();
}
