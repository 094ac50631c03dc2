/*
 * Compiles a plan's weekday and special-day bands into second-of-day intervals and answers which
 * band holds a moment. lookup searches the bands again for each moment. segmentAt instead splits a
 * day into stretches of one band, caches the two most recent days and keeps a hint, so moments
 * that move forward cost little. Special days win over weekday bands.
 */
#include "tariff/schedule.h"

#include <algorithm>

namespace {
constexpr qint64 kMsPerDay = 86400000;

// Floor division: a negative moment belongs to the day before, so -1 ms gives day -1, not day 0.
qint64 dayOf(qint64 ms)
{
    qint64 d = ms / kMsPerDay;
    if (ms % kMsPerDay < 0)
        --d;
    return d;
}

// The double modulo keeps negative days within 0–6: day -1 gives ((4 % 7) + 7) % 7 = 4, a Friday.
int weekday(qint64 day)
{
    // Day 0 (1899-12-30) was a Saturday; 0 = Monday.
    return int(((day + 5) % 7 + 7) % 7);
}
} // namespace

void BandSchedule::clear()
{
    for (auto &d : m_days)
        d.clear();
    m_specials.clear();
    m_anyYearly = false;
    m_decodedDay = std::numeric_limits<qint64>::min();
    for (auto &c : m_cache)
        c = DayCache{};
}

void BandSchedule::build(const TPlanData &plan)
{
    clear();
    auto compile = [](const TPalierList &list) {
        std::vector<Band> out;
        out.reserve(list.size());
        for (const TPalier &p : list)
            out.push_back({dt::secondOfDay(p.Inceput), dt::secondOfDay(p.Sfarsit), &p});
        return out;
    };
    for (int d = 0; d < 7; ++d)
        m_days[d] = compile(plan.Zile[d]);
    for (qsizetype i = 0; i < plan.ZileSpeciale.size(); ++i) {
        const TZiSpeciala &z = plan.ZileSpeciale[i];
        const dt::Date date = dt::decodeDate(z.Data);
        Special s;
        s.day = qint64(dt::dateOf(z.Data));
        s.month = date.month;
        s.dayOfMonth = date.day;
        s.everyYear = z.FiecareAn;
        // A special day without a matching band list gets no bands, so it covers nothing and the
        // weekday bands stay in force on it.
        if (i < plan.PaliereSpeciale.size())
            s.bands = compile(plan.PaliereSpeciale[i]);
        m_anyYearly = m_anyYearly || s.everyYear;
        m_specials.push_back(std::move(s));
    }
}

bool BandSchedule::covers(const Band &b, int second)
{
    // A band whose end lies before its start runs past midnight.
    if (b.last >= b.first)
        return b.first <= second && second <= b.last;
    // Wrapping band: first 79200 (22:00) and last 21599 (05:59:59) covers 23:00 and 03:00 but not
    // noon.
    return second >= b.first || second <= b.last;
}

bool BandSchedule::specialMatches(const Special &s, qint64 day, int month, int dayOfMonth) const
{
    return s.everyYear ? s.month == month && s.dayOfMonth == dayOfMonth : s.day == day;
}

const TPalier *BandSchedule::lookupSecond(qint64 day, int second) const
{
    const TPalier *found = nullptr;
    for (const Band &b : m_days[weekday(day)]) {
        if (covers(b, second)) {
            found = b.band;
            break;
        }
    }
    if (m_specials.empty())
        return found;
    int month = 0;
    int dayOfMonth = 0;
    if (m_anyYearly) {
        // Lookups mostly stay on one date; decoding it is the dearest step.
        if (m_decodedDay != day) {
            const dt::Date date = dt::decodeDate(double(day));
            m_decodedDay = day;
            m_decodedMonth = date.month;
            m_decodedDayOfMonth = date.day;
        }
        month = m_decodedMonth;
        dayOfMonth = m_decodedDayOfMonth;
    }
    // Specials are tried in plan order and the first covering band wins; a matching special that
    // leaves the second uncovered falls through to the weekday band.
    for (const Special &s : m_specials) {
        if (!specialMatches(s, day, month, dayOfMonth))
            continue;
        for (const Band &b : s.bands)
            if (covers(b, second))
                return b.band;
    }
    return found;
}

const TPalier *BandSchedule::lookup(qint64 ms) const
{
    const qint64 day = dayOf(ms);
    return lookupSecond(day, int((ms - day * kMsPerDay) / 1000));
}

void BandSchedule::buildDay(DayCache &cache, qint64 day) const
{
    // Membership can change only where a band of the weekday or of a special day of this date
    // starts or ends; between those points one lookup per stretch is exact.
    std::vector<int> cuts = {0, 86400};
    // Each band cuts at its first second and at the second after its last, which is inclusive: a
    // band 08:00–17:59:59 gives cuts 0, 28800, 64800 and 86400, that is three stretches.
    auto addCuts = [&cuts](const std::vector<Band> &bands) {
        for (const Band &b : bands) {
            cuts.push_back(b.first);
            cuts.push_back(b.last + 1);
        }
    };
    addCuts(m_days[weekday(day)]);
    if (!m_specials.empty()) {
        const dt::Date date = dt::decodeDate(double(day));
        for (const Special &s : m_specials)
            if (specialMatches(s, day, date.month, date.day))
                addCuts(s.bands);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    cache.filled = true;
    cache.day = day;
    cache.hint = 0;
    cache.segments.clear();
    const qint64 base = day * kMsPerDay;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        // A cut outside the day, such as the 86400 added by a band that ends at the last second,
        // starts no stretch.
        if (cuts[i] < 0 || cuts[i] >= 86400)
            continue;
        const TPalier *band = lookupSecond(day, cuts[i]);
        const qint64 begin = base + qint64(cuts[i]) * 1000;
        const qint64 end = base + qint64(std::min(cuts[i + 1], 86400)) * 1000;
        // Neighbouring stretches with the same band, or two gaps side by side, merge, so the band
        // changes at every stretch boundary.
        if (!cache.segments.empty() && cache.segments.back().band == band)
            cache.segments.back().endMs = end;
        else
            cache.segments.push_back({begin, end, band});
    }
}

const BandSchedule::Segment &BandSchedule::segmentAt(qint64 ms)
{
    const qint64 day = dayOf(ms);
    DayCache *cache = nullptr;
    auto holds = [day](const DayCache &c) { return c.filled && c.day == day; };
    if (holds(m_cache[m_lastCache])) {
        cache = &m_cache[m_lastCache];
    } else if (holds(m_cache[1 - m_lastCache])) {
        m_lastCache = 1 - m_lastCache;
        cache = &m_cache[m_lastCache];
    } else {
        // Replace the older entry, keep the one used last.
        m_lastCache = 1 - m_lastCache;
        cache = &m_cache[m_lastCache];
        buildDay(*cache, day);
    }
    const std::vector<Segment> &segs = cache->segments;
    size_t i = cache->hint;
    // Tries the hinted stretch, then the next one (the usual step for moments moving forward), and
    // only then a binary search for the last stretch that begins at or before ms.
    if (ms < segs[i].beginMs || ms >= segs[i].endMs) {
        if (i + 1 < segs.size() && ms >= segs[i + 1].beginMs && ms < segs[i + 1].endMs) {
            ++i;
        } else {
            auto it = std::upper_bound(segs.begin(), segs.end(), ms,
                                       [](qint64 v, const Segment &s) { return v < s.beginMs; });
            // The first stretch begins at the day's start, which is never after ms, so upper_bound
            // never returns begin and i cannot underflow.
            i = size_t(it - segs.begin()) - 1;
        }
        cache->hint = i;
    }
    return segs[i];
}
