#pragma once

#include "common/datetime.h"

#include <QString>
#include <QStringList>
#include <functional>

class TConnection;
class TTarif;
class DialupService;
class ConnectionDatabase;

enum class BalloonKind { Info, Warning, Error };

// What the connection registry, the dialer and the meter reach outside the domain: the dial-up
// service, the connection table and the windows. The window layer and the shell fill these in
// at start-up; every hook left empty is skipped, so tests set only what they watch.
struct ConnectionHooks {
    using ConnectionHook = std::function<void(TConnection &)>;

    DialupService *service = nullptr;
    ConnectionDatabase *database = nullptr;
    // Tests drive the one-second timers by hand; they are then never started.
    bool timersByHand = false;

    // Tray.
    std::function<void(BalloonKind kind, const QString &title, const QStringList &lines,
                       int seconds, bool sound)>
        balloon;
    std::function<void()> hideBalloon;
    std::function<void(const QString &hint)> trayHint;
    std::function<void(const QString &path)> playSound;
    std::function<void()> beep;

    // The dialing window: its dial-second timer stops and it hides (a connection came online).
    std::function<void()> dialWindowOnline;
    // The dialer's hang-up (report the states, reason code or -1 for the default).
    std::function<void(TConnection &, bool report, int reason)> hangUp;

    // Main window.
    std::function<void()> rebuildConnectMenus;
    std::function<void()> updateMenuImages;
    std::function<void()> refreshAllocatedCost;
    std::function<void()> resetDisplay;
    std::function<void()> applyGraphMode;
    std::function<void(const QString &text)> statusBar;
    ConnectionHook trafficDisplay; // every metered second
    ConnectionHook connectionTick; // becomes the connection's OnTick when it comes online
    ConnectionHook showConnected;  // entry name and connect time in the main window
    std::function<void(TTarif &)> planUpdate;  // the plan meter's update handler while online
    std::function<void(TTarif &)> rateDisplay; // the plan's OnChange while online
    std::function<void()> minimizeMainWindow;
    std::function<void()> restoreMainWindow;

    // Statistics of the invoicing period, recomputed for a moment.
    std::function<void(TDateTime moment)> recomputeStatistics;

    // Limits: arms the rules of a connection that has just come online, runs its per-second rules
    // (inactivity, scheduled time and traffic) after each metered second's traffic sample, and
    // closes what they opened for it when its online period ends.
    ConnectionHook armRules;
    ConnectionHook connectionChecks;
    ConnectionHook onlinePeriodEnded;

    // Hooks of features that come with their own windows and tools; empty until they exist.
    std::function<bool()> connectPasswordPrompt; // true when the user may go online
    ConnectionHook launchPrograms;
    ConnectionHook closeLaunchedPrograms;
    ConnectionHook requestExchangeRate;
    std::function<void()> checkForUpdate;
    std::function<void()> synchronizeClock;
    std::function<bool(const QString &url)> openHomePage; // true when a page opened
    std::function<void(bool show)> onlineStatusWindow;
    std::function<void(const QString &host)> ping; // one keep-alive ping, off the UI thread
};

ConnectionHooks &Hooks();
// After a connection went offline: statistics for now, the display back to its rest state, the
// allowance labels and the Connect menu images.
void RefreshAfterOffline();
// Test helper: back to all-empty hooks.
void ResetHooks();
