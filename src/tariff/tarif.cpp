/*
 * Runs the tariff meter. It loads a plan by name, path or data into a compiled BandSchedule,
 * prices a running connection with one Tick per second from a SecondTicker, and prices it in full
 * on Stop. Start or StartFrom sets the start moment, and rebuildMeter rebuilds cost, impulses and
 * the next boundaries from it; tickTime and tickTraffic then add to those figures. OnChange and
 * m_onUpdate report to the caller, and checkLimits raises the limit events. reportGap unloads the
 * plan and halts a running meter.
 */
#include "tariff/tarif.h"

#include "common/clock.h"
#include "common/messagebox.h"
#include "common/secondtick.h"
#include "settings/settings.h"
#include "tariff/tariffenv.h"
#include "tariff/tariftexts.h"

#include <cmath>

TTarif::TTarif(TariffOwner *owner, Event onUpdate)
    : m_owner(owner),
      m_timer(std::make_unique<SecondTicker>(SecondTicker::Plan, [this] { Tick(); })),
      m_onUpdate(std::move(onUpdate))
{
    // With an owner, its assigned plan is loaded at once; a failed load leaves the tariff unloaded
    // with m_loadProblem set.
    if (m_owner)
        Load(m_owner->AssignedPlan());
}

TTarif::~TTarif() = default;

bool TTarif::Load(const QString &planName)
{
    m_planName = planName;
    // Unloaded before reading, so a failed read leaves no schedule or start band pointing into the
    // plan being overwritten.
    m_loaded = false;
    m_schedule.clear();
    m_startBand = nullptr;
    if (!IsValidPlanName(planName)) {
        m_plan = TPlanData{};
        m_loadProblem = QStringLiteral("not a plan name");
        return false;
    }
    return readPlan(PlanFilePath(planName));
}

bool TTarif::LoadFile(const QString &path)
{
    // The plan name is the last path segment without a .wp5 extension of any case:
    // "/plans/Home.WP5" gives "Home".
    QString name = path.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".wp5"), Qt::CaseInsensitive))
        name.chop(4);
    m_planName = name;
    m_loaded = false;
    m_schedule.clear();
    m_startBand = nullptr;
    return readPlan(path);
}

// The schedule is compiled over m_plan rather than over the argument, so its band pointers stay
// valid after the caller's plan is gone.
bool TTarif::LoadPlan(const TPlanData &plan, const QString &name)
{
    m_planName = name;
    m_schedule.clear();
    m_startBand = nullptr;
    m_loadProblem.clear();
    m_plan = plan;
    m_schedule.build(m_plan);
    m_loaded = true;
    return true;
}

bool TTarif::readPlan(const QString &path)
{
    PlanReadReport report;
    const bool read = ReadPlanFile(path, m_plan, &report);
    // Any refusal text from the reader is kept in m_loadProblem whether the read succeeded or not.
    m_loadProblem = report.refusal;
    if (!read)
        return false;
    m_schedule.build(m_plan);
    m_loaded = true;
    return true;
}

void TTarif::AssignPlan(const QString &planName)
{
    const QString previous = m_planName;
    // A running meter is rebuilt on the new plan. An idle meter whose owner is online starts
    // metering from the owner's start moment less the authentication time, as if it had run since
    // then.
    if (Load(planName)) {
        if (Running()) {
            Recalculate();
        } else if (m_owner && m_owner->IsOnline()) {
            const int auth = Settings().getInt(QStringLiteral("DurataAutentificare"));
            m_start = m_owner->StartMoment() - auth * dt::kSecond;
            m_startMs = dt::toMsec(m_start);
            m_elapsed = std::max<qint64>(0, (dt::toMsec(Clock::now()) - m_startMs) / 1000);
            // m_starting makes Running true during this Recalculate; if the plan has been unloaded
            // by then, the ticker is not started.
            m_starting = true;
            Recalculate();
            m_starting = false;
            if (m_loaded) {
                m_metered = true;
                m_timer->start();
                Tick();
            }
        }
        return;
    }
    // A failed load falls back to the previous plan; if that fails too, the name is cleared and
    // the ticker stopped.
    if (Load(previous)) {
        // The band references of the meter pointed into the plan just replaced.
        if (Running())
            Recalculate();
        return;
    }
    m_planName.clear();
    m_timer->stop();
}

bool TTarif::Running() const
{
    // Counts as running between a start call and beginRunning, while the ticker is not yet active.
    return m_timer->isActive() || m_starting;
}

void TTarif::Start(TDateTime moment)
{
    if (moment != 0) {
        StartFrom(moment);
        return;
    }
    if (!m_loaded)
        return;
    m_starting = true;
    m_bytesAtStart = CurrentTraffic();
    m_start = Clock::now();
    m_startMs = dt::toMsec(m_start);
    m_elapsed = 0;
    m_freeTimeRanOut = 0;
    m_freeKBRanOut = 0;
    // rebuildMeter rather than Recalculate, so OnChange fires only once, from beginRunning.
    rebuildMeter();
    beginRunning();
}

void TTarif::StartFrom(TDateTime moment)
{
    if (!m_loaded)
        return;
    m_starting = true;
    m_bytesAtStart = CurrentTraffic();
    m_start = moment;
    m_startMs = dt::toMsec(moment);
    // Whole seconds from the given moment to now, 0 for a moment in the future: a start 90.5 s ago
    // gives 90.
    m_elapsed = std::max<qint64>(0, (dt::toMsec(Clock::now()) - m_startMs) / 1000);
    Recalculate();
    beginRunning();
}

void TTarif::beginRunning()
{
    if (!m_loaded) {
        // The start moment lies in a gap of the plan; the meter does not run.
        m_starting = false;
        return;
    }
    // The ticker starts before m_starting is cleared, so Running stays true throughout.
    m_timer->start();
    m_starting = false;
    m_metered = true;
    fire(OnChange);
}

void TTarif::ClearMeter()
{
    if (Running())
        return;
    // The ran-out moments stay: they are only ever set once per connection of the entry.
    m_start = 0;
    m_startMs = 0;
    m_stop = 0;
    m_elapsed = 0;
    m_cost = 0;
    m_impulses = 0;
    m_metered = false;
    m_bytesAtStart = 0;
    m_freeTime = 0;
    m_freeMs = 0;
    m_freeKB = 0;
    m_nextImpulseMs = 0;
    m_nextCostMs = 0;
    m_costStarted = false;
    m_costBlocks = 0;
    m_startBand = nullptr;
}

void TTarif::Stop(TDateTime moment)
{
    if (!Running())
        return;
    m_timer->stop();
    m_starting = false;
    m_stop = moment != 0 ? moment : Clock::now();
    // A plan unloaded on the way keeps the figures metered so far rather than pricing nothing.
    if (m_loaded) {
        if (m_plan.Tip == PlanType::Time) {
            const qint64 stopMs = dt::toMsec(m_stop);
            // Time plans are priced afresh over the whole connection, with the included time,
            // rather than taken from the ticked sums. The pricing can unload the plan, so the
            // figures are stored only if it is still loaded.
            const double cost = costBetweenMs(m_startMs, stopMs, m_freeMs);
            const qint64 impulses = impulsesBetweenMs(m_startMs, stopMs);
            if (m_loaded) {
                m_cost = cost;
                m_impulses = impulses;
            }
        } else {
            // Traffic plans are priced only when the start moment has a band; otherwise the
            // figures metered so far stand.
            const TPalier *band = bandAtMs(m_startMs);
            if (band) {
                const quint64 bytes = CurrentTraffic();
                m_cost = CostForTraffic(bytes, m_freeKB, m_start);
                m_impulses = ImpulsesForTraffic(bytes, m_start);
            }
        }
    }
    fire(m_onUpdate);
}

void TTarif::Recalculate()
{
    rebuildMeter();
    if (m_loaded)
        fire(OnChange);
}

void TTarif::rebuildMeter()
{
    // With no band at the start moment, the meter is left as it was.
    const TPalier *startBand = bandAtMs(m_startMs);
    if (!startBand)
        return;
    const qint64 cur = currentMs();
    if (m_plan.Tip == PlanType::Time) {
        m_freeTime = IncludedTimeAvailable(m_start);
        m_freeMs = dt::toMsec(m_freeTime);
        m_cost = costBetweenMs(m_startMs, cur, m_freeMs);
        m_impulses = impulsesBetweenMs(m_startMs, cur);
        m_nextImpulseMs = firstBoundaryAfterMs(m_startMs, cur);
        // Costing begins at base, the end of the included time. Before base, the next cost moment
        // is base itself; after it, the next cost moment is the first boundary past now. Impulses
        // count from the start instead.
        const qint64 base = m_startMs + m_freeMs;
        m_costStarted = cur >= base;
        m_nextCostMs = m_costStarted ? firstBoundaryAfterMs(base, cur) : base;
    } else {
        m_startBand = startBand;
        m_freeKB = IncludedKBAvailable(m_start);
        const quint64 bytes = CurrentTraffic();
        m_cost = CostForTraffic(bytes, m_freeKB, m_start);
        m_impulses = ImpulsesForTraffic(bytes, m_start);
        m_costBlocks = costBlocks(bytes);
    }
}

void TTarif::SetStartMoment(TDateTime moment)
{
    if (!m_loaded)
        return;
    m_start = moment;
    m_startMs = dt::toMsec(moment);
    Recalculate();
}

void TTarif::Resynchronize()
{
    if (Running())
        SetStartMoment(Clock::now() - Duration());
}

void TTarif::SetOnUpdate(Event onUpdate)
{
    m_onUpdate = std::move(onUpdate);
}

TDateTime TTarif::ConnectMoment() const
{
    // When the meter is stopped and the start lies after the stop, the connect moment is taken
    // back from the stop by the seconds metered: a stop at 10:00:00 after 120 seconds gives
    // 09:58:00.
    if (!Running() && m_start > m_stop)
        return m_stop - m_elapsed * dt::kSecond;
    return m_start;
}

TDateTime TTarif::CurrentMoment() const
{
    return dt::fromMsec(dt::toMsec(ConnectMoment()) + m_elapsed * 1000);
}

TDateTime TTarif::Duration() const
{
    if (Running())
        return m_elapsed * dt::kSecond;
    return m_stop - ConnectMoment();
}

void TTarif::Tick()
{
    if (!m_loaded) {
        if (Running())
            halt();
        return;
    }
    if (!Running())
        return;
    ++m_elapsed;
    const bool charged = m_plan.Tip == PlanType::Time ? tickTime() : tickTraffic();
    if (!m_loaded)
        return; // a gap of the plan was met; the meter has been halted
    // OnChange fires only on a tick that charged cost or impulses; m_onUpdate fires on every tick,
    // after the limit checks.
    if (charged) {
        if (m_owner)
            m_owner->ImpulseCharged();
        fire(OnChange);
    }
    checkLimits();
    fire(m_onUpdate);
}

bool TTarif::tickTime()
{
    const qint64 cur = currentMs();
    bool charged = false;
    if (m_freeMs > 0 && m_freeTimeRanOut == 0 && IncludedTimeUsedUp())
        m_freeTimeRanOut = CurrentMoment();
    // Cost: the first paid period begins where the included time ends.
    const qint64 base = m_startMs + m_freeMs;
    if (!m_costStarted && cur >= base) {
        // The first paid period is charged at once when the included time ends, at the value in
        // force at that moment.
        m_cost += valueAtMs(base);
        if (!m_loaded)
            return false;
        m_costStarted = true;
        m_nextCostMs = nextBoundaryMs(base);
        charged = true;
    }
    while (m_loaded && m_costStarted && cur >= m_nextCostMs) {
        const double value = valueAtMs(m_nextCostMs);
        if (!m_loaded)
            return false;
        m_cost += value;
        m_nextCostMs = nextBoundaryMs(m_nextCostMs);
        // Counting the impulse here and moving m_nextImpulseMs along keeps the loop below from
        // counting the same boundary a second time.
        if (m_freeMs == 0) {
            // Without included time both grids are one.
            ++m_impulses;
            m_nextImpulseMs = m_nextCostMs;
        }
        charged = true;
    }
    // Impulses count from the start, included time or not.
    while (m_loaded && cur >= m_nextImpulseMs) {
        ++m_impulses;
        m_nextImpulseMs = nextBoundaryMs(m_nextImpulseMs);
        charged = true;
    }
    return charged;
}

bool TTarif::tickTraffic()
{
    // The start band is looked up here if the meter was built without it; with still none, nothing
    // is charged.
    if (!m_startBand)
        m_startBand = bandAtMs(m_startMs);
    if (!m_startBand)
        return false;
    const quint64 bytes = CurrentTraffic();
    bool charged = false;
    if (m_freeKB != 0 && m_freeKBRanOut == 0 && IncludedKBUsedUp())
        m_freeKBRanOut = CurrentMoment();
    // Every block begun so far is charged, however many began in this second; priced as the
    // recorded cost is, blocks times the value, so live and recorded agree to the last bit.
    const qint64 blocks = costBlocks(bytes);
    if (blocks > m_costBlocks) {
        m_costBlocks = blocks;
        m_cost = double(blocks) * m_startBand->ValoareImpuls;
        charged = true;
    }
    // Impulses count the blocks begun, the first at 0 bytes: with 1024-byte blocks, 0 bytes give 1
    // impulse and 1024 bytes give 2. The count never goes down.
    const qint64 impulses = qint64(bytes / blockBytes()) + 1;
    if (impulses > m_impulses) {
        m_impulses = impulses;
        charged = true;
    }
    return charged;
}

void TTarif::checkLimits()
{
    // A limit of -1 is off; the connection limit compares the display-currency cost plus
    // SpentBefore().
    if (ConnectionCostLimit != -1 && CostMA() + SpentBefore() >= ConnectionCostLimit)
        fire(OnConnectionLimit);
    if (TotalCostLimit != -1) {
        const double total = GrandTotal();
        // A yellow level below 0 is switched off, like the other limits.
        const double yellow = Settings().getReal(QStringLiteral("LimitaGalbena"));
        if (yellow >= 0 && total >= yellow)
            fire(OnYellowLimit);
        if (total >= TotalCostLimit)
            fire(OnTotalLimit);
    }
    if (IncludedTimeUsedUp())
        fire(OnIncludedTimeUsedUp);
}

void TTarif::reportGap(qint64 ms)
{
    const bool wasRunning = Running();
    m_loaded = false;
    m_uncovered = dt::fromMsec(ms);
    if (m_quiet) {
        m_timer->stop();
        if (wasRunning)
            halt();
        return;
    }
    // Automatic connection checks wait while the user reads the messages.
    const QString check = QStringLiteral("CheckConnections");
    const bool checking = Settings().getBool(check);
    // The setting is switched off only while MsgError runs, then set back to the value read
    // before.
    Settings().setBool(check, false);
    m_timer->stop();
    MsgError(TariffTexts::gapMessage(dt::fromMsec(ms)));
    if (wasRunning)
        halt();
    Settings().setBool(check, checking);
}

void TTarif::halt()
{
    // Stop at the meter's own moment with the figures metered so far.
    m_timer->stop();
    m_starting = false;
    m_stop = dt::fromMsec(currentMs());
    fire(m_onUpdate);
    if (!m_quiet)
        MsgError(TariffTexts::invalidPlanMessage(m_planName));
}

void TTarif::fire(const Event &event)
{
    if (event)
        event(*this);
}

quint64 TTarif::CurrentTraffic() const
{
    return m_owner ? m_owner->TrafficBytes() : 0;
}
