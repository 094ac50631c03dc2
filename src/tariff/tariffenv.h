#pragma once

#include "common/datetime.h"

#include <QString>
#include <functional>

class ConnectionDatabase;

// What the cost engine needs from the connection that owns it. The connection registry
// implements it; tests and the command-line tool use small fakes.
class TariffOwner {
public:
    virtual ~TariffOwner() = default;
    // The phone-book entry name and the plan assigned to it.
    virtual QString Name() const = 0;
    virtual QString AssignedPlan() const = 0;
    virtual bool IsOnline() const = 0;
    // When the link came up.
    virtual TDateTime StartMoment() const = 0;
    // Bytes sent plus received since the link came up.
    virtual quint64 TrafficBytes() const = 0;
    // Bytes per second over the connection so far.
    virtual double AverageThroughput() const = 0;
    // The meter has just charged an impulse; the owner rewrites its database record when safe
    // recording is on.
    virtual void ImpulseCharged() {}
    // The record of this online period that the connection table already counts (safe
    // recording), as the period sums name it (see PeriodSums), 0 when none. Sums made for the
    // live connection leave it out: the meter counts the connection itself.
    virtual int KeptRecordId() const { return 0; }
};

// Period sums of the connection database over whole days (from the start of fromDay to the end
// of toDay), whatever the connection or plan. The record excludeId is left out: its "ID" when
// > 0, minus the slot it waits in beside the table when < 0, none when 0.
class PeriodSums {
public:
    virtual ~PeriodSums() = default;
    virtual double SumPositiveDuration(TDateTime fromDay, TDateTime toDay, int excludeId) const = 0;
    virtual qint64 SumTraffic(TDateTime fromDay, TDateTime toDay, int excludeId) const = 0;
    // The same over the records that started from the start of fromDay up to, not including,
    // the moment `before`. Without a table of moments: the whole days before that day.
    virtual double SumPositiveDurationBefore(TDateTime fromDay, TDateTime before) const
    {
        return dt::dateOf(before) > fromDay ? SumPositiveDuration(fromDay, dt::dateOf(before) - 1, 0)
                                            : 0.0;
    }
    virtual qint64 SumTrafficBefore(TDateTime fromDay, TDateTime before) const
    {
        return dt::dateOf(before) > fromDay ? SumTraffic(fromDay, dt::dateOf(before) - 1, 0) : 0;
    }
};

// The connection table as period sums. The table must outlive the adapter.
class DatabasePeriodSums : public PeriodSums {
public:
    explicit DatabasePeriodSums(const ConnectionDatabase &db) : m_db(db) {}
    double SumPositiveDuration(TDateTime fromDay, TDateTime toDay, int excludeId) const override;
    qint64 SumTraffic(TDateTime fromDay, TDateTime toDay, int excludeId) const override;
    double SumPositiveDurationBefore(TDateTime fromDay, TDateTime before) const override;
    qint64 SumTrafficBefore(TDateTime fromDay, TDateTime before) const override;

private:
    const ConnectionDatabase &m_db;
};

// Process-wide sources, installed at start-up; until then nothing has been recorded and every
// amount is 0. The caller keeps ownership of `sums`.
void SetPeriodSums(const PeriodSums *sums);
const PeriodSums *CurrentPeriodSums();

// The running amounts the cost limits compare: what the statistics say was already spent in
// the period (before this connection), and the main window's running grand total.
void SetSpentBeforeSource(std::function<double()> source);
void SetGrandTotalSource(std::function<double()> source);
double SpentBefore();
double GrandTotal();
