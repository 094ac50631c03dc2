/*
 * Test doubles for the limit rules. FakeStatistics returns the today and period costs the test
 * sets, and FakeWindows records every countdown and popup request the rules make. FakeConnection
 * simulates a metered connection: each second() moves the manual Clock, adds to the counters,
 * marks activity and then runs ConnectionTickChecks. LimitEnvironment installs all three through
 * the limit setters and activates the message seam. Its destructor unregisters them, returns Clock
 * to the system clock and clears the settings. The constructor calls FreeSettings, so a test must
 * create the environment before it writes any options.
 */
#pragma once

#include "common/clock.h"
#include "common/messagebox.h"
#include "limits/limitrules.h"
#include "limits/limitsources.h"
#include "settings/settings.h"
#include "tariff/tarif.h"

#include <QStringList>
#include <memory>

// The display statistics with figures set by the test.
struct FakeStatistics : LimitStatistics {
    // Returned unchanged by TodayCostMA and PeriodCostMA, so a test controls exactly how much cost
    // the rules see as already spent.
    double today = 0;
    double period = 0;
    double TodayCostMA() const override { return today; }
    double PeriodCostMA() const override { return period; }
    QString MoneyText(double amount) const override
    {
        // Always two decimals plus " EUR", e.g. 60 gives "60.00 EUR", which is the text the
        // allowance label tests compare against.
        return QString::number(amount, 'f', 2) + QStringLiteral(" EUR");
    }
};

// Records what the rules asked the windows to show.
struct FakeWindows : LimitWindows {
    // One recorded request: countdown is true only for ShowCountdown, lines keeps l1, l2, l3 in
    // that order, and seconds stays 0 for a popup.
    struct Request {
        bool countdown = false;
        QString title;
        QStringList lines;
        int seconds = 0;
    };
    QList<Request> shown;
    // One entry per scheduled firing, in order: true when the traffic rule fired, false when the
    // time rule fired.
    QList<bool> scheduledFired;
    // Counts OnlinePeriodEnded calls, so a test can check that each end of an online period is
    // reported exactly once.
    int periodsEnded = 0;
    void ShowCountdown(const QString &title, const QString &l1, const QString &l2, int seconds,
                       const QString &l3) override
    {
        shown.append({true, title, {l1, l2, l3}, seconds});
    }
    void ShowInfoPopup(const QString &title, const QString &l1, const QString &l2,
                       const QString &l3) override
    {
        shown.append({false, title, {l1, l2, l3}, 0});
    }
    void ScheduledRuleFired(bool traffic) override { scheduledFired.append(traffic); }
    void OnlinePeriodEnded() override { ++periodsEnded; }
};

// A connection metered second by second like the real one: the counters move, a second that
// moves more than 1024 bytes is activity, then the rule checks run.
struct FakeConnection : LimitConnection {
    bool online = true;
    TTarif *plan = nullptr;
    // Now() is computed from start plus the metered seconds, not from Clock, so a wall-clock
    // change made on Clock does not move this connection's time.
    TDateTime start = 0;
    qint64 seconds = 0;
    TDateTime lastActivity = 0;
    quint64 received = 0, sent = 0;
    QList<int> hangUps;
    bool idleOn = false;
    int idleMinutes = 0;
    bool pingOn = false;
    int pingInterval = 0;
    QString pingHost;
    bool timeOn = false;
    TDateTime deadline = 0;
    bool trafficOn = false;
    int mode = 0;
    quint64 threshold = 0;
    // One flag per Slot, indexed by the slot's integer value; SlotFilled reads back whatever
    // FillSlot last stored.
    bool armed[3] = {false, false, false};

    void connect(TDateTime moment)
    {
        // Quiet time is counted from the connect moment. The byte counters and hangUps are left as
        // they were, so tests can preset the counters before arming.
        start = lastActivity = moment;
        seconds = 0;
        online = true;
    }
    // One metered second.
    void second(quint64 in = 0, quint64 out = 0)
    {
        Clock::advance(1);
        ++seconds;
        received += in;
        sent += out;
        // The test is strictly greater than 1024, so 1024 bytes in one second is not activity,
        // while 600 + 425 = 1025 is.
        if (in + out > 1024)
            lastActivity = Now();
        // The checks run after the counters and lastActivity are updated, so the rules see this
        // second's bytes.
        ConnectionTickChecks(*this);
    }

    bool IsOnline() const override { return online; }
    TTarif *Plan() const override { return plan; }
    // Now is the start time plus the metered seconds, in milliseconds. For example, 5400 seconds
    // after a 22:00 connect gives 23:30.
    TDateTime Now() const override { return dt::fromMsec(dt::toMsec(start) + seconds * 1000); }
    TDateTime LastActivity() const override { return lastActivity; }
    quint64 BytesReceived() const override { return received; }
    quint64 BytesSent() const override { return sent; }
    void HangUp(int reason) override
    {
        hangUps.append(reason);
        // Going offline also makes the environment's connection source return null, so the rules
        // no longer find an online connection.
        online = false;
    }
    void SetInactivity(bool on, int minutes) override
    {
        idleOn = on;
        idleMinutes = minutes;
    }
    bool InactivityOn() const override { return idleOn; }
    int InactivityMinutes() const override { return idleMinutes; }
    void SetPing(bool on, int interval, const QString &host) override
    {
        pingOn = on;
        pingInterval = interval;
        pingHost = host;
    }
    void SetScheduledTime(bool on, TDateTime moment) override
    {
        timeOn = on;
        deadline = moment;
    }
    bool ScheduledTimeOn() const override { return timeOn; }
    TDateTime Deadline() const override { return deadline; }
    void SetScheduledTraffic(bool on, int m, quint64 t) override
    {
        trafficOn = on;
        mode = m;
        threshold = t;
    }
    bool ScheduledTrafficOn() const override { return trafficOn; }
    int TrafficMode() const override { return mode; }
    quint64 TrafficThreshold() const override { return threshold; }
    void FillSlot(Slot slot, bool filled) override { armed[int(slot)] = filled; }
    bool SlotFilled(Slot slot) const override { return armed[int(slot)]; }
};

// Installs the fakes and resets the options the rules read.
struct LimitEnvironment {
    FakeStatistics stats;
    FakeWindows windows;
    FakeConnection connection;

    LimitEnvironment()
    {
        FreeSettings();
        MessageSeam::activate();
        SetLimitStatistics(&stats);
        SetLimitWindows(&windows);
        SetOnlineConnectionSource(
            [this]() -> LimitConnection * { return connection.online ? &connection : nullptr; });
        InstallLimitCostSources();
    }
    ~LimitEnvironment()
    {
        // Every hook is unregistered before the fakes are destroyed with the members.
        SetLimitStatistics(nullptr);
        SetLimitWindows(nullptr);
        SetOnlineConnectionSource(nullptr);
        MessageSeam::deactivate();
        Clock::useSystem();
        FreeSettings();
    }
    LimitEnvironment(const LimitEnvironment &) = delete;
    LimitEnvironment &operator=(const LimitEnvironment &) = delete;
};
