#pragma once

#include "common/datetime.h"

#include <QString>

class LimitConnection;
class TTarif;

// The rules that watch an online connection: the daily allowance, the yellow and red cost
// levels, the end of the included time (on the plan), inactivity and the scheduled time and
// traffic (on the connection). Each rule fires once per arming: its handler empties its slot
// before anything else, so a nested tick cannot fire it again.

// Arms every rule of a connection that has just come online (metering start).
void ArmRules(LimitConnection &connection);
// The Options window closed with OK: re-arms the online connection, if any.
void RearmOnlineConnection();

// The connection's per-second checks, in order: inactivity, scheduled time, scheduled traffic.
// The plan's checks run inside the cost engine's tick on the slots ArmRules filled.
void ConnectionTickChecks(LimitConnection &connection);

// The seven handlers.
void DailyAllowanceReached(TTarif &plan);
void YellowLevelReached(TTarif &plan);
void RedLevelReached(TTarif &plan);
void IncludedTimeOver(TTarif &plan);
void InactivityReached(LimitConnection &connection);
void ScheduledTimeReached(LimitConnection &connection);
void ScheduledTrafficReached(LimitConnection &connection);

// Scheduled disconnection, armed on the online connection by the dialogs. False when nothing is
// online (nothing is armed then).
bool ArmScheduledAfter(TDateTime duration);
bool ArmScheduledAt(TDateTime deadline);
// `bytes` on top of the current counter of `mode` (0 received, 1 sent, 2 both).
bool ArmScheduledTraffic(int mode, qint64 bytes);
void DisarmScheduledTime();
void DisarmScheduledTraffic();

// What is left until the scheduled disconnection: the time, or the megabytes when the traffic
// rule is armed (it wins when both are); empty when neither is armed.
QString RemainingToDisconnectionText(const LimitConnection &connection);

// The countdown's Disconnect action: hangs up the online connection with the normal reason.
// False when nothing was online.
bool DisconnectOnline();

// The running period total: plan cost so far + the period's cost + the plan's subscription.
double TotalCost(const TTarif &plan);
// The connection cost is over today's allowance (the cost colour of the main window). An
// unlimited allowance is never passed.
bool ConnectionCostOverAllowance(const TTarif &plan);

// Feeds the cost engine's limit checks: today's cost before the connection, and TotalCost of the
// online plan.
void InstallLimitCostSources();

// Day change: the allowances were last refreshed on another day.
bool AllowanceDayChanged();
// Records today as the day of the last allowance refresh.
void MarkAllowancesRefreshed();
// Fresh daily and period allowances for the online plan; no slot is refilled.
void RecomputeOnlineAllowances();
// The display tick's day-change step: the online plan's allowances are recomputed once on a new
// day (no slot is refilled). True when they were.
bool RefreshAllowancesAtDayChange();
