#pragma once

#include "common/datetime.h"

// The one source of "now". The program reads the system clock; tests switch it to a manual
// clock and move it by hand. The monotonic reading lets callers tell a moved wall clock from
// time that really passed.
class Clock {
public:
    static TDateTime now();
    static qint64 monotonicMs();
    // Local time of a UTC moment in milliseconds since 1970, as the system reads it.
    static TDateTime localFromUtcMs(qint64 utcMs);

    // Manual mode: both readings stand still until moved.
    static void setManual(TDateTime now);
    // Time passes: wall and monotonic clock move together.
    static void advance(double seconds);
    // Somebody sets the wall clock: only the wall reading jumps.
    static void setWallClock(TDateTime now);
    static void useSystem();
    static bool isManual();
};
