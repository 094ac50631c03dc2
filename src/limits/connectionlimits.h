#pragma once

#include "limits/limitsources.h"

class TConnection;

// The limit rules' view of a registry connection.
class ConnectionLimitAdapter : public LimitConnection {
public:
    explicit ConnectionLimitAdapter(TConnection &c) : m_c(&c) {}
    void rebind(TConnection &c) { m_c = &c; }

    bool IsOnline() const override;
    TTarif *Plan() const override;
    TDateTime Now() const override;
    TDateTime LastActivity() const override;
    quint64 BytesReceived() const override;
    quint64 BytesSent() const override;
    void HangUp(int reason) override;
    void SetInactivity(bool on, int minutes) override;
    bool InactivityOn() const override;
    int InactivityMinutes() const override;
    void SetPing(bool on, int interval, const QString &host) override;
    void SetScheduledTime(bool on, TDateTime deadline) override;
    void SetDeadlineRelative(bool relative) override;
    bool ScheduledTimeOn() const override;
    TDateTime Deadline() const override;
    void SetScheduledTraffic(bool on, int mode, quint64 threshold) override;
    bool ScheduledTrafficOn() const override;
    int TrafficMode() const override;
    quint64 TrafficThreshold() const override;
    void FillSlot(Slot slot, bool filled) override;
    bool SlotFilled(Slot slot) const override;

private:
    TConnection *m_c;
};

// The display statistics (DisplayStatistics(), computed without the online connection).
class DisplayLimitStatistics : public LimitStatistics {
public:
    double TodayCostMA() const override;
    double PeriodCostMA() const override;
    QString MoneyText(double amount) const override;
};

// Plugs the rules into the connection registry: arming at metering start (the armRules hook),
// the per-second checks of every metered second (the connectionChecks hook), the online
// connection for the dialogs and the countdown, and the cost engine's running amounts.
void InstallConnectionLimits();
