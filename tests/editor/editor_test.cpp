/*
 * Drives the tariff plan editor window through its controls, found by object name, and checks what
 * it shows, what it writes to the plan folder and what it asks. Each test starts with an emptied
 * plan folder, and with message boxes and file dialogs replaced by seams that record what was
 * shown and hand back queued answers and file names, so no dialog waits for a user. Plans are
 * prepared on disk with WriteTestPlan and read back with ReadPlanDocument, so documents can be
 * compared. Two tests run the built command-line and editor programs as separate processes.
 */
#include "common/dialogs.h"
#include "common/endpoints.h"
#include "common/inifile.h"
#include "common/langtext.h"
#include "common/launch.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "editor/wirepennytemf.h"
#include "shell/helpform.h"
#include "tariff/plandocument.h"
#include "tariff/planpreview.h"
#include "tariff/planwriter.h"
#include "windows/textfit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimeEdit>
#include <QTreeWidget>
#include <csignal>

namespace {
// Gives an empty array when the file cannot be opened; tests compare bytes before and after a save
// to show nothing was written.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A sound plan: one band covering every day, a special day with a band.
TestPlan soundPlan()
{
    TestPlan p;
    // One band from 00:00 to 00:00 covers the whole day, so no day has a gap and a save raises no
    // question.
    p.everyDay(
        {{QStringLiteral("00:00"), QStringLiteral("00:00"), 0.5, 60, QStringLiteral("All day")}});
    p.specials = {
        {QStringLiteral("Holiday"),
         QStringLiteral("2027-12-25"),
         true,
         {{QStringLiteral("00:00"), QStringLiteral("00:00"), 0.25, 60, QStringLiteral("Cheap")}}}};
    return p;
}

// A missing control ends the whole run through qFatal, so a renamed control fails loudly rather
// than through a null pointer.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Selects the old text so the typed keys replace it, and sends real key clicks so the editor
// reacts as it would to typing.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// The texts of all message boxes shown so far, in order.
QStringList shownTexts()
{
    QStringList out;
    for (const MessageSeam::Shown &s : MessageSeam::shown())
        out << s.text;
    return out;
}
} // namespace

class EditorTest : public QObject {
    Q_OBJECT

    QString folder;

private slots:
    void init()
    {
        // Each test starts from an empty plan folder, the folder save dialogs open in.
        ClearPlanFolder();
        folder = Paths::planFolder();
        QDir().mkpath(folder);
        // From here on message boxes and file dialogs are answered from queues and recorded.
        MessageSeam::activate();
        DialogSeam::activate();
        // Expected texts are English unless a test switches; cleanup switches back.
        LanguageSwitch::set(Language::English);
    }
    void cleanup()
    {
        MessageSeam::deactivate();
        DialogSeam::deactivate();
        LanguageSwitch::set(Language::English);
    }

    void newPlanIsUntitledWithSevenDays()
    {
        TWirepennyTEMF w;
        auto *week = child<QTreeWidget>(&w, "tvNorm");
        QCOMPARE(week->topLevelItemCount(), 7);
        // Index 6 is Sunday, so the week starts on Monday.
        QCOMPARE(week->topLevelItem(6)->text(0), QStringLiteral("Sunday"));
        QVERIFY(w.isUntitled());
        QVERIFY(!w.isModified());
        QCOMPARE(child<QLabel>(&w, "lbInfoFisier")->text(), QStringLiteral("Info <untitled>"));
        QCOMPARE(child<QComboBox>(&w, "cbMA")->currentText(), QStringLiteral("EUR (Euro)"));
        typeInto(child<QLineEdit>(&w, "edProvider"), QStringLiteral("ISP"));
        QVERIFY(w.isModified());
        // The title carries the [*] marker through which Qt shows the modified state.
        QVERIFY(w.windowTitle().contains(QStringLiteral("[*]")));

        // Day names and the default currency follow the language.
        LanguageSwitch::set(Language::Romanian);
        // The open window follows the language switch at once.
        QCOMPARE(week->topLevelItem(0)->text(0), QStringLiteral("Luni"));
        // Cleared so New does not ask to save the typed provider.
        w.setWindowModified(false);
        w.newPlan();
        QCOMPARE(child<QComboBox>(&w, "cbMA")->currentText(),
                 QStringLiteral("RON (Leul romanesc)"));
    }

    void openEditSaveKeepsTheRestOfThePlan()
    {
        TestPlan plan = soundPlan();
        plan.currencyMC = QStringLiteral("USD (US dollar)");
        plan.rate = QStringLiteral("0.9");
        // A separate calculation currency and rate, to check that a save keeps them.
        const QString path = WriteTestPlan(QStringLiteral("edit me"), plan);
        TWirepennyTEMF w;
        QVERIFY(w.openFile(path));
        QCOMPARE(w.currentFile(), path);
        QVERIFY(!w.isModified());
        QVERIFY(child<QCheckBox>(&w, "cbMCdifMA")->isChecked());
        QCOMPARE(child<QLineEdit>(&w, "ed1MC")->text(), QStringLiteral("1 USD"));
        typeInto(child<QLineEdit>(&w, "edDescriere"), QStringLiteral("Edited"));
        QVERIFY(w.save());
        QVERIFY(!w.isModified());
        QVERIFY(MessageSeam::shown().isEmpty());

        PlanDocument before;
        PlanDocument after;
        // A fresh file from the same plan, with only the description changed, must read back equal
        // to the edited save.
        ASSERT_READ(WriteTestPlan(QStringLiteral("reference"), plan), before);
        ASSERT_READ(path, after);
        before.description = QStringLiteral("Edited");
        QVERIFY(before == after);
    }

    void untitledSaveAsksForTheNameItWrites()
    {
        TWirepennyTEMF w; // a new plan: every day is one gap
        const QString txt = folder + QStringLiteral("/x.txt");
        QFile f(txt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        MessageSeam::queueAnswer(true); // save anyway, with the gaps
        DialogSeam::setNextFileName(txt);
        QVERIFY(w.save());
        QCOMPARE(DialogSeam::fileRequests().size(), 1);
        QCOMPARE(DialogSeam::fileRequests()[0].folder, folder);
        // .wp5 is added to a name without it, so x.txt becomes x.txt.wp5 and the existing x.txt
        // keeps its contents.
        QCOMPARE(w.currentFile(), txt + QStringLiteral(".wp5"));
        QCOMPARE(readAll(txt), QByteArray("keep"));
        QVERIFY(QFileInfo(txt + QStringLiteral(".wp5")).isFile());
        // The gap warning names the first day with a gap.
        QVERIFY(shownTexts().join(QLatin1Char('\n')).contains(QStringLiteral("gap: Monday")));
    }

    void oldExtensionGivesWayToTheNewOne()
    {
        const QString wp5 = WriteTestPlan(QStringLiteral("old"), soundPlan());
        const QString wpt = folder + QStringLiteral("/old.wpt");
        // Gives the written plan the old .wpt extension before it is opened.
        QVERIFY(QFile::rename(wp5, wpt));
        TWirepennyTEMF w;
        QVERIFY(w.openFile(wpt));
        // Saving writes the .wp5 beside it, removes the .wpt and makes the .wp5 the current file.
        QVERIFY(w.save());
        QVERIFY(!QFileInfo::exists(wpt));
        QVERIFY(QFileInfo(wp5).isFile());
        QCOMPARE(w.currentFile(), wp5);
        QCOMPARE(child<QLabel>(&w, "lbInfoFisier")->text(), QStringLiteral("Info ") + wp5);
    }

    void aFieldThatCannotBeSavedIsNamedAndNothingIsWritten_data()
    {
        // Each row: the field, a text it cannot take, and the index of the page that holds it.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::newRow("rate not a number") << "edParitate"
                                           << "abc" << 0;
        QTest::newRow("price not a number") << "edPretAbonament"
                                            << "1,2,3" << 2;
    }
    void aFieldThatCannotBeSavedIsNamedAndNothingIsWritten()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, page);
        TestPlan plan = soundPlan();
        plan.currencyMC = QStringLiteral("USD (US dollar)");
        const QString path = WriteTestPlan(QStringLiteral("p"), plan);
        const QByteArray before = readAll(path);
        TWirepennyTEMF w;
        // Shown so focus can move to the bad field.
        w.show();
        QVERIFY(w.openFile(path));
        auto *edit = w.findChild<QLineEdit *>(field);
        typeInto(edit, text);
        QVERIFY(w.isModified());
        // One message names the typed text, the editor turns to the field's page and focuses it,
        // and the file keeps its bytes.
        QVERIFY(!w.save());
        QCOMPARE(MessageSeam::shown().size(), 1);
        QVERIFY(MessageSeam::shown()[0].text.contains(text));
        QCOMPARE(child<QTabWidget>(&w, "pcMain")->currentIndex(), page);
        QCOMPARE(w.focusWidget(), edit);
        QCOMPARE(readAll(path), before);
        QVERIFY(w.isModified());
        // Only the plan itself: no other file is left in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("p.wp5")});
    }

    void outOfRangeValueFromAFileIsShownAndNamedAtSave()
    {
        TestPlan plan = soundPlan();
        // VAT 150 is out of range; the editor shows it as read but refuses to save it.
        plan.vat = 150;
        const QString path = WriteTestPlan(QStringLiteral("vat"), plan);
        const QByteArray before = readAll(path);
        TWirepennyTEMF w;
        QVERIFY(w.openFile(path));
        QCOMPARE(child<QSpinBox>(&w, "edTVA")->value(), 150);
        QVERIFY(!w.save());
        QVERIFY(shownTexts().join(QString()).contains(QStringLiteral("[Info] TVA=150")));
        QCOMPARE(readAll(path), before);
    }

    void bandEditsAndTreeCommands()
    {
        TWirepennyTEMF w;
        w.show();
        auto *week = child<QTreeWidget>(&w, "tvNorm");
        child<QTabWidget>(&w, "pcMain")->setCurrentIndex(1);
        // With a weekday selected, Add Band gives that day its first band.
        week->setCurrentItem(week->topLevelItem(0));
        child<QPushButton>(&w, "btnAddBand")->click();
        QTreeWidgetItem *first = week->currentItem();
        QCOMPARE(first->parent(), week->topLevelItem(0));
        QCOMPARE(first->text(0), QStringLiteral("<untitled>"));
        // A new band charges per 60 seconds until changed.
        QCOMPARE(child<QLineEdit>(&w, "edPerTaxare")->text(), QStringLiteral("60"));
        typeInto(child<QLineEdit>(&w, "edDescriereInterval"), QStringLiteral("Day"));
        QCOMPARE(first->text(0), QStringLiteral("Day"));
        child<QTimeEdit>(&w, "dtpInceput")->setTime(QTime(8, 0));
        child<QTimeEdit>(&w, "dtpSfarsit")->setTime(QTime(20, 0));
        // A value that is not a number is marked and not stored.
        typeInto(child<QLineEdit>(&w, "edValoareImpuls"), QStringLiteral("0.5"));
        typeInto(child<QLineEdit>(&w, "edValoareImpuls"), QStringLiteral("x"));
        typeInto(child<QLineEdit>(&w, "edPerTaxare"), QStringLiteral("0"));
        QVERIFY(w.hasInvalidField());
        const PlanDocument doc = w.document();
        QCOMPARE(doc.days[0].size(), 1);
        QCOMPARE(doc.days[0][0].ValoareImpuls, 0.5);
        QCOMPARE(doc.days[0][0].PerTaxare, 60);
        // Times are fractions of a day: 8:00 is 8/24.
        QCOMPARE(doc.days[0][0].Inceput, 8.0 / 24);

        // A second band starts where the first ends.
        week->setCurrentItem(first);
        child<QPushButton>(&w, "btnAddBand")->click();
        QCOMPARE(w.document().days[0][1].Inceput, 20.0 / 24);
        QCOMPARE(week->topLevelItem(0)->childCount(), 2);

        // Delete removes the selected band; weekday nodes cannot be deleted.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        week->setFocus();
        QTest::keyClick(week, Qt::Key_Delete);
        QCOMPARE(week->topLevelItem(0)->childCount(), 1);
        week->setCurrentItem(week->topLevelItem(1));
        // On a weekday node Delete is disabled, and the key leaves all seven days.
        QVERIFY(!child<QPushButton>(&w, "btnDelete")->isEnabled());
        QTest::keyClick(week, Qt::Key_Delete);
        QCOMPARE(week->topLevelItemCount(), 7);

        // Saving names the band's bad field and writes nothing.
        DialogSeam::setNextFileName(folder + QStringLiteral("/bands.wp5"));
        QVERIFY(!w.save());
        // The bad band is named by its day and its description.
        QVERIFY(shownTexts().join(QString()).contains(QStringLiteral("Monday / Day")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/bands.wp5")));

        // Special days: added with today's date, not yearly; bands below them.
        child<QTabWidget>(&w, "pcZile")->setCurrentIndex(1);
        child<QPushButton>(&w, "btnAddSpecial")->click();
        auto *special = child<QTreeWidget>(&w, "tvSpec");
        QCOMPARE(special->topLevelItemCount(), 1);
        QVERIFY(!child<QCheckBox>(&w, "cbFiecareAn")->isChecked());
        child<QPushButton>(&w, "btnAddBand")->click();
        QCOMPARE(w.document().specialBands[0].size(), 1);
    }

    void bandProblemsAreListedBeforeSaving()
    {
        TestPlan plan = soundPlan();
        // Wednesday covers only 08:00 to 20:00, so the rest of its day is a gap.
        plan.days[2] = {{QStringLiteral("08:00"), QStringLiteral("20:00"), 1, 60}};
        const QString path = WriteTestPlan(QStringLiteral("gaps"), plan);
        const QByteArray before = readAll(path);
        TWirepennyTEMF w;
        QVERIFY(w.openFile(path));
        typeInto(child<QLineEdit>(&w, "edProvider"), QStringLiteral("Other"));
        // No to Save anyway writes nothing and stays modified; the later Yes writes the file.
        MessageSeam::queueAnswer(false);
        QVERIFY(!w.save());
        QVERIFY(shownTexts().join(QString()).contains(QStringLiteral("gap: Wednesday")));
        QCOMPARE(MessageSeam::shown().last().buttons,
                 (QStringList{QStringLiteral("Save &anyway"), QStringLiteral("Cancel")}));
        QCOMPARE(readAll(path), before);
        QVERIFY(w.isModified());
        MessageSeam::queueAnswer(true);
        QVERIFY(w.save());
        QVERIFY(readAll(path) != before);
    }

    void unsavedEditsAreNeverLostUnasked()
    {
        const QString path = WriteTestPlan(QStringLiteral("keep"), soundPlan());
        TWirepennyTEMF w;
        QVERIFY(w.openFile(path));
        typeInto(child<QLineEdit>(&w, "edProvider"), QStringLiteral("Changed"));
        // Cancel: New does nothing.
        MessageSeam::queueSaveAnswer(SaveAnswer::Cancel);
        w.findChild<QAction *>(QStringLiteral("acNew"))->trigger();
        QCOMPARE(child<QLineEdit>(&w, "edProvider")->text(), QStringLiteral("Changed"));
        QVERIFY(w.isModified());
        // Close asks too, and a cancel keeps the window.
        MessageSeam::queueSaveAnswer(SaveAnswer::Cancel);
        w.show();
        // close returns false when the save question is cancelled, so the window stays.
        QVERIFY(!w.close());
        // Save: written, then the new plan.
        MessageSeam::queueSaveAnswer(SaveAnswer::Save);
        w.findChild<QAction *>(QStringLiteral("acNew"))->trigger();
        QVERIFY(w.isUntitled());
        // Save wrote the edit to the open file before New replaced the plan.
        PlanDocument saved;
        ASSERT_READ(path, saved);
        QCOMPARE(saved.provider, QStringLiteral("Changed"));
        // A failed open leaves the plan as it was.
        typeInto(child<QLineEdit>(&w, "edProvider"), QStringLiteral("Mine"));
        MessageSeam::queueSaveAnswer(SaveAnswer::Discard);
        DialogSeam::setNextFileName(folder + QStringLiteral("/missing.wp5"));
        w.findChild<QAction *>(QStringLiteral("acOpen"))->trigger();
        // The error names the file as not a tariff plan, and the edits stay.
        QVERIFY(shownTexts().last().contains(QStringLiteral("is not a valid tariff plan file")));
        QCOMPARE(child<QLineEdit>(&w, "edProvider")->text(), QStringLiteral("Mine"));
    }

    void oneCurrencyWritesTheDisplayCurrencyAtRateOne()
    {
        TWirepennyTEMF w;
        auto *display = child<QComboBox>(&w, "cbMA");
        // With the separate calculation currency on, typing 4.5 sets the rate.
        child<QCheckBox>(&w, "cbMCdifMA")->setChecked(true);
        child<QComboBox>(&w, "cbMC")->setCurrentText(QStringLiteral("USD (US dollar)"));
        typeInto(child<QLineEdit>(&w, "edParitate"), QStringLiteral("4.5"));
        QCOMPARE(w.document().rate, 4.5);
        // Turning it off makes the calculation currency follow the display one, at rate 1.
        child<QCheckBox>(&w, "cbMCdifMA")->setChecked(false);
        display->setCurrentText(QStringLiteral("GBP (Pound sterling)"));
        QCOMPARE(child<QLabel>(&w, "lbMA")->text(), QStringLiteral("GBP"));
        const PlanDocument doc = w.document();
        QCOMPARE(doc.calcCurrency, QStringLiteral("GBP (Pound sterling)"));
        QCOMPARE(doc.rate, 1.0);
        // The plan data keeps only the currency code from the displayed name.
        QCOMPARE(ToPlanData(doc).MonedaCalcul, QStringLiteral("GBP"));
    }

    void trafficPlanShowsItsKilobytes()
    {
        TestPlan plan = soundPlan();
        // Type 1 is a traffic plan: the second subscription type is checked, the included KB field
        // shown and the hours field hidden.
        plan.type = 1;
        plan.includedKB = 4096;
        TWirepennyTEMF w;
        w.show();
        QVERIFY(w.openFile(WriteTestPlan(QStringLiteral("kb"), plan)));
        QVERIFY(child<QRadioButton>(&w, "rbTipAbonament2")->isChecked());
        QVERIFY(!child<QLineEdit>(&w, "edKBInclusi")->isHidden());
        QVERIFY(child<QSpinBox>(&w, "sbOre")->isHidden());
        QCOMPARE(w.document().includedKB, 4096);
    }

    void unwritableTargetKeepsTheEdits()
    {
        TWirepennyTEMF w;
        QVERIFY(w.openFile(WriteTestPlan(QStringLiteral("w"), soundPlan())));
        typeInto(child<QLineEdit>(&w, "edProvider"), QStringLiteral("X"));
        // A folder with the plan's name and extension: the replace question is answered yes, but
        // the target cannot be written as a file.
        const QString dir = folder + QStringLiteral("/taken.wp5");
        QDir().mkpath(dir);
        MessageSeam::queueAnswer(true); // replace it
        DialogSeam::setNextFileName(dir);
        QVERIFY(!w.saveAs());
        QVERIFY(shownTexts().last().contains(dir));
        QVERIFY(w.isModified());
        // A failed Save As keeps the edits and the old file name.
        QCOMPARE(w.currentFile(), folder + QStringLiteral("/w.wp5"));
    }

    void importMakesAnUntitledModifiedPlan()
    {
        const QString rules = folder + QStringLiteral("/isp.rst");
        QFile f(rules);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A kppp rules file: name becomes the description and default each day's band; the fourth
        // line is reported as not imported.
        f.write("name=Dial ISP\ncurrency_symbol=RON\ndefault=(0.1, 60)\n"
                "flat_init_costs=(0.2,60)\n");
        f.close();
        TWirepennyTEMF w;
        QVERIFY(w.importKpppFile(rules));
        QVERIFY(w.isUntitled());
        QVERIFY(w.isModified());
        QCOMPARE(w.document().description, QStringLiteral("Dial ISP"));
        // days[3] got its one band from the default.
        QCOMPARE(w.document().days[3].size(), 1);
        QVERIFY(shownTexts().join(QString()).contains(QStringLiteral("isp.rst:4: not imported")));

        // A refused file changes nothing.
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Without a default line the import is refused and the plan is untouched.
        f.write("name=Other\n");
        f.close();
        QVERIFY(!w.importKpppFile(rules));
        QCOMPARE(w.document().description, QStringLiteral("Dial ISP"));
        QVERIFY(shownTexts().last().contains(QStringLiteral("no default")));
        w.setWindowModified(false);
    }

    void previewFollowsEditsAndAgreesWithTheCommandLine()
    {
        TestPlan plan;
        // VAT 19 % and a USD calculation currency at 0.9, so the preview and the command line have
        // conversions to agree on.
        plan.addVat = true;
        plan.vat = 19;
        plan.currencyMC = QStringLiteral("USD (US dollar)");
        plan.rate = QStringLiteral("0.9");
        plan.everyDay(
            {{QStringLiteral("08:00"), QStringLiteral("20:00"), 1, 60, QStringLiteral("Day")},
             {QStringLiteral("20:00"), QStringLiteral("08:00"), 2, 60, QStringLiteral("Night")}});
        const QString path = WriteTestPlan(QStringLiteral("priced"), plan);
        TWirepennyTEMF w;
        QVERIFY(w.openFile(path));
        auto *moment = w.findChild<QDateTimeEdit *>(QStringLiteral("dtpPreviewMoment"));
        // Starts 30 seconds before the Day band ends; 1 minute 40 seconds is 100 seconds, so the
        // call ends at 20:01:10.
        moment->setDateTime(QDateTime(QDate(2027, 3, 1), QTime(19, 59, 30)));
        w.findChild<QTimeEdit *>(QStringLiteral("dtpPreviewLength"))->setTime(QTime(0, 1, 40));
        // The preview is recomputed after each change, so QTRY waits for the text.
        QTRY_VERIFY(w.previewText().contains(QStringLiteral("\"Day\": 3 impulses")));

        // An unsaved edit reprices at once.
        auto *week = child<QTreeWidget>(&w, "tvNorm");
        child<QTabWidget>(&w, "pcMain")->setCurrentIndex(1);
        // Selects the Night band; pricing it 3 instead of 2 raises the total from 5.00 to 7.00
        // USD, so two impulses fall in that band.
        week->setCurrentItem(week->topLevelItem(0)->child(1));
        QTRY_VERIFY(w.previewText().contains(QStringLiteral("5.00 USD")));
        typeInto(child<QLineEdit>(&w, "edValoareImpuls"), QStringLiteral("3"));
        QTRY_VERIFY(w.previewText().contains(QStringLiteral("7.00 USD")));

        // The same figures as the command line prints for the saved plan.
        MessageSeam::queueAnswer(true);
        QVERIFY(w.save());
        const TDateTime from = dt::encodeDateTime(2027, 3, 1, 19, 59, 30);
        // 100 seconds from the same start, priced from the saved document.
        const PricePreview p = PreviewPrice(ToPlanData(w.document()), from, 100, 0);
        QVERIFY(p.covered);
        QProcess cli;
        // Runs the command-line program on the saved file for the same interval; its impulse and
        // cost lines must match the preview computed here.
        cli.start(QStringLiteral(WIREPENNY_CLI_PROGRAM),
                  {QStringLiteral("price"), path, QStringLiteral("--from"),
                   QStringLiteral("2027-03-01 19:59:30"), QStringLiteral("--to"),
                   QStringLiteral("2027-03-01 20:01:10")});
        QVERIFY(cli.waitForFinished(10000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("impulses=%1\n").arg(p.impulses)), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("cost=%1\n").arg(IniFile::formatReal(p.cost))),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("cost_ma=%1\n").arg(IniFile::formatReal(p.costMA))),
                 qPrintable(out));
        QCOMPARE(p.impulses, 3);
        // One impulse at the Day price 1 and two at the edited Night price 3.
        QCOMPARE(p.cost, 1.0 + 3 + 3);

        // A moment no band covers is named.
        week->setCurrentItem(week->topLevelItem(0)->child(1));
        // With the Night band deleted, 21:00 lies in no band, and the preview names the day and
        // moment.
        child<QPushButton>(&w, "btnDelete")->click();
        moment->setDateTime(QDateTime(QDate(2027, 3, 1), QTime(21, 0)));
        QTRY_VERIFY(w.previewText().contains(QStringLiteral("Monday 2027-03-01 21:00:00")));
        LanguageSwitch::set(Language::Romanian); // the day is named in the window's language
        QTRY_VERIFY(w.previewText().contains(QStringLiteral("Luni 2027-03-01 21:00:00")));
        LanguageSwitch::set(Language::English);
        w.setWindowModified(false);
    }

    void everyPageFitsASmallScreenInBothLanguages()
    {
        TWirepennyTEMF w;
        // Every page, in both languages, must fit 1024 × 600 by its minimum size and show no
        // clipped text.
        w.resize(1024, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *pages = child<QTabWidget>(&w, "pcMain");
        for (Language language : {Language::English, Language::Romanian}) {
            LanguageSwitch::set(language);
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                auto *week = child<QTreeWidget>(&w, "tvNorm");
                week->setCurrentItem(week->topLevelItem(0));
                // On the Days page a band is added so the band fields are checked too.
                if (page == 1)
                    child<QPushButton>(&w, "btnAddBand")->click();
                QApplication::processEvents();
                QVERIFY2(w.minimumSizeHint().height() <= 600,
                         qPrintable(QString::number(w.minimumSizeHint().height())));
                QVERIFY2(w.minimumSizeHint().width() <= 1024,
                         qPrintable(QString::number(w.minimumSizeHint().width())));
                const QStringList clipped = ClippedTexts(&w);
                QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
                // If WIREPENNY_SHOTS names a folder, each page is also saved there as an image.
                if (const QByteArray shots = qgetenv("WIREPENNY_SHOTS"); !shots.isEmpty())
                    w.grab().save(QStringLiteral("%1/editor-%2-%3.png")
                                      .arg(QString::fromLocal8Bit(shots),
                                           language == Language::English ? QStringLiteral("en")
                                                                         : QStringLiteral("ro"))
                                      .arg(page));
            }
        }
        w.setWindowModified(false);
    }

    void noAltLetterReachesTwoThings()
    {
        // Every page and every state of the Days page (weekday, band, special day, its band),
        // for time and traffic plans, in both languages: no Alt letter is shared by two visible
        // controls, by a control and a menu, or by two entries of a menu.
        TestPlan traffic = soundPlan();
        traffic.type = 1;
        const QString trafficPlan = WriteTestPlan(QStringLiteral("kb"), traffic);
        const QString timePlan = WriteTestPlan(QStringLiteral("time"), soundPlan());
        TWirepennyTEMF w;
        w.resize(1024, 600);
        w.show();
        auto *pages = child<QTabWidget>(&w, "pcMain");
        auto *dayTabs = child<QTabWidget>(&w, "pcZile");
        auto *week = child<QTreeWidget>(&w, "tvNorm");
        auto *special = child<QTreeWidget>(&w, "tvSpec");
        QStringList repeated;
        // Collects the repeated Alt letters of the current view, tagged with where they were
        // found.
        const auto look = [&](const QString &where) {
            QApplication::processEvents();
            for (const QString &line : RepeatedMnemonics(&w))
                repeated << where + QStringLiteral(": ") + line;
        };
        for (const QString &plan : {timePlan, trafficPlan}) {
            QVERIFY(w.openFile(plan));
            for (Language language : {Language::English, Language::Romanian}) {
                LanguageSwitch::set(language);
                const QString lang =
                    language == Language::English ? QStringLiteral("en") : QStringLiteral("ro");
                const QString where = lang + QLatin1Char(' ') + QFileInfo(plan).baseName();
                pages->setCurrentIndex(0);
                look(where + QStringLiteral(" info"));
                pages->setCurrentIndex(2);
                look(where + QStringLiteral(" subscription"));
                pages->setCurrentIndex(1);
                dayTabs->setCurrentIndex(0);
                week->setCurrentItem(week->topLevelItem(0));
                look(where + QStringLiteral(" weekday"));
                week->setCurrentItem(week->topLevelItem(0)->child(0));
                look(where + QStringLiteral(" band"));
                dayTabs->setCurrentIndex(1);
                special->setCurrentItem(special->topLevelItem(0));
                look(where + QStringLiteral(" special day"));
                special->setCurrentItem(special->topLevelItem(0)->child(0));
                look(where + QStringLiteral(" special band"));
            }
        }
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(QLatin1Char('\n'))));
    }

    void helpOpensTheEditorSectionInTheActiveLanguage()
    {
        QStringList opened;
        bool openerWorks = true;
        // Stands in for launching an outside program: records the first argument, the URL to open,
        // and succeeds or fails as openerWorks says.
        SetProcessLauncher([&](const QString &, const QStringList &args, QString *error) {
            opened << args.value(0);
            if (!openerWorks)
                *error = QStringLiteral("no opener");
            return openerWorks;
        });
        const QByteArray data = qgetenv("WIREPENNY_DATA_DIR");
        // Runs on any exit: restores the real launcher and the data folder variable and deletes
        // any help window.
        const auto restore = qScopeGuard([data] {
            SetProcessLauncher({});
            qputenv("WIREPENNY_DATA_DIR", data);
            if (THelpForm *form = THelpForm::current())
                delete form;
        });
        // The help folder under the data folder named by WIREPENNY_DATA_DIR.
        const QString help = QString::fromLocal8Bit(data) + QStringLiteral("/Help/");
        TWirepennyTEMF w;
        w.show();
        QAction *action = w.findChild<QAction *>(QStringLiteral("acHelp"));
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F1));

        // English first, then Romanian: each opens the editor's section of that language's page.
        action->trigger();
        LanguageSwitch::set(Language::Romanian);
        action->trigger();
        QCOMPARE(opened,
                 (QStringList{
                     QUrl::fromLocalFile(help + QStringLiteral("en/wirepenny-te.html")).toString() +
                         QStringLiteral("#TWirepennyTEMF"),
                     QUrl::fromLocalFile(help + QStringLiteral("ro/wirepenny-te.html")).toString() +
                         QStringLiteral("#TWirepennyTEMF")}));
        QVERIFY(MessageSeam::shown().isEmpty());

        // Pages there but no opener: they show in our own window, not as "not installed".
        openerWorks = false;
        action->trigger();
        THelpForm *form = THelpForm::current();
        QVERIFY(form && form->isVisible());
        QVERIFY(form->browser()->source().toLocalFile().endsWith(
            QStringLiteral("/ro/wirepenny-te.html")));
        QCOMPARE(form->browser()->source().fragment(), QStringLiteral("TWirepennyTEMF"));
        QVERIFY(MessageSeam::shown().isEmpty());
        form->close();

        // Only the English pages installed: the Romanian editor gets those.
        QTemporaryDir only;
        // Only English pages are copied; the Romanian request falls back to them.
        QVERIFY(QDir().mkpath(only.filePath(QStringLiteral("Help/en"))));
        for (const char *page : {"index.html", "wirepenny-te.html"})
            QVERIFY(QFile::copy(help + QStringLiteral("en/") + QLatin1String(page),
                                only.filePath(QStringLiteral("Help/en/") + QLatin1String(page))));
        qputenv("WIREPENNY_DATA_DIR", QFile::encodeName(only.path()));
        openerWorks = true;
        opened.clear();
        action->trigger();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].endsWith(QStringLiteral("/Help/en/wirepenny-te.html#TWirepennyTEMF")));

        // No pages: the editor's own question; Yes opens the download page.
        QTemporaryDir empty;
        qputenv("WIREPENNY_DATA_DIR", QFile::encodeName(empty.path()));
        opened.clear();
        MessageSeam::queueAnswer(true);
        action->trigger();
        // The question is in Romanian, since the language is still Romanian.
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY(
            shownTexts()[0].startsWith(QStringLiteral("Ajutorul WirepennyTE nu este instalat!")));
        QCOMPARE(opened, QStringList{Endpoints::downloadPage()});
        w.setWindowModified(false);
    }

    void programEndsQuietlyOnTermination()
    {
        // Started on a file that does not exist, in a folder whose name has blanks and
        // parentheses: the failed open leaves a new plan, nothing is created, and SIGTERM ends
        // the program with status 0 although the error box is still open.
        const QString dir = folder + QStringLiteral("/my plans (old)");
        QDir().mkpath(dir);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // offscreen lets the program run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(WIREPENNY_TE_PROGRAM), {dir + QStringLiteral("/none.wp5")});
        QVERIFY(p.waitForStarted());
        // Gives the program time to start and show its error box before the signal.
        QTest::qWait(1500);
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The folder stays empty: the failed open created nothing.
        QVERIFY(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

private:
    // Reads a plan into doc and records a test failure when reading fails.
    static void ASSERT_READ(const QString &path, PlanDocument &doc)
    {
        QVERIFY(ReadPlanDocument(path, doc).ok());
    }
};

// Builds main() for the test class; the moc include is needed because this Q_OBJECT class is
// declared in a .cpp file.
QTEST_MAIN(EditorTest)
#include "editor_test.moc"
