// The clock synchronizer window and its place in the program: the connect sequence's request,
// Exit while a request runs.
#include "common/clock.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "connections/connectionhooks.h"
#include "fakesntp.h"
#include "settings/settings.h"
#include "shell/application.h"
#include "shell/fakeconnections.h"
#include "shell/shellcommands.h"
#include "shell/shelltray.h"
#include "timedatemock.h"
#include "tools/timesyncform.h"
#include "tools/toolwindows.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Qt Test runs initTestCase once, then init and cleanup around each private slot.
class TimeSyncTest : public QObject {
    Q_OBJECT

    bool m_bus = false;

    // Finds a control by object name. qFatal stops the run when the name is missing, instead of
    // the test dereferencing null.
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

private slots:
    // The result lets each test that needs the clock service skip. cancelAbortsARequestThenCloses
    // does not check it because it sets no clock.
    void initTestCase() { m_bus = timedatemock::startBus(); }
    void init()
    {
        // Message boxes go through MessageSeam, so tests can queue answers with queueAnswer and
        // inspect shown().
        MessageSeam::activate();
        LanguageSwitch::set(Language::English);
    }
    void cleanup()
    {
        MessageSeam::deactivate();
        FreeSettings();
        LanguageSwitch::set(Language::English);
    }

    // The error shown is the negated offset, in a field 8 characters wide with three decimals. An
    // offset of 0.05 gives "  -0.050", -1.5 gives "   1.500", and zero shows no sign.
    void clockErrorIsTheOppositeOfTheOffsetInEightPlaces()
    {
        QCOMPARE(TTimeSyncForm::clockErrorText(0.05), QStringLiteral("  -0.050"));
        QCOMPARE(TTimeSyncForm::clockErrorText(-1.5), QStringLiteral("   1.500"));
        QCOMPARE(TTimeSyncForm::clockErrorText(0.0), QStringLiteral("   0.000"));
    }

    void requestShowsTheAnswerAndSynchronizeSetsTheClock()
    {
        if (!m_bus)
            QSKIP("dbus-daemon or python3-dbusmock missing");
        timedatemock::Mock mock;
        QVERIFY(mock.start(false));
        FakeSntpServer server;
        server.offsetNs = 3 * 1000000000LL; // our clock is 3 s behind
        QWidget main;
        auto *tools = new ToolWindows(&main);
        tools->installHooks();
        int clockMoves = 0;
        tools->clockWasSet = [&] { ++clockMoves; };
        TTimeSyncForm *w = tools->timeSyncWindow();
        tools->openTimeSync();
        QVERIFY(w->isVisible());
        auto *request = child<QPushButton>(w, "btCereTimp");
        auto *sync = child<QPushButton>(w, "btSincronizeaza");
        auto *status = child<QLabel>(w, "lbStatusBar");
        // Before any request, the server time reads "---" and Synchronize is disabled.
        QCOMPARE(child<QLineEdit>(w, "edtServerTime")->text(), QStringLiteral("---"));
        QVERIFY(!sync->isEnabled());
        QVERIFY(!child<QLineEdit>(w, "edtLocalTime")->text().isEmpty());

        child<QComboBox>(w, "cbServers")->setCurrentText(server.address());
        request->click();
        // While the request runs, exit is blocked, Request is disabled and the close button reads
        // Cancel.
        QVERIFY(tools->exitBlocked());
        QVERIFY(!request->isEnabled());
        QCOMPARE(child<QPushButton>(w, "btInchide")->text(), QStringLiteral("Cancel"));
        // Synchronize becomes enabled when the answer arrives, and by then exit is released again.
        QTRY_VERIFY(sync->isEnabled());
        QVERIFY(!tools->exitBlocked());
        QCOMPARE(status->text(), QStringLiteral("Time has been received."));
        // A +3 s offset is shown as an error of -3, so adding 3.0 should come within 0.05 of zero.
        QVERIFY(qAbs(child<QLineEdit>(w, "edtError")->text().toDouble() + 3.0) < 0.05);
        QVERIFY(child<QLineEdit>(w, "edtRTT")->text().toInt() < 150);
        QVERIFY(child<QLineEdit>(w, "edtServerTime")->text() != QStringLiteral("---"));

        sync->click();
        QTRY_COMPARE(status->text(), QStringLiteral("The local time has been corrected."));
        const QStringList calls = mock.setTimeCalls();
        QCOMPARE(calls.size(), 1);
        // The first field is in microseconds, about 3000000 here. The remaining "1 1" means a
        // relative and interactive move.
        QVERIFY(qAbs(calls.first().section(QLatin1Char(' '), 0, 0).toDouble() / 1e6 - 3.0) < 0.1);
        QCOMPARE(calls.first().section(QLatin1Char(' '), 1), QStringLiteral("1 1"));
        QCOMPARE(clockMoves, 1);
        // The time of the sync is stored under UltimaSincronizareCeas and must be within a minute
        // of now.
        QVERIFY(qAbs(Settings().getDateTime(QStringLiteral("UltimaSincronizareCeas")) -
                     Clock::now()) < dt::kMinute);
        // With NTP off, no question is asked.
        QVERIFY(MessageSeam::shown().isEmpty());
    }

    void withAutomaticSynchronizationOnTheWindowAsksFirst()
    {
        if (!m_bus)
            QSKIP("dbus-daemon or python3-dbusmock missing");
        timedatemock::Mock mock;
        QVERIFY(mock.start(true));
        FakeSntpServer server;
        // A negative offset means our clock is 2 s ahead.
        server.offsetNs = -2 * 1000000000LL;
        QWidget main;
        auto *tools = new ToolWindows(&main);
        TTimeSyncForm *w = tools->timeSyncWindow();
        tools->openTimeSync();
        // The NTP label is filled in after the window opens, so the test polls it.
        QTRY_COMPARE(child<QLabel>(w, "lbNtp")->text(), QStringLiteral("on (synchronized)"));
        auto *sync = child<QPushButton>(w, "btSincronizeaza");
        auto *status = child<QLabel>(w, "lbStatusBar");
        child<QComboBox>(w, "cbServers")->setCurrentText(server.address());
        child<QPushButton>(w, "btCereTimp")->click();
        QTRY_VERIFY(sync->isEnabled());

        // The answer is queued before the click, so the confirmation box takes it.
        MessageSeam::queueAnswer(false);
        sync->click();
        QTRY_COMPARE(status->text(), QStringLiteral("The clock was not changed."));
        QCOMPARE(MessageSeam::shown().size(), 1);
        QVERIFY(MessageSeam::shown().first().text.contains(QStringLiteral("Turn it off")));
        QVERIFY(mock.ntp());
        QVERIFY(mock.setTimeCalls().isEmpty());

        MessageSeam::queueAnswer(true);
        sync->click();
        QTRY_COMPARE(status->text(), QStringLiteral("The local time has been corrected."));
        QVERIFY(!mock.ntp());
        QCOMPARE(mock.setTimeCalls().size(), 1);
        // After NTP is turned off, the label changes to "off".
        QTRY_COMPARE(child<QLabel>(w, "lbNtp")->text(), QStringLiteral("off"));
    }

    // The silent server never answers. The first Close press aborts the pending request and keeps
    // the window open. The second press closes it.
    void cancelAbortsARequestThenCloses()
    {
        FakeSntpServer server;
        server.silent = true;
        QWidget main;
        auto *tools = new ToolWindows(&main);
        TTimeSyncForm *w = tools->timeSyncWindow();
        tools->openTimeSync();
        child<QComboBox>(w, "cbServers")->setCurrentText(server.address());
        child<QPushButton>(w, "btCereTimp")->click();
        // The test waits until the server has the request, so Cancel hits a request that is still
        // running.
        QTRY_COMPARE(server.requests, 1);
        auto *close = child<QPushButton>(w, "btInchide");
        close->click();
        QVERIFY(w->isVisible());
        // Aborting releases exit immediately.
        QVERIFY(!tools->exitBlocked());
        QCOMPARE(child<QLabel>(w, "lbStatusBar")->text(), QStringLiteral("Synchronize aborted"));
        QCOMPARE(close->text(), QStringLiteral("Close"));
        close->click();
        QVERIFY(!w->isVisible());
    }

    // The connect sequence asks the configured server and sets the clock without a question;
    // Exit is disabled meanwhile.
    void onConnectTheClockIsSetFromTheTimeServer()
    {
        if (!m_bus)
            QSKIP("dbus-daemon or python3-dbusmock missing");
        timedatemock::Mock mock;
        QVERIFY(mock.start(false));
        FakeSntpServer server;
        server.offsetNs = 5 * 1000000000LL;
        server.holdMs = 200;
        ShellTray::setAvailableForTesting(true);
        FakeConnections conns;
        // A full application with fake connections, started without a channel. The time server and
        // a zero last-sync value are written after start-up.
        auto app = std::make_unique<WirepennyApp>(CommandLine{}, &conns);
        QCOMPARE(app->startWithoutChannel(), int(WirepennyApp::Continue));
        Settings().setString(QStringLiteral("TimeServer"), server.address());
        Settings().setDateTime(QStringLiteral("UltimaSincronizareCeas"), 0);
        QStringList statusLines;
        // The status bar hook collects each line, so the final message can be checked.
        Hooks().statusBar = [&](const QString &text) { statusLines << text; };
        QAction *exit = app->commands()->action("acIesire");
        QVERIFY(Hooks().synchronizeClock);
        // Runs the connect sequence's clock step through its hook.
        Hooks().synchronizeClock();
        app->commands()->updateStates();
        // updateStates recomputes the action states. Exit stays disabled while the request runs.
        QVERIFY(!exit->isEnabled());
        QSignalSpy quit(app.get(), &WirepennyApp::quitWith);
        exit->trigger(); // refused while the request runs (also when triggered by hand)
        QVERIFY(quit.isEmpty());
        QTRY_COMPARE(mock.setTimeCalls().size(), 1);
        // "1 0" means a relative move that is not interactive, because the connect sequence sets
        // the clock without asking.
        QCOMPARE(mock.setTimeCalls().first().section(QLatin1Char(' '), 1), QStringLiteral("1 0"));
        // Polls until the stored last-sync time is nonzero, which follows the set.
        QTRY_VERIFY(Settings().getDateTime(QStringLiteral("UltimaSincronizareCeas")) > 0);
        app->commands()->updateStates();
        QVERIFY(exit->isEnabled());
        QVERIFY(statusLines.contains(QStringLiteral("The local time has been corrected.")));
        app.reset();
        // Destroying the application clears the synchronizeClock hook.
        QVERIFY(!Hooks().synchronizeClock);
        // Tray availability goes back to its default for later tests.
        ShellTray::setAvailableForTesting(std::nullopt);
    }
};

QTEST_MAIN(TimeSyncTest)
#include "timesync_test.moc"
