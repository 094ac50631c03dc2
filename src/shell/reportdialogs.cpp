/*
 * Provides the crash and exception report dialogs, plus an application class that catches
 * exceptions escaping event handlers. InstallReportDialogs registers two things: a question
 * presenter built on CreateReportQuestion, and a mail runner that sends on a worker thread behind
 * a modal progress window. ReportingApplication::notify turns a thrown exception into a queued
 * offerException call, which writes the report and then offers it. g_offering stops a second offer
 * from opening while one is still on screen.
 */
#include "shell/reportdialogs.h"

#include "shell/crashreport.h"
#include "shell/framenames.h"
#include "shell/reportmailer.h"
#include "shell/shelltexts.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

namespace {

// True only while offerException is showing an offer; an exception raised inside that offer's own
// event loops is written to disk, not offered again.
bool g_offering = false;

MailResult sendWithProgress(const ReportMail &mail)
{
    std::atomic_bool cancel = false;
    MailResult result;
    QProgressDialog progress(MainText("ID_SENDING_BUG_REPORT"), MainText("ID_REPORT_CANCEL"), 0, 0,
                             QApplication::activeWindow());
    progress.setWindowTitle(QStringLiteral("Wirepenny"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // The worker writes result and reads cancel by reference; both stay alive because the thread
    // is joined below before this function returns.
    std::unique_ptr<QThread> worker(QThread::create([&] { result = SendMail(mail, &cancel); }));
    QEventLoop loop;
    // Connected before start, so even a worker that finishes at once posts its quit, which the
    // loop handles as soon as it runs.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Cancel ends the transfer at libcurl's next progress call; the window stays until then.
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] { cancel = true; });
    worker->start();
    progress.show();
    // The local loop keeps the progress window painting and its Cancel button answering until the
    // worker ends.
    loop.exec();
    // finished is emitted just before the thread ends; waiting makes sure it has stopped before
    // the QThread is destroyed.
    worker->wait();
    return result;
}

} // namespace

std::unique_ptr<QDialog> CreateReportQuestion(const QString &text, const QString &report,
                                              QWidget *parent)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(QStringLiteral("Wirepenny"));
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(dialog.get());

    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(dialog.get());
    const int side = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto *message = new QLabel(text, dialog.get());
    message->setObjectName(QStringLiteral("lbQuestion"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    top->addWidget(message, 1);
    layout->addLayout(top);

    auto *caption = new QLabel(MainText("ID_REPORT_TEXT"), dialog.get());
    layout->addWidget(caption);
    auto *details = new QPlainTextEdit(report, dialog.get());
    details->setObjectName(QStringLiteral("edReport"));
    details->setReadOnly(true);
    details->setLineWrapMode(QPlainTextEdit::NoWrap);
    details->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab leaves the report for the buttons instead of being typed into it.
    details->setTabChangesFocus(true);
    details->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    caption->setBuddy(details);
    layout->addWidget(details, 1);

    auto *buttons = new QDialogButtonBox(dialog.get());
    QPushButton *yes = buttons->addButton(QDialogButtonBox::Yes);
    QPushButton *no = buttons->addButton(QDialogButtonBox::No);
    yes->setText(MainText("ID_REPORT_YES"));
    no->setText(MainText("ID_REPORT_NO"));
    yes->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    yes->setFocus();

    // Room for the header and the first frames, and never more than a small screen allows.
    dialog->resize(660, 420);
    return dialog;
}

void InstallReportDialogs()
{
    SetReportQuestionPresenter([](const QString &text, const QString &report) {
        const std::unique_ptr<QDialog> dialog =
            CreateReportQuestion(text, report, QApplication::activeWindow());
        // Yes has the accept role, so exec returns Accepted only for Yes; No, Escape or closing
        // the window answer false.
        return dialog->exec() == QDialog::Accepted;
    });
    SetMailRunner(sendWithProgress);
}

ReportingApplication::ReportingApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool ReportingApplication::notify(QObject *receiver, QEvent *event)
{
    QString error;
    try {
        // A caught exception makes notify return false, so the event counts as not handled.
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("an exception of unknown type");
    }
    // The handler's work is undone, but nothing else is harmed: report it once the stack it
    // left is gone, and go on.
    QTimer::singleShot(0, this, [error] { offerException(error); });
    return false;
}

bool ReportingApplication::offerException(const QString &error)
{
    if (g_offering) {
        // Kept for a later start; a handler failing on every tick fills no disk.
        if (CrashReports::unsent().size() < CrashReports::kKeptReports)
            CrashReports::writeReport(error);
        return false;
    }
    QString text;
    const QString path = CrashReports::writeReport(error, &text);
    g_offering = true;
    text = NameFrames(text);
    // An empty path offers the report text itself; otherwise the offer refers to the written file.
    if (path.isEmpty())
        OfferReport(error, text);
    else
        OfferReportFile(path, error, text);
    g_offering = false;
    return true;
}
