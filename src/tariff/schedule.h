#pragma once

#include "tariff/planfile.h"

#include <limits>
#include <vector>

// The bands of a loaded plan compiled for fast lookup. Moments are milliseconds on the
// date-time scale (dt::toMsec); bands cover whole seconds.
class BandSchedule {
public:
    // A stretch of one day in which the same band is in force (band null: no band, a gap).
    struct Segment {
        qint64 beginMs = 0;
        qint64 endMs = 0; // exclusive
        const TPalier *band = nullptr;
    };

    // The plan must stay unchanged (and alive) until the next build or clear.
    void build(const TPlanData &plan);
    void clear();

    // The band in force: the first weekday band that covers the second, unless a band of a
    // special day of that date covers it (first special day, first band). Null for a gap.
    const TPalier *lookup(qint64 ms) const;

    // The stretch that holds `ms`, from a per-day cache; fast for moments that move forward.
    const Segment &segmentAt(qint64 ms);

private:
    struct Band {
        int first = 0; // second of day
        int last = 0;  // last second of day that belongs to the band
        const TPalier *band = nullptr;
    };
    struct Special {
        qint64 day = 0;
        int month = 0;
        int dayOfMonth = 0;
        bool everyYear = true;
        std::vector<Band> bands;
    };
    struct DayCache {
        // Every day number is a real day (-1 is 1899-12-29): emptiness is a flag of its own.
        bool filled = false;
        qint64 day = 0;
        std::vector<Segment> segments;
        size_t hint = 0;
    };

    static bool covers(const Band &b, int second);
    bool specialMatches(const Special &s, qint64 day, int month, int dayOfMonth) const;
    const TPalier *lookupSecond(qint64 day, int second) const;
    void buildDay(DayCache &cache, qint64 day) const;

    std::vector<Band> m_days[7];
    std::vector<Special> m_specials;
    bool m_anyYearly = false;
    DayCache m_cache[2];
    mutable qint64 m_decodedDay = std::numeric_limits<qint64>::min();
    mutable int m_decodedMonth = 0;
    mutable int m_decodedDayOfMonth = 0;
    int m_lastCache = 0;
};
