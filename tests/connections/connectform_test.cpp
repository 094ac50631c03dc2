/*
 * Qt Test suite for the dialing window (TConnectForm) and the entry form (TDialupEntryForm), run
 * on a SimulatedDialupService wrapped by DialupLayer. Around them are a manual clock, a
 * MessageSeam that records message boxes instead of showing them, hooks set so that timers are
 * ticked by hand, and a ConnectionDatabase in a temporary folder. init builds all of this before
 * each test and cleanup takes it down afterwards. The second() helper moves simulated time forward
 * one second and drives the simulation and the connect timer, so tests can step a dial second by
 * second.
 */
#include "common/clock.h"
#include "common/inifile.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "connections/connectform.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectiontexts.h"
#include "connections/dialer.h"
#include "connections/dialuplayer.h"
#include "database/connectiondb.h"
#include "dialup/entryform.h"
#include "dialup/simulated/simulateddialup.h"
#include "settings/settings.h"
#include "tariff/planfile.h"
#include "windows/textfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The dialing window and the entry windows on the simulated service, driven by a manual clock.
class ConnectFormTest : public QObject {
    Q_OBJECT

private:
    // The folder lives as long as the test object, so it outlasts every test. cleanup therefore
    // deletes pb.dat itself, so each test starts from a new phonebook file.
    QTemporaryDir m_dir;
    std::unique_ptr<ConnectionDatabase> m_db;
    std::unique_ptr<DialupLayer> m_layer;
    // Not owned: points at the service that m_layer owns, and is valid from init until cleanup
    // resets the layer.
    SimulatedDialupService *m_sim = nullptr;

    // Finds a widget of the dialing window by object name; returns null if none matches, so a
    // wrong name fails at its first use.
    template <typename T> T *child(const char *name)
    {
        return m_layer->form().findChild<T *>(QString::fromLatin1(name));
    }
    // One simulated second: ten 0.1 s steps, each ticking the simulation and delivering queued
    // events. Then the connect timer gets one tick if it is on, since with timersByHand nothing
    // ticks it otherwise.
    void second()
    {
        for (int i = 0; i < 10; ++i) {
            Clock::advance(0.1);
            m_sim->tick();
            QCoreApplication::processEvents();
        }
        if (m_layer->dialer().ConnectTimerOn())
            m_layer->dialer().ConnectTimerTick();
    }

private slots:
    void init()
    {
        // A fixed manual start time makes the dial timings and record times the same on every run.
        Clock::setManual(dt::encodeDateTime(2026, 3, 2, 10, 0, 0));
        MessageSeam::activate();
        // Settings are freed first so values changed by the previous test do not carry over.
        FreeSettings();
        // DelayReconectare 0 keeps reconnects in these tests from waiting.
        Settings().setInt(QStringLiteral("DelayReconectare"), 0);
        EnsureUserPlans();
        // Assigns the plan Default to Demo ISP under Conexiuni; save() must succeed before the
        // layer is built.
        IniFile assignments(ConnectionAssignmentsPath());
        assignments.writeString(QStringLiteral("Conexiuni"), QStringLiteral("Demo ISP"),
                                QStringLiteral("Default"));
        QVERIFY(assignments.save());
        ResetHooks();
        Hooks().timersByHand = true;
        m_db = std::make_unique<ConnectionDatabase>(m_dir.filePath(QStringLiteral("db.sqlite")));
        // The database must open fresh; the hooks then point at it so the dialer has somewhere to
        // write its records.
        QCOMPARE(m_db->open(), DbOpenResult::Opened);
        Hooks().database = m_db.get();
        auto sim =
            std::make_unique<SimulatedDialupService>(m_dir.filePath(QStringLiteral("pb.dat")));
        // With an interval of 0 the simulation moves only when tick() is called, which keeps it in
        // step with the manual clock.
        sim->setTickInterval(0);
        m_sim = sim.get();
        m_layer = std::make_unique<DialupLayer>(std::move(sim));
        QVERIFY(m_layer->available());
        // Each wait between redial attempts becomes a single 0.1 s step of simulated time, driven
        // the same way as second().
        m_layer->dialer().SetRedialWaitStep([this] {
            Clock::advance(0.1);
            m_sim->tick();
            QCoreApplication::processEvents();
        });
        // The entry editor would be a modal window: answer it here.
        m_sim->setEntryDialogs({{}, [](const QString &) { return false; }});
    }

    void cleanup()
    {
        // Taken down in reverse: the layer first, then the database the hooks pointed at, then the
        // hooks, and the manual clock last.
        m_layer.reset();
        m_db.reset();
        ResetHooks();
        // The phonebook file is removed so entries created by one test, such as ISDN ISP or My
        // ISP, are not there in the next.
        QFile::remove(m_dir.filePath(QStringLiteral("pb.dat")));
        MessageSeam::deactivate();
        Clock::useSystem();
    }

    // One row per language; SwitchToRowLanguage switches to the row's language and tells whether
    // it is Romanian.
    void textsFitInBothLanguages_data() { AddLanguageRows(); }
    void textsFitInBothLanguages()
    {
        const bool romanian = SwitchToRowLanguage();
        TConnectForm &form = m_layer->form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.width() >= 257 && form.height() >= 398);
        QVERIFY(form.width() <= 1024 && form.height() <= 600);
        // Screenshots are saved under the row's language so both can be looked at side by side.
        SaveShot(&form, romanian);
        const QStringList clipped = ClippedTexts(&form);
        // English is restored before the check, so a failing row does not leave later tests in
        // Romanian.
        LanguageSwitch::set(Language::English);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }

    void connectAndComeOnline()
    {
        // Index 0 opens the window on Demo ISP, the first of the two simulated entries.
        m_layer->showDialWindow(0);
        TConnectForm &form = m_layer->form();
        QVERIFY(form.isVisible());
        auto *combo = child<QComboBox>("cbConexiuni");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("Demo ISP"));
        QCOMPARE(child<QLabel>("lbTelefon")->text(), QStringLiteral("+40 (21) 0101010"));
        QVERIFY(!child<QPushButton>("btnDeconecteaza")->isEnabled());
        // The extra event pass shows that showing the window alone starts no dial while
        // ConectareAutomata is off.
        QCoreApplication::processEvents(); // automatic connect is off: nothing happens
        QVERIFY(!m_layer->isDialing());

        QTest::mouseClick(child<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(m_layer->isDialing());
        // While dialing, Connect becomes Reconnect and Disconnect is enabled.
        QCOMPARE(child<QPushButton>("btnConnect")->text(), ConnText("ID_RECONNECT"));
        QVERIFY(child<QPushButton>("btnDeconecteaza")->isEnabled());
        second();
        second();
        // Two simulated seconds in, the elapsed-seconds label reads "2 …".
        QVERIFY(child<QLabel>("lbSecCon")->text().startsWith(QStringLiteral("2 ")));
        // Six more seconds bring the dial to online, eight seconds in total.
        for (int i = 0; i < 6; ++i)
            second();
        QVERIFY(m_layer->isOnline());
        QVERIFY(!form.isVisible()); // hidden once online
        QVERIFY(child<QPlainTextEdit>("ConnLog")->toPlainText().contains(
            QStringLiteral("Dial: Connected (8192)")));

        m_layer->hangUp();
        QVERIFY(!m_layer->isOnline());
        const auto records = m_db->records(RecordFilter{});
        QCOMPARE(records.size(), 1);
        // 2 is the reason recorded when a call that was online is hung up.
        QCOMPARE(records[0].motivDeconectare, 2);
    }

    // Hidden, the window lets go of its native window (and its drawing buffer); it shows again
    // whole, with its figures.
    void hiddenWindowGivesBackItsNativeWindow()
    {
        m_layer->showDialWindow(0);
        TConnectForm &form = m_layer->form();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        m_layer->form().HideWindow();
        // Releasing the native window can happen on a later event pass, so the check polls.
        QTRY_VERIFY(!form.testAttribute(Qt::WA_WState_Created));
        QVERIFY(!form.windowHandle());

        // Index 1 shows it again on the second entry; a grab the size of the window at its pixel
        // ratio shows that it is drawn whole.
        m_layer->showDialWindow(1);
        QVERIFY(form.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(child<QComboBox>("cbConexiuni")->currentIndex(), 1);
        const QImage shot = form.grab().toImage();
        QCOMPARE(shot.size(), form.size() * form.devicePixelRatio());

        // A window of its own still showing keeps it.
        QWidget own(&form, Qt::Dialog);
        own.show();
        m_layer->form().HideWindow();
        // After a short wait the native window must still exist, because its own dialog is still
        // showing.
        QTest::qWait(20);
        QVERIFY(form.testAttribute(Qt::WA_WState_Created));
        own.hide();
    }

    void autoConnectDialsWhenShown()
    {
        Settings().setBool(QStringLiteral("ConectareAutomata"), true);
        Settings().setBool(QStringLiteral("EfectFade"), false);
        m_layer->showDialWindow(1);
        QVERIFY(child<QCheckBox>("cbConectareAutomata")->isChecked());
        QVERIFY(!m_layer->isDialing());
        // With EfectFade off the dial starts on the next event pass, not inside showDialWindow.
        QCoreApplication::processEvents();
        QVERIFY(m_layer->isEntryDialing(1));
        m_layer->cancelDialing();
        QVERIFY(!m_layer->isDialing());
    }

    void autoConnectWaitsForTheFadeIn()
    {
        Settings().setBool(QStringLiteral("ConectareAutomata"), true);
        Settings().setBool(QStringLiteral("EfectFade"), true);
        Settings().setInt(QStringLiteral("DurataFade"), 20);
        Settings().setInt(QStringLiteral("TreaptaFade"), 100);
        m_layer->showDialWindow(1);
        const TConnectForm &form = m_layer->form();
        // With the fade on, the window starts fully transparent and the dial must wait for the
        // fade.
        QCOMPARE(form.windowOpacity(), 0.0);
        QCoreApplication::processEvents();
        QVERIFY(!m_layer->isDialing());
        // 0, 100, 200, then 255 on the third tick: the dial follows.
        QTRY_VERIFY(m_layer->isEntryDialing(1));
        QCOMPARE(form.windowOpacity(), 1.0);
        m_layer->cancelDialing();
        m_layer->form().HideWindow();

        // Hidden before the fade ended: no dial.
        m_layer->showDialWindow(1);
        m_layer->form().HideWindow();
        // With the window hidden before the fade could finish, the wait must end with no dial
        // started.
        QTest::qWait(100);
        QVERIFY(!m_layer->isDialing());
    }

    void optionControlsWriteTheirOptions()
    {
        m_layer->showDialWindow(0);
        auto *retries = child<QLineEdit>("edNrRetryuriConectare");
        retries->selectAll();
        // Typing writes the value to Settings at once; the window is never confirmed.
        QTest::keyClicks(retries, QStringLiteral("7"));
        QCOMPARE(Settings().getInt(QStringLiteral("NrRetryuriConectare")), 7);
        auto *xsec = child<QCheckBox>("cbAutoReconectareXSec");
        const bool was = xsec->isChecked();
        QTest::mouseClick(xsec, Qt::LeftButton);
        QCOMPARE(Settings().getBool(QStringLiteral("AutoReconectareXSec")), !was);
        // The checkbox also enables or disables its seconds field in step with the setting.
        QCOMPARE(child<QLineEdit>("edAutoReconectareXSec")->isEnabled(), !was);
        QTest::keyClick(&m_layer->form(), Qt::Key_Escape);
        // Escape hides the window.
        QVERIFY(!m_layer->form().isVisible());
    }

    void entryWithoutModemIsReported()
    {
        DialupEntry e;
        e.deviceName = QStringLiteral("Simulated ISDN");
        // Only deviceName is set, to a device the test expects not to count as a modem.
        QVERIFY(m_sim->createEntry(QStringLiteral("ISDN ISP"), e, {}));
        // The list is reloaded so the new entry can be shown as index 2.
        m_layer->list().Reload();
        MessageSeam::clear();
        m_layer->showDialWindow(2);
        const auto &shown = MessageSeam::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, ConnText("ID_CONN_HAS_NO_MODEM")
                                    .replace(QStringLiteral("%s"), QStringLiteral("ISDN ISP")));
        // The first box names the entry by replacing %s in the text; the second is an error box.
        QCOMPARE(shown[1].kind, MsgKind::Error);
    }

    void entryFormCreatesAndEdits()
    {
        // An empty name opens the form as a wizard for a new entry; a name opens that entry for
        // editing.
        TDialupEntryForm wizard(*m_sim, QString());
        wizard.findChild<QLineEdit *>(QStringLiteral("edNume"))
            ->setText(QStringLiteral("Busy ISP"));
        // Busy ISP already exists in the simulated phonebook, so saving under that name is
        // refused.
        QVERIFY(!wizard.save()); // the name is taken
        wizard.findChild<QLineEdit *>(QStringLiteral("edNume"))->setText(QStringLiteral("My ISP"));
        wizard.findChild<QLineEdit *>(QStringLiteral("edTelefon"))->setText(QStringLiteral("555"));
        wizard.findChild<QCheckBox *>(QStringLiteral("cbSetariZonale"))->setChecked(true);
        auto *code = wizard.findChild<QLineEdit *>(QStringLiteral("edCodTara"));
        wizard.findChild<QLineEdit *>(QStringLiteral("edUser"))->setText(QStringLiteral("me"));
        // Digits only are typed; without a code the regional settings have nothing to dial.
        QTest::keyClicks(code, QStringLiteral("x4y0"));
        // Letters are dropped as they are typed: "x4y0" leaves "40".
        QCOMPARE(code->text(), QStringLiteral("40"));
        code->clear();
        QCOMPARE(wizard.findChild<QLineEdit *>(QStringLiteral("edTelefonCanonic"))->text(),
                 QStringLiteral("+0 555"));
        // With the regional settings on and no country code the preview shows "+0 555", and the
        // save is refused with nothing written.
        QVERIFY(!wizard.save());
        QVERIFY(!m_sim->entries().contains(QStringLiteral("My ISP")));
        QTest::keyClicks(code, QStringLiteral("40"));
        QCOMPARE(wizard.findChild<QLineEdit *>(QStringLiteral("edTelefonCanonic"))->text(),
                 QStringLiteral("+40 555"));
        QVERIFY(wizard.save());
        DialupEntry e;
        QVERIFY(m_sim->readEntry(QStringLiteral("My ISP"), &e));
        // The stored code matches the preview "+40 555"; deviceType comes out as modem although
        // the form never set it.
        QCOMPARE(e.countryCode, 40); // what the preview showed
        QCOMPARE(e.deviceType, QStringLiteral("modem"));

        TDialupEntryForm editor(*m_sim, QStringLiteral("My ISP"));
        QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("edUser"))->text(),
                 QStringLiteral("me"));
        editor.findChild<QLineEdit *>(QStringLiteral("edParola"))->setText(QStringLiteral("pw"));
        // Only the password is changed; it is then read back through the credentials, not the
        // entry.
        QVERIFY(editor.save());
        DialupCredentials cred;
        QVERIFY(m_sim->readCredentials(QStringLiteral("My ISP"), &cred));
        QCOMPARE(cred.password, QStringLiteral("pw"));
    }
};

QTEST_MAIN(ConnectFormTest)
#include "connectform_test.moc"
