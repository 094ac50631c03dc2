/*
 * Converts between TDateTime doubles and calendar parts by going through whole milliseconds.
 * Encoding counts days through QDate Julian day numbers from 1899-12-30. Decoding rounds to the
 * nearest millisecond first and splits with floor division. A negative moment therefore falls into
 * the previous day with a non-negative time of day, and date and time parts of one moment always
 * agree.
 */
#include "common/datetime.h"

#include <cmath>

namespace dt {

namespace {
constexpr qint64 kMsPerDay = 86400000;
// Julian day number of 1899-12-30.
constexpr qint64 kEpochJulianDay = 2415019;

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward minus infinity rather than zero: floorDiv(-1, 86400000) is -1, where plain
    // division gives 0.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

TDateTime encodeDate(int year, int month, int day)
{
    return double(QDate(year, month, day).toJulianDay() - kEpochJulianDay);
}

TDateTime encodeTime(int hour, int minute, int second, int msec)
{
    // Example: 12:00:00 gives 43200000 ms, and 43200000 / 86400000 is 0.5.
    return double(((hour * 60 + minute) * 60 + second) * qint64(1000) + msec) / double(kMsPerDay);
}

TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    // Whole milliseconds go through fromMsec, which keeps whole seconds exact; adding a separate
    // date and time would not.
    return fromMsec((QDate(year, month, day).toJulianDay() - kEpochJulianDay) * kMsPerDay +
                    ((hour * 60 + minute) * 60 + second) * qint64(1000) + msec);
}

qint64 toMsec(TDateTime t)
{
    // llround rounds halves away from zero.
    return std::llround(t * double(kMsPerDay));
}

TDateTime fromMsec(qint64 ms)
{
    // Whole days and the fraction separately keep whole seconds exact to the last bit.
    const qint64 days = floorDiv(ms, kMsPerDay);
    return double(days) + double(ms - days * kMsPerDay) / double(kMsPerDay);
}

Date decodeDate(TDateTime t)
{
    const QDate d = QDate::fromJulianDay(floorDiv(toMsec(t), kMsPerDay) + kEpochJulianDay);
    return {d.year(), d.month(), d.day()};
}

Time decodeTime(TDateTime t)
{
    const qint64 ms = toMsec(t);
    // rest always falls in 0 ... 86399999. For example, -0.25 is -21600000 ms, the floor day is -1
    // and the rest is 64800000, which is 18:00.
    qint64 rest = ms - floorDiv(ms, kMsPerDay) * kMsPerDay;
    Time r;
    r.msec = int(rest % 1000);
    rest /= 1000;
    r.second = int(rest % 60);
    rest /= 60;
    r.minute = int(rest % 60);
    r.hour = int(rest / 60);
    return r;
}

TDateTime dateOf(TDateTime t)
{
    return double(floorDiv(toMsec(t), kMsPerDay));
}

TDateTime timeOf(TDateTime t)
{
    const qint64 ms = toMsec(t);
    return double(ms - floorDiv(ms, kMsPerDay) * kMsPerDay) / double(kMsPerDay);
}

int dayOfWeek(TDateTime t)
{
    // 1899-12-30 was a Saturday (index 5).
    const qint64 day = floorDiv(toMsec(t), kMsPerDay);
    // Day 0 gives 5 (Saturday). Day -6 gives (-1 % 7 + 7) % 7 = 6 (Sunday); the added 7 corrects
    // the negative remainder.
    return int(((day + 5) % 7 + 7) % 7);
}

int secondOfDay(TDateTime t)
{
    const qint64 ms = toMsec(t);
    return int((ms - floorDiv(ms, kMsPerDay) * kMsPerDay) / 1000);
}

QDateTime toQDateTime(TDateTime t)
{
    const Date d = decodeDate(t);
    const Time tm = decodeTime(t);
    return QDateTime(QDate(d.year, d.month, d.day), QTime(tm.hour, tm.minute, tm.second, tm.msec));
}

TDateTime fromQDateTime(const QDateTime &d)
{
    const QTime tm = d.time();
    // Only the date and clock fields are used; the QDateTime's zone or offset is not applied.
    return encodeDateTime(d.date().year(), d.date().month(), d.date().day(), tm.hour(), tm.minute(),
                          tm.second(), tm.msec());
}

} // namespace dt
