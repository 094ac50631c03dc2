#pragma once

#include <QDateTime>

// Moments and spans are doubles: whole days since 1899-12-30, the fraction is the time of day.
using TDateTime = double;

namespace dt {

inline constexpr double kSecond = 1.0 / 86400.0;
inline constexpr double kMinute = 1.0 / 1440.0;
inline constexpr double kHour = 1.0 / 24.0;
inline constexpr double kMillisecond = 1.0 / 86400000.0;

struct Date {
    int year = 1899;
    int month = 12;
    int day = 30;
};

struct Time {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

TDateTime encodeDate(int year, int month, int day);
TDateTime encodeTime(int hour, int minute, int second, int msec = 0);
TDateTime encodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int msec = 0);

// Both round the moment to the nearest millisecond first, so they always agree.
Date decodeDate(TDateTime t);
Time decodeTime(TDateTime t);

// Whole day of the moment and the moment's time of day (both after millisecond rounding).
TDateTime dateOf(TDateTime t);
TDateTime timeOf(TDateTime t);

// 0 = Monday ... 6 = Sunday.
int dayOfWeek(TDateTime t);

// Whole seconds from the start of the day, 0 ... 86399.
int secondOfDay(TDateTime t);

// Milliseconds since the epoch of the date-time scale, rounded; exact for whole seconds.
qint64 toMsec(TDateTime t);
TDateTime fromMsec(qint64 ms);

QDateTime toQDateTime(TDateTime t);
TDateTime fromQDateTime(const QDateTime &d);

} // namespace dt
