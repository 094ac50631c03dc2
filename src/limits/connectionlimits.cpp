/*
 * Connects the limit rules to the connection registry. ConnectionLimitAdapter wraps a TConnection
 * and maps each LimitConnection call onto that connection's fields. FillSlot stores or clears one
 * of three free handlers in the connection's event slots, and each handler builds a short-lived
 * adapter and calls the matching rule. InstallConnectionLimits registers the display statistics
 * and sets the registry hooks for arming, per-second checks and the end of an online period. It
 * also supplies the online connection through one reusable adapter and installs the cost sources,
 * so it has to run before any of those hooks or sources are used.
 */
#include "limits/connectionlimits.h"

#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "database/stats.h"
#include "limits/limitrules.h"

namespace {
// The slots of the connection hold these handlers; ConnectionTickChecks runs the same ones.
void onIdle(TConnection &c)
{
    ConnectionLimitAdapter a(c);
    InactivityReached(a);
}

void onAlarm(TConnection &c)
{
    ConnectionLimitAdapter a(c);
    ScheduledTimeReached(a);
}

void onTraffic(TConnection &c)
{
    ConnectionLimitAdapter a(c);
    ScheduledTrafficReached(a);
}
} // namespace

bool ConnectionLimitAdapter::IsOnline() const
{
    // A placeholder connection never reports online, whatever its Online flag holds.
    return !m_c->IsPlaceholder() && m_c->Online;
}

TTarif *ConnectionLimitAdapter::Plan() const
{
    return m_c->Tariff.get();
}

TDateTime ConnectionLimitAdapter::Now() const
{
    return m_c->CurrentMomentOf();
}

TDateTime ConnectionLimitAdapter::LastActivity() const
{
    return m_c->LastActivity;
}

quint64 ConnectionLimitAdapter::BytesReceived() const
{
    return m_c->BytesReceived;
}

quint64 ConnectionLimitAdapter::BytesSent() const
{
    return m_c->BytesSent;
}

void ConnectionLimitAdapter::HangUp(int reason)
{
    // With no hangUp hook installed, the request is dropped without any message.
    if (Hooks().hangUp)
        Hooks().hangUp(*m_c, false, reason);
}

void ConnectionLimitAdapter::SetInactivity(bool on, int minutes)
{
    m_c->IdleDisconnect = on;
    m_c->IdleMinutes = minutes;
}

bool ConnectionLimitAdapter::InactivityOn() const
{
    return m_c->IdleDisconnect;
}

int ConnectionLimitAdapter::InactivityMinutes() const
{
    return m_c->IdleMinutes;
}

void ConnectionLimitAdapter::SetPing(bool on, int interval, const QString &host)
{
    m_c->PingEnabled = on;
    m_c->PingInterval = interval;
    m_c->PingAddress = host;
}

void ConnectionLimitAdapter::SetScheduledTime(bool on, TDateTime deadline)
{
    m_c->AlarmEnabled = on;
    m_c->AlarmMoment = deadline;
}

void ConnectionLimitAdapter::SetDeadlineRelative(bool relative)
{
    m_c->AlarmRelative = relative;
}

bool ConnectionLimitAdapter::ScheduledTimeOn() const
{
    return m_c->AlarmEnabled;
}

TDateTime ConnectionLimitAdapter::Deadline() const
{
    return m_c->AlarmMoment;
}

void ConnectionLimitAdapter::SetScheduledTraffic(bool on, int mode, quint64 threshold)
{
    m_c->TrafficLimitEnabled = on;
    // The mode is narrowed to eight bits; on the ArmScheduledTraffic path it has already been
    // clamped to 0 to 2.
    m_c->TrafficLimitKind = quint8(mode);
    m_c->TrafficLimit = threshold;
}

bool ConnectionLimitAdapter::ScheduledTrafficOn() const
{
    return m_c->TrafficLimitEnabled;
}

int ConnectionLimitAdapter::TrafficMode() const
{
    return m_c->TrafficLimitKind;
}

quint64 ConnectionLimitAdapter::TrafficThreshold() const
{
    return m_c->TrafficLimit;
}

void ConnectionLimitAdapter::FillSlot(Slot slot, bool filled)
{
    switch (slot) {
    case Slot::Inactivity:
        // Each slot holds either its handler or nothing. SlotFilled reads that back, and
        // ConnectionTickChecks fires a rule only while its slot is filled.
        m_c->OnIdle = filled ? TConnection::Event(onIdle) : nullptr;
        break;
    case Slot::ScheduledTime:
        m_c->OnAlarm = filled ? TConnection::Event(onAlarm) : nullptr;
        break;
    case Slot::ScheduledTraffic:
        m_c->OnTrafficLimit = filled ? TConnection::Event(onTraffic) : nullptr;
        break;
    }
}

bool ConnectionLimitAdapter::SlotFilled(Slot slot) const
{
    switch (slot) {
    case Slot::Inactivity:
        return bool(m_c->OnIdle);
    case Slot::ScheduledTime:
        return bool(m_c->OnAlarm);
    case Slot::ScheduledTraffic:
        return bool(m_c->OnTrafficLimit);
    }
    // Reached only for a Slot value outside the three cases above.
    return false;
}

double DisplayLimitStatistics::TodayCostMA() const
{
    return DisplayStatistics().TodayCostMA;
}

double DisplayLimitStatistics::PeriodCostMA() const
{
    return DisplayStatistics().PeriodCostMA;
}

QString DisplayLimitStatistics::MoneyText(double amount) const
{
    return DisplayStatistics().CostText(amount, true);
}

void InstallConnectionLimits()
{
    // Static, so the pointer handed to SetLimitStatistics stays valid for the rest of the run.
    static const DisplayLimitStatistics statistics;
    SetLimitStatistics(&statistics);
    // Each hook call wraps the connection in a fresh adapter on the stack, so no adapter outlives
    // the call.
    Hooks().armRules = [](TConnection &c) {
        ConnectionLimitAdapter a(c);
        ArmRules(a);
    };
    Hooks().connectionChecks = [](TConnection &c) {
        ConnectionLimitAdapter a(c);
        ConnectionTickChecks(a);
    };
    Hooks().onlinePeriodEnded = [](TConnection &) {
        if (LimitWindows *w = CurrentLimitWindows())
            w->OnlinePeriodEnded();
    };
    SetOnlineConnectionSource([]() -> LimitConnection * {
        // One view, re-pointed: a nested lookup never frees a view still in use.
        static ConnectionLimitAdapter view(TConnections::Placeholder());
        TConnection &c = CurrentConnection();
        // No online connection gives null, which callers treat as being offline.
        if (c.IsPlaceholder())
            return nullptr;
        // Every call re-points the same object, so a pointer returned by an earlier call now views
        // the current connection.
        view.rebind(c);
        return &view;
    });
    // The cost sources call OnlineLimitConnection only when they are evaluated, so they use the
    // source set just above.
    InstallLimitCostSources();
}
