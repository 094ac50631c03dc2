#pragma once

#include <QObject>
#include <functional>
#include <memory>

class ClockSynchronizer;
class OnlinePrograms;
class TPornireOnlineForm;
class TReminderForm;
class QTimer;
class SecondTicker;
class QWidget;
class TTimeSyncForm;

// The connection-time tools as the program runs them: their resident windows, the connect and
// disconnect hooks they fill, and what the shell asks of them (may the program exit now).
class ToolWindows : public QObject {
    Q_OBJECT
public:
    // Owned by the main window, whose children its windows are.
    explicit ToolWindows(QWidget *mainWindow);
    ~ToolWindows() override;

    // Fills the hooks of the connect sequence; the destructor empties them again.
    void installHooks();

    ClockSynchronizer &clock() { return *m_clock; }
    OnlinePrograms &programs() { return *m_programs; }
    TPornireOnlineForm *programsWindow() const { return m_programsWindow; }
    // The list of programs launched on connect (modal; also opened from the options window).
    void openPrograms();
    TReminderForm *reminderWindow() const { return m_reminders; }
    void openReminders();
    // "Info IPs & Hosts" on the online connection's addresses (modal, made for each opening).
    void openIpWindow();
    // Starts the reminder check every 2000 ms, for the rest of the program's life.
    void startReminderCheck();
    TTimeSyncForm *timeSyncWindow() const { return m_timeSync; }
    void openTimeSync();

    // True while a time request or a clock setting runs: the program may not exit.
    bool exitBlocked() const;
    // The session ends: a running request is aborted.
    void systemEnding();

    // The system clock was moved by us (the shell re-reads the clock for the online connection).
    std::function<void()> clockWasSet;
    // A line for the dial log (programs still running after the disconnect).
    std::function<void(const QString &line)> dialLog;

private:
    QWidget *m_mainWindow;
    std::unique_ptr<ClockSynchronizer> m_clock;
    std::unique_ptr<OnlinePrograms> m_programs;
    TPornireOnlineForm *m_programsWindow = nullptr; // child of the main window
    TReminderForm *m_reminders = nullptr;           // child of the main window
    std::unique_ptr<SecondTicker> m_reminderTicker;
    TTimeSyncForm *m_timeSync = nullptr; // child of the main window
};
