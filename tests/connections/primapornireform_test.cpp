/*
 * Drives the first-start set-up wizard through its amount, entry, plan and summary pages against a
 * simulated dial-up service holding two entries and freshly copied shipped plans. Before each
 * test, init pins the clock and captures message boxes and dialogs through their seams. It also
 * rewrites the assignment file so both entries use the Default plan, and opens a database in a
 * temporary folder. The tests cover keyboard-only navigation and what finishing writes to
 * settings, plan files and assignments. They also cover the currency question over a user's own
 * plan, creating a plan from the selected one, closing without changes, and whether texts fit in
 * both languages.
 */
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/inifile.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/dialuplayer.h"
#include "connections/primapornireform.h"
#include "database/connectiondb.h"
#include "dialup/simulated/simulateddialup.h"
#include "settings/settings.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"
#include "windows/textfit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// The set-up wizard on the simulated service's two entries and the shipped plans.
class PrimaPornireFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The database and the dial-up layer live for a single test: init creates them, and cleanup
    // resets them in reverse order.
    std::unique_ptr<ConnectionDatabase> m_db;
    std::unique_ptr<DialupLayer> m_layer;

    // Returns the whole file, or an empty array when it cannot be opened, so a file's bytes can be
    // compared before and after the wizard runs.
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads one key from a named plan file, to check what finishing the wizard wrote into that
    // plan.
    static QString planValue(const char *plan, const char *section, const char *key)
    {
        return IniFile(PlanFilePath(QString::fromLatin1(plan)))
            .readString(QString::fromLatin1(section), QString::fromLatin1(key));
    }
    // Ctrl+A first selects the current text, so the typed text replaces it instead of being
    // appended.
    static void typeInto(QWidget *w, const QString &text)
    {
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, text);
    }
    // Return goes to whichever widget has focus, as a keyboard user's key would. The form takes it
    // only when nothing is focused.
    static void enter(TPrimaPornireForm *form)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form, Qt::Key_Return);
    }
    // Returns null when the window never becomes active, so each caller must QVERIFY the result
    // before using it.
    static TPrimaPornireForm *open()
    {
        TPrimaPornireForm *form = TPrimaPornireForm::Open({});
        if (!QTest::qWaitForWindowActive(form))
            return nullptr;
        return form;
    }

private slots:
    void init()
    {
        // A fixed clock keeps date-dependent results the same on every run.
        Clock::setManual(dt::encodeDateTime(2026, 3, 2, 10, 0, 0));
        MessageSeam::activate();
        DialogSeam::activate();
        // Settings are reloaded and the fade effect is turned off. The plan folder is then emptied
        // and refilled, so each test starts from the shipped plans alone.
        FreeSettings();
        Settings().setBool(QStringLiteral("EfectFade"), false);
        QDir(Paths::planFolder()).removeRecursively();
        EnsureUserPlans();
        // Both simulated entries are assigned Default, which is the plan the plan page shows first
        // for Busy ISP.
        IniFile assignments(ConnectionAssignmentsPath());
        assignments.clear();
        for (const char *entry : {"Demo ISP", "Busy ISP"})
            assignments.writeString(QStringLiteral("Conexiuni"), QString::fromLatin1(entry),
                                    QStringLiteral("Default"));
        QVERIFY(assignments.save());
        ResetHooks();
        Hooks().timersByHand = true;
        m_db = std::make_unique<ConnectionDatabase>(m_dir.filePath(QStringLiteral("db.sqlite")));
        QCOMPARE(m_db->open(), DbOpenResult::Opened);
        Hooks().database = m_db.get();
        auto sim =
            std::make_unique<SimulatedDialupService>(m_dir.filePath(QStringLiteral("pb.dat")));
        sim->setTickInterval(0);
        m_layer = std::make_unique<DialupLayer>(std::move(sim));
        QVERIFY(m_layer->available());
        // Exactly the two entries must be listed, or the entry-page expectations, with Demo ISP
        // first and Busy ISP second, would not hold.
        QCOMPARE(m_layer->list().Count(), 2);
    }

    void cleanup()
    {
        // The wizard is deleted before the layer and database are reset, reversing the order in
        // which init set them up.
        delete TPrimaPornireForm::current();
        m_layer.reset();
        m_db.reset();
        ResetHooks();
        QFile::remove(m_dir.filePath(QStringLiteral("pb.dat")));
        DialogSeam::deactivate();
        MessageSeam::deactivate();
        LanguageSwitch::set(Language::English);
        Clock::useSystem();
    }

    void byKeyboardAloneToAWorkingSetUp()
    {
        // Default is read at the start, so the end can prove that picking another plan left it
        // byte for byte unchanged.
        const QByteArray defaultBefore = bytesOf(PlanFilePath(QStringLiteral("Default")));
        TPrimaPornireForm *form = open();
        QVERIFY(form);
        // PornirePrimaData is still false while the wizard is open, and focus starts in the amount
        // edit.
        QVERIFY(!Settings().getBool(QStringLiteral("PornirePrimaData")));
        QCOMPARE(QApplication::focusWidget(), form->amountEdit());
        QSignalSpy applied(form, &TPrimaPornireForm::applied);

        // A bad amount is refused; the page stays with the edit focused.
        for (const char *bad : {"30", "abc EUR", "0 EUR", "-3 EUR"}) {
            // Each bad amount must produce exactly one message, so the seam is cleared on every
            // try. The bad amounts are a number without a currency code, plain text, zero and a
            // negative value.
            MessageSeam::clear();
            typeInto(form->amountEdit(), QString::fromLatin1(bad));
            enter(form);
            QCOMPARE(form->page(), int(TPrimaPornireForm::AmountPage));
            QCOMPARE(MessageSeam::shown().size(), 1);
            QCOMPARE(MessageSeam::shown()[0].text, QStringLiteral("Please insert a valid value!"));
            QCOMPARE(QApplication::focusWidget(), form->amountEdit());
        }
        MessageSeam::clear();
        // A comma works as the decimal mark, and the currency code is upper-cased as it is typed:
        // "usd" becomes "USD".
        typeInto(form->amountEdit(), QStringLiteral("25,5 usd"));
        QCOMPARE(form->amountEdit()->text(), QStringLiteral("25,5 USD"));
        enter(form);
        QCOMPARE(form->page(), int(TPrimaPornireForm::EntryPage));

        // The first entry preselected; the arrow takes the second.
        QCOMPARE(QApplication::focusWidget(), form->entryList());
        QCOMPARE(form->selectedEntry(), QStringLiteral("Demo ISP"));
        QTest::keyClick(form->entryList(), Qt::Key_Down);
        QCOMPARE(form->selectedEntry(), QStringLiteral("Busy ISP"));
        enter(form);
        QCOMPARE(form->page(), int(TPrimaPornireForm::PlanPage));

        // The entry's plan is current; arrows walk the tree to another plan.
        QCOMPARE(QApplication::focusWidget(), form->planTree());
        QCOMPARE(form->selectedPlan(), QStringLiteral("Default"));
        // Busy ISP arrives on its assigned Default plan, whose invoicing day is 31.
        QCOMPARE(form->invoicingDay()->value(), 31);
        // Up to six Down presses walk the tree until Demo-Hours is current, so the test does not
        // depend on that plan's exact row.
        for (int i = 0; i < 6 && form->selectedPlan() != QLatin1String("Demo-Hours"); ++i)
            QTest::keyClick(form->planTree(), Qt::Key_Down);
        QCOMPARE(form->selectedPlan(), QStringLiteral("Demo-Hours"));
        QCOMPARE(form->invoicingDay()->value(), 15); // the plan's own
        QTest::keyClick(form->planTree(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->invoicingDay());
        // Tab leads from the tree to the invoicing-day box. The typed 7 replaces the plan's 15 and
        // is written into the plan on finishing.
        typeInto(form->invoicingDay(), QStringLiteral("7"));
        enter(form);
        QCOMPARE(form->page(), int(TPrimaPornireForm::SummaryPage));
        const QString detected = form->detected()->toPlainText();
        // The summary reports the changed entry with its new plan file and still lists the
        // untouched Demo ISP by name.
        QVERIFY(detected.contains(QStringLiteral("\"Busy ISP\" -> The connection was configured "
                                                 "using the \"Demo-Hours\" tariff plan file.")));
        QVERIFY(detected.contains(QStringLiteral("\"Demo ISP\"")));
        enter(form);

        // The wizard may close after the key press returns, so the check retries until current()
        // is null.
        QTRY_VERIFY(!TPrimaPornireForm::current());
        QCOMPARE(applied.count(), 1);
        // A shipped demo plan takes the currency without a question.
        QVERIFY(MessageSeam::shown().isEmpty());
        // LimitaRosie takes the typed 25.5. The next limit, half of it or 12.75, comes out as the
        // whole value 13.0.
        QCOMPARE(Settings().getReal(QStringLiteral("LimitaRosie")), 25.5);
        QCOMPARE(Settings().getReal(QStringLiteral("LimitaGalbena")), 13.0); // 12.75
        QCOMPARE(Settings().getReal(QStringLiteral("LimitaSesiune")), 1.0);
        QCOMPARE(Settings().getString(QStringLiteral("TarifImplicit")),
                 QStringLiteral("Demo-Hours"));
        // The typed USD becomes both plan currencies with a parity of 1. The loaded tariff of Busy
        // ISP shows it as well, without reloading.
        QCOMPARE(planValue("Demo-Hours", "Info", "Moneda calcul"), QStringLiteral("USD"));
        QCOMPARE(planValue("Demo-Hours", "Info", "Moneda afisare"), QStringLiteral("USD"));
        QCOMPARE(planValue("Demo-Hours", "Info", "Paritate"), QStringLiteral("1"));
        QCOMPARE(planValue("Demo-Hours", "Abonament", "Zi facturare"), QStringLiteral("7"));
        QCOMPARE(AssignedPlanOf(QStringLiteral("Busy ISP")), QStringLiteral("Demo-Hours"));
        QCOMPARE(m_layer->list().FindByName(QStringLiteral("Busy ISP")).Tariff->CurrencyMA(),
                 QStringLiteral("USD"));
        // Only the chosen plan file changed; Default is exactly as it was before the wizard ran.
        QCOMPARE(bytesOf(PlanFilePath(QStringLiteral("Default"))), defaultBefore);
    }

    void anotherCurrencyOverTheUsersPlanAsksAndNoKeepsTheFile()
    {
        QVERIFY(WritePlanRate(QStringLiteral("Default"), 4.5)); // the user's own plan now
        const QByteArray before = bytesOf(PlanFilePath(QStringLiteral("Default")));
        TPrimaPornireForm *form = open();
        QVERIFY(form);
        typeInto(form->amountEdit(), QStringLiteral("40 USD"));
        // Each page method moves on directly and returns whether the move was accepted, so the
        // test can skip the keyboard.
        QVERIFY(form->toEntryPage());
        QVERIFY(form->toPlanPage());
        QCOMPARE(form->selectedPlan(), QStringLiteral("Default"));
        QVERIFY(form->toSummaryPage());
        // The queued false answers No to the warning question that finish asks before relabelling
        // a user's plan.
        MessageSeam::queueAnswer(false);
        form->finish();
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(MessageSeam::shown()[0].kind, MsgKind::QuestionWarning);
        QVERIFY(MessageSeam::shown()[0].text.contains(QStringLiteral("relabels")));
        QCOMPARE(bytesOf(PlanFilePath(QStringLiteral("Default"))), before);
        // The amount is stored even though the plan was left alone, so the first entry still
        // calculates in EUR.
        QCOMPARE(Settings().getReal(QStringLiteral("LimitaRosie")), 40.0);
        QCOMPARE(m_layer->list().Items(0).Tariff->CurrencyMC(), QStringLiteral("EUR"));
    }

    void aNewPlanFromTheSelectedOne()
    {
        TPrimaPornireForm *form = open();
        QVERIFY(form);
        typeInto(form->amountEdit(), QStringLiteral("30 EUR"));
        QVERIFY(form->toEntryPage());
        QVERIFY(form->toPlanPage());
        // The folder is listed before the attempts, so the refused names and the cancelled dialog
        // can be shown to create no file.
        const QStringList before = QDir(Paths::planFolder()).entryList(QDir::Files);
        // Taken whatever the letter case, or not a name: a message and no file.
        for (const char *name : {"default", "a/b"}) {
            MessageSeam::clear();
            // "default" clashes with Default despite the letter case, and "a/b" contains a slash.
            // Each message names the rejected text.
            DialogSeam::setNextText(QString::fromLatin1(name));
            form->newPlanFromSelected();
            QCOMPARE(MessageSeam::shown().size(), 1);
            QVERIFY(MessageSeam::shown()[0].text.contains(QString::fromLatin1(name)));
        }
        // A cancelled name dialog creates nothing, and the plan folder matches the earlier
        // listing.
        DialogSeam::cancelNextText();
        form->newPlanFromSelected();
        QCOMPARE(QDir(Paths::planFolder()).entryList(QDir::Files), before);

        // A valid name creates the plan and selects it. The name prompt showed the plan it copies,
        // marked as a demo.
        DialogSeam::setNextText(QStringLiteral("My ISP"));
        form->newPlanFromSelected();
        QCOMPARE(form->selectedPlan(), QStringLiteral("My ISP"));
        QVERIFY(
            DialogSeam::textRequests().last().prompt.contains(QStringLiteral("Default [demo]")));
        // The new plan's Descriere is set to the name given.
        QCOMPARE(planValue("My ISP", "Info", "Descriere"), QStringLiteral("My ISP"));

        // A group is no plan: Step 4 refuses it.
        MessageSeam::clear();
        // Row 0 of the tree's top level is a group. Moving on from it fails with one message, and
        // the wizard stays on the plan page.
        form->planTree()->setCurrentIndex(form->planTree()->model()->index(0, 0));
        QVERIFY(!form->toSummaryPage());
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(form->page(), int(TPrimaPornireForm::PlanPage));
    }

    void closingChangesNothingAndOpenAgainStartsOnStepOne()
    {
        const QByteArray assignments = bytesOf(ConnectionAssignmentsPath());
        TPrimaPornireForm *form = open();
        QVERIFY(form);
        QCOMPARE(TPrimaPornireForm::Open({}), form); // already open: the same window
        typeInto(form->amountEdit(), QStringLiteral("30 EUR"));
        QVERIFY(form->toEntryPage());
        // Escape closes the wizard from the entry page, before anything is applied.
        QTest::keyClick(form->entryList(), Qt::Key_Escape);
        QTRY_VERIFY(!TPrimaPornireForm::current());
        // LimitaRosie still reads -1.0, so the typed 30 EUR was never saved, and the assignments
        // file is byte-identical.
        QCOMPARE(Settings().getReal(QStringLiteral("LimitaRosie")), -1.0);
        QCOMPARE(bytesOf(ConnectionAssignmentsPath()), assignments);
        // Reopening starts on the amount page, not where the closed window stopped.
        form = open();
        QVERIFY(form);
        QCOMPARE(form->page(), int(TPrimaPornireForm::AmountPage));
    }

    void textsFitInBothLanguages_data() { AddLanguageRows(); }
    void textsFitInBothLanguages()
    {
        // One run per language row: SwitchToRowLanguage sets the row's language and reports
        // whether it is Romanian.
        const bool romanian = SwitchToRowLanguage();
        TPrimaPornireForm *form = open();
        QVERIFY(form);
        typeInto(form->amountEdit(), QStringLiteral("30 EUR"));
        // The form starts at least 373 by 328. On every page it must stay within 1024 by 600 with
        // no clipped text.
        QVERIFY(form->width() >= 373 && form->height() >= 328);
        const auto check = [&] {
            QVERIFY(form->width() <= 1024 && form->height() <= 600);
            const QStringList clipped = ClippedTexts(form);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
            const QString name = form->objectName();
            // The object name carries the page number, counted from 1, only while SaveShot runs.
            // The original name is restored right after.
            form->setObjectName(name + QString::number(form->page() + 1));
            SaveShot(form, romanian);
            form->setObjectName(name);
        };
        check();
        QVERIFY(form->toEntryPage());
        check();
        QVERIFY(form->toPlanPage());
        check();
        QVERIFY(form->toSummaryPage());
        check();
    }
};

QTEST_MAIN(PrimaPornireFormTest)
#include "primapornireform_test.moc"
