/*
 * Keeps the process-wide sources the cost engine reads. A single function-local static holds the
 * period-sums pointer and the two amount callbacks; they are set at start-up and read by every
 * engine. DatabasePeriodSums passes each sum straight to the connection database it wraps.
 * CurrentPeriodSums gives null until SetPeriodSums runs.
 */
#include "tariff/tariffenv.h"

#include "database/connectiondb.h"

namespace {
struct Sources {
    const PeriodSums *sums = nullptr;
    std::function<double()> spentBefore;
    std::function<double()> grandTotal;
};

Sources &sources()
{
    // Built on the first call, so a setter called during another file's static initialisation
    // still finds it constructed.
    static Sources s;
    return s;
}
} // namespace

double DatabasePeriodSums::SumPositiveDuration(TDateTime fromDay, TDateTime toDay,
                                               int excludeId) const
{
    return m_db.SumPositiveDuration(fromDay, toDay, excludeId);
}

qint64 DatabasePeriodSums::SumTraffic(TDateTime fromDay, TDateTime toDay, int excludeId) const
{
    return m_db.SumTraffic(fromDay, toDay, excludeId);
}

double DatabasePeriodSums::SumPositiveDurationBefore(TDateTime fromDay, TDateTime before) const
{
    return m_db.SumPositiveDurationBefore(fromDay, before);
}

qint64 DatabasePeriodSums::SumTrafficBefore(TDateTime fromDay, TDateTime before) const
{
    return m_db.SumTrafficBefore(fromDay, before);
}

void SetPeriodSums(const PeriodSums *sums)
{
    sources().sums = sums;
}

const PeriodSums *CurrentPeriodSums()
{
    return sources().sums;
}

void SetSpentBeforeSource(std::function<double()> source)
{
    sources().spentBefore = std::move(source);
}

void SetGrandTotalSource(std::function<double()> source)
{
    sources().grandTotal = std::move(source);
}

double SpentBefore()
{
    // Calling an empty std::function throws, so the check gives 0 until a source is installed.
    return sources().spentBefore ? sources().spentBefore() : 0.0;
}

double GrandTotal()
{
    return sources().grandTotal ? sources().grandTotal() : 0.0;
}
