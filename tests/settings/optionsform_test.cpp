/*
 * Drives the options window TOptionsForm through its widgets, found by object name, and checks the
 * global settings, the password periods and the bytes of the settings files. Before each test,
 * init wipes the settings folder, frees the loaded settings, empties the periods and turns on the
 * message and dialog seams, then builds a fresh form. cleanup destroys the form before freeing the
 * settings and turning the seams off. Through the seams, tests queue answers, file names and
 * colours, and read back the messages shown. The form's function members for the wizard, apply,
 * dialog runner and preview are replaced with lambdas that count calls or fill in dialogs.
 */
#include "common/dialogs.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "settings/catalogue.h"
#include "settings/colourswatch.h"
#include "settings/optionsform.h"
#include "settings/password.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"
#include "windows/textfit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

class OptionsFormTest : public QObject {
    Q_OBJECT

private:
    // Created in init for every test function and destroyed in cleanup, so no test sees another
    // test's form.
    std::unique_ptr<TOptionsForm> form;

    // Looks up a descendant of the form by object name and widget type. When nothing matches, it
    // logs the name before returning nullptr, so the output shows which lookup failed.
    template <class W = QWidget> W *w(const char *name)
    {
        W *found = form->findChild<W *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no widget %s", name);
        return found;
    }
    void click(const char *name) { w<QPushButton>(name)->click(); }
    // Reads the three settings files in a fixed order and appends '|' after each one, so a missing
    // file still leaves its separator. Comparing two snapshots then shows whether any file was
    // written, created or removed.
    static QByteArray settingsFiles()
    {
        QByteArray all;
        for (const QString &name : {QStringLiteral("WPOpt.dat"), QStringLiteral("WPSec.dat"),
                                    QStringLiteral("WPlvSec.dat")}) {
            QFile f(Paths::settingsFolder() + QLatin1Char('/') + name);
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
            all += '|';
        }
        return all;
    }
    void freshForm()
    {
        // The form is destroyed before FreeSettings, so no form outlives the settings it was built
        // with; the new form is constructed only afterwards.
        form.reset();
        FreeSettings();
        form = std::make_unique<TOptionsForm>();
    }

private slots:
    void init()
    {
        // Each test starts with no settings files on disk, so neither stored values nor file
        // snapshots carry over between tests.
        QDir(Paths::settingsFolder()).removeRecursively();
        FreeSettings();
        // The periods are emptied here as well as freeing the settings, since several tests count
        // them.
        PasswordPeriods().clear();
        // With the seams active, message boxes and dialogs are recorded or answered from queued
        // values instead of waiting for a user.
        MessageSeam::activate();
        DialogSeam::activate();
        form = std::make_unique<TOptionsForm>();
    }
    void cleanup()
    {
        form.reset();
        FreeSettings();
        DialogSeam::deactivate();
        MessageSeam::deactivate();
    }

    void opensWhollyOnScreenAndIsDraggedByItsBackground()
    {
        form->showOptions();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The whole frame, title bar included, must lie inside the available area of the primary
        // screen.
        QVERIFY(screen.contains(form->frameGeometry()));
        // A label of the page drags the window (the offscreen platform moves windows by hand).
        QLabel *label = nullptr;
        // Takes the first visible label that has text; the drag is made on the page itself, not on
        // the title bar.
        for (QLabel *l : form->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty()) {
                label = l;
                break;
            }
        QVERIFY(label);
        const QPoint start = form->pos();
        // Press at (2,2), move to (-5,-3) and release there: the pointer travels (-7,-5), and the
        // window must move by exactly that.
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(label, QPoint(2, 2) + QPoint(-7, -5));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-5, -3));
        QCOMPARE(form->pos() - start, QPoint(-7, -5));
        form->reject();
    }

    void everyPageFitsASmallScreenInBothLanguages_data() { AddLanguageRows(); }
    void everyPageFitsASmallScreenInBothLanguages()
    {
        freshForm(); // takes the stored language; the window follows a switch
        // Chooses Romanian or English by data row; the result is also passed to SaveShot along
        // with the page number.
        const bool romanian = SwitchToRowLanguage();
        form->showOptions();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The window must fit both 1024x600 and the screen, whichever is smaller in each
        // direction.
        QVERIFY(form->width() <= qMin(1024, screen.width()));
        QVERIFY(form->height() <= qMin(600, screen.height()));
        // Every page title is in the list whole; the buttons stay in view on every page.
        const QListWidget *list = form->pageList();
        for (int i = 0; i < list->count(); ++i) {
            const QString title = list->item(i)->text();
            QVERIFY2(!title.isEmpty(), qPrintable(QString::number(i)));
            // Each title must be narrower than the list's viewport less 4 pixels, so no title is
            // cut off.
            QVERIFY2(list->fontMetrics().horizontalAdvance(title) < list->viewport()->width() - 4,
                     qPrintable(title));
        }
        for (int i = 0; i < form->pages()->count(); ++i) {
            form->pages()->setCurrentIndex(i);
            // Lets the page switch and its pending layout take effect before the buttons are
            // measured.
            QCoreApplication::processEvents();
            for (const char *b : {"btnOK", "btnCancel", "btnLoadDefaults"}) {
                QPushButton *button = w<QPushButton>(b);
                QVERIFY2(button->isVisible() && !button->text().isEmpty(), b);
                // The button's rectangle, mapped into form coordinates, must lie wholly inside the
                // form.
                QVERIFY(form->rect().contains(
                    QRect(button->mapTo(form.get(), QPoint(0, 0)), button->size())));
            }
            SaveShot(form.get(), romanian, QString::number(i + 1));
            // Any text found clipped on the current page is listed in the failure message.
            const QStringList clipped = ClippedTexts(form->pages()->currentWidget());
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        }
        form->reject();
        // The language switch outlasts the test, so English is restored for the tests that follow.
        LanguageSwitch::set(Language::English);
    }

    void everyCatalogueControlIsABindableWidgetOnItsPage()
    {
        const TOptionsOptions &s = Settings();
        int bound = 0;
        // Walks every catalogue entry that names a control. The widget must exist and be accepted
        // by WidgetControlHost::wrap. It must also sit inside the page named by the entry's
        // tabPage, which must itself be one of the stacked pages.
        for (int i = 0; i < s.Count(); ++i) {
            const TSettingsOption *item = s.Item(i);
            if (item->control.isEmpty())
                continue;
            QWidget *widget = form->findChild<QWidget *>(item->control);
            QVERIFY2(widget, qPrintable(item->control));
            QVERIFY2(WidgetControlHost::wrap(widget), qPrintable(item->control));
            QWidget *page = form->pages()->findChild<QWidget *>(item->tabPage);
            QVERIFY2(page && form->pages()->indexOf(page) >= 0, qPrintable(item->tabPage));
            QVERIFY2(page->isAncestorOf(widget), qPrintable(item->control));
            ++bound;
        }
        // Requiring more than 100 bound controls and 9 pages in both the stack and the list keeps
        // the loop from passing when little was checked.
        QVERIFY(bound > 100);
        QCOMPARE(form->pages()->count(), 9);
        QCOMPARE(form->pageList()->count(), 9);
    }

    // Each row names a check box and the exact set of named widgets whose enabled state must
    // change when that box is unticked.
    void dependencyRowsEnableExactlyTheirControls_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("controls");
        const auto row = [](const char *box, QStringList controls) {
            QTest::newRow(box) << QString::fromLatin1(box) << controls;
        };
        row("cbSincronizareCeas", {"edIntervalSincronizareCeas"});
        row("cbPing", {"edPing", "lbTarget", "cbAdresaPing"});
        row("cbLimitaCostTotal",
            {"lbLG", "edLG", "lbLR", "edLR", "cbMesajLG", "cbIncarcaSunetLG", "cbDeconecteazaLG",
             "cbMesajLR", "cbIncarcaSunetLR", "cbDeconecteazaLR", "edFisierSunetLG",
             "edFisierSunetLGBrowse", "edFisierSunetLGPlay", "edFisierSunetLR",
             "edFisierSunetLRBrowse", "edFisierSunetLRPlay"});
        row("cbIncarcaSunetOnline",
            {"edFisierSunetOnline", "edFisierSunetOnlineBrowse", "edFisierSunetOnlinePlay"});
        row("cbEfectFade", {"edDurataFade", "edTreaptaFade"});
        row("cbTransparentaOS", {"TrackBar1", "lbTransparent", "lbOpaque"});
        row("cbPlugAndPlay", {"cbCheckConnections", "edCheckConnections",
                              "cbCheckNewOrLostConnections", "edCheckNewOrLostConnections"});
        row("cbCheckConnections", {"edCheckConnections"});
        row("cbADInactivitate", {"edVADInactivitate"});
        row("cbAutoReconectareXSec", {"edAutoReconectareXSec"});
    }
    void dependencyRowsEnableExactlyTheirControls()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, controls);
        // Every box ticked, automatic daily level off: everything enabled.
        const QList<QCheckBox *> boxes = form->findChildren<QCheckBox *>();
        // Boxes are ticked before showOptions and again after it, because showOptions fills the
        // widgets from the stored settings. The automatic daily level stays off, since ticking it
        // disables the level field edLS.
        for (QCheckBox *c : boxes)
            c->setChecked(true);
        w<QCheckBox>("cbCalculareAutomataLS")->setChecked(false);
        form->showOptions();
        for (QCheckBox *c : boxes)
            c->setChecked(c->objectName() != QLatin1String("cbCalculareAutomataLS"));
        QMap<QWidget *, bool> before;
        const QList<QWidget *> all = form->pages()->findChildren<QWidget *>();
        // isEnabledTo(form) judges each widget up to the form, regardless of whether the form
        // itself is shown or enabled.
        for (QWidget *x : all)
            before[x] = x->isEnabledTo(form.get());
        form->findChild<QCheckBox *>(box)->setChecked(false);
        QStringList changed;
        // Only named widgets are compared with the row's list.
        for (QWidget *x : all)
            if (before[x] != x->isEnabledTo(form.get()) && !x->objectName().isEmpty())
                changed << x->objectName();
        changed.sort();
        controls.sort();
        // Sorting both lists makes the comparison independent of the order of the children.
        QCOMPARE(changed, controls);
        form->reject();
    }

    // Ticking the automatic daily level must turn off the manual edLS, turn on the formula choice,
    // and tick cbLimitaCostTotal as well.
    void automaticDailyLevelDisablesTheLevelAndTicksTheRedLevel()
    {
        form->showOptions();
        w<QCheckBox>("cbLimitaCostSesiune")->setChecked(true);
        w<QCheckBox>("cbCalculareAutomataLS")->setChecked(false);
        w<QCheckBox>("cbLimitaCostTotal")->setChecked(false);
        QVERIFY(w("edLS")->isEnabled());
        QVERIFY(!w("cbFormulaCalculLS")->isEnabled());
        w<QCheckBox>("cbCalculareAutomataLS")->setChecked(true);
        QVERIFY(!w("edLS")->isEnabled());
        QVERIFY(w("cbFormulaCalculLS")->isEnabled());
        QVERIFY(w<QCheckBox>("cbLimitaCostTotal")->isChecked());
        form->reject();
    }

    void invalidInputOnOkWarnsFocusesAndSavesNothing()
    {
        form->showOptions();
        const QByteArray files = settingsFiles();
        // Page index 8 is current when OK is pressed, so the later checks prove the form switches
        // to the page that holds the bad field.
        form->pages()->setCurrentIndex(8);
        w<QLineEdit>("edPing")->setText(QStringLiteral("abc"));
        // A second, valid change that must not be stored when OK is refused.
        w<QCheckBox>("cbPornireTray")->setChecked(false);
        QVERIFY(!form->accept_());
        QVERIFY(form->isVisible());
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(MessageSeam::shown()[0].text, InvalidValueText());
        QCOMPARE(form->pages()->currentWidget()->objectName(),
                 QStringLiteral("tabOptiuniGenerale"));
        QCOMPARE(form->pageList()->currentRow(), 0);
        // Focus passes if edPing has it, if it is the application's focus widget, or if no window
        // is active at all, where focus cannot be observed.
        QTRY_VERIFY(w("edPing")->hasFocus() || QApplication::focusWidget() == w("edPing") ||
                    !QApplication::activeWindow());
        QVERIFY(Settings().getBool(QStringLiteral("PornireTray"))); // nothing stored
        QCOMPARE(settingsFiles(), files);

        // A line break in a text never reaches the files either.
        w<QLineEdit>("edPing")->setText(QStringLiteral("30"));
        w<QLineEdit>("edFisierSunetOnline")
            ->setText(QStringLiteral("a.wav\n[Securitate]\nParola="));
        QVERIFY(!form->accept_());
        QCOMPARE(settingsFiles(), files);

        // With every field valid, OK closes the window and writes both changes to the settings and
        // to the files.
        w<QLineEdit>("edFisierSunetOnline")->setText(QStringLiteral("/s/online.wav"));
        QVERIFY(form->accept_());
        QVERIFY(!form->isVisible());
        QCOMPARE(Settings().getInt(QStringLiteral("PingTimeout")), 30);
        QVERIFY(settingsFiles().contains("PingTimeout=30"));
        QVERIFY(settingsFiles().contains("PornireTray=0"));
    }

    void networkOptionsAreCheckedOnOk_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        // Each row is named after the option and the quoted text; its control is always "ed"
        // followed by the option name.
        const auto row = [](const char *option, const char *text, bool good) {
            const QString name = QString::fromLatin1(option);
            QTest::newRow(qPrintable(name + QStringLiteral(" \"") + QString::fromUtf8(text) +
                                     QLatin1Char('"')))
                << QStringLiteral("ed") + name << name << QString::fromUtf8(text) << good;
        };
        row("URLVersiuneNoua", "https://example.com/wp/downloads.inf", true);
        row("URLVersiuneNoua", "http://127.0.0.1:8080/downloads.inf", true);
        row("URLVersiuneNoua", "http://example.com/downloads.inf", false);
        row("URLVersiuneNoua", "", false);
        // For ServerCurs, a file URL is refused.
        row("ServerCurs", "https://www.bnr.ro/nbrfxrates.xml", true);
        row("ServerCurs", "file:///etc/passwd", false);
        // An SMTP server may be empty or host:port. A port of 70000, or a space in place of the
        // colon, is refused.
        row("ServerSMTP", "smtp.example.com:587", true);
        row("ServerSMTP", "", true);
        row("ServerSMTP", "smtp.example.com:70000", false);
        row("ServerSMTP", "smtp.example.com 587", false);
        // The SMTP user may be empty, a mail address or a bare name, but may not contain a space.
        row("UtilizatorSMTP", "name@example.com", true);
        row("UtilizatorSMTP", "jdoe", true);
        row("UtilizatorSMTP", "", true);
        row("UtilizatorSMTP", "j doe", false);
    }
    void networkOptionsAreCheckedOnOk()
    {
        QFETCH(QString, control);
        QFETCH(QString, option);
        QFETCH(QString, text);
        QFETCH(bool, good);
        // Stored values unlike every row's, so that a refusal shows as nothing stored.
        Settings().setString(QStringLiteral("ServerSMTP"), QStringLiteral("stored.example.com"));
        Settings().setString(QStringLiteral("UtilizatorSMTP"), QStringLiteral("stored"));
        // Saved so that the file snapshot taken below already holds these stored values.
        QVERIFY(SaveSettings());
        form->showOptions();
        const QByteArray files = settingsFiles();
        const QString before = Settings().getString(option);
        form->pages()->setCurrentIndex(8);
        QLineEdit *edit = form->findChild<QLineEdit *>(control);
        QVERIFY(edit);
        edit->setText(text);
        w<QCheckBox>("cbPornireTray")->setChecked(false);
        // For valid text, OK succeeds with no message, stores the text as typed, and stores the
        // unticked tray box too.
        if (good) {
            QVERIFY(form->accept_());
            QVERIFY(MessageSeam::shown().isEmpty());
            QCOMPARE(Settings().getString(option), text);
            QVERIFY(!Settings().getBool(QStringLiteral("PornireTray")));
            return;
        }
        QVERIFY(!form->accept_());
        QVERIFY(form->isVisible());
        // The warning is the option's own, not the general "invalid value".
        QString why;
        OptionValue value;
        // The expected warning comes from ParseOptionInput for the same option and text, so the
        // form must show that parser's reason.
        QVERIFY(!ParseOptionInput(*Settings().Find(option), text, &value, &why));
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(MessageSeam::shown()[0].text, why);
        QVERIFY(why != InvalidValueText());
        QCOMPARE(form->pages()->currentWidget()->objectName(),
                 QStringLiteral("tabOptiuniGenerale"));
        QTRY_VERIFY(edit->hasFocus() || QApplication::focusWidget() == edit ||
                    !QApplication::activeWindow());
        // Neither the edited option nor the tray box changes, and the files stay byte for byte as
        // before.
        QCOMPARE(Settings().getString(option), before);
        QVERIFY(Settings().getBool(QStringLiteral("PornireTray")));
        QCOMPARE(settingsFiles(), files);
        form->reject();
    }

    void cancelLoadDefaultsAndExitLeaveEverythingAsItWas()
    {
        Settings().setInt(QStringLiteral("PingTimeout"), 77);
        // One stored period, so that both its clearing by Load defaults and its return on close
        // can be seen.
        PasswordPeriods() = {{dt::encodeTime(8, 0, 0), dt::encodeTime(9, 0, 0)}};
        QVERIFY(SaveSettings());
        const QByteArray files = settingsFiles();
        int wizard = 0;
        // Replaced with counters so the test sees how often the wizard runs and how often settings
        // are applied.
        form->openFirstRunWizard = [&] { ++wizard; };
        int applied = 0;
        form->applySettings = [&] { ++applied; };

        // The three rounds close the window in three ways: Cancel, Escape, and discardIfOpen as
        // when the program ends.
        for (int way = 0; way < 3; ++way) {
            form->showOptions();
            w<QLineEdit>("edPing")->setText(QStringLiteral("5"));
            MessageSeam::queueAnswer(true);
            // Answering yes loads the defaults into both the widgets and the live settings at
            // once: PingTimeout becomes 90 and no periods remain. It also opens the first-run
            // wizard.
            click("btnLoadDefaults");
            QCOMPARE(wizard, way + 1);
            QCOMPARE(w<QLineEdit>("edPing")->text(), QStringLiteral("90"));
            QCOMPARE(Settings().getInt(QStringLiteral("PingTimeout")), 90);
            QVERIFY(PasswordPeriods().isEmpty()); // no password: the page is unlocked
            // Reset so that only the close is counted: it must apply settings exactly once and
            // bring back 77 and the period.
            applied = 0;
            if (way == 0)
                click("btnCancel");
            else if (way == 1)
                QTest::keyClick(form.get(), Qt::Key_Escape);
            else
                form->discardIfOpen(); // the program ends while the window is open
            QVERIFY(!form->isVisible());
            QCOMPARE(applied, 1);
            QCOMPARE(Settings().getInt(QStringLiteral("PingTimeout")), 77);
            QCOMPARE(PasswordPeriods().size(), 1);
            // Saving again after the close must reproduce the original files exactly.
            QVERIFY(SaveSettings());
            QCOMPARE(settingsFiles(), files);
        }
        // "No" to the question changes nothing.
        form->showOptions();
        // With the queued answer no, the widget keeps the stored 77.
        MessageSeam::queueAnswer(false);
        click("btnLoadDefaults");
        QCOMPARE(w<QLineEdit>("edPing")->text(), QStringLiteral("77"));
        form->reject();
    }

    void theSecurityPageLocksWithAPassword()
    {
        QVERIFY(SetPassword(QStringLiteral("pw")));
        // A single period with equal ends, which covers the whole day.
        PasswordPeriods() = {{0, 0}};
        // Opened straight on the security page, which starts locked because a password is set.
        form->showOptions(QStringLiteral("tabSecuritate"));
        QVERIFY(!form->securityUnlocked());
        QVERIFY(w<QLineEdit>("edParola")->isReadOnly());
        for (const char *n : {"cbSetariMultiUser", "cbForceRun", "cbPassOnRun", "cbPassOnConnect",
                              "rbPassOnConnect1", "edDisconnecIfPassWrong", "lv", "btnAdd"})
            QVERIFY2(!w(n)->isEnabled(), n);
        QVERIFY(w("imPassOK")->isHidden());

        // "Load defaults" on a locked page keeps the periods.
        MessageSeam::queueAnswer(true);
        click("btnLoadDefaults");
        QCOMPARE(PasswordPeriods().size(), 1);

        // The stored password in "Confirm password" unlocks, once typing pauses.
        w<QLineEdit>("edVerParola")->setText(QStringLiteral("pw"));
        QTRY_VERIFY(form->securityUnlocked());
        QVERIFY(!w<QLineEdit>("edParola")->isReadOnly());
        QVERIFY(w("cbForceRun")->isEnabled());
        QVERIFY(!w("imPassOK")->isHidden());
        // Periods follow "Connecting to the Internet" and "During the period...".
        w<QCheckBox>("cbPassOnConnect")->setChecked(true);
        w<QRadioButton>("rbPassOnConnect1")->setChecked(true);
        // With cbPassOnConnect ticked, the second radio button is enabled. The period list lv is
        // enabled only while rbPassOnConnect2 is chosen.
        QVERIFY(w("rbPassOnConnect2")->isEnabled());
        QVERIFY(!w("lv")->isEnabled());
        w<QRadioButton>("rbPassOnConnect2")->setChecked(true);
        QVERIFY(w("lv")->isEnabled());

        // Editing the password empties the confirmation; an unconfirmed password is refused.
        QTest::keyClicks(w<QLineEdit>("edParola"), QStringLiteral("new"));
        QVERIFY(w<QLineEdit>("edVerParola")->text().isEmpty());
        QVERIFY(!form->securityUnlocked());
        MessageSeam::clear();
        // OK with an unconfirmed new password is refused with a single message, and the old
        // password still checks.
        QVERIFY(!form->accept_());
        QCOMPARE(MessageSeam::shown().size(), 1);
        QVERIFY(CheckPassword(QStringLiteral("pw")));
        QTest::keyClicks(w<QLineEdit>("edVerParola"), QStringLiteral("new"));
        // Unlike the stored-password check, a confirmation equal to the new password unlocks at
        // once, with no wait.
        QVERIFY(form->securityUnlocked());
        QVERIFY(form->accept_());
        QVERIFY(CheckPassword(QStringLiteral("new")));
        QVERIFY(!CheckPassword(QStringLiteral("pw")));
    }

    void periodsAreAddedEditedAndDeleted()
    {
        form->showOptions(QStringLiteral("tabSecuritate"));
        w<QCheckBox>("cbPassOnConnect")->setChecked(true);
        w<QRadioButton>("rbPassOnConnect2")->setChecked(true);
        // Add, then Cancel in the dialog: no row.
        form->runDialog = [](QDialog *) { return int(QDialog::Rejected); };
        click("btnAdd");
        QCOMPARE(w<QListWidget>("lv")->count(), 0);
        // Add 22:00 - 06:00.
        form->runDialog = [](QDialog *d) {
            d->findChild<QTimeEdit *>(QStringLiteral("dtpTimp1"))->setTime(QTime(22, 0));
            d->findChild<QTimeEdit *>(QStringLiteral("dtpTimp2"))->setTime(QTime(6, 0));
            return int(QDialog::Accepted);
        };
        click("btnAdd");
        QCOMPARE(PasswordPeriods().size(), 1);
        // The start's second of day is 22*3600 = 79200, and the row's caption is the one
        // PeriodCaption gives for the pair.
        QCOMPARE(dt::secondOfDay(PasswordPeriods()[0].start), 22 * 3600);
        QCOMPARE(w<QListWidget>("lv")->item(0)->text(),
                 PeriodCaption({dt::encodeTime(22, 0, 0), dt::encodeTime(6, 0, 0)}));
        // Deleting asks for confirmation; the queued yes lets it remove the selected row.
        MessageSeam::queueAnswer(true);
        w<QListWidget>("lv")->setCurrentRow(0);
        click("btnDelete");
        QVERIFY(PasswordPeriods().isEmpty());
        form->reject();
    }

    void soundAndColourGoThroughTheDialogs()
    {
        form->showOptions(QStringLiteral("tabConectare"));
        // The dialog seam returns this path for the next file request, and the browse button
        // copies it into the edit.
        DialogSeam::setNextFileName(QStringLiteral("/snd/ding.wav"));
        click("edFisierSunetOnlineBrowse");
        QCOMPARE(w<QLineEdit>("edFisierSunetOnline")->text(), QStringLiteral("/snd/ding.wav"));
        QCOMPARE(DialogSeam::fileRequests().size(), 1);
        int previews = 0;
        form->previewOnlineStatus = [&] { ++previews; };
        // The next colour request returns this value. Clicking the swatch must show it, read back
        // through OptionFromColour, and run the preview hook.
        DialogSeam::setNextColour(0x0000FF);
        Q_EMIT w<ColourSwatch>("shCuloareOS")->clicked();
        QCOMPARE(OptionFromColour(w<ColourSwatch>("shCuloareOS")->colour()), 0x0000FF);
        QVERIFY(previews >= 1);
        form->reject();
        // After reject, the stored option holds the value checked here, not the colour picked in
        // the window.
        QCOMPARE(Settings().getInt(QStringLiteral("CuloareOS")), 26 + 256 * 140 + 65536 * 255);
    }
};

QTEST_MAIN(OptionsFormTest)
#include "optionsform_test.moc"
