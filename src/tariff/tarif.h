#pragma once

#include "common/datetime.h"
#include "tariff/planfile.h"
#include "tariff/schedule.h"

#include <QString>
#include <functional>
#include <memory>

class SecondTicker;
class TariffOwner;

// A loaded tariff plan with the one-second meter that prices one connection while it is online.
// It also prices finished intervals after the fact; both give the same figures, so the cost
// shown while online is the cost recorded at hang-up.
//
// Prices are in the calculation currency without VAT; conversion happens only for display and
// storage (CostMC, CostMA). A band whose period is below 1 is priced as 1 second (1 KB).
class TTarif {
public:
    using Event = std::function<void(TTarif &)>;

    static constexpr qint32 kNoColor = 0x1FFFFFFF;
    // TimeToReachLimit when the limit cannot be reached (nothing is charged, no traffic flows).
    static constexpr TDateTime kNever = -1.0;

    // With an owner, loads the plan assigned to the owner's entry. The owner must outlive it.
    explicit TTarif(TariffOwner *owner = nullptr, Event onUpdate = {});
    ~TTarif();
    TTarif(const TTarif &) = delete;
    TTarif &operator=(const TTarif &) = delete;

    // Loads a plan of the plan folder by name; the name is kept even when loading fails.
    bool Load(const QString &planName);
    // Loads a plan file by path (tools); the plan name is the file's base name.
    bool LoadFile(const QString &path);
    // Takes a plan held in memory (an editor's unsaved plan) under `name`.
    bool LoadPlan(const TPlanData &plan, const QString &name);
    // Quiet: a moment no band covers unloads the plan without telling the user; the moment is
    // kept for the caller to name.
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    TDateTime UncoveredMoment() const { return m_uncovered; }
    // Switches the plan; a running meter is rebuilt with the new one. On failure the previous
    // plan is loaded again.
    void AssignPlan(const QString &planName);

    // 0 means now. Start with a moment back-dates the meter and rebuilds it up to now.
    void Start(TDateTime moment = 0);
    // Start back-dated to exactly that moment, 0 (1899-12-30 00:00:00) included.
    void StartFrom(TDateTime moment);
    void Stop(TDateTime moment = 0);
    void Recalculate();
    // After a change of the system clock: keep the duration, move the start moment.
    void Resynchronize();
    void SetStartMoment(TDateTime moment);
    void SetOnUpdate(Event onUpdate);
    // A new connection begins: the stopped meter forgets the figures of the previous one.
    void ClearMeter();
    // The meter has run for the current connection (since the last ClearMeter): its moments and
    // figures are this connection's.
    bool Metered() const { return m_metered; }
    // One meter step; the timer calls it every second, tests call it by hand.
    void Tick();

    bool Running() const;
    bool Loaded() const { return m_loaded; }
    // Why the last load failed ("version: missing", "field: [Info] TVA=150: outside 0-100");
    // empty after a successful load.
    const QString &LoadProblem() const { return m_loadProblem; }
    const QString &PlanName() const { return m_planName; }
    TariffOwner *Owner() const { return m_owner; }
    const TPlanData &Plan() const { return m_plan; }
    PlanType Type() const { return m_plan.Tip; }

    TDateTime ConnectMoment() const;
    TDateTime CurrentMoment() const;
    TDateTime StopMoment() const { return m_stop; }
    TDateTime Duration() const;
    qint64 ElapsedSeconds() const { return m_elapsed; }
    qint64 Impulses() const { return m_impulses; }
    // Calculation currency, without VAT.
    double Cost() const { return m_cost; }
    double CostMC() const { return WithVAT(m_cost); }
    double CostMA() const { return ToDisplay(m_cost); }

    // Band lookups. A moment no band covers unloads the plan, tells the user and stops the
    // meter; the result is then a band with every field zero. The reference stays valid until
    // the next load.
    const TPalier &FindBand(TDateTime moment);
    const TPalier &BandAt(TDateTime moment);
    double ImpulseValueAt(TDateTime moment);
    int PeriodAt(TDateTime moment);
    qint32 ColorAt(TDateTime moment);
    TDateTime BandEnd(TDateTime moment);

    // Time plans: the next billing boundary, cut where the impulse value in force changes.
    TDateTime NextImpulseAfter(TDateTime moment);
    double CostBetween(TDateTime start, TDateTime end, TDateTime freeTime);
    qint64 ImpulsesBetween(TDateTime start, TDateTime end);
    TDateTime FirstBoundaryAfter(TDateTime start, TDateTime end);
    // The same two, one billing period at a time: slow, kept as the reference the fast forms
    // are checked against.
    double CostBetweenByWalk(TDateTime start, TDateTime end, TDateTime freeTime);
    qint64 ImpulsesBetweenByWalk(TDateTime start, TDateTime end);
    // Traffic plans: every begun block is charged; the band of `moment` prices all of it.
    double CostForTraffic(quint64 bytes, double freeKB, TDateTime moment);
    qint64 ImpulsesForTraffic(quint64 bytes, TDateTime moment);
    quint64 ChargedBytesMark(quint64 bytes, TDateTime moment);
    // Span from t0 until the running amount (display currency with VAT) passes the limit, or
    // kNever.
    TDateTime TimeToReachLimit(TDateTime t0, double amount, double limit);

    qint64 SecondsToNextImpulse() const;
    qint64 BytesToNextImpulse() const;
    TDateTime NextImpulseMoment() const;
    bool IncludedTimeUsedUp() const;
    TDateTime IncludedTimeLeft() const;
    bool IncludedKBUsedUp() const;
    double IncludedKBLeft() const;
    TDateTime FreeTimeAtStart() const { return m_freeTime; }
    double FreeKBAtStart() const { return m_freeKB; }
    TDateTime FreeTimeRanOut() const { return m_freeTimeRanOut; }
    TDateTime FreeKBRanOut() const { return m_freeKBRanOut; }
    quint64 BytesAtStart() const { return m_bytesAtStart; }
    quint64 CurrentTraffic() const;

    // Money.
    double WithVAT(double amount) const;
    double ToDisplay(double amount) const;
    QString FormatMC(bool withUnit, double amount) const;
    QString FormatMA(bool withUnit, double amount) const;
    QString CostMAText(bool withUnit) const { return FormatMA(withUnit, CostMA()); }
    QString RateText(TDateTime moment);
    const QString &CurrencyMC() const { return m_plan.MonedaCalcul; }
    const QString &CurrencyMA() const { return m_plan.MonedaAfisare; }
    int DecimalsMC() const { return m_plan.ZecimaleMC; }
    int DecimalsMA() const { return m_plan.ZecimaleMA; }
    double Rate() const { return m_plan.Paritate; }
    // "Zi facturare", 31 when 0 or negative (also when no plan is loaded).
    int InvoicingDay() const;

    // What the subscription still includes for the invoicing period of the moment. The owner's
    // own record, kept in the table while it is online, is not counted as used: the meter
    // counts this connection from its start.
    TDateTime IncludedTimeAvailable(TDateTime moment) const;
    double IncludedKBAvailable(TDateTime moment) const;

    // New exchange rate from the values in lei of one calculation-currency unit (r) and one
    // display-currency unit (s). True when the rate changed; the plan file is then rewritten.
    bool UpdateRate(double r, double s);
    // In-memory changes: currencies chosen at first run, included amounts of a what-if price.
    void SetCurrencies(const QString &codeMC, const QString &codeMA, double rate);
    void SetIncluded(TDateTime time, qint64 kb);

    // -1 = off; set by the limit rules.
    double ConnectionCostLimit = -1;
    double TotalCostLimit = -1;
    Event OnChange;
    Event OnConnectionLimit;
    Event OnYellowLimit;
    Event OnTotalLimit;
    Event OnIncludedTimeUsedUp;

private:
    bool readPlan(const QString &path);
    int keptRecordId() const;
    qint64 currentMs() const { return m_startMs + m_elapsed * 1000; }
    const TPalier *bandAtMs(qint64 ms);
    double valueAtMs(qint64 ms);
    qint64 periodMs(const TPalier *band) const;
    qint64 nextBoundaryMs(qint64 x);
    double costBetweenMs(qint64 start, qint64 end, qint64 freeMs);
    qint64 impulsesBetweenMs(qint64 start, qint64 end);
    qint64 firstBoundaryAfterMs(qint64 start, qint64 end);
    // The billing boundaries after x up to `end`: how many there are, `sum` plus the values in
    // force at them (withValues), and the first boundary after `end`.
    struct BoundaryRun {
        qint64 count = 0;
        double sum = 0;
        qint64 next = 0;
    };
    BoundaryRun boundariesAfterMs(qint64 x, qint64 end, bool withValues, double sum = 0);
    double walkCostBetweenMs(qint64 start, qint64 end, qint64 freeMs);
    qint64 walkImpulsesBetweenMs(qint64 start, qint64 end);
    quint64 blockBytes() const;
    quint64 freeBytes() const;
    qint64 costBlocks(quint64 bytes) const;
    void rebuildMeter();
    void beginRunning();
    bool tickTime();
    bool tickTraffic();
    void checkLimits();
    void reportGap(qint64 ms);
    void halt();
    void fire(const Event &event);

    TariffOwner *m_owner = nullptr;
    std::unique_ptr<SecondTicker> m_timer; // the meter's second, on the shared beat
    TPlanData m_plan;
    BandSchedule m_schedule;
    QString m_planName;
    QString m_loadProblem;
    bool m_loaded = false;
    bool m_quiet = false;
    TDateTime m_uncovered = 0;

    TDateTime m_start = 0;
    qint64 m_startMs = 0;
    TDateTime m_stop = 0;
    qint64 m_elapsed = 0;
    double m_cost = 0;
    qint64 m_impulses = 0;
    bool m_starting = false;
    bool m_metered = false;
    quint64 m_bytesAtStart = 0;
    TDateTime m_freeTime = 0;
    qint64 m_freeMs = 0;
    double m_freeKB = 0;
    TDateTime m_freeTimeRanOut = 0;
    TDateTime m_freeKBRanOut = 0;

    // Time plans: the impulse grid runs from the start, the cost grid from the end of the
    // included time; without included time they are one grid.
    qint64 m_nextImpulseMs = 0;
    qint64 m_nextCostMs = 0;
    bool m_costStarted = false;
    // Traffic plans: blocks charged so far and the band of the start moment.
    qint64 m_costBlocks = 0;
    const TPalier *m_startBand = nullptr;

    Event m_onUpdate;
};
