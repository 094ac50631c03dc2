/*
 * Tests the about and what's-new windows. It covers their headers, loading of the changelog,
 * opening only one at a time, dragging by the header, the fade-in that holds back the about
 * window's faders, the update button tied to a QAction, the links, and whether the texts fit in
 * both languages. init replaces the process launcher with one that only records each request in
 * started, so clicking a link starts nothing and the command can be checked. cleanup removes that
 * launcher, frees the settings and goes back to English.
 */
#include "common/format.h"
#include "common/identity.h"
#include "common/langtext.h"
#include "common/launch.h"
#include "common/paths.h"
#include "settings/settings.h"
#include "windows/aboutform.h"
#include "windows/fadein.h"
#include "windows/linklabel.h"
#include "windows/speedgraph.h"
#include "windows/textfit.h"
#include "windows/whatsnewform.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

// started holds one line per launch request: the program, then its arguments, joined by spaces.
class InfoWindowsTest : public QObject {
    Q_OBJECT

    QStringList started;

private slots:
    void init()
    {
        started.clear();
        // Returning true makes the launch count as a success; the third parameter is ignored.
        SetProcessLauncher([this](const QString &program, const QStringList &args, QString *) {
            started << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            return true;
        });
        LanguageSwitch::set(Language::English);
    }
    void cleanup()
    {
        SetProcessLauncher({});
        LanguageSwitch::set(Language::English);
        FreeSettings();
    }

    void whatsNewShowsTheShippedLogUnderTheVersionHeader()
    {
        TWhatsNewForm form;
        // The expected header is the version string, three spaces, then the release date of the
        // release moment in short format.
        QCOMPARE(form.headerText(),
                 QStringLiteral("%1   Release date: %2")
                     .arg(Identity::versionString(), FormatShortDate(Identity::releaseMoment())));
        // The newest entry of the shipped log is the version the program shows.
        const QString text = form.browser()->toPlainText();
        // match returns the earliest hit, so this captures the first "x.y.z (yyyy-mm-dd)" heading
        // in the log, which must be the running version and its release date.
        const QRegularExpression first(
            QStringLiteral("(\\d+\\.\\d+\\.\\d+) \\((\\d{4}-\\d\\d-\\d\\d)\\)"));
        const auto m = first.match(text);
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1), Identity::version());
        QCOMPARE(m.captured(2), Identity::releaseDate().toString(Qt::ISODate));
        QVERIFY(form.okButton()->isDefault());
        // The header is read again after switching, so it must follow the current language, not
        // the one at construction.
        LanguageSwitch::set(Language::Romanian);
        QVERIFY(form.headerText().contains(QStringLiteral("Data lansarii")));
    }

    void whatsNewWithoutTheLogSaysSoInOneLine()
    {
        TWhatsNewForm form;
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("changelog.html"));
        // A missing file makes loadChangeLog return false. The browser then shows one line that
        // includes the path.
        QVERIFY(!form.loadChangeLog(missing));
        const QString text = form.browser()->toPlainText();
        QVERIFY(!text.contains(QLatin1Char('\n')));
        QVERIFY(text.contains(missing));
        // A folder in its place cannot be read either.
        QVERIFY(!form.loadChangeLog(dir.path()));
    }

    void aSecondRequestWhileOpenDoesNothing_data()
    {
        QTest::addColumn<bool>("about");
        QTest::newRow("what's new") << false;
        QTest::newRow("about") << true;
    }
    // open() blocks until its window closes. The zero-time timer therefore runs inside the first
    // open's event loop, where it tries a second open, counts the windows, drags the header and
    // presses Escape.
    void aSecondRequestWhileOpenDoesNothing()
    {
        QFETCH(bool, about);
        QAction update(nullptr);
        const auto open = [&] {
            if (about)
                TAboutForm::open(&update, nullptr);
            else
                TWhatsNewForm::open(nullptr);
        };
        int windows = -1;
        bool secondReturned = false;
        bool onScreen = false;
        QPoint moved;
        QTimer::singleShot(0, [&] {
            // The second call must return at once while the first window is still open.
            open(); // returns at once: one is open
            secondReturned = true;
            int count = 0;
            // Only visible windows of either class are counted, so exactly one must be up.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TAboutForm *>(w) || qobject_cast<TWhatsNewForm *>(w))
                    count += w->isVisible();
            windows = count;
            QWidget *active = QApplication::activeModalWidget();
            QVERIFY(active);
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            onScreen = screen.contains(active->frameGeometry());
            // Dragged by its header (the offscreen platform moves windows by hand).
            QLabel *header = active->findChild<QLabel *>();
            const QPoint start = active->pos();
            QTest::mousePress(header, Qt::LeftButton, {}, QPoint(2, 2));
            // The press is at (2,2), the move goes to (-5,-3), and the release is there too. The
            // window must move by the pointer's travel, (-7,-5).
            QTest::mouseMove(header, QPoint(2, 2) + QPoint(-7, -5));
            QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(-5, -3));
            moved = active->pos() - start;
            // Escape closes the modal window, which lets the outer open() return so the checks
            // below run.
            QTest::keyClick(active, Qt::Key_Escape);
        });
        open();
        QVERIFY(secondReturned);
        QCOMPARE(windows, 1);
        QVERIFY(onScreen);
        QCOMPARE(moved, QPoint(-7, -5));
        // Once closed, neither class reports itself as open.
        QVERIFY(!TWhatsNewForm::isOpen());
        QVERIFY(!TAboutForm::isOpen());
    }

    void aboutFadesInAndStartsItsFadersWhenOpaque_data()
    {
        QTest::addColumn<bool>("fade");
        QTest::newRow("fading") << true;
        QTest::newRow("fade off") << false;
    }
    // With fading on, both faders wait until the window is opaque. With fading off the window is
    // opaque at once, but the faders still start through the event loop, hence QTRY_VERIFY. With a
    // step of 60 the opacity runs 60, 120, 180, 240, 255: five ticks.
    void aboutFadesInAndStartsItsFadersWhenOpaque()
    {
        QFETCH(bool, fade);
        Settings().setBool(QStringLiteral("EfectFade"), fade);
        Settings().setInt(QStringLiteral("DurataFade"), 10);
        Settings().setInt(QStringLiteral("TreaptaFade"), 60);
        TAboutForm form(nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.fade()->running(), fade);
        if (fade) {
            QVERIFY(form.windowOpacity() < 1.0);
            QVERIFY(!form.versionFader()->running());
            QVERIFY(!form.thanksFader()->running());
        }
        QTRY_VERIFY(form.versionFader()->running());
        QVERIFY(form.thanksFader()->running());
        QCOMPARE(form.windowOpacity(), 1.0);
        // Shown again: held again until opaque.
        form.hide();
        // Each new show holds the faders back again until the window is opaque.
        form.show();
        if (fade)
            QVERIFY(!form.versionFader()->running());
        QTRY_VERIFY(form.versionFader()->running());
    }

    void aboutOffersTheUpdateCheckOnlyWhileItExists()
    {
        QAction update(nullptr);
        int triggered = 0;
        connect(&update, &QAction::triggered, this, [&] { ++triggered; });
        // The action is disabled before the first window is built, so the button starts disabled
        // with a disabled action and with no action at all.
        update.setEnabled(false);
        {
            TAboutForm form(&update);
            QVERIFY(!form.updateButton()->isEnabled());
        }
        {
            TAboutForm form(nullptr);
            QVERIFY(!form.updateButton()->isEnabled());
        }
        update.setEnabled(true);
        TAboutForm form(&update);
        QVERIFY(form.updateButton()->isEnabled());
        // Clicking the enabled button triggers the given action exactly once.
        form.updateButton()->click();
        QCOMPARE(triggered, 1);
    }

    void aboutShowsVersionDateAndTheMakersAddresses()
    {
        TAboutForm form(nullptr);
        // The version fader cycles two lines: the version string, and "Release date:" with the
        // short date.
        QCOMPARE(form.versionFader()->lines(),
                 QStringList(
                     {Identity::versionString(), QStringLiteral("Release date: ") +
                                                     FormatShortDate(Identity::releaseMoment())}));
        QCOMPARE(form.webLink()->text(), QStringLiteral("wirepenny.example.org"));
        QCOMPARE(form.mailLink()->text(), QStringLiteral("support@wirepenny.example.org"));
        QVERIFY(form.okButton()->isDefault());
    }

    void linksOpenTheSiteAndAMailByClickOrKeyboard()
    {
        TAboutForm form(nullptr);
        form.show();
        // A click on the site link makes one launch request, whose command ends with the site's
        // address.
        QTest::mouseClick(form.webLink(), Qt::LeftButton);
        QCOMPARE(started.size(), 1);
        QVERIFY(started.last().endsWith(QStringLiteral("https://wirepenny.example.org/")));
        form.mailLink()->setFocus();
        // Return on the focused mail link launches a mailto address with a subject that begins
        // with the program's name.
        QTest::keyClick(form.mailLink(), Qt::Key_Return);
        QCOMPARE(started.size(), 2);
        QVERIFY(started.last().contains(
            QStringLiteral("mailto:support@wirepenny.example.org?Subject=Wirepenny%20")));
        QVERIFY(form.isVisible()); // Enter on a link does not close the window
    }

    void textsFitInBothLanguages_data() { AddLanguageRows(); }
    void textsFitInBothLanguages()
    {
        // AddLanguageRows gives one row per language. SwitchToRowLanguage sets the row's language
        // and returns true for Romanian.
        const bool romanian = SwitchToRowLanguage();
        QAction update(nullptr);
        TWhatsNewForm news;
        TAboutForm about(&update);
        for (QWidget *w : {static_cast<QWidget *>(&news), static_cast<QWidget *>(&about)}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // Here the widget's own size is checked, not its frame geometry.
            QVERIFY(w->width() <= 1024 && w->height() <= 600);
            // The picture is saved before the clipping check, so it exists even when that check
            // fails.
            SaveShot(w, romanian);
            const QStringList clipped = ClippedTexts(w);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
            w->hide();
        }
    }
};

QTEST_MAIN(InfoWindowsTest)
#include "infowindows_test.moc"
