#pragma once

#include "common/filebounds.h"

#include <QString>
#include <limits>

// The ranges of the numeric fields of a plan file: one table for the plan reader, `plan check`
// and the plan editor's validator.
//
// The reader refuses a plan whose field lies outside its range (the plan is then not valid,
// like a file of an old version), with exceptions that cannot make a cost run away: a
// band period below 1 is priced as 1 (plans written with a new band's period 0 still load), a
// colour outside the range reads as 0, included minutes or seconds above 59 count as they are
// (90 seconds are 90 seconds), and decimals are accepted up to kMaxReadDecimals (what every
// money formatter shows at most). `plan check` and the editor hold every field to its
// range, so those cases are reported there.
namespace PlanRange {

struct Int {
    qint64 min;
    qint64 max;
    bool contains(qint64 v) const { return v >= min && v <= max; }
};

struct Real {
    double min;
    double max;
    bool minExclusive = false;
    bool contains(double v) const
    {
        // NaN and infinities fail both tests.
        return (minExclusive ? v > min : v >= min) && v <= max;
    }
};

// Money: an impulse value, a subscription price or a rate above this is a typing error, and the
// bound keeps every cost the engine can add up finite.
inline constexpr double kMaxMoney = 1e12;

inline constexpr Int kPlanType{0, 1};
inline constexpr Int kDecimals{0, 6};
inline constexpr int kMaxReadDecimals = kMaxMoneyDecimals;
inline constexpr Real kRate{0, kMaxMoney, true};
inline constexpr Int kVat{0, 100};
inline constexpr Int kInvoicingDay{1, 31};
inline constexpr Real kPrice{0, kMaxMoney};
inline constexpr Int kIncludedHours{0, std::numeric_limits<qint32>::max()};
inline constexpr Int kIncludedMinutes{0, 59};
inline constexpr Int kIncludedSeconds{0, 59};
// 8 PiB: the included bytes stay exact in a double.
inline constexpr Int kIncludedKB{0, qint64(1) << 43};

// Bands of one day (a band covers at least a second) and special days: a larger count makes
// the file not valid; a count beyond the sections the file holds adds nothing.
inline constexpr Int kBandCount{0, 86400};
inline constexpr Int kSpecialDayCount{0, 10000};

// Band start and stored end: a time of day (1 = midnight at the end of the day).
inline constexpr Real kTimeOfDay{0, 1};
inline constexpr Real kValue{0, kMaxMoney};
inline constexpr Int kPeriod{1, std::numeric_limits<qint32>::max()};
inline constexpr Int kColour{0, 0xFFFFFF};
// Special-day dates: 0001-01-01 to 9999-12-31.
inline constexpr Real kDate{kFirstCalendarDay, kLastCalendarDay};

// "0-100", "0-59", "above 0 to 1000000000000".
QString text(const Int &r);
QString text(const Real &r);

} // namespace PlanRange
