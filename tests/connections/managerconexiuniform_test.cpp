/*
 * Qt Test cases for the connection manager window, its plan assignment window and the connection
 * properties window, run on a simulated dial-up service whose reads and writes can be made to
 * fail. init() gives each test a manual clock, captured message boxes, fresh settings and shipped
 * plans, and an empty desktop folder. It also assigns Demo ISP to Demo-Hours and Busy ISP to
 * Default, opens a new database and creates a DialupLayer that owns the simulator. cleanup() takes
 * these down. A modal window is driven by calling whenOpen with its checks before the call that
 * opens it.
 */
#include "common/clock.h"
#include "common/inifile.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "connections/connectform.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectpropsform.h"
#include "connections/dialer.h"
#include "connections/dialuplayer.h"
#include "connections/managerconexiuniform.h"
#include "connections/shortcuts.h"
#include "database/connectiondb.h"
#include "dialup/entryfields.h"
#include "dialup/simulated/simulateddialup.h"
#include "settings/settings.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"
#include "windows/textfit.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {
// The simulated service with writes that can be made to fail.
class FlakyDialup : public SimulatedDialupService {
public:
    using SimulatedDialupService::SimulatedDialupService;
    // While set, writeEntry returns false without calling the base, so the simulated store keeps
    // its old entry.
    bool failWrites = false;
    // While set, readEntry reports failure and leaves the entry it was given as it was.
    bool failReads = false;
    bool writeEntry(const QString &name, const DialupEntry &entry) override
    {
        return !failWrites && SimulatedDialupService::writeEntry(name, entry);
    }
    bool readEntry(const QString &name, DialupEntry *entry) override
    {
        return !failReads && SimulatedDialupService::readEntry(name, entry);
    }
};

// Runs `action` on the window of type T once it is open (a modal window runs its own loop).
template <typename T> void whenOpen(std::function<void(T *)> action)
{
    // A zero-delay timer fires from whatever event loop runs next, including a modal window's own
    // loop. Until a window of type T is current and visible, the check queues itself again, so it
    // polls on every pass until the window appears.
    QTimer::singleShot(0, [action] {
        T *window = T::current();
        if (window && window->isVisible())
            action(window);
        else
            whenOpen<T>(action);
    });
}
} // namespace

// The connection manager, its assignment window and the connection properties on the simulated
// service's two entries.
class ManagerFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ConnectionDatabase> m_db;
    std::unique_ptr<DialupLayer> m_layer;
    // Points into the simulator that m_layer owns after the move; it is valid only while m_layer
    // lives.
    FlakyDialup *m_sim = nullptr;

    TConnections &list() { return m_layer->list(); }

private slots:
    void init()
    {
        // A fixed clock makes every timestamp the same on each run; the delete test advances it by
        // hand.
        Clock::setManual(dt::encodeDateTime(2026, 3, 2, 10, 0, 0));
        // Captures message boxes so that tests can count them, read their kind and queue answers
        // to questions.
        MessageSeam::activate();
        FreeSettings();
        Settings().setBool(QStringLiteral("EfectFade"), false);
        Settings().setInt(QStringLiteral("DelayReconectare"), 0);
        // Wiped and refilled so that each test starts from the shipped plans, whatever an earlier
        // test wrote.
        QDir(Paths::planFolder()).removeRecursively();
        EnsureUserPlans();
        // Emptied so that shortcut checks see only the launchers the test itself creates.
        QDir(DesktopFolder()).removeRecursively();
        // Known assignments, which the row and edit tests read back through the manager and
        // AssignedPlanOf.
        IniFile assignments(ConnectionAssignmentsPath());
        assignments.clear();
        assignments.writeString(QStringLiteral("Conexiuni"), QStringLiteral("Demo ISP"),
                                QStringLiteral("Demo-Hours"));
        assignments.writeString(QStringLiteral("Conexiuni"), QStringLiteral("Busy ISP"),
                                QStringLiteral("Default"));
        QVERIFY(assignments.save());
        ResetHooks();
        // Connection timers are not started by themselves; tests tick them, as the delete test
        // does with ConnectTimerTick.
        Hooks().timersByHand = true;
        m_db = std::make_unique<ConnectionDatabase>(m_dir.filePath(QStringLiteral("db.sqlite")));
        QCOMPARE(m_db->open(), DbOpenResult::Opened);
        Hooks().database = m_db.get();
        auto sim = std::make_unique<FlakyDialup>(m_dir.filePath(QStringLiteral("pb.dat")));
        sim->setTickInterval(0);
        // Taken before the unique_ptr is moved into the layer, which then owns the simulator.
        m_sim = sim.get();
        m_layer = std::make_unique<DialupLayer>(std::move(sim));
        QVERIFY(m_layer->available());
        // The simulator is expected to hold exactly the two entries named in the assignments.
        QCOMPARE(list().Count(), 2);
    }

    void cleanup()
    {
        // The layer goes first, taking the simulator with it, before the database whose pointer
        // still sits in Hooks.
        m_layer.reset();
        m_db.reset();
        ResetHooks();
        // Removing the simulator's store file makes the next test's simulator start over from its
        // own entries.
        QFile::remove(m_dir.filePath(QStringLiteral("pb.dat")));
        MessageSeam::deactivate();
        // The language test switches languages, so English is restored for the tests that compare
        // English texts.
        LanguageSwitch::set(Language::English);
        Clock::useSystem();
    }

    void rowsShowEachConnectionItsPlanAndLauncher()
    {
        // Only row 1 gets a launcher, so the launcher column must read No for row 0 and Yes for
        // row 1.
        CreateDesktopShortcut(list().Items(1));
        TManagerConexiuniForm form;
        QCOMPARE(form.model()->rowCount(), 2);
        const auto cell = [&](int r, int c) { return form.model()->index(r, c).data().toString(); };
        QCOMPARE(cell(0, 0), QStringLiteral("Demo ISP"));
        QCOMPARE(cell(0, 1), QStringLiteral("Demo-Hours"));
        QCOMPARE(cell(0, 2), QStringLiteral("No"));
        QCOMPARE(cell(1, 2), QStringLiteral("Yes"));
        QCOMPARE(form.list()->header()->sectionSize(1), 220);
        QCOMPARE(form.selectedRow(), 0);
        // The menu: Edit and Delete only with a row, New connection always.
        QCOMPARE(form.contextMenu(true)->actions().size(), 3);
        QCOMPARE(form.contextMenu(false)->actions().size(), 1);
        QVERIFY(form.button("btnNew")->isEnabled()); // the simulator offers our wizard
    }

    void editThenOkAppliesThePlanAndTheLauncher()
    {
        TManagerConexiuniForm form;
        form.selectRow(1);
        // Queued before EditAssignment opens the modal window; the checks then run inside its
        // loop.
        whenOpen<TProprietatiConexiuneForm>([](TProprietatiConexiuneForm *w) {
            QCOMPARE(w->selectedPlan(), QStringLiteral("Default"));
            QVERIFY(w->shortcutNo()->isChecked());
            // A group is no plan: refused, the window stays.
            MessageSeam::clear();
            // Row 0 of the tree is a group, not a plan, so OK must show one message and keep the
            // window open.
            w->tree()->setCurrentIndex(w->tree()->model()->index(0, 0));
            w->okCommand();
            QCOMPARE(MessageSeam::shown().size(), 1);
            QVERIFY(w->isVisible());
            w->selectPlan(QStringLiteral("Demo-Traffic"));
            w->shortcutYes()->setChecked(true);
            QTest::keyClick(w->tree(), Qt::Key_Return);
        });
        // The choice lands only in the manager's model; the assignment file and the tariff change
        // when the manager's OK is pressed.
        QVERIFY(form.EditAssignment(1));
        QCOMPARE(form.model()->rows()[1].plan, QStringLiteral("Demo-Traffic"));
        // Nothing applied before OK.
        QCOMPARE(AssignedPlanOf(QStringLiteral("Busy ISP")), QStringLiteral("Default"));
        form.okCommand();
        QCOMPARE(AssignedPlanOf(QStringLiteral("Busy ISP")), QStringLiteral("Demo-Traffic"));
        QCOMPARE(list().Items(1).Tariff->PlanName(), QStringLiteral("Demo-Traffic"));
        QVERIFY(HasDesktopShortcut(list().Items(1)));
    }

    void renameThenCancelKeepsThePlanAndMovesTheLauncher()
    {
        CreateDesktopShortcut(list().Items(0));
        TManagerConexiuniForm form;
        form.selectRow(0);
        whenOpen<TProprietatiConexiuneForm>([](TProprietatiConexiuneForm *w) {
            // Nested: properties open from inside the assignment window, so their checks are
            // queued from within its loop.
            whenOpen<TConnectPropsForm>([](TConnectPropsForm *p) {
                // Blanks around the name are expected to be trimmed, giving "Renamed ISP".
                p->fields().edNume->setText(QStringLiteral("  Renamed ISP "));
                QTest::mouseClick(p->saveButton(), Qt::LeftButton);
            });
            w->propertiesCommand();
            QCOMPARE(w->row().name, QStringLiteral("Renamed ISP"));
            // Cancelling the assignment window and then the manager still keeps the rename, the
            // plan that moved with it and the launcher renamed on the desktop.
            w->reject();
        });
        form.editCommand();
        // The manager shows the new name; cancelled, nothing else changes.
        QCOMPARE(form.model()->rows()[form.selectedRow()].name, QStringLiteral("Renamed ISP"));
        form.reject();
        QCOMPARE(AssignedPlanOf(QStringLiteral("Renamed ISP")), QStringLiteral("Demo-Hours"));
        QCOMPARE(list().FindByName(QStringLiteral("Renamed ISP")).Tariff->PlanName(),
                 QStringLiteral("Demo-Hours"));
        QVERIFY(QFileInfo::exists(DesktopShortcutPath(QStringLiteral("Renamed ISP"))));
        QVERIFY(!QFileInfo::exists(DesktopShortcutPath(QStringLiteral("Demo ISP"))));
    }

    void deleteAsksAndOnlineEntriesAreRefused()
    {
        TManagerConexiuniForm form;
        form.selectRow(1);
        // The first answer declines, so the question is shown and both entries stay.
        MessageSeam::queueAnswer(false); // No is the default
        form.deleteCommand();
        QCOMPARE(MessageSeam::shown().last().kind, MsgKind::QuestionWarning);
        QCOMPARE(list().Count(), 2);
        MessageSeam::queueAnswer(true);
        form.deleteCommand();
        // Busy ISP is gone, so Demo ISP is now the only row, at index 0.
        QCOMPARE(list().Count(), 1);
        QCOMPARE(form.model()->rowCount(), 1);

        // Online: refused with a message, before any question.
        m_layer->dialer().SetWindowVisible(true);
        m_layer->dialer().SetSelectedName(QStringLiteral("Demo ISP"));
        m_layer->dialer().ConnectCommand();
        // At most 600 steps of 0.1 s, which is 60 simulated seconds. Every tenth step ticks the
        // connect timer by hand, once per simulated second, because timers are not run by
        // themselves.
        for (int i = 0; i < 600 && !list().Items(0).Online; ++i) {
            Clock::advance(0.1);
            m_sim->tick();
            QCoreApplication::processEvents();
            if (i % 10 == 9 && m_layer->dialer().ConnectTimerOn())
                m_layer->dialer().ConnectTimerTick();
        }
        QVERIFY(list().Items(0).Online);
        MessageSeam::clear();
        form.selectRow(0);
        // An online entry is refused with a single warning and no delete question.
        form.deleteCommand();
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(MessageSeam::shown()[0].kind, MsgKind::Warning);
        QCOMPARE(list().Count(), 1);
        // Nor renamed.
        TConnectPropsForm props(*m_sim, QStringLiteral("Demo ISP"));
        props.fields().edNume->setText(QStringLiteral("Other"));
        // Renaming an online entry is refused too, and the simulator keeps the old name.
        QVERIFY(!props.save());
        QVERIFY(props.problem().contains(QStringLiteral("online")));
        QVERIFY(m_sim->entries().contains(QStringLiteral("Demo ISP")));
    }

    void propertiesSaveWhatWasReadAndKeepEditsWhenRefused()
    {
        {
            // Read failed: nothing to save, and the window says why.
            m_sim->failReads = true;
            // With the read failing there is nothing to save: the button is disabled and save
            // reports a problem.
            TConnectPropsForm props(*m_sim, QStringLiteral("Demo ISP"));
            QVERIFY(!props.saveButton()->isEnabled());
            QVERIFY(!props.problem().isEmpty());
            QVERIFY(!props.save());
            m_sim->failReads = false;
        }
        TConnectPropsForm props(*m_sim, QStringLiteral("Demo ISP"));
        props.show();
        QVERIFY(props.saveButton()->isEnabled());
        DialupCredentials before;
        QVERIFY(m_sim->readCredentials(QStringLiteral("Demo ISP"), &before));
        props.fields().edTelefon->setText(QStringLiteral("0219876"));
        // A failed write keeps the window and its edits.
        m_sim->failWrites = true;
        // A failed write keeps the window open and its edited phone number for another try.
        QVERIFY(!props.save());
        QVERIFY(props.problem().contains(QStringLiteral("still here")));
        QCOMPARE(props.fields().edTelefon->text(), QStringLiteral("0219876"));
        m_sim->failWrites = false;
        QVERIFY(props.save());
        DialupEntry entry;
        QVERIFY(m_sim->readEntry(QStringLiteral("Demo ISP"), &entry));
        QCOMPARE(entry.localPhoneNumber, QStringLiteral("0219876"));
        // Credentials untouched: not written.
        DialupCredentials after;
        QVERIFY(m_sim->readCredentials(QStringLiteral("Demo ISP"), &after));
        // Credentials the user did not touch are not written back.
        QCOMPARE(after.userName, before.userName);
        // Edited by the user: written.
        QTest::keyClicks(props.fields().edUser, QStringLiteral("x"));
        QVERIFY(props.save());
        QVERIFY(m_sim->readCredentials(QStringLiteral("Demo ISP"), &after));
        QCOMPARE(after.userName, before.userName + QStringLiteral("x"));
    }

    void showingThePasswordFollowsTheGuard()
    {
        TConnectPropsForm props(*m_sim, QStringLiteral("Demo ISP"));
        QLineEdit *password = props.fields().edParola;
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // With the password guard on and no prompt possible in the test, checking the box is
        // undone and the text stays masked.
        Settings().setBool(QStringLiteral("PassOnShowConnectionPass"), true);
        props.showPassword()->setChecked(true); // no prompt can be shown: refused
        QVERIFY(!props.showPassword()->isChecked());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        Settings().setBool(QStringLiteral("PassOnShowConnectionPass"), false);
        props.showPassword()->setChecked(true);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        props.showPassword()->setChecked(false);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    void theDialingWindowsPropertiesOpenTheProperties()
    {
        bool opened = false;
        whenOpen<TConnectPropsForm>([&opened](TConnectPropsForm *p) {
            opened = p->openingName() == QLatin1String("Demo ISP");
            p->reject();
        });
        m_layer->showDialWindow(0);
        // The dialing window's Properties command must open the properties window on the selected
        // entry, Demo ISP.
        m_layer->form().PropertiesCommand();
        QVERIFY(opened);
    }

    // One data row per language, so the fit checks run in both.
    void textsFitInBothLanguages_data() { AddLanguageRows(); }
    void textsFitInBothLanguages()
    {
        const bool romanian = SwitchToRowLanguage();
        TManagerConexiuniForm manager;
        TProprietatiConexiuneForm assignment(manager.model()->rows()[0], {}, &manager);
        TConnectPropsForm props(*m_sim, QStringLiteral("Demo ISP"));
        for (QWidget *w : std::initializer_list<QWidget *>{&manager, &assignment, &props}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // Each window must fit 1024 by 600 with no clipped text, and a screenshot is saved per
            // language.
            QVERIFY(w->width() <= 1024 && w->height() <= 600);
            const QStringList clipped = ClippedTexts(w);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
            SaveShot(w, romanian);
        }
        // The assignment window must not shrink below 322 by 408.
        QVERIFY(assignment.width() >= 322 && assignment.height() >= 408);
        // The plan manager does not exist yet: its button is disabled.
        QVERIFY(
            !assignment.findChild<QPushButton *>(QStringLiteral("btnPlanManager"))->isEnabled());
    }
};

QTEST_MAIN(ManagerFormTest)
#include "managerconexiuniform_test.moc"
