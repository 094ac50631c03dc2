#include "shell/application.h"

#include "common/clock.h"
#include "common/endpoints.h"
#include "common/format.h"
#include "common/langtext.h"
#include "common/launch.h"
#include "common/mailto.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "common/secondtick.h"
#include "common/sound.h"
#include "common/workingset.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectpropsform.h"
#include "connections/dialer.h"
#include "connections/dialuplayer.h"
#include "connections/exchangerate.h"
#include "connections/managerconexiuniform.h"
#include "connections/primapornireform.h"
#include "connections/rearm.h"
#include "connections/shortcuts.h"
#include "database/connectiondb.h"
#include "database/dbconectariform.h"
#include "database/facturareform.h"
#include "database/invoicing.h"
#include "database/stats.h"
#include "database/statsform.h"
#include "dialup/dialupservice.h"
#include "limits/connectionlimits.h"
#include "limits/limitrules.h"
#include "limits/limitwindowlayer.h"
#include "settings/ask4passform.h"
#include "settings/colourswatch.h"
#include "settings/optionsform.h"
#include "settings/reset.h"
#include "settings/screenmetrics.h"
#include "settings/settings.h"
#include "shell/crashreport.h"
#include "shell/displayrules.h"
#include "shell/helpform.h"
#include "shell/instancechannel.h"
#include "shell/livedisplay.h"
#include "shell/mainform.h"
#include "shell/shellcommands.h"
#include "shell/shelltexts.h"
#include "shell/shelltray.h"
#include "shell/termsignal.h"
#include "shell/updatecheck.h"
#include "tariff/editorlauncher.h"
#include "tariff/managertarifeform.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"
#include "tariff/tariffenv.h"
#include "tools/toolwindows.h"
#include "windows/aboutform.h"
#include "windows/osform.h"
#include "windows/whatsnewform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>

namespace {
const QString kWindowClass = QStringLiteral("TWirepennyMF");
constexpr int kStartTrimDelayMs = 3000;
} // namespace

WirepennyApp::WirepennyApp(const CommandLine &commandLine, ShellConnections *connections)
    : m_commandLine(commandLine), m_exit(m_connections)
{
    m_connections.setTarget(connections);
    m_injectedConnections = connections != nullptr;
    m_exit.saveOptions = [this] {
        // An exit while the options window is open keeps the values it was shown with.
        if (m_options)
            m_options->discardIfOpen();
        SaveSettings();
    };
    m_exit.closeDatabase = [this] {
        if (m_database)
            m_database->close();
    };
}

WirepennyApp::~WirepennyApp()
{
    // The hooks point into this object; the dial-up layer's own stay as they are.
    ConnectionHooks &h = Hooks();
    h.database = nullptr;
    h.balloon = nullptr;
    h.hideBalloon = nullptr;
    h.trayHint = nullptr;
    h.playSound = nullptr;
    h.rebuildConnectMenus = nullptr;
    h.updateMenuImages = nullptr;
    h.resetDisplay = nullptr;
    h.applyGraphMode = nullptr;
    h.statusBar = nullptr;
    h.requestExchangeRate = nullptr;
    h.trafficDisplay = nullptr;
    h.showConnected = nullptr;
    h.planUpdate = nullptr;
    h.rateDisplay = nullptr;
    h.minimizeMainWindow = nullptr;
    h.restoreMainWindow = nullptr;
    h.recomputeStatistics = nullptr;
    h.refreshAllocatedCost = nullptr;
    h.connectionTick = nullptr;
    h.connectPasswordPrompt = nullptr;
    SetPasswordPresenter({});
    h.onlineStatusWindow = nullptr;
    m_connections.setTarget(nullptr);
    m_dialup.reset();
    if (SharedDatabase() == m_database.get())
        SetSharedDatabase(nullptr);
    if (m_periodSums)
        SetPeriodSums(nullptr);
}

int WirepennyApp::start()
{
    m_channel = std::make_unique<InstanceChannel>(kWindowClass);
    if (!m_channel->listen()) {
        // Another instance came up meanwhile: behave as a second instance.
        if (m_commandLine.action == CommandLine::Action::Dial)
            InstanceChannel::send(kWindowClass, {WM_DIAL_CONNECTION, m_commandLine.index});
        return 0;
    }
    connect(m_channel.get(), &InstanceChannel::dialRequested, this, &WirepennyApp::dialRequest);
    connect(m_channel.get(), &InstanceChannel::closeRequested, this, &WirepennyApp::closeRequest);
    return startWithoutChannel();
}

int WirepennyApp::startWithoutChannel()
{
    // A first start finds the demo plans.
    EnsureUserPlans();
    createResidentWindows();
    if (!runStartupRoutine())
        return m_startStatus;
    if (m_showMainOnStart) {
        m_main->show();
        displayTick();
        // Without a window manager nothing ever becomes active; the window shown at start
        // stands for the first activation.
        startFirstRunTrigger();
    } else if (!ShellTray::available()) {
        // No notification area to come back from: a hidden start would leave the program out of
        // reach, so it starts minimized on the taskbar instead.
        m_main->showMinimized();
    }
    // A report the last crash left is offered once the start is over.
    QTimer::singleShot(0, this, [] { OfferOldestReport(); });
    return Continue;
}

void WirepennyApp::createResidentWindows()
{
    // The main window first; the others follow in their fixed order as they come to exist:
    // online status, options (loads the options and applies the stored language), dialing
    // window (loads the connection list), database, database options, programs launched on
    // connect, reminder, reminder reached, password prompt, information popup, countdown,
    // clock synchronizer.
    m_main = std::make_unique<TWirepennyMF>();
    m_commands = new ShellCommands(m_main.get(), m_main->menuBar(), m_connections);
    m_main->setMainPopup(m_commands->mainPopup());
    m_main->setGraphPopup(m_commands->graphPopup());
    m_tray = new ShellTray(m_main.get(), m_commands->trayPopup());
    m_tray->setSummarySource([this] {
        return m_connections.isOnline() ? onlineSummary()
                                        : offlineSummary(DisplayStatistics(), Clock::now()).text();
    });
    wireCommands();
    InstallHelpKey(m_main.get());
    // The allowance labels, the "Disconnect..." menu, the countdown and the information popup.
    LimitWidgets limitWidgets;
    limitWidgets.disconnectButton = m_main->button("btnAutodeconectare");
    limitWidgets.remaining = m_main->label("lbAutodeconectare");
    limitWidgets.todayButton = m_main->button("btnCSAlocat");
    limitWidgets.totalButton = m_main->button("btnCTAlocat");
    limitWidgets.todayLabel = m_main->label("lbCSAlocat");
    limitWidgets.totalLabel = m_main->label("lbCTAlocat");
    m_limits = new LimitWindowLayer(limitWidgets, m_main.get());
    for (const char *b : {"btnAutodeconectare", "btnCSAlocat", "btnCTAlocat"})
        m_main->button(b)->setEnabled(true);

    // The online status window comes second; it follows the option store once that is loaded.
    m_os = std::make_unique<TOSForm>();
    m_os->setDisconnectAction(m_commands->action("acDeconectare"));
    connect(m_os.get(), &TOSForm::toggleRequested, this, &WirepennyApp::toggleOnlineStatus);
    // The options and the stored language; the options window is built when first opened. The
    // defaults that depend on the screen need its size first.
    SupplyScreenMetricsFromPrimaryScreen();
    LoadSettings();
    LanguageSwitch::set(LanguageSwitch::stored());
    m_limits->setOpenOptions([this] { options()->showOptions(QStringLiteral("tabDeconectare")); });
    switchLanguage(LanguageSwitch::current() == Language::Romanian);
    // The dialing window with the dial-up service and the connection list comes fourth.
    if (!m_injectedConnections) {
        m_dialup = std::make_unique<DialupLayer>();
        if (m_dialup->available())
            m_connections.setTarget(m_dialup.get());
    }
    // The database window opens the table; until it exists the shell holds it.
    m_database = std::make_unique<ConnectionDatabase>();
    if (m_database->open() != DbOpenResult::Failed) {
        SetSharedDatabase(m_database.get());
        m_periodSums = std::make_unique<DatabasePeriodSums>(*m_database);
        SetPeriodSums(m_periodSums.get());
    }
    // Seam: the remaining resident windows follow here in their order; the password prompt is
    // made for each request.
    m_tools = new ToolWindows(m_main.get());
    m_tools->clockWasSet = [this] {
        // Our own move of the clock: the online connection re-reads it once, and the jump
        // watch takes the new time as its base instead of reporting it again.
        m_clockWatch = ClockJumpWatch();
        if (IsMetered())
            MeteredConnection().ClockChanged();
    };
    m_commands->setHandler("acSincronizare", [this] { m_tools->openTimeSync(); });
    m_commands->setHandler("acProgramePornireOnline", [this] { m_tools->openPrograms(); });
    m_commands->setHandler("acReminder", [this] { m_tools->openReminders(); });
    connect(m_main.get(), &TWirepennyMF::whoIsClicked, m_tools, &ToolWindows::openIpWindow);
    m_tools->dialLog = [this](const QString &line) {
        if (m_dialup)
            m_dialup->dialer().appendLog(line);
    };
    InstallPasswordPresenter();
    installConnectionHooks();
    InstallConnectionLimits();
    m_tools->installHooks();

    m_main->setCloseQuery([this] {
        switch (m_exit.closeQuery()) {
        case ExitRules::Outcome::Minimize:
            minimizeCommand();
            return false;
        case ExitRules::Outcome::RefusedDialing:
        case ExitRules::Outcome::Refused:
            return false;
        case ExitRules::Outcome::Close:
            quit(0);
            return true;
        }
        return false;
    });
    connect(m_main.get(), &TWirepennyMF::minimizeClicked, this, &WirepennyApp::minimizeCommand);
    connect(m_main.get(), &TWirepennyMF::aboutClicked, this, [this] {
        if (QAction *about = m_commands->action("acDespre"); about->isEnabled())
            about->trigger();
    });
    connect(m_main.get(), &TWirepennyMF::systemMinimized, this, [this] {
        // The window manager's minimize: to the tray without a sound, where there is one.
        if (ShellTray::available() && m_tray->isEnabled())
            hideToTray();
    });
    connect(m_tray, &ShellTray::leftClicked, this, [this] {
        if (mainHidden())
            showFromTray();
        else
            minimizeCommand();
    });
    connect(m_tray, &ShellTray::middleClicked, this, [this] {
        if (QAction *db = m_commands->action("acDB"); db->isEnabled())
            db->trigger();
    });

    // The session manager's commit-data request may still be cancelled, and the program must not
    // end there: it only saves. SIGTERM and SIGHUP (logout, shutdown) take the system-ending path.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [](QSessionManager &) { SaveSettings(); });
    }
    m_term = new TermSignal(this);
    connect(m_term, &TermSignal::received, this, [this](int) { systemEnding(); });
}

void ReloadEditedPlan(const QString &plan)
{
    TConnections *list = ConnectionList();
    if (plan.isEmpty() || !list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        TConnection &c = list->Items(i);
        if (c.Tariff && c.Tariff->PlanName().compare(plan, Qt::CaseInsensitive) == 0)
            c.Tariff->AssignPlan(c.Tariff->PlanName());
    }
}

void WirepennyApp::wireCommands()
{
    ShellCommands &c = *m_commands;
    c.setHandler("acMinimizare", [this] { minimizeCommand(); });
    c.setHandler("popShow", [this] { showFromTray(); });
    c.setHandler("acIesire", [this] {
        if (!m_tools || !m_tools->exitBlocked())
            exitCommand();
    });
    // Exit is disabled while the clock synchronizer asks for the time or sets the clock.
    c.setEnabledRule("acIesire", [this] { return !m_tools || !m_tools->exitBlocked(); });
    c.setHandler("acOptiuni", [this] { options()->showOptions(); });
    c.setHandler("acLangEnglish", [this] { switchLanguage(false); });
    c.setHandler("acLangRomana", [this] { switchLanguage(true); });
    c.setHandler("acDeconectare", [this] {
        if (m_connections.isOnline()) {
            if (!Settings().getBool(QStringLiteral("ConfirmareLaDeconectare")) ||
                AskQuestion(MainText("ID_SURE_YOU_WANT_TO_DISCONNECT"), true))
                m_connections.hangUp();
        } else if (m_connections.isDialing()) {
            m_connections.cancelDialing();
        }
    });
    c.onConnectChosen = [this](int i) {
        if (m_connections.isOnline()) {
            if (!AskWarning(MainText("ID_ONLINE_DISCONNECT"), false))
                return;
            m_connections.hangUp();
        }
        if (i >= 0 && i < m_connections.count())
            m_connections.showDialWindow(i);
    };
    c.onGraphModeChosen = [this](int mode) {
        if (Settings().getInt(QStringLiteral("GraphMain")) == mode)
            return;
        Settings().setInt(QStringLiteral("GraphMain"), mode);
        m_main->applyGraphMode(GraphMode(mode), m_connections.isOnline() ? &m_traffic : nullptr);
    };
    // The plan editor is a program of its own: offered while it is beside this one; a failed
    // start says why.
    // Editors run on their own and outlive the windows that start them; when one ends, every
    // connection whose plan it edited loads the plan again, online or not.
    m_editors = new EditorLauncher(this);
    SetPlanEditorLauncher(m_editors);
    connect(m_editors, &EditorLauncher::finished, this,
            [](const QString &path) { ReloadEditedPlan(PlanNameOfFile(path)); });
    c.setHandler("acEditorTarife", [this] {
        QString error;
        if (!m_editors->launch({}, &error))
            MsgError(error);
    });
    c.setEnabledRule(
        "acEditorTarife", [] { return !Paths::editorProgram().isEmpty(); }, true);
    c.setHandler("acManagerTarife", [this] { ShowPlanManager(m_main.get()); });
    // Both windows are modal and made anew each time; a request while one is open is ignored.
    c.setHandler("acCeEsteNou", [this] { TWhatsNewForm::open(m_main.get()); });
    c.setHandler("acOS", [this] { toggleOnlineStatus(); });
    c.setHandler("acDB", [this] { ShowDatabaseWindow(false, m_main.get()); });
    c.setHandler("acStatistica", [this] { ShowStatistics(Clock::now(), m_main.get()); });
    // Mails to the maker go to the desktop's mail program; without one nothing is said.
    c.setHandler("acScrieBug", [] {
        OpenDocument(MailtoUrl(Endpoints::supportAddress(), MakerMailSubject(MainText("ID_BUG"))),
                     false);
    });
    c.setEnabledRule("acScrieBug", [] { return true; });
    c.setHandler("acScrieFeature", [] {
        OpenDocument(
            MailtoUrl(Endpoints::supportAddress(), MakerMailSubject(MainText("ID_SUGGESTION"))),
            false);
    });
    c.setEnabledRule("acScrieFeature", [] { return true; });
    // The check asked for by the user reports a failed fetch; the one on connect does not.
    c.setHandler("acUpdate", [this] {
        if (m_update)
            m_update->check(true);
    });
    c.setEnabledRule("acUpdate", [] { return true; });
    // Help for the window in front; F1 in the other windows reaches it through the help key.
    c.setHandler("acAjutor", [this] {
        QWidget *active = QApplication::activeWindow();
        ShowHelp(active ? active : m_main.get());
    });
    c.setEnabledRule("acAjutor", [] { return true; });
    c.setHandler("acDespre",
                 [this] { TAboutForm::open(m_commands->action("acUpdate"), m_main.get()); });
    // The set-up wizard: the first run opens it, "Set-up wizard..." and the options' defaults
    // open it again.
    openFirstRunWizard = [this] { openSetupWizard(); };
    c.setHandler("acPrimaPornire", [this] { openSetupWizard(); });
    c.setHandler("acManagerConexiuni", [this] { openConnectionManager(m_main.get()); });
}

TOptionsForm *WirepennyApp::options()
{
    if (m_options)
        return m_options;
    m_options = new TOptionsForm(m_main.get(), TOptionsForm::SettingsLoad::AlreadyLoaded);
    m_options->setWindowFlag(Qt::Window);
    m_options->applySettings = [this] { applySettings(); };
    m_options->openFirstRunWizard = [this] {
        if (openFirstRunWizard)
            openFirstRunWizard();
    };
    m_options->onlineStatusVisible = [this] { return m_os->isVisible(); };
    m_options->connectionManager = [this] { openConnectionManager(m_options); };
    m_options->showOnlineStatus = [this](bool show) { setOnlineStatusVisible(show); };
    m_options->programsLaunched = [this] { m_tools->openPrograms(); };
    return m_options;
}

void WirepennyApp::openSetupWizard()
{
    TPrimaPornireForm::Links links;
    if (QAction *plans = m_commands->action("acManagerTarife"); plans->isEnabled())
        links.planManager = [plans](QWidget *) { plans->trigger(); };
    links.connectionManager = [this](QWidget *parent) { openConnectionManager(parent); };
    links.connectionProperties = [](const QString &entry) {
        return ShowConnectionProperties(entry, TPrimaPornireForm::current());
    };
    TPrimaPornireForm *form = TPrimaPornireForm::Open(std::move(links), m_main.get());
    connect(form, &TPrimaPornireForm::applied, this, &WirepennyApp::setupApplied,
            Qt::UniqueConnection);
}

void WirepennyApp::openConnectionManager(QWidget *parent)
{
    // The plan manager is offered from it once that window exists.
    std::function<void(QWidget *)> plans;
    if (QAction *manager = m_commands->action("acManagerTarife"); manager->isEnabled())
        plans = [manager](QWidget *) { manager->trigger(); };
    if (OpenConnectionManager(parent, std::move(plans)))
        statusTextUpdate();
}

void WirepennyApp::setupApplied()
{
    // The options window, when open, shows the new levels.
    for (const char *level : {"LimitaRosie", "LimitaGalbena", "LimitaSesiune"})
        Settings().WriteToControl(QString::fromLatin1(level));
    statusTextUpdate();
    m_commands->rebuildConnectMenus();
}

bool WirepennyApp::runStartupRoutine()
{
    TOptionsOptions &opt = Settings();
    // Without a dial-up service the user was told (ID_NO_RAS); the program ends.
    if (m_dialup && !m_dialup->available()) {
        m_quitRequested = true;
        return false;
    }
    // 1. Command line.
    switch (m_commandLine.action) {
    case CommandLine::Action::Reset:
        ResetSettingsFromCommandLine();
        m_quitRequested = true;
        return false;
    case CommandLine::Action::DesktopAdd:
    case CommandLine::Action::DesktopRemove:
        if (TConnections *list = ConnectionList()) {
            if (m_commandLine.action == CommandLine::Action::DesktopAdd)
                CreateAllDesktopShortcuts(*list);
            else
                DeleteAllDesktopShortcuts(*list);
        }
        m_quitRequested = true;
        return false;
    case CommandLine::Action::Dial: {
        const int index = m_commandLine.index;
        QTimer::singleShot(0, this, [this, index] { dialRequest(index); });
        break;
    }
    case CommandLine::Action::None:
    case CommandLine::Action::Help: // answered by the program entry
    case CommandLine::Action::Version:
    case CommandLine::Action::BadOption:
        break;
    }
    // 2. Without the connection table the program ends; the opening reported why.
    if (!m_database || !m_database->isOpen()) {
        m_quitRequested = true;
        return false;
    }
    // 3. Start hidden in the tray unless this is the first run.
    m_showMainOnStart = !opt.getBool(QStringLiteral("PornireTray")) ||
                        opt.getBool(QStringLiteral("PornirePrimaData"));
    // 4. Tray set-up: the tray icon needs no protocol choice here.
    // 5. The start-up password; refused, the program ends with status 1.
    if (!StartAllowed()) {
        m_quitRequested = true;
        m_startStatus = 1;
        return false;
    }
    // 6. Connect menus, statistics, offline display, display options, status text, tray on.
    m_commands->rebuildConnectMenus();
    DisplayStatistics().Compute(true, Clock::now());
    resetDisplay();
    applyDisplayOptions();
    m_main->setStatusText(offlineStatusText());
    m_tray->setEnabled(true);
    // 7.-8. Modem and connection checks, when a dial-up service is there.
    if (DialupService *service = Hooks().service) {
        checkModem(*service);
        if (m_connections.listReady() && m_connections.count() == 0) {
            const QString why = service->notice();
            MsgWarning(why.isEmpty()
                           ? MainText("ID_NO_DIALUP_CONN_SET")
                           : MainText("ID_NO_DIALUP_CONN_SET") + QStringLiteral("\n\n") + why);
            if (service->runNewEntryWizard() && ConnectionList())
                ConnectionList()->Reload();
        }
    }
    m_started = true;
    // 9. Display tick, run once at once.
    m_displayTicker =
        std::make_unique<SecondTicker>(SecondTicker::Display, [this] { displayTick(); });
    m_displayTicker->start();
    displayTick();
    if (m_dialup)
        m_dialup->startWatchTicker();
    // 10. Invoicing summary trigger.
    const TDateTime now = Clock::now();
    if (invoicingSummaryDue(opt.getDateTime(QStringLiteral("UltimaDeschidereDB")),
                            InvoicingPeriodStart(now), now)) {
        opt.setDateTime(QStringLiteral("UltimaDeschidereDB"), dt::dateOf(now));
        // The summary of the period that just ended; it does not hold up the start.
        ShowInvoicingSummary(m_main.get());
    }
    // 11. The reminder check, every 2 s for the rest of the program's life.
    m_tools->startReminderCheck();
    // The first-run trigger waits for the first activation of the program.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        startFirstRunTrigger();
                });
    // 12. What start-up alone needed leaves the working set, once the first windows and the
    // tray icon have been drawn: trimmed before, their code would only be mapped in again.
    QTimer::singleShot(kStartTrimDelayMs, this, [] { WorkingSet::trim(); });
    return true;
}

void WirepennyApp::installConnectionHooks()
{
    // What the registry, the dialer and the metering reach in the shell.
    ConnectionHooks &h = Hooks();
    h.database = m_database && m_database->isOpen() ? m_database.get() : nullptr;
    h.balloon = [this](BalloonKind kind, const QString &title, const QStringList &lines,
                       int seconds, bool sound) {
        if (m_tray->showBalloon(title, lines, kind == BalloonKind::Error, seconds) && sound)
            PlaySoundFile(Paths::soundsFolder() + QStringLiteral("/pop.wav"));
    };
    h.hideBalloon = [this] { m_tray->hideBalloon(); };
    h.trayHint = [this](const QString &hint) { m_tray->setSummary(hint); };
    h.playSound = [](const QString &path) { PlaySoundFile(path); };
    h.rebuildConnectMenus = [this] { m_commands->rebuildConnectMenus(); };
    h.updateMenuImages = [this] { m_commands->updateStates(); };
    h.resetDisplay = [this] { resetDisplay(); };
    h.applyGraphMode = [this] {
        m_main->applyGraphMode(GraphMode(m_commands->graphMode()),
                               m_connections.isOnline() ? &m_traffic : nullptr);
    };
    h.statusBar = [this](const QString &text) { m_main->setStatusText(text); };
    // A fetch loads the network and TLS libraries for a moment; what they needed for it leaves
    // the working set once it ends, as start-up's does.
    if (!m_rates) {
        m_rates = std::make_unique<ExchangeRateUpdater>();
        connect(m_rates.get(), &ExchangeRateUpdater::finished, this, [] { WorkingSet::trim(); });
    }
    m_rates->install();
    if (!m_update) {
        m_update = std::make_unique<UpdateCheck>();
        connect(m_update.get(), &UpdateCheck::finished, this, [] { WorkingSet::trim(); });
    }
    m_update->install();
    h.onlineStatusWindow = [this](bool show) { setOnlineStatusVisible(show); };
    h.trafficDisplay = [this](TConnection &c) {
        TrafficView t;
        t.sentTotal = qint64(c.BytesSent);
        t.receivedTotal = qint64(c.BytesReceived);
        t.sentLast = c.SentPerSecond;
        t.receivedLast = c.ReceivedPerSecond;
        t.secondsOnline = c.OnlineSeconds();
        t.connectSpeedBps = c.ConnectSpeed;
        t.peakSum = c.MaxSpeed;
        t.peakSent = c.MaxSendSpeed;
        t.peakReceived = c.MaxReceiveSpeed;
        trafficUpdate(t);
    };
    h.showConnected = [this](TConnection &c) { showConnected(c.EntryName, c.ConnectionStart()); };
    h.planUpdate = [this](TTarif &plan) { planTick(plan); };
    h.rateDisplay = [this](TTarif &plan) { m_main->setStatusText(plan.RateText(Clock::now())); };
    h.minimizeMainWindow = [this] { hideToTray(); };
    h.restoreMainWindow = [this] { showFromTray(); };
    h.refreshAllocatedCost = [this] { m_limits->refreshAllowanceLabels(); };
    h.connectionTick = [this](TConnection &) { m_limits->updateRemaining(); };
    h.connectPasswordPrompt = [] { return ConnectAllowed(); };
    h.recomputeStatistics = [this](TDateTime moment) {
        DisplayStatistics().Compute(true, moment);
        if (!m_connections.isOnline())
            resetDisplay();
    };
}

void WirepennyApp::applyDisplayOptions()
{
    const TOptionsOptions &opt = Settings();
    m_main->setGraphColours(
        ColourFromOption(opt.getInt(QStringLiteral("CuloareSendMainGraph"))),
        ColourFromOption(opt.getInt(QStringLiteral("CuloareReceiveMainGraph"))));
    m_commands->setGraphMode(opt.getInt(QStringLiteral("GraphMain")));
    m_limits->refreshAllowanceLabels();
    m_os->applySettings();
    m_os->applyGraphMode(m_connections.isOnline() ? &m_traffic : nullptr);
}

void WirepennyApp::toggleOnlineStatus()
{
    setOnlineStatusVisible(!m_os->isVisible());
}

void WirepennyApp::setOnlineStatusVisible(bool visible)
{
    if (visible != m_os->isVisible()) {
        if (visible)
            m_os->show(); // a tool window: no taskbar button, even with the main window hidden
        else
            m_os->hide();
    }
    m_commands->setOnlineStatusVisible(visible);
}

void WirepennyApp::applySettings()
{
    applyDisplayOptions();
    m_main->applyGraphMode(GraphMode(m_commands->graphMode()),
                           m_connections.isOnline() ? &m_traffic : nullptr);
    // An online connection follows the new limits and keep-alive at once.
    if (IsMetered())
        RearmFromSettings(MeteredConnection());
}

void WirepennyApp::displayTick()
{
    // A moved wall clock is our time-change message: the metered connection resynchronizes.
    if (m_clockWatch.check() && IsMetered())
        MeteredConnection().ClockChanged();
    const bool online = m_connections.isOnline();
    // A new day (or invoicing period): the display statistics follow before anything reads them,
    // and the offline display shows the new day's figures.
    const TDateTime now = Clock::now();
    if (dt::dateOf(DisplayStatistics().Moment) != dt::dateOf(now)) {
        DisplayStatistics().Compute(true, now);
        if (!online)
            resetDisplay();
    }
    const qint64 sent = online ? m_traffic.sentLast : 0;
    const qint64 received = online ? m_traffic.receivedLast : 0;
    m_main->displayTick(stateImageIndex(online, sent, received));
    if (online)
        m_tray->setPicture(trayPictureIndex(true, m_totalLevel, sent, received), m_bandColor);
    else if (m_tray->pictureIndex() != 13)
        m_tray->setPicture(13);
    m_limits->displayTick();
    m_tray->summaryTick();
    // Menus bring their commands up to date as they open; the window's shortcuts need them
    // current while it shows, and a connection coming or going changes them.
    const bool dialing = m_connections.isDialing();
    const bool changed = online != m_statesOnline || dialing != m_statesDialing;
    if (changed || !mainHidden()) {
        m_statesOnline = online;
        m_statesDialing = dialing;
        m_commands->updateStates(!changed);
    }
}

QString WirepennyApp::onlineSummary() const
{
    // The plan's figures of the latest tick (a hidden main window does not set its labels).
    const auto text = [this](const char *name) {
        if (m_viewValid) {
            if (qstrcmp(name, "lbDurataConexiune") == 0)
                return m_view.duration;
            if (qstrcmp(name, "lbCostConexiune") == 0)
                return m_view.connectionCost;
            if (qstrcmp(name, "lbCostTotal") == 0)
                return m_view.totalCostText;
        }
        return m_main->label(name)->text();
    };
    const auto line = [](const char *id, const QString &value) {
        return QStringLiteral("%1: %2").arg(MainText(id), value);
    };
    const QStringList lines = {
        m_connectionName + QStringLiteral(" (") + text("lbDurataConexiune") + QLatin1Char(')'),
        line("ID_CONNECTION_COST", text("lbCostConexiune")),
        line("ID_TOTAL_COST", text("lbCostTotal")),
        QString(),
        line("ID_ONLINE_TIME", FormatDuration(m_elapsed + DisplayStatistics().PeriodDuration)),
        QString(),
        line("ID_TODAY_ALLOCATED_COST_REMAINED", text("lbCSAlocat")),
        line("ID_TOTAL_ALLOCATED_COST_REMAINED", text("lbCTAlocat")),
    };
    return lines.join(QLatin1Char('\n'));
}

void WirepennyApp::resetDisplay()
{
    const TStats &stats = DisplayStatistics();
    m_traffic = {};
    m_viewValid = false;
    m_totalCost = stats.PeriodCostMA;
    m_totalLevel = CostLevel::Green;
    m_bandColor = QColor();
    m_elapsed = 0;
    m_connectionName.clear();
    m_main->resetDisplay(stats.CostText(0, true), stats.CostText(stats.PeriodCostMA, true));
    m_os->resetDisplay(displayDigits(0, stats.DecimalsMA),
                       displayDigits(stats.PeriodCostMA, stats.DecimalsMA),
                       FormatDuration(stats.PeriodDuration));
    m_limits->refreshAllowanceLabels();
    if (m_tray->pictureIndex() != 13)
        m_tray->setPicture(13);
}

void WirepennyApp::refreshStatistics()
{
    DisplayStatistics().Compute(true, Clock::now());
    if (m_connections.isOnline())
        return; // the next plan tick shows the new period cost
    resetDisplay();
}

void WirepennyApp::showConnected(const QString &name, TDateTime start)
{
    m_connectionName = name;
    m_main->showConnected(name, DayNames().value(dt::dayOfWeek(start)).left(2) +
                                    QStringLiteral(", ") + FormatTimeOfDay(start));
}

void WirepennyApp::planTick(TTarif &plan)
{
    const TOptionsOptions &opt = Settings();
    const TStats &stats = DisplayStatistics();
    CostLimits limits;
    limits.sessionLimitOn = opt.getBool(QStringLiteral("LimitaCostSesiune"));
    limits.dailyAllowance = plan.ConnectionCostLimit;
    limits.todayCostBefore = stats.TodayCostMA;
    limits.totalLimitOn = opt.getBool(QStringLiteral("LimitaCostTotal"));
    limits.yellow = opt.getReal(QStringLiteral("LimitaGalbena"));
    limits.red = opt.getReal(QStringLiteral("LimitaRosie"));
    m_view = planTickView(plan, stats.PeriodCostMA, limits);
    m_viewValid = true;
    const PlanTickView &view = m_view;
    m_totalCost = view.totalCost;
    m_totalLevel = view.totalLevel;
    m_elapsed = plan.Duration();
    int r = 0, g = 0, b = 0;
    m_bandColor =
        planColorToRgb(plan.ColorAt(plan.CurrentMoment()), &r, &g, &b) ? QColor(r, g, b) : QColor();
    m_main->showPlanTick(view);
    m_os->showPlanTick(view, FormatDuration(m_elapsed + stats.PeriodDuration));
    m_limits->refreshAllowanceLabels();
}

void WirepennyApp::trafficUpdate(const TrafficView &traffic)
{
    m_traffic = traffic;
    m_main->showTraffic(traffic, GraphMode(m_commands->graphMode()));
    m_os->showTraffic(traffic);
}

void WirepennyApp::checkModem(DialupService &service)
{
    // Only entries that dial need a modem: metered links (a hotspot) do not.
    bool someDial = false;
    for (const QString &name : service.entries()) {
        DialupEntry entry;
        someDial = someDial || (service.readEntry(name, &entry) && entry.dialUp);
    }
    if (!someDial && !service.entries().isEmpty())
        return;
    const QList<DialupDevice> devices = service.devices();
    for (const DialupDevice &d : devices)
        if (IsModemType(d.type))
            return;
    // No modem: an error balloon only; the program runs on.
    if (Hooks().balloon)
        Hooks().balloon(BalloonKind::Error, MainText("ID_NO_MODEM_INSTALLED"),
                        {MainText("ID_NO_MODEM_INSTALLED1"), QString(),
                         MainText("ID_NO_MODEM_INSTALLED2"), MainText("ID_NO_MODEM_INSTALLED3")},
                        20, true);
}

void WirepennyApp::startFirstRunTrigger()
{
    if (m_firstRun.running() || m_firstRunTimer)
        return;
    m_firstRun.activated();
    m_firstRunTimer = new QTimer(this);
    m_firstRunTimer->setInterval(1000);
    connect(m_firstRunTimer, &QTimer::timeout, this, &WirepennyApp::firstRunTick);
    m_firstRunTimer->start();
}

void WirepennyApp::firstRunTick()
{
    // Nothing to offer on a later start: the trigger has nothing left to do.
    if (!Settings().getBool(QStringLiteral("PornirePrimaData"))) {
        if (m_firstRunTimer)
            m_firstRunTimer->stop();
        return;
    }
    int visible = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The tray icon of an X11 notification area is a window of Qt's own: not one of ours.
    for (const QWidget *w : windows)
        if (w->isVisible() && w->isWindow() && !(w->windowType() == Qt::Popup) &&
            !(w->windowType() == Qt::ToolTip) && !w->inherits("QSystemTrayIconSys"))
            ++visible;
    if (!m_firstRun.tick(visible, m_main->isVisible(), m_os->isVisible()))
        return;
    if (m_firstRunTimer)
        m_firstRunTimer->stop();
    TOptionsOptions &opt = Settings();
    if (!opt.getBool(QStringLiteral("PornirePrimaData")))
        return;
    if (openFirstRunWizard) {
        // The wizard is offered once: its opening clears the flag, stored at once.
        openFirstRunWizard();
        if (!opt.getBool(QStringLiteral("PornirePrimaData")))
            SaveSettings();
        return;
    }
    // Without a wizard the first run is over here; stored at once, so the next start honours
    // "PornireTray" even when this one does not end through Exit.
    opt.setBool(QStringLiteral("PornirePrimaData"), false);
    SaveSettings();
}

bool WirepennyApp::mainHidden() const
{
    return !m_main->isVisible() || m_main->isMinimized();
}

void WirepennyApp::hideToTray()
{
    if (!m_main->isVisible())
        return;
    if (ShellTray::available() && m_tray->isEnabled())
        m_main->hide();
    else if (!m_main->isMinimized())
        m_main->showMinimized(); // no notification area: the taskbar is the place to find it
    m_commands->updateStates();
    WorkingSet::trim();
}

void WirepennyApp::showFromTray()
{
    if (!mainHidden())
        return;
    playEventSound("IncarcaSunetLaMaximizare", "FisierSunetLaMaximizare", "restore.wav");
    m_main->showNormal();
    m_main->raise();
    m_main->activateWindow();
    displayTick();
}

void WirepennyApp::minimizeCommand()
{
    playEventSound("IncarcaSunetLaMinimizare", "FisierSunetLaMinimizare", "minimize.wav");
    hideToTray();
}

void WirepennyApp::exitCommand()
{
    m_exit.requestExit();
    m_main->close();
}

void WirepennyApp::systemEnding()
{
    if (m_tools)
        m_tools->systemEnding();
    m_exit.requestSystemEnd();
    m_main->close();
}

void WirepennyApp::closeRequest()
{
    // The stopper: end at once, no question, no hang-up, no closing steps.
    quit(0);
}

void WirepennyApp::dialRequest(int index)
{
    // An index outside the list, a list being loaded or a connection online: ignored.
    if (!acceptDialRequest(m_connections, index))
        return;
    m_connections.showDialWindow(index);
}

void WirepennyApp::switchLanguage(bool romanian)
{
    const Language language = romanian ? Language::Romanian : Language::English;
    LanguageSwitch::set(language);
    LanguageSwitch::store(language);
    m_commands->action(romanian ? "acLangRomana" : "acLangEnglish")->setChecked(true);
    if (m_started)
        statusTextUpdate();
}

void WirepennyApp::statusTextUpdate()
{
    // Online: the metered plan's price text of the current band; dialing: the dial's progress.
    if (m_connections.isOnline()) {
        if (IsMetered() && MeteredConnection().Tariff)
            m_main->setStatusText(MeteredConnection().Tariff->RateText(Clock::now()));
        return;
    }
    if (m_connections.isDialing()) {
        const QString status = m_connections.dialStatus();
        if (!status.isEmpty())
            m_main->setStatusText(status);
        return;
    }
    m_main->setStatusText(offlineStatusText());
}

QString WirepennyApp::offlineStatusText()
{
    // The plan of the first connection that has one loaded; "unknown" only while none has.
    QString plan = MainText("ID_UNKNOWN_TARIFF_PLAN");
    if (TConnections *list = ConnectionList()) {
        for (int i = 0; i < list->Count(); ++i) {
            const TConnection &c = list->Items(i);
            if (c.Tariff && c.Tariff->Loaded()) {
                plan = c.Tariff->Plan().Descriere.isEmpty() ? c.Tariff->PlanName()
                                                            : c.Tariff->Plan().Descriere;
                break;
            }
        }
    }
    return QStringLiteral("%1 (%2)").arg(MainText("ID_OFFLINE"), plan);
}

void WirepennyApp::playEventSound(const char *switchOption, const char *fileOption,
                                  const char *defaultFile)
{
    const TOptionsOptions &opt = Settings();
    PlayEventSound(opt.getBool(QString::fromLatin1(switchOption)),
                   opt.getString(QString::fromLatin1(fileOption)),
                   QString::fromLatin1(defaultFile));
}

void WirepennyApp::quit(int status)
{
    m_quitRequested = true;
    emit quitWith(status);
    if (QCoreApplication::instance())
        QCoreApplication::exit(status);
}
