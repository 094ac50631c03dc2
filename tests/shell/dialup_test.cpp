#include "common/clock.h"
#include "common/messagebox.h"
#include "connections/connection.h"
#include "connections/connections.h"
#include "settings/settings.h"
#include "shell/application.h"
#include "shell/mainform.h"
#include "shell/shellcommands.h"
#include "shell/shelltexts.h"
#include "shell/shelltray.h"
#include "support/testhome.h"
#include "tariff/tarif.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

// The shell over the real dial-up layer and its simulator: "Demo ISP" dialed by a dial
// request goes online and the main window follows it.
class DialupShellTest : public QObject {
    Q_OBJECT

private slots:
    void dialRequestGoesOnlineAndExitLeavesTheLinkUp()
    {
        MessageSeam::activate();
        ShellTray::setAvailableForTesting(true);
        Settings().setBool(QStringLiteral("ConectareAutomata"), true);
        QVERIFY(SaveSettings());
        FreeSettings();
        auto app = std::make_unique<WirepennyApp>(CommandLine{});
        QCOMPARE(app->startWithoutChannel(), int(WirepennyApp::Continue));
        TWirepennyMF *main = app->mainWindow();

        // The Connect menus list the simulator's phone book.
        QMenu *connect = app->commands()->connectMenus()[0];
        QVERIFY(connect->isEnabled());
        QCOMPARE(connect->actions().value(0)->text(), QStringLiteral("Demo ISP"));

        app->dialRequest(99); // outside the list: nothing happens
        QVERIFY(!IsDialing());
        app->dialRequest(0);
        // A language switch while dialing shows the dial's progress, not the offline text.
        QTRY_VERIFY_WITH_TIMEOUT(IsDialing(), 10000);
        app->switchLanguage(true);
        const QString dialing = main->label("lbStatusBar")->text();
        QVERIFY2(!dialing.isEmpty() && !dialing.contains(MainText("ID_UNKNOWN_TARIFF_PLAN")),
                 qPrintable(dialing));
        app->switchLanguage(false);
        QTRY_VERIFY_WITH_TIMEOUT(IsOnline(), 60000);
        QVERIFY(app->commands()->action("acDeconectare")->isEnabled());
        // The display moves every second.
        QTRY_VERIFY_WITH_TIMEOUT(
            main->label("lbDurataConexiune")->text() != QStringLiteral("00:00:00"), 10000);
        const QString shown = main->label("lbDurataConexiune")->text();
        QTRY_VERIFY_WITH_TIMEOUT(main->label("lbDurataConexiune")->text() != shown, 5000);
        QCOMPARE(main->findChild<QPushButton *>(QStringLiteral("btnWhoIs"))->text(),
                 QStringLiteral("Demo ISP"));
        QVERIFY(main->label("lbCostConexiune")->text().contains(QStringLiteral("EUR")));
        // A dial request while online is ignored.
        app->dialRequest(0);
        // A language switch while online keeps the plan's price text in the status line.
        app->switchLanguage(true);
        QCOMPARE(main->label("lbStatusBar")->text(),
                 MeteredConnection().Tariff->RateText(Clock::now()));
        QVERIFY(!main->label("lbStatusBar")->text().contains(MainText("ID_UNKNOWN_TARIFF_PLAN")));
        app->switchLanguage(false);

        // Exit while online, answered Yes: the program ends, the link stays up.
        MessageSeam::queueAnswer(true);
        app->commands()->action("acIesire")->trigger();
        QVERIFY(app->quitRequested());
        QCOMPARE(MessageSeam::shown().last().text, MainText("ID_SURE_YOU_WANT_TO_EXIT"));
        QVERIFY(IsOnline());
        app.reset();
        FreeSettings();
        MessageSeam::deactivate();
    }
};

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    ClearTestHome();
    DialupShellTest t;
    return QTest::qExec(&t, argc, argv);
}
#include "dialup_test.moc"
