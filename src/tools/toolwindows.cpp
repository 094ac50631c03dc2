/*
 * Builds the tool objects and windows for the main window and wires them to the rest of the
 * program. One ClockSynchronizer is shared by the time window and the connect hooks, next to one
 * OnlinePrograms and the resident program, reminder and time windows, all children of the main
 * window. Signals from the synchronizer and the program list become status-line text, a settings
 * entry and calls of the shell's callbacks. installHooks must run for the connect sequence to
 * reach these objects, and the destructor takes the hooks back.
 */
#include "tools/toolwindows.h"

#include "common/clock.h"
#include "common/secondtick.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "settings/settings.h"
#include "tools/clocksynchronizer.h"
#include "tools/ipsform.h"
#include "tools/onlineprograms.h"
#include "tools/programsforms.h"
#include "tools/reminderforms.h"
#include "tools/timesyncform.h"
#include "tools/tooltexts.h"

#include <QTimer>

ToolWindows::ToolWindows(QWidget *mainWindow)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_clock(std::make_unique<ClockSynchronizer>()),
      m_programs(std::make_unique<OnlinePrograms>())
{
    // Resident windows in their order: programs launched on connect, ..., clock synchronizer.
    m_programsWindow = new TPornireOnlineForm(mainWindow);
    m_reminders = new TReminderForm(mainWindow);
    m_reminders->onlineSince = [] { return IsOnline() ? CurrentConnection().StartMoment : 0.0; };
    // m_clock is built in the initializer list, before this body runs, so the reference handed to
    // the window points at an object that lives as long as ToolWindows.
    m_timeSync = new TTimeSyncForm(*m_clock, mainWindow);
    // The connect sequence's requests report in the main window's status line.
    connect(m_clock.get(), &ClockSynchronizer::statusChanged, this, [this](const QString &text) {
        if (m_clock->automatic() && Hooks().statusBar)
            Hooks().statusBar(text);
    });
    connect(m_clock.get(), &ClockSynchronizer::clockSet, this, [this] {
        // The moment the clock was set is saved under UltimaSincronizareCeas before the shell's
        // callback runs.
        Settings().setDateTime(QStringLiteral("UltimaSincronizareCeas"), Clock::now());
        if (clockWasSet)
            clockWasSet();
    });
    connect(
        m_programs.get(), &OnlinePrograms::closeFinished, this,
        [this](const QStringList &stillRunning) {
            if (!stillRunning.isEmpty() && dialLog)
                dialLog(
                    ProgramsText("ID_STILL_RUNNING").arg(stillRunning.join(QStringLiteral(", "))) +
                    QLatin1Char('\n'));
        });
}

ToolWindows::~ToolWindows()
{
    // The hook lambdas capture this; emptying them keeps the connect sequence from calling into a
    // destroyed ToolWindows.
    ConnectionHooks &h = Hooks();
    h.synchronizeClock = nullptr;
    h.launchPrograms = nullptr;
    h.closeLaunchedPrograms = nullptr;
}

void ToolWindows::installHooks()
{
    ConnectionHooks &h = Hooks();
    // The server is read from the settings at each connect, so a changed TimeServer takes effect
    // on the next one.
    h.synchronizeClock = [this] {
        m_clock->requestTime(Settings().getString(QStringLiteral("TimeServer")), true);
    };
    h.launchPrograms = [this](TConnection &) { m_programs->launchAll(); };
    h.closeLaunchedPrograms = [this](TConnection &) { m_programs->closeLaunched(); };
}

void ToolWindows::openPrograms()
{
    m_programsWindow->open();
}

void ToolWindows::openReminders()
{
    m_reminders->open();
}

void ToolWindows::startReminderCheck()
{
    // A second call leaves the running ticker alone.
    if (m_reminderTicker)
        return;
    m_reminderTicker = std::make_unique<SecondTicker>(
        SecondTicker::Checks, [this] { m_reminders->checkReminders(); }, 2);
    m_reminderTicker->start();
}

void ToolWindows::openIpWindow()
{
    // Offline, the link stays default-constructed.
    TIPsForm::Link link;
    if (IsOnline()) {
        const TConnection &c = CurrentConnection();
        link = {true, c.ClientIP, c.ServerIP};
    }
    TIPsForm::open(link, m_mainWindow);
}

void ToolWindows::openTimeSync()
{
    m_timeSync->open();
}

bool ToolWindows::exitBlocked() const
{
    return m_clock->exitBlocked();
}

void ToolWindows::systemEnding()
{
    m_clock->cancel();
}
