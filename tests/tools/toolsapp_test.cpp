// The tools in the running program: the reminder timer, the disconnect's report of programs that
// did not end.
#include "common/clock.h"
#include "common/inifile.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "settings/settings.h"
#include "shell/application.h"
#include "shell/fakeconnections.h"
#include "shell/shelltray.h"
#include "tools/onlineprograms.h"
#include "tools/reminderforms.h"
#include "tools/toolwindows.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

// Each test starts with message boxes captured, the tray available and English text. cleanup
// removes the reminder file and frees the settings.
class ToolsAppTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        MessageSeam::activate();
        ShellTray::setAvailableForTesting(true);
        LanguageSwitch::set(Language::English);
    }
    void cleanup()
    {
        QFile::remove(ReminderList::filePath());
        MessageSeam::deactivate();
        ShellTray::setAvailableForTesting(std::nullopt);
        FreeSettings();
    }

    void aReminderDueAtStartUpFiresFromTheProgramsOwnTimer()
    {
        TReminderObj due;
        // Dated yesterday at time 0, so the reminder is already due when the program starts.
        due.date = dt::dateOf(Clock::now()) - 1;
        due.time = 0;
        due.message = QStringLiteral("yesterday's");
        // The file name follows the multi-user setting as the program will have read it.
        LoadSettings();
        ReminderList list;
        list.items = {due};
        // The file is written before the application starts, so its start-up load finds the item.
        QVERIFY(list.save(ReminderList::filePath()));
        FakeConnections conns;
        auto app = std::make_unique<WirepennyApp>(CommandLine{}, &conns);
        QCOMPARE(app->startWithoutChannel(), int(WirepennyApp::Continue));
        TReminderForm *reminders = app->toolWindows()->reminderWindow();
        // The window is given up to 6 s because the reminder fires from the program's timer, not
        // at once.
        QTRY_VERIFY_WITH_TIMEOUT(reminders->eventWindow()->isVisible(), 6000);
        // After firing, Item0 is saved with Activ false. The default of true makes a missing key
        // fail the check.
        QVERIFY(!IniFile(ReminderList::filePath())
                     .readBool(QStringLiteral("Item0"), QStringLiteral("Activ"), true));
    }

    void programsStillRunningAfterTheDisconnectAreNotedInTheDialLog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stubborn.sh"));
        const QString ready = dir.filePath(QStringLiteral("ready"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script ignores SIGTERM, touches the ready file and then loops forever, so a polite
        // close cannot end it.
        f.write(
            QStringLiteral("#!/bin/sh\ntrap '' TERM\ntouch \"%1\"\nwhile :; do sleep 0.05; done\n")
                .arg(ready)
                .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QWidget main;
        auto *tools = new ToolWindows(&main);
        QStringList log;
        tools->dialLog = [&](const QString &line) { log << line; };
        QVERIFY(tools->programs().launch({path, QString(), 0, true}));
        const pid_t pid = tools->programs().launched().front().pid;
        // Waiting for the ready file ensures the trap is installed before the close is attempted.
        QTRY_VERIFY(QFile::exists(ready));
        // closeLaunched(200) finds the script still alive and writes exactly one line to the dial
        // log.
        tools->programs().closeLaunched(200);
        QTRY_COMPARE(log.size(), 1);
        QCOMPARE(log.first(), QStringLiteral("Still running after the disconnect: %1\n").arg(path));
        ::kill(pid, SIGKILL);
        QTRY_COMPARE(tools->programs().runningChildren(), 0);
    }
};

QTEST_MAIN(ToolsAppTest)
#include "toolsapp_test.moc"
