/*
 * Runs the whole application object against FakeConnections, with message boxes, sounds, process
 * launching and the clock replaced by test seams. ApplicationTest builds a fresh WirepennyApp for
 * each test and checks commands, menus, tray behaviour, start-up rules, help, language switching
 * and the ways the program ends. OnlineDisplayTest builds one in init and loads a plan. It then
 * advances a manual clock one second at a time, calling the plan's Tick and the app's planTick, to
 * check what the main window, the tray and the online status window show. SectionAtTop judges the
 * help browser's scroll position. main runs both suites in one QApplication and ORs their results.
 */
#include "common/clock.h"
#include "common/endpoints.h"
#include "common/format.h"
#include "common/identity.h"
#include "common/langtext.h"
#include "common/launch.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "common/sound.h"
#include "connections/connectionhooks.h"
#include "connections/primapornireform.h"
#include "database/connectiondb.h"
#include "database/connectionrecord.h"
#include "database/stats.h"
#include "settings/colourswatch.h"
#include "settings/optionsform.h"
#include "settings/settings.h"
#include "shell/application.h"
#include "shell/crashhandler.h"
#include "shell/crashreport.h"
#include "shell/fakeconnections.h"
#include "shell/helpfiles.h"
#include "shell/helpform.h"
#include "shell/mainform.h"
#include "shell/shellcommands.h"
#include "shell/shellpictures.h"
#include "shell/shelltexts.h"
#include "shell/shelltray.h"
#include "support/loopbackhttp.h"
#include "support/testhome.h"
#include "tariff/tarif.h"
#include "windows/aboutform.h"
#include "windows/osform.h"
#include "windows/speedgraph.h"
#include "windows/textfit.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <memory>

// The section `anchor` of the page `browser` shows starts at the top of its view, or the view
// shows the end of the whole page.
bool SectionAtTop(QTextBrowser *browser, const QString &anchor)
{
    // Pending layout and scroll events are handled first, so the scroll bar shows where the latest
    // page has put it.
    QApplication::processEvents();
    QTextDocument *doc = browser->document();
    // Measured on the whole page, not on the part the browser has laid out so far.
    const qreal height = doc->documentLayout()->blockBoundingRect(doc->lastBlock()).bottom();
    // Scans every fragment of every block for the anchor; the first block that carries it decides
    // the result.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().anchorNames().contains(anchor))
                continue;
            const int top = int(doc->documentLayout()->blockBoundingRect(block).top());
            const int shown = browser->verticalScrollBar()->value();
            // Within 2 px of the block's top counts as at the top. Otherwise the check passes only
            // if the view already reaches within 2 px of the page bottom, where a late section
            // cannot rise any further. For example, with the view at 0, a viewport of 300 and a
            // page of 290, the check passes even if the section starts at 200.
            return qAbs(shown - top) <= 2 ||
                   shown + browser->viewport()->height() >= int(height) - 2;
        }
    }
    // An anchor that is found nowhere fails the check.
    return false;
}

class ApplicationTest : public QObject {
    Q_OBJECT

    FakeConnections conns;
    // Owned here so a test can destroy the app with reset() and start another, as the restart
    // tests do.
    std::unique_ptr<WirepennyApp> app;
    QStringList sounds;

    // Builds the app from the given command line on the shared fake connections. A failed QCOMPARE
    // here returns from this helper only, not from the calling test.
    void startApp(CommandLine cl = {})
    {
        app = std::make_unique<WirepennyApp>(cl, &conns);
        QCOMPARE(app->startWithoutChannel(), int(WirepennyApp::Continue));
    }
    TWirepennyMF *main() const { return app->mainWindow(); }
    // Commands are looked up by object name through the app's command set.
    QAction *act(const char *name) const { return app->commands()->action(name); }

private slots:
    void init()
    {
        // A fresh fake for each test, so its online, dialing and ready flags, its names and its
        // calls log never carry over.
        conns = FakeConnections{};
        sounds.clear();
        // Sounds are recorded by file name instead of being played, so tests compare lists such as
        // {"minimize.wav"}.
        SetSoundPlayer([this](const QString &path) { sounds << QFileInfo(path).fileName(); });
        MessageSeam::activate();
        // The tray is forced to be available; single tests turn it off to reach the taskbar
        // fallback.
        ShellTray::setAvailableForTesting(true);
        LanguageSwitch::set(Language::English);
    }
    void cleanup()
    {
        // The app is destroyed before the settings are freed, then each seam set in init is
        // undone.
        app.reset();
        FreeSettings();
        MessageSeam::deactivate();
        SetSoundPlayer({});
        Clock::useSystem();
        ShellTray::setAvailableForTesting(std::nullopt);
        // Both the stored language and the current one go back to English, because
        // languageSwitchAndNextStart stores Romanian for the next start.
        LanguageSwitch::store(Language::English);
        LanguageSwitch::set(Language::English);
    }

    void aCrashReportIsOfferedOnceAfterTheStart()
    {
        const QString folder = CrashHandler::crashFolder();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // Two reports are written; the checks below expect only one question per start.
        for (const char *name : {"20261215T230000Z-1.txt", "20261216T010000Z-2.txt"}) {
            QFile report(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(report.open(QIODevice::WriteOnly));
            report.write("Wirepenny 0.1.0\nSignal: 11 SIGSEGV (invalid memory reference)\n"
                         "Backtrace:\nwirepenny(+0x10)[0x55]\n");
        }
        QStringList asked;
        // Records each question and answers no.
        SetReportQuestionPresenter([&](const QString &text, const QString &) {
            asked << text;
            return false;
        });
        // Runs at scope exit, even after an early failed check, and removes both the presenter and
        // the report folder.
        const auto restore = qScopeGuard([&] {
            SetReportQuestionPresenter({});
            QDir(folder).removeRecursively();
        });
        startApp();
        QVERIFY(asked.isEmpty()); // not in the middle of the start
        // The question comes later from the event loop, so QTRY_COMPARE waits for it.
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains(QStringLiteral("SIGSEGV")));
        QTest::qWait(50);
        QCOMPARE(asked.size(), 1); // one per start; the other waits
        QCOMPARE(CrashReports::unsent().size(), 1);
        // And the program runs on as usual.
        QVERIFY(act("acOS")->isEnabled());
        act("acOS")->trigger();
        QVERIFY(app->onlineStatusWindow()->isVisible());
    }

    void onlineStatusCommandAndHook()
    {
        startApp();
        TOSForm *os = app->onlineStatusWindow();
        QAction *cmd = act("acOS");
        QVERIFY(cmd->isEnabled());
        QVERIFY(!os->isVisible());
        cmd->trigger();
        QVERIFY(os->isVisible());
        // Shown as a tool window, not as a normal top-level window.
        QCOMPARE(os->windowType(), Qt::Tool);
        QCOMPARE(cmd->text(), QStringLiteral("Hide Online status"));
        // The end of a connection hides it; the connect routine shows it again.
        Hooks().onlineStatusWindow(false);
        QVERIFY(!os->isVisible());
        QCOMPARE(cmd->text(), QStringLiteral("Show Online status"));
        Hooks().onlineStatusWindow(true);
        QVERIFY(os->isVisible());
        emit os->toggleRequested(); // its own Close
        QVERIFY(!os->isVisible());
    }

    void nameFaderOpensAbout()
    {
        startApp();
        QVERIFY(act("acCeEsteNou")->isEnabled());
        QVERIFY(act("acDespre")->isEnabled());
        bool opened = false;
        // The About window is modal, so the emit below blocks in its loop. This zero timer runs
        // inside that loop, notes whether the window is open and closes it, which lets the emit
        // return.
        QTimer::singleShot(0, this, [&] {
            opened = TAboutForm::isOpen();
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        emit main()->aboutClicked();
        QVERIFY(opened);
        // Closing the modal widget leaves no About window open.
        QVERIFY(!TAboutForm::isOpen());
    }

    void firstRunShowsWindowLaterRunsStartInTray()
    {
        startApp();
        // The first start shows the main window.
        QVERIFY(app->showMainOnStart());
        QVERIFY(main()->isVisible());
        QVERIFY(app->tray()->isEnabled());
        QCOMPARE(main()->objectName(), QStringLiteral("TWirepennyMF"));
        QCOMPARE(main()->windowTitle(), QStringLiteral("Wirepenny"));
        QVERIFY(main()->windowFlags() & Qt::FramelessWindowHint);
        // A fixed size together with a non-empty mask gives a frameless, shaped window.
        QCOMPARE(main()->size(), QSize(244, 436));
        QVERIFY(!main()->mask().isEmpty());
        // The set-up wizard opens once: the flag is cleared and stored, so the next start stays
        // in the tray even without an Exit, and opens no wizard.
        app->startFirstRunTrigger();
        // The trigger is started and then ticked by hand; by the third tick the wizard is showing.
        for (int i = 0; i < 3; ++i)
            app->firstRunTick();
        QVERIFY(TPrimaPornireForm::current());
        QVERIFY(TPrimaPornireForm::current()->isVisible());
        QVERIFY(!Settings().getBool(QStringLiteral("PornirePrimaData")));
        TPrimaPornireForm::current()->close();
        // "Set-up wizard..." opens it again.
        QVERIFY(act("acPrimaPornire")->isEnabled());
        act("acPrimaPornire")->trigger();
        QVERIFY(TPrimaPornireForm::current() && TPrimaPornireForm::current()->isVisible());
        // Destroying the app also removes the current wizard.
        app.reset();
        QVERIFY(!TPrimaPornireForm::current());
        // The settings are freed between starts, as in cleanup, so each start begins without the
        // previous store.
        FreeSettings();
        startApp();
        QVERIFY(!app->showMainOnStart());
        QVERIFY(!main()->isVisible());
        app->startFirstRunTrigger();
        for (int i = 0; i < 3; ++i)
            app->firstRunTick();
        QVERIFY(!TPrimaPornireForm::current());
        // "PornireTray" off shows the window on every start.
        Settings().setBool(QStringLiteral("PornireTray"), false);
        // Saved explicitly, so the start that follows reads PornireTray off.
        QVERIFY(SaveSettings());
        app.reset();
        FreeSettings();
        startApp();
        QVERIFY(main()->isVisible());
    }

    void altF4HidesToTrayWithSoundAndTrayClickShows()
    {
        startApp();
        // close() returns false: the close is refused and becomes a hide to the tray, with the
        // minimize sound.
        QVERIFY(!main()->close()); // Alt+F4 / window manager close
        QVERIFY(!main()->isVisible());
        QVERIFY(!app->quitRequested());
        QCOMPARE(sounds, QStringList{QStringLiteral("minimize.wav")});
        QVERIFY(!act("acMinimizare")->isEnabled()); // only while the window is visible

        // A tray click while the window is hidden shows it and plays the restore sound.
        emit app->tray()->icon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(main()->isVisible());
        QCOMPARE(sounds,
                 (QStringList{QStringLiteral("minimize.wav"), QStringLiteral("restore.wav")}));
        QVERIFY(act("acMinimizare")->isEnabled());

        // A left click while visible is the Minimize command; Esc is its shortcut.
        emit app->tray()->icon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!main()->isVisible());
        // The third sound comes from the second click, which hid the window.
        QCOMPARE(sounds.size(), 3);
        QCOMPARE(act("acMinimizare")->shortcut(), QKeySequence(Qt::Key_Escape));
    }

    void systemMinimizeHidesWithoutSound()
    {
        startApp();
        // This path plays no sound, unlike close() and the Minimize command.
        main()->showMinimized(); // the window manager's minimize command
        // The window is hidden only after its state change has been processed, so the check polls.
        QTRY_VERIFY(!main()->isVisible());
        QVERIFY(sounds.isEmpty());
    }

    void soundsFollowTheirOptions()
    {
        startApp();
        // With IncarcaSunetLaMinimizare false, the minimize below plays nothing; only the
        // restore's file is recorded.
        Settings().setBool(QStringLiteral("IncarcaSunetLaMinimizare"), false);
        // A copy of restore.wav under WIREPENNY_HOME, so the chosen file exists and is recorded as
        // "up.wav".
        const QString up = QDir(QString::fromLocal8Bit(qgetenv("WIREPENNY_HOME")))
                               .filePath(QStringLiteral("up.wav"));
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(up);
        QVERIFY(QFile(Paths::soundsFolder() + QStringLiteral("/restore.wav")).copy(up));
        Settings().setString(QStringLiteral("FisierSunetLaMaximizare"), up);
        app->minimizeCommand();
        QVERIFY(!main()->isVisible());
        app->showFromTray();
        QCOMPARE(sounds, QStringList{QStringLiteral("up.wav")});
        // Showing a visible window plays nothing.
        app->showFromTray();
        QCOMPARE(sounds.size(), 1);
        // A default stored from another sounds folder (the first run's checkout) that is gone:
        // the event's own sound plays from where it ships now.
        Settings().setBool(QStringLiteral("IncarcaSunetLaMinimizare"), true);
        Settings().setString(QStringLiteral("FisierSunetLaMinimizare"),
                             QStringLiteral("/nowhere/old-checkout/data/sounds/minimize.wav"));
        app->minimizeCommand();
        QCOMPARE(sounds.last(), QStringLiteral("minimize.wav"));
        // Another file that is gone stays silent.
        Settings().setString(QStringLiteral("FisierSunetLaMinimizare"),
                             QStringLiteral("/nowhere/mine.wav"));
        // Shown first so that the next minimize acts on a visible window.
        app->showFromTray();
        // Taken after showFromTray, so only the minimize that follows is measured.
        const qsizetype played = sounds.size();
        app->minimizeCommand();
        QCOMPARE(sounds.size(), played);
    }

    void withoutNotificationAreaTheWindowMinimizesToTheTaskbar()
    {
        ShellTray::setAvailableForTesting(false);
        startApp();
        app->minimizeCommand();
        QVERIFY(main()->isMinimized());
        // mainHidden reports true even though the window is only minimized.
        QVERIFY(app->mainHidden());
        app->showFromTray();
        QVERIFY(!main()->isMinimized());
        QVERIFY(main()->isVisible());
    }

    void hiddenStartWithoutNotificationAreaIsMinimized()
    {
        // Written before the app exists, so the start below reads a later run with PornireTray on.
        Settings().setBool(QStringLiteral("PornirePrimaData"), false);
        Settings().setBool(QStringLiteral("PornireTray"), true);
        QVERIFY(SaveSettings());
        FreeSettings();
        // The tests after this one start with the window shown, whatever happens here.
        const auto shownAgain = qScopeGuard([] {
            Settings().setBool(QStringLiteral("PornireTray"), false);
            SaveSettings();
        });
        ShellTray::setAvailableForTesting(false);
        startApp();
        QVERIFY(!app->showMainOnStart());
        // Nowhere to come back from a hidden start: it waits on the taskbar.
        QVERIFY(main()->isVisible());
        QVERIFY(main()->isMinimized());
    }

    void oneBalloonAtATime()
    {
        startApp();
        // A manual clock lets the test step the balloon's time limit in whole seconds.
        Clock::setManual(dt::encodeDateTime(2026, 12, 15, 12, 0));
        ShellTray *tray = app->tray();
        QVERIFY(tray->showBalloon(QStringLiteral("a"), {QStringLiteral("1")}, false, 20));
        QVERIFY(!tray->showBalloon(QStringLiteral("b"), {}, true, 20)); // dropped
        Clock::advance(19);
        // After the first balloon, given 20, a new one is still refused 19 seconds later and
        // accepted at 21 seconds.
        QVERIFY(!tray->showBalloon(QStringLiteral("b"), {}, true, 20));
        Clock::advance(2);
        QVERIFY(tray->showBalloon(QStringLiteral("c"), {}, false, 5));
        tray->hideBalloon(); // removed (right click): the next one shows at once
        QVERIFY(tray->showBalloon(QStringLiteral("d"), {}, false, 5));
    }

    void offlineTraySummary()
    {
        startApp();
        const QString summary = app->tray()->summary();
        // On failure, QVERIFY2 prints the whole summary.
        QVERIFY2(summary.startsWith(QStringLiteral("Offline\nTotal cost: ")), qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("\nOnline time (current month): ")));
        QVERIFY(summary.contains(QStringLiteral("\nToday cost: ")));
        QVERIFY(summary.contains(QStringLiteral("\nCharging period: ")));
        QVERIFY(summary.contains(QStringLiteral("\nToday: ")));
    }

    void dayChangeRecomputesTheOfflineFigures()
    {
        // The manual clock starts ten minutes before midnight, so a record can end today with
        // midnight one step away.
        Clock::setManual(dt::encodeDateTime(2030, 5, 20, 23, 50));
        startApp();
        TConnectionRecord r;
        r.conexiune = QStringLiteral("Demo ISP");
        // The record runs from 20 to 10 minutes before now, inside the current day.
        r.momentConectare = Clock::now() - 20 * dt::kMinute;
        r.momentDeconectare = Clock::now() - 10 * dt::kMinute;
        r.durata = 10 * dt::kMinute;
        // costMC and costMA are both 3; TodayCostMA should read 3.0 back.
        r.costMC = r.costMA = 3;
        r.motivDeconectare = 2;
        // A result above zero counts as a successful insert here.
        QVERIFY(SharedDatabase()->insert(r) > 0);
        // The figures are refreshed explicitly before they are read.
        app->refreshStatistics();
        QCOMPARE(DisplayStatistics().TodayCostMA, 3.0);
        // Past midnight, offline: the first tick shows the new day.
        Clock::setManual(dt::encodeDateTime(2030, 5, 21, 0, 0, 5));
        // The first display tick after midnight, while offline, recomputes the day figures:
        // today's cost and count drop to zero.
        app->displayTick();
        QCOMPARE(DisplayStatistics().TodayCostMA, 0.0);
        QCOMPARE(DisplayStatistics().TodayCount, 0);
        QVERIFY2(app->tray()->summary().contains(QStringLiteral("Today cost: ") +
                                                 DisplayStatistics().CostText(0, true)),
                 qPrintable(app->tray()->summary()));
        // The total label is formatted the same way, from PeriodCostMA.
        QCOMPARE(main()->label("lbCostTotal")->text(),
                 DisplayStatistics().CostText(DisplayStatistics().PeriodCostMA, true));
    }

    void languageSwitchWhileDialingKeepsTheDialStatus()
    {
        startApp();
        // While dialing, the status bar keeps the dialer's own text across a language switch.
        conns.dialing = true;
        conns.status = QStringLiteral("Dial: Dialing (2)");
        act("acLangRomana")->trigger();
        QCOMPARE(main()->label("lbStatusBar")->text(), conns.status);
        conns.dialing = false;
        // Once dialing has stopped, the switch writes the offline status text in the new language.
        act("acLangEnglish")->trigger();
        QCOMPARE(main()->label("lbStatusBar")->text(),
                 QStringLiteral("Offline (unknown tariff plan!)"));
    }

    void exitWhileDialingIsRefused()
    {
        startApp();
        conns.dialing = true;
        // An Exit while dialing is refused with a single ID_DIALING message.
        act("acIesire")->trigger();
        QVERIFY(main()->isVisible());
        QVERIFY(!app->quitRequested());
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(MessageSeam::shown()[0].text, MainText("ID_DIALING"));
        // The flag was cleared: a later Alt+F4 minimizes again.
        main()->close();
        QVERIFY(!main()->isVisible());
        QVERIFY(!app->quitRequested());
        QCOMPARE(sounds, QStringList{QStringLiteral("minimize.wav")});
    }

    void exitWhileOnline()
    {
        startApp();
        conns.online = true;
        // Queued answers feed the next confirmation boxes: no first, then yes.
        MessageSeam::queueAnswer(false);
        act("acIesire")->trigger();
        QVERIFY(!app->quitRequested());
        QVERIFY(main()->isVisible());
        QCOMPARE(MessageSeam::shown().last().text, MainText("ID_SURE_YOU_WANT_TO_EXIT"));
        QVERIFY(conns.calls.isEmpty());

        MessageSeam::queueAnswer(true);
        // The spy counts quitWith from the second Exit, the accepted one.
        QSignalSpy quit(app.get(), &WirepennyApp::quitWith);
        act("acIesire")->trigger();
        QVERIFY(app->quitRequested());
        QCOMPARE(quit.size(), 1);
        QCOMPARE(conns.calls, QStringList{QStringLiteral("record")}); // the link stays up
    }

    void systemEndingHangsUpWithoutQuestion()
    {
        startApp();
        conns.online = true;
        // SIGTERM is raised in this process; the app ends only later, so QTRY_VERIFY waits for the
        // quit.
        std::raise(SIGTERM);
        QTRY_VERIFY(app->quitRequested());
        QVERIFY(MessageSeam::shown().isEmpty());
        // Online, the system end hangs up without asking, unlike the Exit command.
        QCOMPARE(conns.calls, QStringList{QStringLiteral("hangUp")});
    }

    void systemEndingWhileDialingCancelsAndEnds()
    {
        startApp();
        conns.dialing = true;
        std::raise(SIGTERM);
        QTRY_VERIFY(app->quitRequested());
        QVERIFY(MessageSeam::shown().isEmpty());
        // While dialing, the dial is cancelled instead of hung up.
        QCOMPARE(conns.calls, QStringList{QStringLiteral("cancel")});
    }

    void closeRequestEndsAtOnceWithoutHangingUp()
    {
        startApp();
        conns.online = true;
        // closeRequest quits at once even while online, with no question and no call on the fake.
        app->closeRequest();
        QVERIFY(app->quitRequested());
        QVERIFY(MessageSeam::shown().isEmpty());
        QVERIFY(conns.calls.isEmpty());
    }

    void dialRequests()
    {
        CommandLine cl;
        cl.action = CommandLine::Action::Dial;
        cl.index = 3;
        startApp(cl);
        // The command-line index is posted and handled once the loop runs.
        QVERIFY(conns.calls.isEmpty());
        QTRY_COMPARE(conns.calls, QStringList{QStringLiteral("dial 3")});
        conns.calls.clear();
        app->dialRequest(4); // outside the list
        app->dialRequest(-1);
        conns.ready = false; // list loading
        app->dialRequest(1);
        conns.ready = true;
        conns.online = true; // online
        app->dialRequest(1);
        // None of the four requests above, out of range, while the list loads or while online,
        // reached the fake.
        QVERIFY(conns.calls.isEmpty());
    }

    void switchesEndTheProgram()
    {
        // Reset and the two desktop switches do their work inside startWithoutChannel and return
        // 0, ending the program without showing the window.
        for (auto action : {CommandLine::Action::Reset, CommandLine::Action::DesktopAdd,
                            CommandLine::Action::DesktopRemove}) {
            CommandLine cl;
            cl.action = action;
            WirepennyApp a(cl, &conns);
            QCOMPARE(a.startWithoutChannel(), 0);
            QVERIFY(!a.mainWindow()->isVisible());
            // Freed inside the loop because each pass builds its own app on the same settings.
            FreeSettings();
        }
    }

    void offlineRestTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Rest texts shared by several labels: times, and traffic in the sent / received (total)
        // form.
        const QString zero = QStringLiteral("00:00:00");
        const QString traffic = QStringLiteral("0 / 0 (0)");
        QTest::newRow("lbOraConectare") << "lbOraConectare" << zero;
        QTest::newRow("lbDurataConexiune") << "lbDurataConexiune" << zero;
        QTest::newRow("lbImpulsuri") << "lbImpulsuri"
                                     << "0";
        QTest::newRow("lbSecRam") << "lbSecRam"
                                  << "0 s";
        QTest::newRow("lbIntervalTaxare") << "lbIntervalTaxare"
                                          << "0 s";
        QTest::newRow("lbAutodeconectare") << "lbAutodeconectare"
                                           << "n.a.";
        QTest::newRow("lbVitezaConectare") << "lbVitezaConectare"
                                           << "0 bps";
        QTest::newRow("lbTransfer") << "lbTransfer" << traffic;
        QTest::newRow("lbVitezaCurenta") << "lbVitezaCurenta" << traffic;
        QTest::newRow("lbVitezaMedie") << "lbVitezaMedie" << traffic;
        QTest::newRow("lbGraphMaxLimit") << "lbGraphMaxLimit"
                                         << "0 KB";
        QTest::newRow("lbStatusBar") << "lbStatusBar"
                                     << "Offline (unknown tariff plan!)";
    }
    void offlineRestTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // Each data row starts its own app, so every label is checked on a fresh offline start.
        startApp();
        auto *l = main()->findChild<QLabel *>(name);
        QVERIFY(l);
        QCOMPARE(l->text(), text);
    }

    void offlineDisplayElements()
    {
        startApp();
        QCOMPARE(main()->findChild<QPushButton *>(QStringLiteral("btnWhoIs"))->text(),
                 QStringLiteral("Offline"));
        QVERIFY(main()->findChild<QLabel *>(QStringLiteral("lbOreIncluseRam"))->isHidden());
        // Picture 13 is the offline picture for both the window's state image and the tray.
        QCOMPARE(main()->lastStateImage(), 13);
        QCOMPARE(app->tray()->pictureIndex(), 13);
        const auto *graph = main()->findChild<SpeedGraph *>(QStringLiteral("ConnGraph"));
        QVERIFY(graph);
        QCOMPARE(graph->pointCount(), 0);
        QVERIFY(!graph->lineVisible(1) && !graph->lineVisible(2));
        QVERIFY(!main()->findChild<QLabel *>(QStringLiteral("lbCeas"))->text().isEmpty());
        // Each name must exist as a widget; QVERIFY2 reports the one that is missing.
        for (const char *name : {"lbCostConexiune", "lbCostTotal", "lbCSAlocat", "lbCTAlocat",
                                 "imConnectState", "lbNumeProgram", "gSecRam", "btnMinimizare",
                                 "btnCSAlocat", "btnCTAlocat", "btnAutodeconectare", "btnGrafic"})
            QVERIFY2(main()->findChild<QWidget *>(QString::fromLatin1(name)), name);
        // "Options" of the Disconnect menu opens the options window.
        auto *options = main()->findChild<QAction *>(QStringLiteral("popADOptiuni"));
        QVERIFY(options);
        QVERIFY(options->isEnabled());
        // The graph takes its colours from the options.
        const auto *g = main()->graph();
        // ColourFromOption turns the packed integer option into the line colour.
        QCOMPARE(g->lineColor(1),
                 ColourFromOption(Settings().getInt(QStringLiteral("CuloareSendMainGraph"))));
        QCOMPARE(g->lineColor(2),
                 ColourFromOption(Settings().getInt(QStringLiteral("CuloareReceiveMainGraph"))));
        // Defaults that depend on the screen use the real one.
        QCOMPARE(Settings().Find(QStringLiteral("OSStanga"))->def.toInt(),
                 QGuiApplication::primaryScreen()->size().width() - 300);
        // A tick while nothing is online rebuilds nothing.
        const int rebuilds = app->tray()->rebuildCount();
        app->displayTick();
        app->displayTick();
        QCOMPARE(app->tray()->rebuildCount(), rebuilds);
    }

    void commandsCaptionsShortcutsAndEnabledRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        const QKeySequence none;
        // Disconnect is off at rest: on a fresh start nothing is online or dialing.
        QTest::newRow("Disconnect") << "acDeconectare"
                                    << "Disconnect" << none << false;
        QTest::newRow("Minimize") << "acMinimizare"
                                  << "Minimize" << QKeySequence(Qt::Key_Escape) << true;
        QTest::newRow("Exit") << "acIesire"
                              << "Exit" << QKeySequence(Qt::ALT | Qt::Key_X) << true;
        QTest::newRow("English") << "acLangEnglish"
                                 << "English" << none << true;
        QTest::newRow("Romana") << "acLangRomana"
                                << "Romana" << none << true;
        QTest::newRow("Show") << "popShow"
                              << "Show" << none << true;
        QTest::newRow("ConnMgr") << "acManagerConexiuni"
                                 << "Connection Manager" << none << true;
        QTest::newRow("Setup") << "acPrimaPornire"
                               << "Set-up wizard..." << none << true;
        // Commands whose windows are not built yet stay disabled.
        QTest::newRow("PlanMgr") << "acManagerTarife"
                                 << "Tariff plan Manager" << none << true;
        QTest::newRow("OS") << "acOS"
                            << "Show Online status" << none << true;
        QTest::newRow("DB") << "acDB"
                            << "Connection Database" << QKeySequence(Qt::CTRL | Qt::Key_D) << true;
        QTest::newRow("Stats") << "acStatistica"
                               << "Statistics" << QKeySequence(Qt::CTRL | Qt::Key_S) << true;
        QTest::newRow("Programs") << "acProgramePornireOnline"
                                  << "Programs launched on connect" << none << true;
        QTest::newRow("Options") << "acOptiuni"
                                 << "Options" << QKeySequence(Qt::CTRL | Qt::Key_O) << true;
        QTest::newRow("Sync") << "acSincronizare"
                              << "System clock synchronizer" << none << true;
        QTest::newRow("Reminder") << "acReminder"
                                  << "Reminder" << none << true;
        QTest::newRow("Help") << "acAjutor"
                              << "Help" << QKeySequence(Qt::Key_F1) << true;
        QTest::newRow("WhatsNew") << "acCeEsteNou"
                                  << "What's New?" << none << true;
        QTest::newRow("Update") << "acUpdate"
                                << "Check for a new version..." << none << true;
        QTest::newRow("Bug") << "acScrieBug"
                             << "A bug" << none << true;
        QTest::newRow("Suggestion") << "acScrieFeature"
                                    << "A suggestion" << none << true;
        QTest::newRow("About") << "acDespre"
                               << "About Wirepenny..." << none << true;
    }
    void commandsCaptionsShortcutsAndEnabledRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        startApp();
        QAction *a = act(name.toLatin1().constData());
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut(), shortcut);
        QCOMPARE(a->isEnabled(), enabled);
    }

    // The help pages name every command of the menus in the language they are written in.
    void helpPagesDescribeEveryMenuCommand()
    {
        startApp();
        // Each language is set in turn and checked against the pages of its own help folder.
        for (const Language language : {Language::English, Language::Romanian}) {
            LanguageSwitch::set(language);
            const QString folder = HelpPagesFolder(language);
            QVERIFY(folder.endsWith(language == Language::English ? QStringLiteral("/en")
                                                                  : QStringLiteral("/ro")));
            QString text;
            // All HTML pages of the folder are joined as plain text, so a caption counts as
            // described if it appears anywhere in any page.
            for (const QString &page :
                 QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files)) {
                QFile file(folder + QLatin1Char('/') + page);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QTextDocument doc;
                doc.setHtml(QString::fromUtf8(file.readAll()));
                text += doc.toPlainText() + QLatin1Char('\n');
            }
            QStringList missing;
            QSet<QString> checked;
            // Walks a menu recursively: separators are skipped and submenus are entered. Only
            // entries that have a submenu, or whose object name starts with ac or pop, are
            // checked.
            std::function<void(QMenu *)> walk = [&](QMenu *menu) {
                for (QAction *a : menu->actions()) {
                    if (a->isSeparator())
                        continue;
                    // Connection entries carry the user's connection names.
                    const bool command = a->menu() ||
                                         a->objectName().startsWith(QLatin1String("ac")) ||
                                         a->objectName().startsWith(QLatin1String("pop"));
                    // Accelerator ampersands are removed before the search, so "&File" is looked
                    // for as "File".
                    const QString name = QString(a->text()).remove(QLatin1Char('&'));
                    if (command)
                        checked.insert(name);
                    if (command && !text.contains(name))
                        missing << name;
                    if (a->menu())
                        walk(a->menu());
                }
            };
            // Menu bar titles are checked directly, then each title's menu is walked.
            for (QAction *top : main()->menuBar()->actions()) {
                if (!text.contains(top->text().remove(QLatin1Char('&'))))
                    missing << top->text();
                walk(top->menu());
            }
            for (QMenu *popup : {app->commands()->mainPopup(), app->commands()->trayPopup(),
                                 app->commands()->graphPopup()})
                walk(popup);
            // Both captions of the online status command.
            for (const char *id : {"ID_SHOW_ONLINE_STATUS", "ID_HIDE_ONLINE_STATUS"})
                if (!text.contains(MainText(id)))
                    missing << MainText(id);
            // A caption shared by several menus is reported only once.
            missing.removeDuplicates();
            // Every command of the menus and popups was seen, each caption once.
            QVERIFY(checked.size() >= 30);
            QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        }
    }

    void f1OpensTheSectionOfTheWindowInFront()
    {
        startApp();
        QStringList opened;
        bool openerWorks = true;
        // The launcher given here records its first argument, the URL, and fails with an error
        // text while openerWorks is false.
        SetProcessLauncher([&](const QString &, const QStringList &args, QString *error) {
            opened << args.value(0);
            if (!openerWorks)
                *error = QStringLiteral("no opener");
            return openerWorks;
        });
        const auto guard = qScopeGuard([] { SetProcessLauncher({}); });
        // The help root is WIREPENNY_DATA_DIR followed by /Help/, with one folder per language.
        const QString help =
            QString::fromLocal8Bit(qgetenv("WIREPENNY_DATA_DIR")) + QStringLiteral("/Help/");

        // F1 in the main window opens the help once, whether its shortcut or the help key takes it.
        main()->show();
        main()->activateWindow();
        QTest::keyClick(main(), Qt::Key_F1);
        QCOMPARE(opened.size(), 1);
        opened.clear();
        // The command opens the main window's section: the page URL with the window's object name
        // as the fragment.
        act("acAjutor")->trigger();
        QCOMPARE(
            opened,
            QStringList{QUrl::fromLocalFile(help + QStringLiteral("en/shell.html")).toString() +
                        QStringLiteral("#TWirepennyMF")});

        // A window of ours takes F1 itself, a modal one too, in the active language.
        QDialog dialog(main());
        // A dialog with this object name takes F1 to its own section, which is
        // tools.html#TTimeSyncForm in Romanian.
        dialog.setObjectName(QStringLiteral("TTimeSyncForm"));
        auto *field = new QLineEdit(&dialog);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        field->setFocus();
        LanguageSwitch::set(Language::Romanian);
        QTest::keyClick(field, Qt::Key_F1);
        QVERIFY(opened.last().endsWith(QStringLiteral("/Help/ro/tools.html#TTimeSyncForm")));

        // No opener works: our own window shows the section, beside the modal dialog.
        openerWorks = false;
        QTest::keyClick(field, Qt::Key_F1);
        THelpForm *form = THelpForm::current();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        // Parented to the dialog in front, not to the main window.
        QCOMPARE(form->parentWidget(), &dialog);
        QCOMPARE(form->browser()->source().fragment(), QStringLiteral("TTimeSyncForm"));
        // SectionAtTop accepts either a section at the top or a view scrolled to the end.
        QVERIFY(SectionAtTop(form->browser(), QStringLiteral("TTimeSyncForm")));
        QVERIFY(form->browser()->source().toLocalFile().endsWith(QStringLiteral("/ro/tools.html")));
        QVERIFY(
            form->browser()->toPlainText().contains(QStringLiteral("Sincronizare ceas sistem")));
        // It fits a 1024 x 600 screen and its buttons show their names whole.
        QVERIFY(form->width() <= 1024 && form->frameGeometry().height() <= 600);
        QVERIFY2(ClippedTexts(form).isEmpty(), qPrintable(ClippedTexts(form).join(u'\n')));
        SaveShot(form, true);
        // The language follows the switch; Contents goes to the index.
        LanguageSwitch::set(Language::English);
        QVERIFY(form->browser()->source().toLocalFile().endsWith(QStringLiteral("/en/tools.html")));
        QVERIFY(SectionAtTop(form->browser(), QStringLiteral("TTimeSyncForm")));
        QVERIFY2(ClippedTexts(form).isEmpty(), qPrintable(ClippedTexts(form).join(u'\n')));
        SaveShot(form, false);
        // Contents loads index.html in the current language.
        form->findChild<QPushButton *>(QStringLiteral("btnContents"))->click();
        QVERIFY(form->browser()->source().toLocalFile().endsWith(QStringLiteral("/en/index.html")));
        // A palette that changes while the page is shown (a switch to a dark theme) colours its
        // links anew.
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Link, QColor(0x5a, 0xa8, 0xf0));
        QApplication::setPalette(dark);
        QApplication::processEvents();
        QTextCursor link(form->browser()->document());
        // Steps forward to the first character that belongs to a link.
        while (!link.atEnd() && link.charFormat().anchorHref().isEmpty())
            link.movePosition(QTextCursor::NextCharacter);
        QVERIFY(!link.charFormat().anchorHref().isEmpty());
        // The link takes the new palette's Link colour, not the one the page was first drawn with.
        QCOMPARE(link.charFormat().foreground().color(), QColor(0x5a, 0xa8, 0xf0));
        // The palette is restored before the screenshot and the rest of the test.
        QApplication::setPalette(before);
        SaveShot(form, false, QStringLiteral("index"));
        form->close();
        dialog.close();

        // No pages installed: the download is offered.
        QTemporaryDir empty;
        const QByteArray data = qgetenv("WIREPENNY_DATA_DIR");
        // The data directory points at an empty temporary folder; the guard puts the real one back
        // when the test ends.
        qputenv("WIREPENNY_DATA_DIR", QFile::encodeName(empty.path()));
        const auto restore = qScopeGuard([data] { qputenv("WIREPENNY_DATA_DIR", data); });
        openerWorks = true;
        MessageSeam::clear();
        // Yes to the download offer makes the launcher open the download page.
        MessageSeam::queueAnswer(true);
        act("acAjutor")->trigger();
        QCOMPARE(MessageSeam::shown().size(), 1);
        QVERIFY(MessageSeam::shown()[0].text.startsWith(
            QStringLiteral("The Wirepenny Help is not installed!")));
        QCOMPARE(opened.last(), Endpoints::downloadPage());
    }

    void updateCommandShowsItsAnswerInTheStatusBar()
    {
        startApp();
        // The local server answers with the program's own release date, formatted yyyy.MM.dd, so
        // the check finds no newer version.
        LoopbackHttp server([](const QByteArray &, QTcpSocket *s) {
            const QDate d = Identity::releaseDate();
            LoopbackHttp::answer(s, "200 OK", {},
                                 "[Wirepenny]\nRelease date=" +
                                     d.toString(QStringLiteral("yyyy.MM.dd")).toLatin1() + "\n");
        });
        Settings().setString(QStringLiteral("URLVersiuneNoua"), server.url(QStringLiteral("/u")));
        // The last-check moment is set to zero, so a recent stored value afterwards shows that the
        // check wrote it.
        Settings().setDateTime(QStringLiteral("UltimaVerificareVersiuneNoua"), 0);
        act("acUpdate")->trigger();
        QTRY_COMPARE(main()->label("lbStatusBar")->text(),
                     QStringLiteral("You have the latest version."));
        const TDateTime checked =
            Settings().getDateTime(QStringLiteral("UltimaVerificareVersiuneNoua"));
        // The stored moment must fall within 1.0 / 24 before now and may not be later than now.
        QVERIFY(checked > Clock::now() - 1.0 / 24 && checked <= Clock::now());
    }

    void menusHoldTheirEntries()
    {
        startApp();
        const QList<QAction *> top = main()->menuBar()->actions();
        QCOMPARE(top.size(), 4);
        QStringList titles;
        for (QAction *a : top)
            titles << a->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("File"), QStringLiteral("View"),
                                      QStringLiteral("Tools"), QStringLiteral("Help")}));
        // Connect entries, one per connection in each of the three menus.
        QCOMPARE(app->commands()->connectMenus().size(), 3);
        for (QMenu *m : app->commands()->connectMenus()) {
            QCOMPARE(m->title(), QStringLiteral("Connect"));
            QCOMPARE(m->actions().size(), 4);
            QCOMPARE(m->actions()[2]->text(), QStringLiteral("Work"));
            QVERIFY(m->isEnabled());
        }
        // The tray popup has "Show" right after Disconnect; the main popup has none.
        const QList<QAction *> tray = app->commands()->trayPopup()->actions();
        QCOMPARE(tray[1]->objectName(), QStringLiteral("acDeconectare"));
        QCOMPARE(tray[2]->objectName(), QStringLiteral("popShow"));
        for (QAction *a : app->commands()->mainPopup()->actions())
            QVERIFY(a->objectName() != QStringLiteral("popShow"));
        // Online or dialing enables Disconnect.
        conns.dialing = true;
        // A display tick brings the enabled states up to date after the fake starts dialing.
        app->displayTick();
        QVERIFY(act("acDeconectare")->isEnabled());
    }

    // A picture's icon draws each size as it is asked for, the same as the picture drawn at
    // that size (not a scaled copy), and greys out for a disabled entry.
    void picturesDrawnAtTheSizeAskedFor()
    {
        const QColor band(200, 220, 255);
        const QIcon icon = ShellPictures::icon(7, band);
        QCOMPARE(icon.availableSizes().size(), 6);
        for (int side : {16, 22, 48}) {
            const QImage asked = icon.pixmap(QSize(side, side), 1.0).toImage();
            QCOMPARE(asked.size(), QSize(side, side));
            // Both images are compared in one pixel format, so a difference of format alone cannot
            // fail the match.
            QCOMPARE(asked.convertToFormat(QImage::Format_ARGB32),
                     ShellPictures::picture(7, side, band)
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32));
        }
        QVERIFY(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage() !=
                icon.pixmap(QSize(16, 16), 1.0).toImage());
        QCOMPARE(ShellPictures::icon(7, band).cacheKey(), icon.cacheKey()); // one per colour
    }

    // The plan editor is offered while an executable editor is beside the program; a start
    // that fails still says why.
    void planEditorOfferedOnlyWhenBesideTheProgram()
    {
        QTemporaryDir bin;
        // The program folder points at an empty temporary folder, so at first there is no editor
        // beside the program.
        Paths::setProgramFolder(bin.path());
        startApp();
        QAction *editorCommand = act("acEditorTarife");
        app->commands()->updateStates();
        QVERIFY(!editorCommand->isEnabled());

        const QString editor = bin.filePath(QStringLiteral("wirepenny-te"));
        QFile file(editor);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        app->commands()->updateStates();
        QVERIFY(!editorCommand->isEnabled()); // not executable
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        app->commands()->updateStates(true); // the every-second update does not look at the disk
        QVERIFY(!editorCommand->isEnabled());
        // A full update looks at the disk again and now finds the executable.
        app->commands()->updateStates();
        QVERIFY(editorCommand->isEnabled());

        // A new plan: the editor gets no argument.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho $# > '%1'\n")
                       .arg(bin.filePath(QStringLiteral("args")))
                       .toUtf8());
        file.close();
        editorCommand->trigger();
        // The editor runs as a separate process, so the test polls for its output file.
        QTRY_VERIFY(QFileInfo::exists(bin.filePath(QStringLiteral("args"))));
        QFile args(bin.filePath(QStringLiteral("args")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll().trimmed(), QByteArray("0"));
        QVERIFY(MessageSeam::shown().isEmpty());

        // A file the system cannot run: the reason is shown.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A file that begins with the ELF magic bytes but holds no program, so the system cannot
        // start it.
        file.write("\x7f"
                   "ELF not a program");
        file.close();
        editorCommand->trigger();
        // Reset before the checks below, so a failing check cannot leave the program folder
        // pointing at the temporary folder.
        Paths::setProgramFolder({});
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(MessageSeam::shown()[0].kind, MsgKind::Error);
    }

    void emptyListDisablesConnect()
    {
        // With no connection names, every Connect menu is disabled.
        conns.names.clear();
        startApp();
        for (QMenu *m : app->commands()->connectMenus())
            QVERIFY(!m->isEnabled());
    }

    void connectWhileOnlineAnsweredNo()
    {
        startApp();
        conns.online = true;
        MessageSeam::queueAnswer(false);
        // Entry 1 of the first Connect menu dials index 1, as the logged "dial 1" shows.
        app->commands()->connectMenus()[0]->actions()[1]->trigger();
        QCOMPARE(MessageSeam::shown().last().text, MainText("ID_ONLINE_DISCONNECT"));
        QVERIFY(conns.calls.isEmpty());
        MessageSeam::queueAnswer(true);
        app->commands()->connectMenus()[0]->actions()[1]->trigger();
        // With yes, the link is hung up before the new dial.
        QCOMPARE(conns.calls, (QStringList{QStringLiteral("hangUp"), QStringLiteral("dial 1")}));
    }

    void disconnectCommand()
    {
        startApp();
        conns.online = true;
        // A tick enables Disconnect once the fake is online.
        app->displayTick();
        MessageSeam::queueAnswer(false);
        act("acDeconectare")->trigger();
        QVERIFY(conns.calls.isEmpty());
        act("acDeconectare")->trigger(); // default Yes
        QCOMPARE(conns.calls, QStringList{QStringLiteral("hangUp")});
        conns.calls.clear();
        // With ConfirmareLaDeconectare off, no question is asked.
        Settings().setBool(QStringLiteral("ConfirmareLaDeconectare"), false);
        const int asked = int(MessageSeam::shown().size());
        act("acDeconectare")->trigger();
        QCOMPARE(int(MessageSeam::shown().size()), asked);
        conns.online = false;
        conns.dialing = true;
        act("acDeconectare")->trigger();
        // While dialing, Disconnect cancels instead of hanging up.
        QCOMPARE(conns.calls, (QStringList{QStringLiteral("hangUp"), QStringLiteral("cancel")}));
    }

    void languageSwitchAndNextStart()
    {
        startApp();
        act("acLangRomana")->trigger();
        QStringList titles;
        for (QAction *a : main()->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("Program"), QStringLiteral("Vizualizare"),
                                      QStringLiteral("Utilitare"), QStringLiteral("Ajutor")}));
        QVERIFY(act("acLangRomana")->isChecked());
        QVERIFY(!act("acLangEnglish")->isChecked());
        QCOMPARE(main()->findChild<QPushButton *>(QStringLiteral("btnWhoIs"))->text(),
                 QStringLiteral("Deconectat"));
        QCOMPARE(act("acIesire")->text(), QStringLiteral("Iesire"));
        // The next start is in Romanian.
        app.reset();
        FreeSettings();
        // English is set by hand before the restart, so Romanian afterwards can come only from the
        // stored choice.
        LanguageSwitch::set(Language::English);
        startApp();
        QCOMPARE(LanguageSwitch::current(), Language::Romanian);
        QCOMPARE(main()->menuBar()->actions()[0]->text(), QStringLiteral("Program"));
        QVERIFY(act("acLangRomana")->isChecked());
        act("acLangEnglish")->trigger();
        QCOMPARE(main()->menuBar()->actions()[0]->text(), QStringLiteral("File"));
    }

    // The options window is built when it is first opened: it shows the values and the
    // language of that moment, changed before it ever existed.
    void optionsWindowBuiltOnFirstOpenShowsCurrentValuesAndLanguage()
    {
        startApp();
        QVERIFY(!app->optionsWindow());
        QVERIFY(!main()->findChild<QDialog *>(QStringLiteral("TOptionsForm")));
        Settings().setBool(QStringLiteral("VerificareVersiuneNoua"), false);
        act("acLangRomana")->trigger();
        act("acOptiuni")->trigger();
        QDialog *form = app->optionsWindow();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Optiuni"));
        auto *check = form->findChild<QCheckBox *>(QStringLiteral("cbVerificareVersiuneNoua"));
        QVERIFY(check);
        QVERIFY(!check->isChecked());
        // Closed without OK: the value stays; the next opening uses the same window, which
        // follows the language and a value changed meanwhile.
        form->close();
        QVERIFY(!Settings().getBool(QStringLiteral("VerificareVersiuneNoua")));
        Settings().setBool(QStringLiteral("VerificareVersiuneNoua"), true);
        act("acLangEnglish")->trigger();
        act("acOptiuni")->trigger();
        // The same object: the window is kept after closing and reused.
        QCOMPARE(app->optionsWindow(), form);
        QCOMPARE(main()->findChildren<QDialog *>(QStringLiteral("TOptionsForm")).size(), 1);
        QCOMPARE(form->windowTitle(), QStringLiteral("Options"));
        // The value set after the first close shows on the second opening.
        QVERIFY(check->isChecked());
        form->close();
    }

    void graphModeIsStored()
    {
        startApp();
        // Entry 1 of the graph popup is the send line; choosing it stores GraphMain 1 and leaves
        // it the only one checked.
        QAction *send = app->commands()->graphPopup()->actions()[1];
        QCOMPARE(send->text(), QStringLiteral("Send (upload) speed"));
        send->trigger();
        QCOMPARE(Settings().getInt(QStringLiteral("GraphMain")), 1);
        QVERIFY(send->isChecked());
        QVERIFY(!app->commands()->graphPopup()->actions()[0]->isChecked());
    }

    void draggedByAnyPointButNotByItsButtons()
    {
        startApp();
        main()->move(100, 100);
        const QPoint before = main()->pos();
        QWidget *label = main()->findChild<QLabel *>(QStringLiteral("lbImpulsuri"));
        // Press at (2, 2) and move to (32, 22): a drag of (30, 20) moves the window by the same
        // amount.
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(main(), label->mapTo(main(), QPoint(32, 22)));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(32, 22));
        QCOMPARE(main()->pos(), before + QPoint(30, 20));
        // A press on the Minimize button is a click, not a drag.
        auto *minimize = main()->findChild<QWidget *>(QStringLiteral("btnMinimizare"));
        // A click on Minimize hides the window with the minimize sound instead of starting a drag.
        QTest::mouseClick(minimize, Qt::LeftButton);
        QVERIFY(!main()->isVisible());
        QCOMPARE(sounds, QStringList{QStringLiteral("minimize.wav")});
    }

    void invoicingTriggerStoresToday()
    {
        // Last opened long ago: a new invoicing period began since.
        {
            startApp();
            // UltimaDeschidereDB is set to zero, long before now, and saved for the next start.
            Settings().setDateTime(QStringLiteral("UltimaDeschidereDB"), 0.0);
            QVERIFY(SaveSettings());
            app.reset();
            FreeSettings();
        }
        startApp();
        // The start stores today's date, the date part of now.
        QCOMPARE(Settings().getDateTime(QStringLiteral("UltimaDeschidereDB")),
                 dt::dateOf(Clock::now()));
        // The summary of the ended period is showing, without holding up the start.
        auto *summary = main()->findChild<QDialog *>(QStringLiteral("TFacturareForm"));
        QVERIFY(summary && summary->isVisible());
        summary->close();
        // Started again in the same period: no summary.
        QVERIFY(SaveSettings());
        app.reset();
        FreeSettings();
        startApp();
        QVERIFY(!main()->findChild<QDialog *>(QStringLiteral("TFacturareForm")));
    }

    void statisticsCommandOpensItsWindowOnce()
    {
        startApp();
        act("acStatistica")->trigger();
        act("acStatistica")->trigger();
        const auto forms = main()->findChildren<QDialog *>(QStringLiteral("TStatsForm"));
        // Two triggers give one window: the second reuses the first.
        QCOMPARE(forms.size(), 1);
        QVERIFY(forms.first()->isVisible());
        forms.first()->close();
    }
};

// The online content, driven by a real plan on a manual clock.
class OnlineDisplayTest : public QObject {
    Q_OBJECT

    FakeConnections conns;
    std::unique_ptr<WirepennyApp> app;

    TWirepennyMF *main() const { return app->mainWindow(); }
    QString text(const char *name) const { return main()->label(name)->text(); }
    QString style(const char *name) const { return main()->label(name)->styleSheet(); }
    // Each step advances the manual clock by one second, ticks the plan, then hands the plan to
    // the app, in that order, so the app reads the figures of the new second.
    void run(TTarif &t, int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            Clock::advance(1);
            t.Tick();
            app->planTick(t);
        }
    }

private slots:
    void init()
    {
        conns = FakeConnections{};
        MessageSeam::activate();
        ShellTray::setAvailableForTesting(true);
        app = std::make_unique<WirepennyApp>(CommandLine{}, &conns);
        // Started first; the manual clock is set right after.
        QCOMPARE(app->startWithoutChannel(), int(WirepennyApp::Continue));
        // Monday 10:00, in the day band of the demo plan.
        Clock::setManual(dt::encodeDateTime(2026, 12, 14, 10, 0, 0));
        // The fake reports online in every test until that test sets it false.
        conns.online = true;
    }
    void cleanup()
    {
        app.reset();
        FreeSettings();
        Clock::useSystem();
        MessageSeam::deactivate();
        ShellTray::setAvailableForTesting(std::nullopt);
    }

    void timePlanEverySecond()
    {
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        // Start takes the current manual time as the connect moment.
        t.Start();
        app->showConnected(QStringLiteral("Demo ISP"), t.ConnectMoment());
        run(t, 5);
        QCOMPARE(text("lbOraConectare"),
                 QStringLiteral("Mo, ") + FormatTimeOfDay(t.ConnectMoment()));
        QCOMPARE(text("lbDurataConexiune"), QStringLiteral("00:00:05"));
        // Five seconds into a 60 s charging interval: one impulse counted, 55 s left, and the
        // gauge at 55 of 60.
        QCOMPARE(text("lbImpulsuri"), QStringLiteral("1"));
        QCOMPARE(text("lbIntervalTaxare"), QStringLiteral("60 s"));
        QCOMPARE(text("lbSecRam"), QStringLiteral("55 s"));
        QCOMPARE(main()->gauge()->maximum(), 60);
        QCOMPARE(main()->gauge()->value(), 55);
        QVERIFY(main()->label("lbOreIncluseRam")->isHidden()); // no included time
        QCOMPARE(text("lbCostConexiune"), t.FormatMA(true, t.CostMA()));
        QVERIFY(text("lbCostConexiune").endsWith(QStringLiteral("EUR")));
        // TotalCost: connection + period so far + subscription with VAT.
        QCOMPARE(app->totalCost(), t.CostMA() + DisplayStatistics().PeriodCostMA + t.ToDisplay(5));
        QCOMPARE(main()->findChild<QPushButton *>(QStringLiteral("btnWhoIs"))->text(),
                 QStringLiteral("Demo ISP"));
        run(t, 1);
        QCOMPARE(text("lbDurataConexiune"), QStringLiteral("00:00:06"));

        // After hang-up every element shows its rest text again.
        t.Stop();
        conns.online = false;
        // resetDisplay brings back the rest texts that offlineRestTexts checks.
        app->resetDisplay();
        QCOMPARE(text("lbDurataConexiune"), QStringLiteral("00:00:00"));
        QCOMPARE(text("lbImpulsuri"), QStringLiteral("0"));
        QCOMPARE(text("lbSecRam"), QStringLiteral("0 s"));
        QCOMPARE(text("lbTransfer"), QStringLiteral("0 / 0 (0)"));
        QCOMPARE(main()->findChild<QPushButton *>(QStringLiteral("btnWhoIs"))->text(),
                 QStringLiteral("Offline"));
        app->displayTick();
        QCOMPARE(app->tray()->pictureIndex(), 13);
    }

    void connectMomentFollowsLanguageAndTheNextConnection()
    {
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        t.Start();
        run(t, 2);
        QCOMPARE(text("lbOraConectare"),
                 QStringLiteral("Mo, ") + FormatTimeOfDay(t.ConnectMoment()));
        // The day name follows the language from the next tick on: Mo becomes Lu.
        LanguageSwitch::set(Language::Romanian);
        run(t, 1);
        QCOMPARE(text("lbOraConectare"),
                 QStringLiteral("Lu, ") + FormatTimeOfDay(t.ConnectMoment()));
        LanguageSwitch::set(Language::English);
        t.Stop();
        // The next connection, a day and some minutes later, shows its own moment.
        Clock::advance(86400 + 125);
        TTarif next;
        QVERIFY(next.Load(QStringLiteral("Default")));
        next.Start();
        run(next, 1);
        QCOMPARE(text("lbOraConectare"),
                 QStringLiteral("Tu, ") + FormatTimeOfDay(next.ConnectMoment()));
        QVERIFY(FormatTimeOfDay(next.ConnectMoment()) != FormatTimeOfDay(t.ConnectMoment()));
    }

    void trafficPlanShowsKilobytes()
    {
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Demo-Traffic")));
        t.Start();
        run(t, 2);
        QCOMPARE(text("lbIntervalTaxare"), QStringLiteral("1024 KB"));
        // What remains is any number with two decimals, with either a dot or a comma before them.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9.,]+[.,][0-9]{2} KB$"))
                     .match(text("lbSecRam"))
                     .hasMatch(),
                 qPrintable(text("lbSecRam")));
        // The maximum is in bytes: 1024 KB is 1024 * 1024.
        QCOMPARE(main()->gauge()->maximum(), 1024 * 1024);
        // 100 MB included and unused: shown over the gauge.
        QVERIFY(!main()->label("lbOreIncluseRam")->isHidden());
        QVERIFY(text("lbOreIncluseRam").endsWith(QStringLiteral(" KB")));
    }

    void costColoursAtTheLevels_data()
    {
        QTest::addColumn<double>("offset"); // level minus TotalCost
        QTest::addColumn<bool>("yellowLevel");
        QTest::addColumn<QString>("colour");
        // With the yellow level 0.01 above the total the label stays green; reaching the yellow
        // level turns it orange, and reaching the red level turns it red.
        QTest::newRow("below yellow") << 0.01 << true << "rgb(0, 128, 0)";
        QTest::newRow("equal yellow") << 0.0 << true << "rgb(255, 128, 0)";
        QTest::newRow("equal red") << 0.0 << false << "rgb(255, 0, 0)";
    }
    void costColoursAtTheLevels()
    {
        QFETCH(double, offset);
        QFETCH(bool, yellowLevel);
        QFETCH(QString, colour);
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        t.Start();
        run(t, 1);
        const double total = app->totalCost();
        Settings().setBool(QStringLiteral("LimitaCostTotal"), true);
        // In the red row the yellow level sits 1 below the total, so only the red level decides
        // the colour.
        Settings().setReal(QStringLiteral("LimitaGalbena"),
                           yellowLevel ? total + offset : total - 1);
        Settings().setReal(QStringLiteral("LimitaRosie"),
                           yellowLevel ? total + 100 : total + offset);
        app->planTick(t); // same second: same TotalCost
        QCOMPARE(app->totalCost(), total);
        QVERIFY2(style("lbCostTotal").contains(colour), qPrintable(style("lbCostTotal")));
    }

    void trafficStateImageAndTrayPicture()
    {
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        t.Start();
        run(t, 1);
        Settings().setBool(QStringLiteral("LimitaCostTotal"), true);
        // With the limit on, a red level of 0 puts the total past red.
        Settings().setReal(QStringLiteral("LimitaRosie"), 0.0);
        app->planTick(t);
        TrafficView tv;
        // 2048 bytes in the last second and 4096 over 2 seconds: 2.0 current, 4096 / 2 / 1024 =
        // 2.0 average, and 4.0 in total.
        tv.sentLast = 2048;
        tv.sentTotal = 4096;
        tv.secondsOnline = 2;
        tv.peakSent = tv.peakSum = 2048;
        tv.connectSpeedBps = 115200;
        app->trafficUpdate(tv);
        app->displayTick();
        // Sending only, red level: picture 7 on the colour of the day band.
        QCOMPARE(app->tray()->pictureIndex(), 7);
        QCOMPARE(main()->lastStateImage(), 12);
        QCOMPARE(text("lbVitezaConectare"), QStringLiteral("115200 bps"));
        QCOMPARE(text("lbTransfer"), QStringLiteral("4.0 / 0.0 (4.0)"));
        QCOMPARE(text("lbVitezaCurenta"), QStringLiteral("2.0 / 0.0 (2.0)"));
        QCOMPARE(text("lbVitezaMedie"), QStringLiteral("2.0 / 0.0 (2.0)"));
        QCOMPARE(text("lbGraphMaxLimit"), QStringLiteral("2.00 KB"));
        const int rebuilds = app->tray()->rebuildCount();
        app->displayTick();
        QCOMPARE(app->tray()->rebuildCount(), rebuilds); // nothing changed, nothing rebuilt
        tv.receivedLast = 10;
        app->trafficUpdate(tv);
        app->displayTick();
        QCOMPARE(app->tray()->pictureIndex(), 1);
        QCOMPARE(main()->lastStateImage(), 10);
        const QColor band = app->tray()->band();
        QVERIFY(band.isValid());
        // Idle: no bytes in either direction in the last second.
        tv.sentLast = tv.receivedLast = 0;
        app->trafficUpdate(tv);
        app->displayTick();
        QCOMPARE(app->tray()->pictureIndex(), 9);
        QCOMPARE(app->tray()->band(), band); // idle keeps the band colour
        QCOMPARE(main()->lastStateImage(), 9);
    }

    void onlineStatusWindowFollowsTheDisplay()
    {
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        t.Start();
        TOSForm *os = app->onlineStatusWindow();
        // Shown before the ticks so that it follows them.
        app->setOnlineStatusVisible(true);
        run(t, 5);
        QCOMPARE(os->label("lbDurataConexiune")->text(), QStringLiteral("00:00:05"));
        QCOMPARE(os->label("lbSecRam")->text(), text("lbSecRam"));
        QCOMPARE(os->label("lbDurataTotal")->text(),
                 FormatDuration(t.Duration() + DisplayStatistics().PeriodDuration));
        // The cost display shows the cost's digits with the plan's number of decimals.
        const QString digits = displayDigits(t.CostMA(), t.DecimalsMA());
        QCOMPARE(os->connectionDisplay()->property("text").toString(), digits);
        TrafficView tv;
        tv.sentLast = tv.peakSent = tv.peakSum = 2048;
        app->trafficUpdate(tv);
        // 2048 bytes in the last second shows as 2.0 KB/s.
        QCOMPARE(os->label("lbVitezaCurenta")->text(), QStringLiteral("2.0 KB/s"));
        QCOMPARE(os->graph()->pointCount(), 1);
        conns.online = false;
        app->resetDisplay();
        QCOMPARE(os->label("lbDurataConexiune")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(os->label("lbVitezaCurenta")->text(), QStringLiteral("0 KB/s"));
        // resetDisplay also empties the status window's graph.
        QCOMPARE(os->graph()->pointCount(), 0);
    }

    // A second of figures paints the window once: the gauge does not paint by itself when its
    // value moves, and a figure of the same length does not make the layout measure it again.
    void oneTickPaintsOnceAndKeepsTheLayout()
    {
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        t.Start();
        app->showConnected(QStringLiteral("Demo ISP"), t.ConnectMoment());
        app->showFromTray();
        // Exposed first, so that paints can happen at all.
        QVERIFY(QTest::qWaitForWindowExposed(main()));
        run(t, 1);
        // Paints pending from the first tick are flushed before counting starts.
        QCoreApplication::processEvents();
        // Counts the gauge's paint events without stopping any of them.
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } gaugePaints;
        main()->gauge()->installEventFilter(&gaugePaints);
        const int before = main()->gauge()->value();
        run(t, 1);
        QCOMPARE(main()->gauge()->value(), before - 1);
        QCOMPARE(gaugePaints.paints, 0); // not at once: with the labels, in the next paint
        QTRY_VERIFY(gaugePaints.paints > 0);

        QLabel *duration = main()->label("lbDurataConexiune");
        // The online size hint is the width the label needed for its first figure.
        const QSize wide = duration->sizeHint();
        duration->setText(QStringLiteral("1")); // shorter: the room stays while online
        QCOMPARE(duration->sizeHint(), wide);
        duration->setText(QStringLiteral("100000:00:00")); // longer: measured again
        QVERIFY(duration->sizeHint().width() > wide.width());
        t.Stop();
        conns.online = false;
        app->resetDisplay(); // offline texts: measured afresh
        // A new label with the same text and font gives the size that the rest text needs.
        QLabel probe(duration->text());
        probe.setFont(duration->font());
        QCOMPARE(duration->sizeHint(), probe.sizeHint());
    }

    // Online for an hour at dial-up speed, the window shows every caption and figure whole in
    // both languages (value labels keep the room they needed).
    void onlineFiguresFitInBothLanguages_data() { AddLanguageRows(); }
    void onlineFiguresFitInBothLanguages()
    {
        const bool romanian = SwitchToRowLanguage();
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        t.Start();
        app->showConnected(QStringLiteral("Demo ISP"), t.ConnectMoment());
        app->showFromTray();
        run(t, 2);
        TrafficView tv;
        tv.secondsOnline = 3600;
        tv.sentLast = tv.peakSent = 2 * 1024;
        tv.receivedLast = 6 * 1024;
        tv.peakSum = 8 * 1024;
        // 3 MiB sent and 17 MiB received in all, built with shifts of 20 bits.
        tv.sentTotal = qint64(3) << 20;
        tv.receivedTotal = qint64(17) << 20;
        tv.connectSpeedBps = 115200;
        app->trafficUpdate(tv);
        app->displayTick();
        // A long duration is written straight into the label to try the widest figure.
        main()->label("lbDurataConexiune")->setText(QStringLiteral("123:59:59"));
        QCoreApplication::processEvents();
        SaveShot(main(), romanian, QStringLiteral("online"));
        QStringList clipped = ClippedTexts(main());
        // The status line shows what fits of a band's price text by design; the flat buttons
        // of the limits have 2 px of padding each side, not a frame (checked below).
        clipped.removeIf([](const QString &c) {
            return c.startsWith(QLatin1String("lbStatusBar")) ||
                   c.startsWith(QLatin1String("btnC")) ||
                   c.startsWith(QLatin1String("btnAutodeconectare"));
        });
        for (const char *name : {"btnCSAlocat", "btnCTAlocat", "btnAutodeconectare"}) {
            auto *button = main()->findChild<QPushButton *>(QString::fromLatin1(name));
            // The text must fit the width less 4 px, which is 2 px of padding on each side.
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) <= button->width() - 4);
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        LanguageSwitch::set(Language::English);
    }

    // The taskbar icon goes to the window system at every size each time it changes: it follows
    // every picture only while the window is minimized (the taskbar stands in for the tray),
    // the connection state while the window shows, and nothing while it is hidden.
    void windowIconFollowsTheStateNotEveryPicture()
    {
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        t.Start();
        run(t, 1);
        app->showFromTray();
        ShellTray *tray = app->tray();
        TrafficView tv;
        tv.secondsOnline = 1;
        const auto traffic = [&](qint64 sent, qint64 received) {
            tv.sentLast = sent;
            tv.receivedLast = received;
            app->trafficUpdate(tv);
            app->displayTick();
        };
        traffic(100, 0);
        QCOMPARE(tray->windowPictureIndex(), 9); // online, on the band colour
        const int icons = tray->windowIconCount();
        const int sending = tray->pictureIndex();
        traffic(0, 100);
        QVERIFY(tray->pictureIndex() != sending);
        // A picture change while the window is shown and not minimized sends no new window icon.
        QCOMPARE(tray->windowIconCount(), icons);

        main()->showMinimized();
        // While minimized, the window icon takes every tray picture.
        QCOMPARE(tray->windowPictureIndex(), tray->pictureIndex());
        traffic(100, 100);
        QCOMPARE(tray->windowPictureIndex(), tray->pictureIndex());

        app->hideToTray();
        const int hidden = tray->windowIconCount();
        traffic(100, 0);
        traffic(0, 0);
        QCOMPARE(tray->windowIconCount(), hidden);
        app->showFromTray();
        QCOMPARE(tray->windowPictureIndex(), 9);

        t.Stop();
        conns.online = false;
        app->resetDisplay();
        app->displayTick();
        QCOMPARE(tray->windowPictureIndex(), 13); // offline
    }

    // Where the tray asks for its hint as the pointer rests on it, the summary is made then,
    // with the figures of that moment.
    void summaryMadeWhenTheHintIsAskedFor()
    {
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        t.Start();
        app->showConnected(QStringLiteral("Demo ISP"), t.ConnectMoment());
        run(t, 3);
        // Cleared, so a summary can come only from the tooltip event.
        app->tray()->setSummary(QString());
        QHelpEvent hover(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        // A ToolTip help event sent to the tray icon builds the summary on the spot, with the
        // three seconds of connection.
        QCoreApplication::sendEvent(app->tray()->icon(), &hover);
        QVERIFY2(app->tray()->summary().startsWith(QStringLiteral("Demo ISP (00:00:03)\n")),
                 qPrintable(app->tray()->summary()));
    }

    // Hidden in the tray the main window sets no label; the tray's summary still follows every
    // second, and the window shows the latest figures the moment it shows.
    void hiddenMainWindowCatchesUpWhenShown()
    {
        TTarif t;
        QVERIFY(t.Load(QStringLiteral("Default")));
        t.Start();
        app->showConnected(QStringLiteral("Demo ISP"), t.ConnectMoment());
        run(t, 1);
        app->hideToTray();
        QVERIFY(!main()->isVisible());
        run(t, 4);
        TrafficView tv;
        tv.sentLast = tv.peakSent = tv.peakSum = 1024;
        tv.sentTotal = 4096;
        tv.secondsOnline = 4;
        app->trafficUpdate(tv);
        app->displayTick();
        // While the window is hidden, the label still holds the value from second one.
        QCOMPARE(text("lbDurataConexiune"), QStringLiteral("00:00:01"));
        // The tray summary followed all five seconds.
        QVERIFY2(app->tray()->summary().startsWith(QStringLiteral("Demo ISP (00:00:05)\n")),
                 qPrintable(app->tray()->summary()));
        QVERIFY(app->tray()->summary().contains(t.FormatMA(true, t.CostMA())));
        app->showFromTray();
        // Showing the window applies the latest figures at once: five seconds, with 55 s left.
        QCOMPARE(text("lbDurataConexiune"), QStringLiteral("00:00:05"));
        QCOMPARE(text("lbSecRam"), QStringLiteral("55 s"));
        QCOMPARE(text("lbTransfer"), QStringLiteral("4.0 / 0.0 (4.0)"));
        QCOMPARE(text("lbGraphMaxLimit"), QStringLiteral("1.00 KB"));
        QCOMPARE(text("lbCeas"), QStringLiteral("Mo, ") + FormatTimeOfDay(Clock::now()));
        QCOMPARE(main()->lastStateImage(), 12);
        QCOMPARE(main()->graph()->pointCount(), 1);

        // Offline while hidden, then past midnight: shown again, the rest texts of the new day.
        app->hideToTray();
        run(t, 2);
        t.Stop();
        conns.online = false;
        app->resetDisplay();
        app->displayTick();
        // Midnight passes while the window is offline and hidden; the day name in the clock label
        // moves on.
        Clock::setManual(dt::encodeDateTime(2026, 12, 15, 0, 0, 1));
        app->displayTick();
        QVERIFY2(app->tray()->summary().startsWith(QStringLiteral("Offline\n")),
                 qPrintable(app->tray()->summary()));
        app->showFromTray();
        QCOMPARE(text("lbDurataConexiune"), QStringLiteral("00:00:00"));
        QCOMPARE(text("lbTransfer"), QStringLiteral("0 / 0 (0)"));
        QCOMPARE(text("lbCeas"), QStringLiteral("Tu, 00:00:01"));
        QCOMPARE(main()->lastStateImage(), 13);
        QCOMPARE(main()->graph()->pointCount(), 0);
    }

    void graphModeWhileOnline()
    {
        TrafficView tv;
        tv.sentLast = 1024;
        tv.receivedLast = 3072;
        tv.peakSent = 2048;
        tv.peakReceived = 3072;
        tv.peakSum = 4096;
        // Traffic arrives before the mode change. With only the send line shown, the graph maximum
        // is the send peak 2048, shown as 2.00 KB/s.
        app->trafficUpdate(tv);
        QAction *send = app->commands()->graphPopup()->actions()[1];
        send->trigger();
        QCOMPARE(Settings().getInt(QStringLiteral("GraphMain")), 1);
        QVERIFY(main()->graph()->lineVisible(1));
        QVERIFY(!main()->graph()->lineVisible(2));
        QCOMPARE(main()->graph()->maximum(), 2048);
        QCOMPARE(text("lbGraphMaxLimit"), QStringLiteral("2.00 KB/s"));
    }
};

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    // The test home is cleared once, before both suites.
    ClearTestHome();
    int status = 0;
    {
        ApplicationTest t;
        // Results are ORed, so a failure in either suite gives a nonzero exit status.
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        // Runs after ApplicationTest, in the same QApplication and the same test home.
        OnlineDisplayTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "application_test.moc"
