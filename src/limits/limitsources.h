#pragma once

#include "common/datetime.h"

#include <QString>
#include <functional>

class TTarif;

// What the limits read of the display statistics (the invoicing period up to today, the online
// connection left out). Without one installed, DisplayStatistics() answers.
class LimitStatistics {
public:
    virtual ~LimitStatistics() = default;
    // Display-currency cost of today's connections before the online one.
    virtual double TodayCostMA() const = 0;
    // Display-currency cost of the invoicing period before the online one.
    virtual double PeriodCostMA() const = 0;
    // An amount in the statistics' money format, with the currency.
    virtual QString MoneyText(double amount) const = 0;
};

// A connection as the limit rules see it. The connection registry implements it over its own
// connection object; tests use a small fake. "Slots" hold the armed state of the three rules of
// the connection: filled means the rule may still fire.
class LimitConnection {
public:
    enum class Slot { Inactivity, ScheduledTime, ScheduledTraffic };

    virtual ~LimitConnection() = default;
    virtual bool IsOnline() const = 0;
    // The connection's cost engine; null when it has none.
    virtual TTarif *Plan() const = 0;
    // The connection's own clock: its start moment plus the online seconds it has counted.
    virtual TDateTime Now() const = 0;
    // The last metering second that moved more than 1024 bytes.
    virtual TDateTime LastActivity() const = 0;
    virtual quint64 BytesReceived() const = 0;
    virtual quint64 BytesSent() const = 0;
    // Ends the online period (the dialer's hang-up) and records it with `reason`.
    virtual void HangUp(int reason) = 0;

    // Options copied at arming.
    virtual void SetInactivity(bool on, int minutes) = 0;
    virtual bool InactivityOn() const = 0;
    virtual int InactivityMinutes() const = 0;
    virtual void SetPing(bool on, int interval, const QString &host) = 0;

    // Scheduled time: switch and deadline.
    virtual void SetScheduledTime(bool on, TDateTime deadline) = 0;
    // The deadline was set as a span ("After ..."): it moves with a change of the clock.
    virtual void SetDeadlineRelative(bool relative) { (void)relative; }
    virtual bool ScheduledTimeOn() const = 0;
    virtual TDateTime Deadline() const = 0;

    // Scheduled traffic: switch, mode (0 received, 1 sent, 2 both) and byte threshold.
    virtual void SetScheduledTraffic(bool on, int mode, quint64 threshold) = 0;
    virtual bool ScheduledTrafficOn() const = 0;
    virtual int TrafficMode() const = 0;
    virtual quint64 TrafficThreshold() const = 0;

    virtual void FillSlot(Slot slot, bool filled) = 0;
    virtual bool SlotFilled(Slot slot) const = 0;

    // The counter a traffic mode compares: received, sent or both.
    quint64 TrafficCounter(int mode) const;
};

// The windows through which the rules talk to the user; the window layer implements it.
class LimitWindows {
public:
    virtual ~LimitWindows() = default;
    virtual void ShowCountdown(const QString &title, const QString &line1, const QString &line2,
                               int seconds, const QString &line3) = 0;
    virtual void ShowInfoPopup(const QString &title, const QString &line1, const QString &line2,
                               const QString &line3) = 0;
    // A scheduled rule fired: its menu entries lose their check mark and the remaining label
    // reads "n.a.". `traffic` tells the traffic rule from the time rule.
    virtual void ScheduledRuleFired(bool traffic) = 0;
    // The online period ended (hang-up, lost line): a countdown still running belonged to it and
    // stops, so it never reaches the next connection.
    virtual void OnlinePeriodEnded() = 0;
};

// Process-wide sources. The caller keeps ownership; nullptr uninstalls.
void SetLimitStatistics(const LimitStatistics *statistics);
const LimitStatistics &CurrentLimitStatistics();
void SetLimitWindows(LimitWindows *windows);
LimitWindows *CurrentLimitWindows();
// The online connection, or null when nothing is online. The pointer is used at once and not
// kept.
using OnlineConnectionSource = std::function<LimitConnection *()>;
void SetOnlineConnectionSource(OnlineConnectionSource source);
LimitConnection *OnlineLimitConnection();
