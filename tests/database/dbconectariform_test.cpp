// The database window over a table of its own, on a manual clock, with the message, file-dialog,
// password and launcher seams.
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/langtext.h"
#include "common/launch.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "database/connectiondb.h"
#include "database/connectionlistmodel.h"
#include "database/dbconectariform.h"
#include "database/dboptionsform.h"
#include "database/listcolumns.h"
#include "settings/askpassword.h"
#include "settings/settings.h"
#include "windows/textfit.h"

#include <QAbstractButton>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Drives TDBConectariForm over a temporary table that init() fills with five connections, on a
// clock fixed at noon on 15 April 2024, with messages, file dialogs and process launches caught by
// seams.
class DbWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The table the form reads through SetSharedDatabase, created anew by init() and destroyed by
    // cleanup() for each test.
    std::unique_ptr<ConnectionDatabase> db;
    // Each launch the form asks for, as the program and its arguments joined by spaces.
    QStringList launched;

    // Inserts a one-hour connection with equal costMA and costMC and 1048576 bytes, so each record
    // adds 1.00 MB and 01:00:00 to the totals; the timestamp is the end moment, and the new id is
    // returned.
    int add(TDateTime start, double costMA, const QString &user = QStringLiteral("ana"),
            int reason = 2, const QString &currency = QStringLiteral("RON"))
    {
        TConnectionRecord r;
        r.user = user;
        r.conexiune = QStringLiteral("Dial");
        r.momentConectare = start;
        r.momentDeconectare = start + dt::kHour;
        r.durata = dt::kHour;
        r.costMA = costMA;
        r.costMC = costMA;
        r.monedaCalcul = currency;
        r.monedaAfisare = currency;
        r.zecimaleMA = 2;
        r.zecimaleMC = 2;
        r.traficTotal = 1048576;
        r.motivDeconectare = reason;
        r.timestamp = r.momentDeconectare;
        return db->insert(r);
    }

    // The current month holds ids 3, 4 and 5, costing 3 + 2 + 4 = 9 RON with 3 MB and three hours;
    // all five rows together cost 21 RON.
    void fill()
    {
        // Today is 15 April 2024; invoicing day 31 (no plans): the calendar month.
        add(dt::encodeDateTime(2022, 6, 1, 8), 7);                              // 1
        add(dt::encodeDateTime(2024, 3, 10, 8), 5);                             // 2 last month
        add(dt::encodeDateTime(2024, 4, 2, 8), 3, QStringLiteral("bogdan"), 0); // 3 failed
        add(dt::encodeDateTime(2024, 4, 14, 23, 50), 2);                   // 4 yesterday, last week
        add(dt::encodeDateTime(2024, 4, 15, 9), 4, QStringLiteral("Ana")); // 5 today
    }

    // Text of the i-th message shown, or an empty text when fewer were shown, since value() does
    // not read past the end.
    QString shownText(int i) const { return MessageSeam::shown().value(i).text; }

private slots:
    void init()
    {
        // A fixed noon on 15 April makes every period and the days left to invoicing the same on
        // each run.
        Clock::setManual(dt::encodeDateTime(2024, 4, 15, 12));
        LanguageSwitch::set(Language::English);
        // The file sits in a DB subfolder that does not exist yet, and any open result except
        // Failed is accepted.
        db = std::make_unique<ConnectionDatabase>(dir.filePath(QStringLiteral("DB/t.dat")));
        QVERIFY(db->open() != DbOpenResult::Failed);
        // The form reaches the table through this shared pointer, so it must be set before any
        // form is made.
        SetSharedDatabase(db.get());
        fill();
        // The seams start recording only after fill().
        MessageSeam::activate();
        DialogSeam::activate();
        launched.clear();
        // Launches are recorded and reported as succeeded; no program starts.
        SetProcessLauncher([this](const QString &program, const QStringList &args, QString *) {
            launched << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            return true;
        });
    }
    void cleanup()
    {
        // The seams and the shared pointer are undone before the table is destroyed, and the table
        // before its file is removed.
        SetProcessLauncher({});
        SetPasswordPresenter({});
        DialogSeam::deactivate();
        MessageSeam::deactivate();
        SetSharedDatabase(nullptr);
        db.reset();
        QFile::remove(dir.filePath(QStringLiteral("DB/t.dat")));
        FreeSettings();
        Clock::useSystem();
    }

    void opensOnCurrentMonthWithItsTotals()
    {
        TDBConectariForm form;
        form.prepare(false);
        // prepare(false) opens on the current month: ids 3, 4 and 5, giving 9.00 RON, 3.00 MB and
        // three hours.
        QCOMPARE(form.period(), ListPeriod::CurrentMonth);
        QCOMPARE(form.model()->rowCount(), 3);
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("9.00 RON"));
        QCOMPARE(form.label("lbTrafic")->text(), QStringLiteral("3.00 MB"));
        QCOMPARE(form.label("lbTimpOnline")->text(), QStringLiteral("03:00:00"));
        QVERIFY(form.windowTitle().startsWith(QStringLiteral("Connection Database")));
        // From 15 April to the end of the month on the 30th, 15 days remain.
        QVERIFY(form.windowTitle().contains(QStringLiteral("15 days remained until invoicing")));
        // The date pickers stay disabled until a custom period is chosen.
        QVERIFY(!form.findChild<QDateEdit *>(QStringLiteral("dtpDeLa"))->isEnabled());

        form.pressPeriod(ListPeriod::All);
        QCOMPARE(form.model()->rowCount(), 5);
        form.pressPeriod(ListPeriod::LastMonth);
        // Only id 2, on 10 March, falls in the previous month.
        QCOMPARE(form.model()->rowCount(), 1);
        form.pressPeriod(ListPeriod::LastWeek);
        QCOMPARE(form.model()->rowCount(), 2);

        // An empty list leaves nothing to act on.
        form.setCustomDays(dt::encodeDate(2023, 1, 1), dt::encodeDate(2023, 1, 2));
        form.pressPeriod(ListPeriod::Custom);
        QVERIFY(form.findChild<QDateEdit *>(QStringLiteral("dtpDeLa"))->isEnabled());
        QCOMPARE(form.model()->rowCount(), 0);
        for (const char *b : {"btnStatistica", "btnExport", "btnSelecteaza", "btnRecalculeaza"})
            QVERIFY2(!form.button(b)->isEnabled(), b);
        QVERIFY(MessageSeam::shown().isEmpty());
    }

    void previousPeriodAndPickersFollowEachOther()
    {
        TDBConectariForm form;
        // prepare(true) opens on the previous month as a custom range, which holds only id 2.
        form.prepare(true);
        QCOMPARE(form.period(), ListPeriod::Custom);
        QCOMPARE(form.model()->rowCount(), 1);
        QCOMPARE(form.model()->idAt(0), 2);
        // Moving the first day past the second takes the second along.
        auto *from = form.findChild<QDateEdit *>(QStringLiteral("dtpDeLa"));
        auto *to = form.findChild<QDateEdit *>(QStringLiteral("dtpPanaLa"));
        // Setting the first day to 14 April, past the old second day, moves the second day to 14
        // April too, and the list reloads to id 4 alone.
        from->setDate(QDate(2024, 4, 14));
        QCOMPARE(to->date(), QDate(2024, 4, 14));
        QCOMPARE(form.model()->rowCount(), 1);
        QCOMPARE(form.model()->idAt(0), 4);
    }

    void userFilterIsACaseInsensitivePrefix()
    {
        TDBConectariForm form;
        form.prepare(false);
        form.pressPeriod(ListPeriod::All);
        auto *user = form.findChild<QLineEdit *>(QStringLiteral("edUser"));
        // "AN" takes ana and Ana, ids 1, 2, 4 and 5, but not bogdan: 7 + 5 + 2 + 4 = 18 RON; QTRY
        // polls because the list may update some time after the text changes.
        user->setText(QStringLiteral("AN"));
        QTRY_COMPARE(form.model()->rowCount(), 4);
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("18.00 RON"));
        user->setText(QStringLiteral("n"));
        // No user begins with "n", though two contain it.
        QTRY_COMPARE(form.model()->rowCount(), 0);
    }

    void sortingSelectionAndTotals()
    {
        TDBConectariForm form;
        form.prepare(false);
        form.pressPeriod(ListPeriod::All);
        const QList<int> columns = form.model()->columns();
        // columns() lists field numbers, and the view's columns sit one further along, so field 6
        // is found at its index plus one.
        const int cost = int(columns.indexOf(6)) + 1; // "Cost"
        QVERIFY(cost > 0);
        // Selecting today's rows picks id 5 alone, 4.00 RON.
        form.selectPeriod(ListPeriod::Today);
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("4.00 RON"));
        QCOMPARE(form.label("lbInfo")->text(), QStringLiteral("1 selected record"));
        QHeaderView *header = form.view()->horizontalHeader();
        // The first click sorts by cost ascending, putting id 4 at 2 RON first; the second
        // reverses the order to id 1 at 7 RON.
        emit header->sectionClicked(cost);
        QCOMPARE(form.model()->idAt(0), 4); // 2 RON first
        emit header->sectionClicked(cost);
        QCOMPARE(form.model()->idAt(0), 1); // 7 RON first
        // The selection stayed on its record.
        const QModelIndexList rows = form.view()->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(form.model()->idAt(rows.first().row()), 5);
        form.selectAll();
        // All five rows give 7 + 5 + 3 + 2 + 4 = 21 RON; with nothing selected the label reads "0
        // (?)".
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("21.00 RON"));
        form.selectNone();
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("0 (?)"));
    }

    void twoCurrenciesAreToldOncePerReload()
    {
        // A 1 EUR connection today joins the current month's RON rows.
        add(dt::encodeDateTime(2024, 4, 15, 10), 1, QStringLiteral("ana"), 2,
            QStringLiteral("EUR"));
        TDBConectariForm form;
        form.prepare(false);
        // 9 RON plus 1 EUR prints as 10.00 with "(?)" for the mixed currencies, and a single
        // message tells of it.
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("10.00 (?)"));
        QCOMPARE(MessageSeam::shown().size(), 1);
        // Traffic and time still sum every row.
        QCOMPARE(form.label("lbTrafic")->text(), QStringLiteral("4.00 MB"));
        form.selectAll();
        form.selectPeriod(ListPeriod::Today);
        // Changing the selection does not tell again; the count stays at one.
        QCOMPARE(MessageSeam::shown().size(), 1);
    }

    void columnsSurviveALanguageSwitch()
    {
        TDBConectariForm form;
        form.prepare(false);
        const QList<int> columns = form.model()->columns();
        // Field 19 shows the reason given to add(); id 3 has reason 0 and reads "connection
        // failed".
        const int reason = int(columns.indexOf(19)) + 1;
        QVERIFY(reason > 0);
        const int failedRow = form.model()->rowOfId(3);
        QCOMPARE(form.model()->index(failedRow, reason).data().toString(),
                 QStringLiteral("connection failed"));
        // Switching language keeps the chosen columns and their order but retranslates the header,
        // the cells and the buttons.
        LanguageSwitch::set(Language::Romanian);
        QCOMPARE(form.model()->columns(), columns);
        QCOMPARE(form.model()->headerData(reason, Qt::Horizontal).toString(),
                 QStringLiteral("Motiv deconectare"));
        QCOMPARE(form.model()->index(failedRow, reason).data().toString(),
                 QStringLiteral("conectare esuata"));
        QCOMPARE(form.button("sbToate")->text(), QStringLiteral("Toate"));
        form.selectAll();
        // The three current-month rows are counted in Romanian, then again in English after
        // switching back.
        QCOMPARE(form.label("lbInfo")->text(), QStringLiteral("3 inregistrari selectate"));
        LanguageSwitch::set(Language::English);
        QCOMPARE(form.label("lbInfo")->text(), QStringLiteral("3 selected records"));
        QCOMPARE(form.model()->index(failedRow, reason).data().toString(),
                 QStringLiteral("connection failed"));
    }

    void deleteRemovesWhatItDeleted()
    {
        TDBConectariForm form;
        form.prepare(false);
        form.selectAll();
        // "No" deletes nothing.
        MessageSeam::queueAnswer(false);
        form.deleteSelected();
        QCOMPARE(db->count(), 5);
        // A record that went away meanwhile is not counted as deleted, and its row goes only
        // with a reload.
        QVERIFY(db->remove(4));
        MessageSeam::clear();
        MessageSeam::queueAnswer(true);
        form.deleteSelected();
        QCOMPARE(db->count(), 2);
        QCOMPARE(form.model()->rowCount(), 1);
        QCOMPARE(form.model()->idAt(0), 4);
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("0 (?)"));
        QCOMPARE(MessageSeam::shown().size(), 2); // the question, then how many failed
        QVERIFY(shownText(1).startsWith(QStringLiteral("1 of the selected records")));
    }

    void guardedDeleteNeedsThePassword()
    {
        // With this setting, deleting asks for the password first; the presenter counts the prompt
        // and cancels it.
        Settings().setBool(QStringLiteral("PassOnDeleteDBRecs"), true);
        int prompts = 0;
        SetPasswordPresenter([&prompts](PasswordPrompt &prompt) {
            ++prompts;
            prompt.cancel();
        });
        TDBConectariForm form;
        form.prepare(false);
        form.selectAll();
        MessageSeam::queueAnswer(true);
        form.deleteSelected();
        // One prompt is shown, and the cancel stops the delete before any row goes.
        QCOMPARE(prompts, 1);
        QCOMPARE(db->count(), 5);
        QCOMPARE(form.model()->rowCount(), 3);
    }

    void recordsOfTheMeterShowOnReload()
    {
        TDBConectariForm form;
        form.prepare(false);
        form.pressPeriod(ListPeriod::All);
        QCOMPARE(form.model()->rowCount(), 5);
        // The meter of this program writes through the shared table; another program (or a
        // second meter) through a connection of its own.
        add(dt::encodeDateTime(2024, 4, 15, 10), 1);
        form.pressPeriod(ListPeriod::All);
        QCOMPARE(form.model()->rowCount(), 6);
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("22.00 RON"));
        // A second ConnectionDatabase over the same file, opened with openExisting.
        ConnectionDatabase other(dir.filePath(QStringLiteral("DB/t.dat")));
        QVERIFY(other.openExisting());
        TConnectionRecord r = *db->locate(6);
        // Id 0 lets the insert choose a new id; the copy of record 6 at cost 10 raises the total
        // to 32 RON.
        r.id = 0;
        r.costMA = 10;
        QVERIFY(other.insert(r) > 0);
        form.pressPeriod(ListPeriod::All);
        QCOMPARE(form.model()->rowCount(), 7);
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("32.00 RON"));
    }

    void backupAndRestoreRoundTrip()
    {
        TDBConectariForm form;
        form.prepare(false);
        const QString saved = dir.filePath(QStringLiteral("copy.sav"));
        // DialogSeam hands this name to the next file dialog and records what the form asked for.
        DialogSeam::setNextFileName(saved);
        form.backup();
        QCOMPARE(DialogSeam::fileRequests().size(), 1);
        const FileRequest asked = DialogSeam::fileRequests().first();
        QCOMPARE(asked.kind, FileDialogKind::Save);
        // The save dialog starts in the database folder, with WirepennyDB.sav as the name and the
        // back-up filter first.
        QCOMPARE(asked.folder, Paths::databaseFolder());
        QCOMPARE(asked.fileName, QStringLiteral("WirepennyDB.sav"));
        QCOMPARE(asked.filters.first(), QStringLiteral("Wirepenny DB Back-up (*.sav)"));
        QCOMPARE(shownText(0), QStringLiteral("Back-up succeded!"));

        // Removed after the back-up, so the restore brings id 5 back: five rows and 21 RON.
        QVERIFY(db->remove(5));
        form.pressPeriod(ListPeriod::All);
        QCOMPARE(form.model()->rowCount(), 4);
        DialogSeam::setNextFileName(saved);
        form.restore();
        QCOMPARE(shownText(1), QStringLiteral("Restore succeded!"));
        QCOMPARE(db->count(), 5);
        // The list shows the restored table, "All" too.
        QCOMPARE(form.model()->rowCount(), 5);
        QCOMPARE(form.label("lbCostTotalMA")->text(), QStringLiteral("21.00 RON"));

        // A foreign file leaves the table as it was; the current month is listed again.
        const QString foreign = dir.filePath(QStringLiteral("foreign.sav"));
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Not a back-up, so the restore fails and the table keeps its five rows.
        f.write("not a back-up");
        f.close();
        form.pressPeriod(ListPeriod::CurrentMonth);
        DialogSeam::setNextFileName(foreign);
        form.restore();
        QCOMPARE(shownText(2), QStringLiteral("Restore failed!"));
        QCOMPARE(db->count(), 5);
        // The list shows the current month chosen before the restore: ids 3, 4 and 5.
        QCOMPARE(form.model()->rowCount(), 3);
    }

    void exportWritesAndOpensOrTellsWhyNot()
    {
        TDBConectariForm form;
        form.prepare(false);
        const QString html = dir.filePath(QStringLiteral("list.html"));
        DialogSeam::setNextFileName(html);
        form.exportList(false);
        // The file is written, then opened through the launcher once, with its path among the
        // arguments.
        QVERIFY(QFile::exists(html));
        QCOMPARE(launched.size(), 1);
        QVERIFY(launched.first().contains(html));
        const FileRequest asked = DialogSeam::fileRequests().first();
        QCOMPARE(asked.fileName, QStringLiteral("Connection Database"));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("html"));

        // A target that cannot be written: path and reason shown, nothing opened.
        const QString nowhere = dir.filePath(QStringLiteral("missing/list.csv"));
        DialogSeam::setNextFileName(nowhere);
        form.exportList(true);
        QCOMPARE(launched.size(), 1);
        QCOMPARE(MessageSeam::shown().size(), 1);
        QVERIFY(shownText(0).startsWith(QStringLiteral("Export to ") + nowhere));
    }

    void recalculationWithAMissingPlanChangesNothing()
    {
        TDBConectariForm form;
        form.prepare(false);
        form.selectAll();
        // April's cost total, taken before the recalculation for comparison afterwards.
        const double before =
            db->SumCostMA(dt::encodeDate(2024, 4, 1), dt::encodeDate(2024, 4, 30));
        // A plan that does not exist gets one message naming it in quotes and leaves every cost as
        // it was.
        form.recalculate(QStringLiteral("NoSuchPlan"), false);
        QCOMPARE(MessageSeam::shown().size(), 1);
        QVERIFY(shownText(0).contains(QStringLiteral("\"NoSuchPlan\"")));
        QCOMPARE(db->SumCostMA(dt::encodeDate(2024, 4, 1), dt::encodeDate(2024, 4, 30)), before);
        // The menus hold "Recalculate", the plan groups and "Preview only".
        const QList<QAction *> entries = form.recalcMenu()->actions();
        QVERIFY(entries.size() >= 3);
        QCOMPARE(entries.first()->text(), QStringLiteral("Recalculate"));
        QCOMPARE(entries.last()->text(), QStringLiteral("Preview only"));
    }

    void diagramBarsFollowThePeriod()
    {
        TDBConectariForm form;
        form.prepare(false);
        form.showDiagram(true);
        auto bars = [&form] {
            const auto series = form.chart()->chart()->series();
            auto *bar = qobject_cast<QBarSeries *>(series.value(0));
            return bar ? bar->barSets().first() : nullptr;
        };
        // The current month gives one bar per day from 1 to 15 April; the 15th shows id 5's 4 RON.
        QCOMPARE(bars()->count(), 15); // 1 to 15 April
        QCOMPARE(bars()->at(14), 4.0);
        form.pressPeriod(ListPeriod::All);
        // "All" gives one bar per year from 2022 to 2024: 2022 holds id 1's 7, and 2024 holds 5 +
        // 3 + 2 + 4 = 14.
        QCOMPARE(bars()->count(), 3); // 2022 to 2024, one a year
        QCOMPARE(bars()->at(0), 7.0);
        QCOMPARE(bars()->at(2), 14.0);
        form.setDiagramValue(TDBConectariForm::DiagramValue::OnlineTime);
        // Online time in 2024 is four one-hour records, shown as 240, so the bars count minutes.
        QCOMPARE(bars()->at(2), 240.0);
        form.pressPeriod(ListPeriod::LastWeek);
        // Last week gives one bar per day, seven in all.
        QCOMPARE(bars()->count(), 7);
    }

    // At 1024x600, in either language: the list, the diagram and the column window show every
    // text whole (and a picture of each with WIREPENNY_SHOTS set).
    void textsFitInBothLanguages_data() { AddLanguageRows(); }
    void textsFitInBothLanguages()
    {
        // Each data row picks a language; the returned flag tells SaveShot which one.
        const bool romanian = SwitchToRowLanguage();
        TDBConectariForm form;
        form.prepare(false);
        form.show();
        form.resize(1024, 600);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Pending events are processed so the layout settles before the texts are measured.
        QCoreApplication::processEvents();
        SaveShot(&form, romanian);
        QStringList clipped = ClippedTexts(&form);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));

        form.showDiagram(true);
        QCoreApplication::processEvents();
        form.setObjectName(form.objectName() + QStringLiteral("-diagram"));
        SaveShot(&form, romanian);
        clipped = ClippedTexts(&form);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));

        TDBOptionsForm columns;
        columns.show();
        QVERIFY(QTest::qWaitForWindowExposed(&columns));
        // The column options window must fit within 1024x600 as well.
        QVERIFY(columns.width() <= 1024 && columns.height() <= 600);
        SaveShot(&columns, romanian);
        clipped = ClippedTexts(&columns);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }
};

// QTEST_MAIN builds the application and runs every private slot, with init() before and cleanup()
// after each test.
QTEST_MAIN(DbWindowTest)
#include "dbconectariform_test.moc"
