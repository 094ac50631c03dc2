// Band lookups and interval pricing of TTarif.
#include "tariff/tarif.h"
#include "tariff/tariffenv.h"

#include <algorithm>
#include <cmath>

namespace {
// Moments are TDateTime days, but the engine works in whole milliseconds, this many to the day.
constexpr qint64 kMsPerDay = 86400000;
// How far TimeToReachLimit looks before it answers "never".
constexpr qint64 kLimitHorizonMs = 31 * kMsPerDay;
// Caps the traffic loop of TimeToReachLimit. At high throughput a block step can round to 0 ms,
// and then the horizon alone would never end the loop.
constexpr qint64 kLimitMaxSteps = 10'000'000;

const TPalier &zeroBand()
{
    static const TPalier band;
    return band;
}

TDateTime spanMs(qint64 ms)
{
    return double(ms) / double(kMsPerDay);
}
} // namespace

// Goes through the segment table. A gap is reported, which may unload the plan, and null is
// returned.
const TPalier *TTarif::bandAtMs(qint64 ms)
{
    if (!m_loaded)
        return nullptr;
    const TPalier *band = m_schedule.segmentAt(ms).band;
    if (!band)
        reportGap(ms);
    return band;
}

double TTarif::valueAtMs(qint64 ms)
{
    const TPalier *band = bandAtMs(ms);
    return band ? band->ValoareImpuls : 0.0;
}

// A PerTaxare of 0 or less counts as 1 second, so every period moves time forward by at least 1000
// ms.
qint64 TTarif::periodMs(const TPalier *band) const
{
    return qint64(std::max(1, band->PerTaxare)) * 1000;
}

const TPalier &TTarif::FindBand(TDateTime moment)
{
    if (!m_loaded)
        return zeroBand();
    const qint64 ms = dt::toMsec(moment);
    if (const TPalier *band = m_schedule.lookup(ms))
        return *band;
    reportGap(ms);
    return zeroBand();
}

const TPalier &TTarif::BandAt(TDateTime moment)
{
    if (!m_loaded)
        return zeroBand();
    // A traffic connection is priced with the band of its start moment throughout.
    if (m_plan.Tip == PlanType::Traffic && Running() && m_startBand)
        return *m_startBand;
    const TPalier *band = bandAtMs(dt::toMsec(moment));
    return band ? *band : zeroBand();
}

double TTarif::ImpulseValueAt(TDateTime moment)
{
    return m_loaded ? BandAt(moment).ValoareImpuls : 0.0;
}

int TTarif::PeriodAt(TDateTime moment)
{
    if (!m_loaded)
        return 60;
    const int period = BandAt(moment).PerTaxare;
    return m_loaded ? std::max(1, period) : 60;
}

qint32 TTarif::ColorAt(TDateTime moment)
{
    if (!m_loaded)
        return kNoColor;
    const qint32 color = BandAt(moment).Culoare;
    return m_loaded ? color : kNoColor;
}

// The end is the band's Sfarsit time of day plus one second, on the date of the moment. A band
// ending at 07:59:59, seen at 23:00, first gives 08:00 of that day; this is not after the moment,
// so one day is added.
TDateTime TTarif::BandEnd(TDateTime moment)
{
    const TPalier &band = BandAt(moment);
    TDateTime end = dt::dateOf(moment) + dt::timeOf(band.Sfarsit) + dt::kSecond;
    // A band running past midnight, seen before midnight, ends on the next day.
    if (end <= moment)
        end += 1.0;
    return end;
}

// Example: at 10:00:30 with a 60 s period and a segment ending at 10:01:00, a different price next
// gives the boundary 10:01:00, and the same price gives 10:01:30. A gap returns a one-second step
// so that callers still advance.
qint64 TTarif::nextBoundaryMs(qint64 x)
{
    const BandSchedule::Segment &here = m_schedule.segmentAt(x);
    if (!here.band) {
        reportGap(x);
        return x + 1000;
    }
    const double value = here.band->ValoareImpuls;
    const qint64 full = x + periodMs(here.band);
    // The period is cut at the first moment after x at which another value (or no band) is in
    // force; a band change that keeps the value does not cut it.
    qint64 t = here.endMs;
    while (t < full) {
        const BandSchedule::Segment &next = m_schedule.segmentAt(t);
        if (!next.band || next.band->ValoareImpuls != value)
            return t;
        t = next.endMs;
    }
    return full;
}

TDateTime TTarif::NextImpulseAfter(TDateTime moment)
{
    if (!m_loaded)
        return moment + 60 * dt::kSecond;
    return dt::fromMsec(nextBoundaryMs(dt::toMsec(moment)));
}

// Example: x is 10:00:00, the period is 60 s, the stretch ends at 11:00:00 and end is 12:00:00.
// Then last is 10:59:59.999 and 59 boundaries are taken at once, leaving x at 10:59:00.
// nextBoundaryMs then gives 11:00:00 with the next band in view.
TTarif::BoundaryRun TTarif::boundariesAfterMs(qint64 x, qint64 end, bool withValues, double sum)
{
    BoundaryRun run;
    run.sum = sum;
    run.next = x;
    while (m_loaded) {
        // Inside one stretch of one band the boundaries are plain multiples of its period: count
        // them at once. A boundary on the stretch's end belongs to the step below, which sees
        // the next band as the walk does. The values are still added one by one, in order, as
        // the live meter adds them: the recorded cost is then the one shown, to the last bit.
        const BandSchedule::Segment here = m_schedule.segmentAt(x);
        if (here.band) {
            const qint64 period = periodMs(here.band);
            const qint64 last = std::min(here.endMs - 1, end);
            if (last >= x + period) {
                const qint64 steps = (last - x) / period;
                run.count += steps;
                if (withValues) {
                    const double value = here.band->ValoareImpuls;
                    for (qint64 i = 0; i < steps; ++i)
                        run.sum += value;
                }
                x += steps * period;
            }
        }
        // One step across a band change or a gap, exactly as the walk takes it.
        const qint64 next = nextBoundaryMs(x);
        // run.next holds the first boundary past end, or the boundary reached when a gap report
        // unloaded the plan.
        if (!m_loaded || next > end) {
            run.next = next;
            return run;
        }
        if (withValues) {
            const double value = valueAtMs(next);
            if (!m_loaded) {
                run.next = next;
                return run;
            }
            run.sum += value;
        }
        ++run.count;
        x = next;
    }
    run.next = x;
    return run;
}

// Billing starts when the included time ends. Example: 10 s included, 60 s periods at 0.5, from 0
// to 130 s. Periods start at 10, 70 and 130 s, giving 1.5; a boundary equal to end is still
// charged.
double TTarif::costBetweenMs(qint64 start, qint64 end, qint64 freeMs)
{
    const qint64 d = start + freeMs;
    if (!m_loaded || d > end)
        return 0.0;
    // Each period is priced with the value in force at its start, as the live meter does.
    const double first = valueAtMs(d);
    if (!m_loaded)
        return first;
    return boundariesAfterMs(d, end, true, first).sum;
}

qint64 TTarif::impulsesBetweenMs(qint64 start, qint64 end)
{
    // Counts the impulse at the start plus one per boundary up to end.
    if (!m_loaded)
        return 1;
    return 1 + boundariesAfterMs(start, end, false).count;
}

// Gives the first boundary of start's grid that lies later than end, stepping there through the
// fast run.
qint64 TTarif::firstBoundaryAfterMs(qint64 start, qint64 end)
{
    const qint64 n = nextBoundaryMs(start);
    if (!m_loaded || n > end)
        return n;
    return boundariesAfterMs(n, end, false).next;
}

// Reference walk, one nextBoundaryMs per period. The fast run must match it, and does so by adding
// the same values in the same order.
double TTarif::walkCostBetweenMs(qint64 start, qint64 end, qint64 freeMs)
{
    qint64 d = start + freeMs;
    if (!m_loaded || d > end)
        return 0.0;
    double cost = valueAtMs(d);
    while (m_loaded) {
        d = nextBoundaryMs(d);
        if (!m_loaded || d > end)
            break;
        const double value = valueAtMs(d);
        if (!m_loaded)
            break;
        cost += value;
    }
    return cost;
}

qint64 TTarif::walkImpulsesBetweenMs(qint64 start, qint64 end)
{
    qint64 count = 1;
    qint64 n = start;
    while (m_loaded) {
        n = nextBoundaryMs(n);
        if (!m_loaded || n > end)
            break;
        ++count;
    }
    return count;
}

double TTarif::CostBetween(TDateTime start, TDateTime end, TDateTime freeTime)
{
    return costBetweenMs(dt::toMsec(start), dt::toMsec(end), dt::toMsec(freeTime));
}

qint64 TTarif::ImpulsesBetween(TDateTime start, TDateTime end)
{
    return impulsesBetweenMs(dt::toMsec(start), dt::toMsec(end));
}

double TTarif::CostBetweenByWalk(TDateTime start, TDateTime end, TDateTime freeTime)
{
    return walkCostBetweenMs(dt::toMsec(start), dt::toMsec(end), dt::toMsec(freeTime));
}

qint64 TTarif::ImpulsesBetweenByWalk(TDateTime start, TDateTime end)
{
    return walkImpulsesBetweenMs(dt::toMsec(start), dt::toMsec(end));
}

TDateTime TTarif::FirstBoundaryAfter(TDateTime start, TDateTime end)
{
    if (!m_loaded)
        return start + 60 * dt::kSecond;
    return dt::fromMsec(firstBoundaryAfterMs(dt::toMsec(start), dt::toMsec(end)));
}

// Uses the band of the start moment. Before one is set, a block is 1 KB.
quint64 TTarif::blockBytes() const
{
    const TPalier *band = m_startBand;
    return quint64(std::max(1, band ? band->PerTaxare : 1)) * 1024;
}

quint64 TTarif::freeBytes() const
{
    return m_freeKB > 0 ? quint64(std::llround(m_freeKB * 1024.0)) : 0;
}

// Counts blocks begun. Example: 100 KB free, 10 KB blocks and 125 KB used give 25 / 10 + 1 = 3.
// Exactly the free amount already begins one block.
qint64 TTarif::costBlocks(quint64 bytes) const
{
    const quint64 free = freeBytes();
    if (bytes < free)
        return 0;
    return qint64((bytes - free) / blockBytes()) + 1;
}

double TTarif::CostForTraffic(quint64 bytes, double freeKB, TDateTime moment)
{
    const TPalier &band = BandAt(moment);
    if (!m_loaded)
        return 0.0;
    // The same rule as costBlocks, with the given free amount and the band of the moment.
    const quint64 free = freeKB > 0 ? quint64(std::llround(freeKB * 1024.0)) : 0;
    if (bytes < free)
        return 0.0;
    const quint64 block = quint64(std::max(1, band.PerTaxare)) * 1024;
    // Blocks times the value in one step, as the live meter prices them.
    const quint64 blocks = (bytes - free) / block + 1;
    return double(blocks) * band.ValoareImpuls;
}

qint64 TTarif::ImpulsesForTraffic(quint64 bytes, TDateTime moment)
{
    const TPalier &band = BandAt(moment);
    return qint64(bytes / (quint64(std::max(1, band.PerTaxare)) * 1024)) + 1;
}

quint64 TTarif::ChargedBytesMark(quint64 bytes, TDateTime moment)
{
    const quint64 block = quint64(std::max(1, BandAt(moment).PerTaxare)) * 1024;
    return bytes / block * block;
}

// On time plans it adds each period's display value with VAT until the amount exceeds the limit.
// On traffic plans it assumes the average throughput continues: one block takes PerTaxare KB
// divided by the throughput, rounded to whole seconds.
TDateTime TTarif::TimeToReachLimit(TDateTime t0, double amount, double limit)
{
    const qint64 start = dt::toMsec(t0);
    qint64 d = start;
    if (m_plan.Tip == PlanType::Time) {
        while (m_loaded && amount <= limit) {
            d = nextBoundaryMs(d);
            if (d - start > kLimitHorizonMs)
                return kNever;
            amount += ToDisplay(valueAtMs(d));
        }
        return spanMs(d - start);
    }
    const TPalier *band = bandAtMs(start);
    if (!band)
        return spanMs(0);
    const double throughput = m_owner ? m_owner->AverageThroughput() : 0.0;
    const double step = ToDisplay(band->ValoareImpuls);
    // Without throughput or with a free band the amount never grows, so the answer is kNever.
    if (amount <= limit && (throughput <= 0 || step <= 0))
        return kNever;
    const qint64 stepMs =
        std::llround(double(std::max(1, band->PerTaxare)) * 1024.0 / throughput) * 1000;
    for (qint64 n = 0; amount <= limit; ++n) {
        if (n >= kLimitMaxSteps || d - start > kLimitHorizonMs)
            return kNever;
        d += stepMs;
        amount += step;
    }
    return spanMs(d - start);
}

// With included time, the next impulse is the end of that time until cost billing starts; after
// that it comes from the cost grid.
TDateTime TTarif::NextImpulseMoment() const
{
    if (m_plan.Tip == PlanType::Traffic)
        return 0;
    if (m_freeMs == 0)
        return dt::fromMsec(m_nextImpulseMs);
    return dt::fromMsec(m_costStarted ? m_nextCostMs : m_startMs + m_freeMs);
}

qint64 TTarif::SecondsToNextImpulse() const
{
    if (m_plan.Tip == PlanType::Traffic)
        return 0;
    const qint64 next = dt::toMsec(NextImpulseMoment());
    return qint64(std::nearbyint(double(next - dt::toMsec(CurrentMoment())) / 1000.0));
}

qint64 TTarif::BytesToNextImpulse() const
{
    if (m_plan.Tip != PlanType::Traffic)
        return 0;
    const quint64 bytes = CurrentTraffic();
    // The next charge comes once traffic passes the free bytes plus the blocks charged so far.
    // With 100 KB free, 10 KB blocks and 3 blocks charged, that is 130 KB.
    const quint64 next = freeBytes() + quint64(std::max<qint64>(0, m_costBlocks)) * blockBytes();
    return next > bytes ? qint64(next - bytes) : 0;
}

bool TTarif::IncludedTimeUsedUp() const
{
    // Compared in whole milliseconds; with no included time it is used up from the start.
    return dt::toMsec(Duration()) >= m_freeMs;
}

TDateTime TTarif::IncludedTimeLeft() const
{
    return IncludedTimeUsedUp() ? 0.0 : m_freeTime - Duration();
}

bool TTarif::IncludedKBUsedUp() const
{
    return double(CurrentTraffic()) / 1024.0 >= m_freeKB;
}

double TTarif::IncludedKBLeft() const
{
    return IncludedKBUsedUp() ? 0.0 : m_freeKB - double(CurrentTraffic()) / 1024.0;
}
