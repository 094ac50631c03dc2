/*
 * Holds the cost, time and traffic limit rules. ArmRules fills the plan's event slots for the
 * daily allowance, the yellow and red levels and the included time, based on the allocations and
 * the amount already spent. It also sets up inactivity and ping on the connection. When the plan
 * calls back DailyAllowanceReached or one of its siblings, the handler clears its own slot, so it
 * fires once per arming, and react then plays a sound and shows a countdown or a popup according
 * to the settings for that suffix. ConnectionTickChecks runs the per-second inactivity, deadline
 * and traffic tests. The Arm and Disarm functions set the scheduled rules on the online
 * connection, and one static RuleState keeps the days the allowances were computed for.
 */
#include "limits/limitrules.h"

#include "common/clock.h"
#include "common/format.h"
#include "common/sound.h"
#include "limits/allocation.h"
#include "limits/limitsources.h"
#include "limits/limittexts.h"
#include "settings/settings.h"
#include "tariff/tarif.h"
#include "tariff/tariffenv.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace {
using Slot = LimitConnection::Slot;

// There is one instance for the whole program, shared by every connection; a day of -1 means no
// day has been recorded yet.
struct RuleState {
    // The amount the traffic dialog set, for the message when the rule fires.
    qint64 trafficAmount = 0;
    TDateTime lastRefreshDay = -1;
    // The day the online plan's allowances were computed for.
    TDateTime allowanceDay = -1;
};

RuleState &state()
{
    static RuleState s;
    return s;
}

int countdownSeconds()
{
    // The countdown length in seconds, read again for each rule, so a changed setting applies to
    // the next countdown.
    return Settings().getInt(QStringLiteral("TimeoutAD"));
}

// A sound file that is blank or missing falls back to the notify sound.
void playRuleSound(const QString &switchKey, const QString &fileKey)
{
    QString file = Settings().getString(fileKey);
    // A path that does not name an existing regular file, such as a directory or a deleted file,
    // is cleared.
    if (!QFileInfo(file).isFile())
        file.clear();
    PlayEventSound(Settings().getBool(switchKey), file, QStringLiteral("notify.wav"));
}

// The shared reaction of the cost and included-time rules: sound, then countdown or popup.
void react(const QString &suffix, const QString &subject, const QString &value, const QString &verb)
{
    // The settings keys are built from the suffix; for example, "LS" gives IncarcaSunetLS,
    // FisierSunetLS, DeconecteazaLS and MesajLS.
    playRuleSound(QStringLiteral("IncarcaSunet") + suffix, QStringLiteral("FisierSunet") + suffix);
    LimitWindows *w = CurrentLimitWindows();
    // Disconnecting takes precedence over the message. With both set, only the countdown shows;
    // with neither set, only the sound plays. With no windows registered, nothing is shown.
    if (Settings().getBool(QStringLiteral("Deconecteaza") + suffix)) {
        if (w)
            w->ShowCountdown(LimitText("ID_DISCONNECTING"), subject, value, countdownSeconds(),
                             verb);
    } else if (Settings().getBool(QStringLiteral("Mesaj") + suffix)) {
        if (w)
            w->ShowInfoPopup(LimitText("ID_INFO_TITLE"), subject, value, verb);
    }
}

QString money(const TTarif &plan, double amount)
{
    return plan.FormatMA(true, amount);
}

QString scheduledReached()
{
    return LimitText("ID_SCHEDULED_DISCONNECTING_REACHED") + QLatin1Char(':');
}

void fill(TTarif::Event &slot, bool armed, void (*handler)(TTarif &))
{
    if (armed)
        slot = handler;
    else
        slot = nullptr;
}
} // namespace

void ArmRules(LimitConnection &connection)
{
    auto &s = Settings();
    const LimitStatistics &stats = CurrentLimitStatistics();
    if (TTarif *plan = connection.Plan()) {
        plan->ConnectionCostLimit = DailyAllocation();
        plan->TotalCostLimit = TotalAllocation();
        // Recording the day here lets RefreshAllowancesAtDayChange skip recomputing on the day the
        // rules were armed.
        state().allowanceDay = dt::dateOf(Clock::now());
        // The same total the plan's checks compare (subscription included), and strictly below
        // it: a level already reached at connect never warns.
        const double spent = TotalCost(*plan);
        // The daily slot is armed only while today's cost is strictly below the allowance. With
        // the allowance at -1 and a cost of 0 or more, it stays empty.
        fill(plan->OnConnectionLimit, stats.TodayCostMA() < plan->ConnectionCostLimit,
             DailyAllowanceReached);
        // Example: with 40 spent and a yellow level of 50, the slot is armed; with 50 spent it
        // stays empty, because the level is already reached.
        fill(plan->OnYellowLimit, spent < s.getReal(QStringLiteral("LimitaGalbena")),
             YellowLevelReached);
        fill(plan->OnTotalLimit, spent < s.getReal(QStringLiteral("LimitaRosie")), RedLevelReached);
        // The included-time slot is armed only while some included time remains.
        fill(plan->OnIncludedTimeUsedUp, !plan->IncludedTimeUsedUp(), IncludedTimeOver);
    }
    connection.SetInactivity(s.getBool(QStringLiteral("ADInactivitate")),
                             s.getInt(QStringLiteral("VADInactivitate")));
    connection.SetPing(s.getBool(QStringLiteral("Ping")), s.getInt(QStringLiteral("PingTimeout")),
                       s.getString(QStringLiteral("AdresaPing")));
    // The inactivity slot is always filled here; whether it fires depends on InactivityOn, which
    // is set just above.
    connection.FillSlot(Slot::Inactivity, true);
}

void RearmOnlineConnection()
{
    if (LimitConnection *c = OnlineLimitConnection())
        ArmRules(*c);
}

void ConnectionTickChecks(LimitConnection &c)
{
    const TDateTime now = c.Now();
    if (c.InactivityOn() &&
        SecondsBetween(c.LastActivity(), now) >= qint64(c.InactivityMinutes()) * 60 &&
        c.SlotFilled(Slot::Inactivity))
        InactivityReached(c);
    if (c.ScheduledTimeOn() && dt::toMsec(now) >= dt::toMsec(c.Deadline())) {
        // Switched off before the handler runs, so the next tick does not fire it again. If the
        // slot is empty, the deadline passes with nothing shown.
        c.SetScheduledTime(false, c.Deadline());
        if (c.SlotFilled(Slot::ScheduledTime))
            ScheduledTimeReached(c);
    }
    if (c.ScheduledTrafficOn() && c.TrafficCounter(c.TrafficMode()) >= c.TrafficThreshold()) {
        // The same one-shot switch-off as for the deadline, keeping the mode and threshold that
        // were armed.
        c.SetScheduledTraffic(false, c.TrafficMode(), c.TrafficThreshold());
        if (c.SlotFilled(Slot::ScheduledTraffic))
            ScheduledTrafficReached(c);
    }
}

void DailyAllowanceReached(TTarif &plan)
{
    // Clearing the slot first makes each cost rule fire only once per arming.
    plan.OnConnectionLimit = nullptr;
    react(QStringLiteral("LS"), LimitText("ID_THE_TODAY_ALLOCATED_COST"),
          money(plan, plan.ConnectionCostLimit), LimitText("ID_HAS_BEEN_REACHED"));
}

void YellowLevelReached(TTarif &plan)
{
    plan.OnYellowLimit = nullptr;
    react(QStringLiteral("LG"), LimitText("ID_THE_YELLOW_COST_LEVEL"),
          money(plan, Settings().getReal(QStringLiteral("LimitaGalbena"))),
          LimitText("ID_HAS_BEEN_REACHED"));
}

void RedLevelReached(TTarif &plan)
{
    plan.OnTotalLimit = nullptr;
    react(QStringLiteral("LR"), LimitText("ID_THE_RED_COST_LEVEL"),
          money(plan, plan.TotalCostLimit), LimitText("ID_HAS_BEEN_REACHED"));
}

void IncludedTimeOver(TTarif &plan)
{
    plan.OnIncludedTimeUsedUp = nullptr;
    react(QStringLiteral("OreIncluse"), LimitText("ID_THE_INCLUDED_FREE_HOURS"),
          FormatDuration(plan.Plan().TimpInclus), LimitText("ID_ARE_OVER"));
}

void InactivityReached(LimitConnection &c)
{
    // Emptying the slot stops the per-second check from firing again while the connection stays
    // idle; ArmRules fills it again.
    c.FillSlot(Slot::Inactivity, false);
    if (LimitWindows *w = CurrentLimitWindows())
        w->ShowCountdown(LimitText("ID_DISCONNECTING_INACTIVITY"),
                         LimitText("ID_THE_CONNECTION_HASNT_BEEN_USED_FOR"),
                         FormatDuration(c.Now() - c.LastActivity()), countdownSeconds(), {});
}

void ScheduledTimeReached(LimitConnection &c)
{
    c.FillSlot(Slot::ScheduledTime, false);
    LimitWindows *w = CurrentLimitWindows();
    if (!w)
        return;
    // The flag tells the windows which scheduled rule fired: false for time, true for traffic.
    w->ScheduledRuleFired(false);
    const TDateTime deadline = c.Deadline();
    w->ShowCountdown(LimitText("ID_SCHEDULED_DISCONNECTING"), scheduledReached(),
                     FormatShortDate(deadline) + QStringLiteral(", ") + FormatTimeOfDay(deadline),
                     countdownSeconds(), {});
}

void ScheduledTrafficReached(LimitConnection &c)
{
    c.FillSlot(Slot::ScheduledTraffic, false);
    LimitWindows *w = CurrentLimitWindows();
    if (!w)
        return;
    w->ScheduledRuleFired(true);
    // Mode 0 reads as received and 1 as sent; any other mode reads as transferred.
    const char *id = c.TrafficMode() == 0   ? "ID_WERE_RECEIVED"
                     : c.TrafficMode() == 1 ? "ID_WERE_SENT"
                                            : "ID_WERE_TRANSFERRED";
    // The message names the amount the user asked for, not the counter or the overshoot.
    const QString amount = FormatMB(state().trafficAmount, 2, true);
    w->ShowCountdown(LimitText("ID_SCHEDULED_DISCONNECTING"), scheduledReached(),
                     LimitText(id).replace(QStringLiteral("%s"), amount), countdownSeconds(), {});
}

namespace {
bool armScheduledTime(TDateTime deadline, bool relative)
{
    LimitConnection *c = OnlineLimitConnection();
    if (!c)
        return false;
    c->SetScheduledTime(true, deadline);
    c->SetDeadlineRelative(relative);
    c->FillSlot(Slot::ScheduledTime, true);
    return true;
}
} // namespace

bool ArmScheduledAfter(TDateTime duration)
{
    // The deadline is the clock's present moment plus the duration, marked as relative.
    return armScheduledTime(Clock::now() + duration, true);
}

bool ArmScheduledAt(TDateTime deadline)
{
    return armScheduledTime(deadline, false);
}

bool ArmScheduledTraffic(int mode, qint64 bytes)
{
    LimitConnection *c = OnlineLimitConnection();
    if (!c || bytes < 0)
        return false;
    // Modes outside 0 to 2 are clamped; for example, 5 becomes 2.
    mode = std::clamp(mode, 0, 2);
    const quint64 counter = c->TrafficCounter(mode);
    // The threshold is the counter plus the request, capped at the largest quint64. For example, a
    // counter at the maximum minus 10 with a request of 100 gives the maximum rather than wrapping
    // round.
    const quint64 room = std::numeric_limits<quint64>::max() - counter;
    c->SetScheduledTraffic(true, mode, counter + std::min<quint64>(quint64(bytes), room));
    c->FillSlot(Slot::ScheduledTraffic, true);
    // Keeps the requested byte count, not the threshold, for the message shown when the rule
    // fires.
    state().trafficAmount = bytes;
    return true;
}

void DisarmScheduledTime()
{
    if (LimitConnection *c = OnlineLimitConnection())
        c->SetScheduledTime(false, c->Deadline());
}

void DisarmScheduledTraffic()
{
    if (LimitConnection *c = OnlineLimitConnection())
        c->SetScheduledTraffic(false, c->TrafficMode(), c->TrafficThreshold());
}

QString RemainingToDisconnectionText(const LimitConnection &c)
{
    if (c.ScheduledTrafficOn()) {
        const quint64 counter = c.TrafficCounter(c.TrafficMode());
        // Once the counter passes the threshold, the rest shows 0 instead of wrapping round.
        const quint64 left = c.TrafficThreshold() > counter ? c.TrafficThreshold() - counter : 0;
        return FormatMB(qint64(std::min<quint64>(left, std::numeric_limits<qint64>::max())), 2,
                        true);
    }
    // When both rules are armed, the traffic rule's remaining amount is the one shown.
    if (c.ScheduledTimeOn())
        return FormatDuration(c.Deadline() - c.Now());
    return {};
}

bool DisconnectOnline()
{
    LimitConnection *c = OnlineLimitConnection();
    if (!c)
        return false;
    c->HangUp(2);
    return true;
}

double TotalCost(const TTarif &plan)
{
    // Example: a connection cost of 3, period statistics of 40 and a subscription of 10 in the
    // display currency give 53.
    return plan.CostMA() + CurrentLimitStatistics().PeriodCostMA() +
           plan.ToDisplay(plan.Plan().PretAbonament);
}

bool ConnectionCostOverAllowance(const TTarif &plan)
{
    // With the session limit off or the allowance unlimited, the cost is never over.
    if (!Settings().getBool(QStringLiteral("LimitaCostSesiune")) || plan.ConnectionCostLimit < 0)
        return false;
    return plan.CostMA() + CurrentLimitStatistics().TodayCostMA() > plan.ConnectionCostLimit;
}

void InstallLimitCostSources()
{
    SetSpentBeforeSource([] { return CurrentLimitStatistics().TodayCostMA(); });
    SetGrandTotalSource([] {
        const LimitConnection *c = OnlineLimitConnection();
        const TTarif *plan = c ? c->Plan() : nullptr;
        // Offline, the grand total is just the period statistics, with no subscription added.
        return plan ? TotalCost(*plan) : CurrentLimitStatistics().PeriodCostMA();
    });
}

bool AllowanceDayChanged()
{
    // Compares with the labels' refresh day, which MarkAllowancesRefreshed records.
    return dt::dateOf(Clock::now()) != state().lastRefreshDay;
}

void MarkAllowancesRefreshed()
{
    state().lastRefreshDay = dt::dateOf(Clock::now());
}

void RecomputeOnlineAllowances()
{
    LimitConnection *c = OnlineLimitConnection();
    if (TTarif *plan = c ? c->Plan() : nullptr) {
        plan->ConnectionCostLimit = DailyAllocation();
        plan->TotalCostLimit = TotalAllocation();
        // The same recompute that ArmRules does, without touching the event slots.
        state().allowanceDay = dt::dateOf(Clock::now());
    }
}

bool RefreshAllowancesAtDayChange()
{
    // Kept apart from the labels' refresh day, which the plan tick may record first.
    const LimitConnection *c = OnlineLimitConnection();
    // Runs at most once per day with an online plan, because after the recompute allowanceDay
    // equals today.
    if (!c || !c->Plan() || state().allowanceDay == dt::dateOf(Clock::now()))
        return false;
    RecomputeOnlineAllowances();
    return true;
}
