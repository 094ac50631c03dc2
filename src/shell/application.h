#pragma once

#include "shell/commandline.h"
#include "shell/exitrules.h"
#include "shell/livedisplay.h"
#include "shell/shellconnections.h"
#include "shell/startuprules.h"

#include <QColor>
#include <QObject>
#include <functional>
#include <memory>

class ConnectionDatabase;
class DatabasePeriodSums;
class DialupLayer;
class DialupService;
class EditorLauncher;
class ExchangeRateUpdater;
class InstanceChannel;
class LimitWindowLayer;
class QTimer;
class SecondTicker;
class ShellCommands;
class ShellTray;
class TOSForm;
class TWirepennyMF;
class TermSignal;
class UpdateCheck;
class ToolWindows;
class TOptionsForm;
class TTarif;

// The running program: the resident windows, the start-up routine and the exit rules.
// After an editor ends: every connection whose plan is `plan` loads it again (a running meter
// is rebuilt with it).
void ReloadEditedPlan(const QString &plan);

class WirepennyApp : public QObject {
    Q_OBJECT
public:
    // `connections` is the dial-up layer's list; null runs with an empty list.
    explicit WirepennyApp(const CommandLine &commandLine, ShellConnections *connections = nullptr);
    ~WirepennyApp() override;

    enum : int { Continue = -1 };
    // Instance check, resident windows and the start-up routine. Continue when the event loop
    // should run; otherwise the exit status.
    int start();
    // The same without the single-instance rule (tests run several in one process).
    int startWithoutChannel();

    TWirepennyMF *mainWindow() const { return m_main.get(); }
    TOSForm *onlineStatusWindow() const { return m_os.get(); }
    // The online status command: shows the window or hides it.
    void toggleOnlineStatus();
    // "Offline" and the description of the first connection's plan.
    static QString offlineStatusText();
    void setOnlineStatusVisible(bool visible);
    ShellCommands *commands() const { return m_commands; }
    ShellTray *tray() const { return m_tray; }
    ExitRules &exitRules() { return m_exit; }
    bool showMainOnStart() const { return m_showMainOnStart; }
    bool quitRequested() const { return m_quitRequested; }

    // Hide to tray / show from tray and the Minimize command.
    void hideToTray();
    void showFromTray();
    void minimizeCommand();
    bool mainHidden() const;
    void exitCommand();
    void systemEnding();
    void closeRequest();
    void dialRequest(int index);
    void displayTick();
    // Graph colours and mode and the allowance labels: at start-up and after the options.
    void applyDisplayOptions();
    void switchLanguage(bool romanian);
    void statusTextUpdate();
    // Pushes the stored settings to the displays (after OK, and on Cancel to undo previews).
    void applySettings();
    // The options window, built when it is first opened (null until then).
    TOptionsForm *optionsWindow() const { return m_options; }
    ToolWindows *toolWindows() const { return m_tools; }

    // Live display, called by the cost engine and the metering of the online connection.
    void showConnected(const QString &name, TDateTime start);
    void planTick(TTarif &plan);
    void trafficUpdate(const TrafficView &traffic);
    // Offline state: at start and after every disconnection.
    void resetDisplay();
    // After the connection table changed.
    void refreshStatistics();
    double totalCost() const { return m_totalCost; }

    // The first-run wizard, once it exists; the trigger calls it when "PornirePrimaData" holds.
    std::function<void()> openFirstRunWizard;
    void startFirstRunTrigger();
    // "Welcome to Wirepenny!", opened (or brought to the front) on step 1.
    void openSetupWizard();
    // "Connection Manager", modal over `parent`.
    void openConnectionManager(QWidget *parent);
    TOptionsForm *options();
    // One second of the first-run trigger (its timer calls it; tests call it by hand).
    void firstRunTick();

signals:
    // The event loop should end with this status.
    void quitWith(int status);

private:
    void setupApplied();
    void createResidentWindows();
    bool runStartupRoutine();
    void wireCommands();
    void installConnectionHooks();
    void checkModem(DialupService &service);
    void playEventSound(const char *switchOption, const char *fileOption, const char *defaultFile);
    void quit(int status);
    QString onlineSummary() const;

    CommandLine m_commandLine;
    ForwardConnections m_connections;
    ExitRules m_exit;
    std::unique_ptr<InstanceChannel> m_channel;
    std::unique_ptr<ConnectionDatabase> m_database;
    std::unique_ptr<DatabasePeriodSums> m_periodSums;
    std::unique_ptr<DialupLayer> m_dialup;
    std::unique_ptr<ExchangeRateUpdater> m_rates;
    std::unique_ptr<UpdateCheck> m_update;
    bool m_injectedConnections = false;
    std::unique_ptr<TWirepennyMF> m_main;
    std::unique_ptr<TOSForm> m_os;
    ShellCommands *m_commands = nullptr;  // owned by the main window
    ShellTray *m_tray = nullptr;          // owned by the main window
    LimitWindowLayer *m_limits = nullptr; // owned by the main window
    TOptionsForm *m_options = nullptr;    // owned by the main window
    ToolWindows *m_tools = nullptr;       // owned by the main window
    std::unique_ptr<SecondTicker> m_displayTicker;
    TermSignal *m_term = nullptr;
    EditorLauncher *m_editors = nullptr;
    bool m_showMainOnStart = false;
    bool m_quitRequested = false;
    bool m_started = false;
    int m_startStatus = 0; // exit status when the start-up routine ends the program
    FirstRunTrigger m_firstRun;
    QTimer *m_firstRunTimer = nullptr;
    ClockJumpWatch m_clockWatch;
    // Live state between ticks.
    TrafficView m_traffic;
    PlanTickView m_view; // the latest plan tick since the display was reset
    bool m_viewValid = false;
    bool m_statesOnline = false; // online and dialing when the commands were last updated
    bool m_statesDialing = false;
    double m_totalCost = 0;
    CostLevel m_totalLevel = CostLevel::Green;
    QColor m_bandColor;
    TDateTime m_elapsed = 0;
    QString m_connectionName;
};
