/*
 * Exercises the crash-report offer inside a running Qt application: the question window that shows
 * a report, the address, password and answer windows built by the shared presenters, the progress
 * window shown while mail is sent, and the path from an exception thrown in a slot through the
 * offer to the crash folder. init points WIREPENNY_HOME at a temporary directory, empties the
 * crash folder and turns on the message and dialog seams. cleanup puts back the default presenter,
 * mail runner, seams and English, so no test inherits another's replacements. The layout tests run
 * once per language and save a screenshot of every window they check.
 */
#include "common/dialogpresenter.h"
#include "common/dialogs.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/messagepresenter.h"
#include "settings/settings.h"
#include "shell/crashhandler.h"
#include "shell/crashreport.h"
#include "shell/reportdialogs.h"
#include "shell/reportmailer.h"
#include "shell/shelltexts.h"
#include "windows/textfit.h"

#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {

// A sample report in the crash-report layout; CrashReports::errorOf takes the error text for the
// question from it, and the question test lengthens it until it cannot be shown without scrolling.
const QString kReport = QStringLiteral(
    "Wirepenny 0.1.0 (2026-12-15)\nSystem: Debian GNU/Linux 12 (bookworm) 6.1.0-28-amd64\n"
    "Started: 2026-12-16T04:27:24\nArguments: wirepenny\nCrashed: 20261216T042724Z\n"
    "Signal: 11 SIGSEGV (invalid memory reference)\nFault address: 0x0000000000000000\n"
    "Backtrace:\n/usr/bin/wirepenny(+0x1a30b9)[0x55edac6bd0b9]\n"
    "/lib/x86_64-linux-gnu/libc.so.6(+0x3c050)[0x7f6bef45a050]\n"
    "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6(_ZN7QObject5eventEP6QEvent+0x7d)[0x7f6bef9a1e2d]\n");

// A receiver whose slot fails the way careless code does.
class Thrower : public QObject {
    Q_OBJECT
public slots:
    // The exception's message is the marker the tests look for: it must appear both in the
    // question text and in the report, which shows that what() travels the whole way.
    void fail() { throw std::out_of_range("vector::_M_range_check: __n (which is 7) >= size 3"); }
};

} // namespace

class ReportDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // m_home is one directory for the whole test object, so the crash folder is emptied before
    // each test to keep an earlier test's reports out of the counts.
    void init()
    {
        QVERIFY(m_home.isValid());
        qputenv("WIREPENNY_HOME", m_home.path().toLocal8Bit());
        QDir(CrashHandler::crashFolder()).removeRecursively();
        MessageSeam::activate();
        DialogSeam::activate();
        // Gives the sending path a configured server name, since the offer tests go on to send.
        Settings().setString(QStringLiteral("ServerSMTP"), QStringLiteral("mail.example.org"));
    }
    void cleanup()
    {
        // Empty function objects restore the defaults; otherwise a lambda that captured a finished
        // test's locals by reference would stay installed and be called later.
        SetReportQuestionPresenter({});
        SetMailRunner({});
        DialogSeam::deactivate();
        MessageSeam::deactivate();
        // The data-driven tests switch to Romanian, and the exception tests that follow expect no
        // particular language.
        LanguageSwitch::instance().set(Language::English);
    }

    // Each layout test runs twice, "en" with English texts and "ro" with Romanian ones.
    void questionShowsTheWholeReportAndFits_data()
    {
        QTest::addColumn<bool>("romanian");
        QTest::newRow("en") << false;
        QTest::newRow("ro") << true;
    }
    void questionShowsTheWholeReportAndFits()
    {
        QFETCH(bool, romanian);
        LanguageSwitch::instance().set(romanian ? Language::Romanian : Language::English);
        // Forty more backtrace lines, with offsets 000000 to 000027 (i = 26 gives "00001a"), make
        // the report far taller than the window may grow, so the size check proves it scrolls
        // instead.
        QString report = kReport;
        for (int i = 0; i < 40; ++i)
            report += QStringLiteral("/usr/bin/wirepenny(+0x%1)[0x55edac6bd0b9]\n")
                          .arg(i, 6, 16, QLatin1Char('0'));
        // The message is the ID_APPLICATION_ERROR text filled with the error line taken from this
        // same report.
        const std::unique_ptr<QDialog> dialog = CreateReportQuestion(
            MainText("ID_APPLICATION_ERROR").arg(CrashReports::errorOf(report)), report);
        dialog->setObjectName(QStringLiteral("ReportQuestion"));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The window must fit a 1024 by 600 screen, however long the report.
        QVERIFY(dialog->width() <= 1024 && dialog->height() <= 600);
        auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("edReport"));
        QVERIFY(text);
        // The whole report is shown, not a shortened copy, and the user cannot edit it.
        QCOMPARE(text->toPlainText(), report);
        QVERIFY(text->isReadOnly());
        // ClippedTexts lists every text that does not fit its widget; joined, it becomes the
        // failure message.
        QVERIFY2(ClippedTexts(dialog.get()).isEmpty(),
                 qPrintable(ClippedTexts(dialog.get()).join(QLatin1Char('\n'))));
        SaveShot(dialog.get(), romanian);

        // Tab leaves the report for the buttons; Enter sends, Escape does not.
        text->setFocus();
        // A read-only report must not swallow Tab, or a keyboard user could never reach the
        // buttons.
        QTest::keyClick(text, Qt::Key_Tab);
        QVERIFY(qobject_cast<QPushButton *>(dialog->focusWidget()));
        // Return presses the default button, which sends.
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Accepting hid the window, so it is shown again before Escape is tested.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void theAddressPasswordAndAnswersFitAndSpeakTheLanguage_data()
    {
        QTest::addColumn<bool>("romanian");
        QTest::newRow("en") << false;
        QTest::newRow("ro") << true;
    }
    // The other windows of an offer, as the shared presenters build them.
    void theAddressPasswordAndAnswersFitAndSpeakTheLanguage()
    {
        QFETCH(bool, romanian);
        LanguageSwitch::instance().set(romanian ? Language::Romanian : Language::English);
        // Every window below gets the same checks as the report question: it fits the screen, no
        // text is clipped, and its screenshot is saved under the given object name.
        const auto fits = [romanian](QDialog *dialog, const char *name) {
            dialog->setObjectName(QLatin1String(name));
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QVERIFY(dialog->width() <= 1024 && dialog->height() <= 600);
            QVERIFY2(ClippedTexts(dialog).isEmpty(),
                     qPrintable(ClippedTexts(dialog).join(QLatin1Char('\n'))));
            SaveShot(dialog, romanian);
        };
        // The Cancel label expected in the current language.
        const QString cancel = romanian ? QStringLiteral("Anuleaza") : QStringLiteral("Cancel");
        // The address window starts with no text; the password window below is built the same way
        // except that its last field is true.
        const auto address = CreateInputDialog(
            {MainText("ID_SEND_BUG_REPORT"), MainText("ID_YOUR_EMAIL_ADDRESS"), {}, false});
        fits(address.get(), "ReportAddress");
        // The address is typed at once; Escape gives up.
        QVERIFY(qobject_cast<QLineEdit *>(address->focusWidget()));
        // Typing into the focused widget without clicking first proves the line edit has the focus
        // as soon as the window opens.
        QTest::keyClicks(address->focusWidget(), QStringLiteral("ana@example.org"));
        QCOMPARE(address->textValue(), QStringLiteral("ana@example.org"));
        bool hasCancel = false;
        // Looks for the Cancel label among all buttons, since the input dialog creates its own
        // buttons.
        for (const QPushButton *b : address->findChildren<QPushButton *>())
            hasCancel = hasCancel || b->text() == cancel;
        QVERIFY(hasCancel);
        QTest::keyClick(address->focusWidget(), Qt::Key_Escape);
        QCOMPARE(address->result(), int(QDialog::Rejected));

        // The password question names the user and the server it is for.
        const auto password =
            CreateInputDialog({MainText("ID_SEND_BUG_REPORT"),
                               MainText("ID_SMTP_PASSWORD")
                                   .arg(QStringLiteral("ana"), QStringLiteral("mail.example.org")),
                               {},
                               true});
        fits(password.get(), "ReportPassword");

        const auto invalid = CreateMessageBox(MsgKind::QuestionWarning,
                                              MainText("ID_NO_VALID_EMAIL_ADDRESS"), false);
        fits(invalid.get(), "ReportNoAddress");
        // "No" is the default: Enter goes back to the address.
        QCOMPARE(invalid->defaultButton()->text().remove(QLatin1Char('&')),
                 romanian ? QStringLiteral("Nu") : QStringLiteral("No"));
        const auto sent = CreateMessageBox(MsgKind::Info, MainText("ID_BUG_REPORT_SENT"), true);
        fits(sent.get(), "ReportSent");
        // A long error text after the translated message checks that a real transfer error still
        // wraps inside the window.
        const auto failed =
            CreateMessageBox(MsgKind::Error,
                             MainText("ID_BUG_REPORT_NOT_SENT") + QStringLiteral("\n\n") +
                                 QStringLiteral("Failed to connect to mail.example.org port 587 "
                                                "after 15001 ms: Timeout was reached"),
                             true);
        fits(failed.get(), "ReportNotSent");
    }

    void sendingShowsProgressOnAWorkerThreadUntilCancelled_data()
    {
        QTest::addColumn<bool>("romanian");
        QTest::newRow("en") << false;
        QTest::newRow("ro") << true;
    }
    void sendingShowsProgressOnAWorkerThreadUntilCancelled()
    {
        QFETCH(bool, romanian);
        LanguageSwitch::instance().set(romanian ? Language::Romanian : Language::English);
        // Installs the real report windows, so RunMail below shows an actual progress dialog.
        InstallReportDialogs();
        // A server that takes the connection and never greets: only Cancel ends the wait, and
        // the window stays responsive meanwhile.
        QTcpServer silent;
        // The server listens but the test never reads from or writes to the connection, so the
        // mail never gets a greeting and can only end by being cancelled.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        ReportMail mail;
        mail.server = *ParseSmtpServer(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        mail.from = QStringLiteral("ana@example.org");
        mail.to = QStringLiteral("support@example.org");
        bool sawProgress = false;
        // This runs 300 ms later while RunMail is still waiting, which only happens if RunMail
        // keeps the event loop going; it checks the visible progress window is modal, then presses
        // Escape on it.
        QTimer::singleShot(300, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<QProgressDialog *>(w);
                if (!progress || !progress->isVisible())
                    continue;
                sawProgress = progress->isModal();
                progress->setObjectName(QStringLiteral("ReportProgress"));
                QVERIFY(ClippedTexts(progress).isEmpty());
                SaveShot(progress, romanian);
                QTest::keyClick(progress, Qt::Key_Escape);
            }
        });
        // RunMail returns only after the cancel; the result must be a cancel, not a success or an
        // ordinary failure.
        const MailResult result = RunMail(mail);
        QVERIFY(sawProgress);
        QVERIFY(!result.ok);
        QVERIFY(result.cancelled);
    }

    void anExceptionInASlotIsReportedAndTheProgramGoesOn()
    {
        QStringList questions;
        // The presenter records each question and declines it by returning false.
        SetReportQuestionPresenter([&](const QString &text, const QString &report) {
            questions << text;
            // QVERIFY returns nothing when it fails, which a lambda returning bool cannot do, so
            // the check sits in an inner void lambda.
            [&] {
                QVERIFY(report.contains(QStringLiteral("Exception: vector::_M_range_check")));
            }();
            return false;
        });
        Thrower thrower;
        bool after = false;
        // A zero timer calls the slot from the event loop, so the exception comes out of event
        // dispatch like a real one.
        QTimer::singleShot(0, &thrower, &Thrower::fail);
        QTimer::singleShot(50, [&] { after = true; });
        // The later timer still firing proves the event loop went on after the throw.
        QTRY_VERIFY(after);
        QTRY_COMPARE(questions.size(), 1);
        QVERIFY(questions[0].contains(QStringLiteral("vector::_M_range_check")));
        // Declined: filed, not offered again at the next start.
        QTRY_COMPARE(QDir(CrashHandler::crashFolder() + QStringLiteral("/declined"))
                         .entryList(QDir::Files)
                         .size(),
                     1);
        QVERIFY(CrashReports::unsent().isEmpty());

        // A second failure is reported too.
        QTimer::singleShot(0, &thrower, &Thrower::fail);
        QTRY_COMPARE(questions.size(), 2);
    }

    void failuresWhileAnOfferIsUpFillNoMoreThanTheFolderKeeps()
    {
        // While its question is up, the presenter queues three times the number of kept reports in
        // failures, waits 100 ms so they are dispatched, then accepts.
        int offers = 0;
        Thrower thrower;
        SetReportQuestionPresenter([&](const QString &, const QString &) {
            ++offers;
            for (int i = 0; i < 3 * CrashReports::kKeptReports; ++i)
                QTimer::singleShot(0, &thrower, &Thrower::fail);
            QTest::qWait(100);
            return true; // then sent
        });
        // The mail runner claims success without any network, so accepting completes the send.
        SetMailRunner([](const ReportMail &) {
            MailResult sent;
            sent.ok = true;
            return sent;
        });
        // The address the dialog seam gives when the send asks for one.
        DialogSeam::setNextText(QStringLiteral("ana@example.org"));
        QTimer::singleShot(0, &thrower, &Thrower::fail);
        QTRY_COMPARE(offers, 1);
        // The extra wait gives any queued failure time to raise a second offer; the count must
        // stay at 1.
        QTest::qWait(100);
        QCOMPARE(offers, 1);
        // After the send, the unsent reports are more than none and fewer than kKeptReports,
        // although 3 * kKeptReports failures were thrown.
        QVERIFY(CrashReports::unsent().size() < CrashReports::kKeptReports);
        QVERIFY(CrashReports::unsent().size() > 0);
    }

    // The first failure is declined and filed under "declined"; the one thrown while its question
    // was up is kept as the only unsent report and brings no second question.
    void aFailureDuringAnOfferWaitsForTheNextStart()
    {
        int offers = 0;
        Thrower thrower;
        SetReportQuestionPresenter([&](const QString &, const QString &) {
            ++offers;
            // While the question is up, the program fails again.
            QTimer::singleShot(0, &thrower, &Thrower::fail);
            QTest::qWait(50);
            return false;
        });
        QTimer::singleShot(0, &thrower, &Thrower::fail);
        QTRY_COMPARE(offers, 1);
        QTest::qWait(100);
        QCOMPARE(offers, 1);
        QCOMPARE(CrashReports::unsent().size(), 1);
    }

private:
    // Removed together with its contents when the test object is destroyed, after main's qExec
    // returns.
    QTemporaryDir m_home;
};

int main(int argc, char **argv)
{
    // A ReportingApplication rather than a plain QApplication, since the exception tests expect a
    // throwing slot to become a report offer instead of ending the program.
    ReportingApplication app(argc, argv);
    ReportDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "reportdialogs_test.moc"
