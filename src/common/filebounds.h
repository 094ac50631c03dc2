#pragma once

#include "common/datetime.h"

#include <algorithm>
#include <cmath>

// Bounds of numbers that come from files (plan files, settings, records of older builds),
// checked where they are read so that nothing built on them can run away.

// Decimals of an amount of money as every formatter shows it: 0 to 15, whatever a plan file or
// a record says (two billion decimals would never finish).
inline constexpr int kMaxMoneyDecimals = 15;
inline int MoneyDecimals(int decimals)
{
    return std::clamp(decimals, 0, kMaxMoneyDecimals);
}

// The days the calendar code holds: 0001-01-01 to 9999-12-31.
inline constexpr double kFirstCalendarDay = -693593;
inline constexpr double kLastCalendarDay = 2958465;
inline bool IsCalendarMoment(TDateTime t)
{
    // NaN fails both tests.
    return t >= kFirstCalendarDay && t < kLastCalendarDay + 1;
}
