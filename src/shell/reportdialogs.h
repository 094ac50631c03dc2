#pragma once

#include <QApplication>
#include <QDialog>
#include <memory>

// The windows of crash and bug reports: the question that shows the whole report before it
// leaves the machine, and the progress window while it is being sent.

// The question: warning icon, `text`, the report read-only below it, Yes (default) and No;
// Escape answers No. Accepted means Yes.
std::unique_ptr<QDialog> CreateReportQuestion(const QString &text, const QString &report,
                                              QWidget *parent = nullptr);

// Makes the offer show the question above and send on a worker thread behind a modal
// progress window that can cancel.
void InstallReportDialogs();

// The application object of the main program: an exception that escapes an event handler is
// caught here, reported at once (written to the crash folder and offered for sending), and the
// program goes on.
class ReportingApplication : public QApplication {
    Q_OBJECT
public:
    ReportingApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The offer of a report written for `error`; false when one is being offered already
    // (the report then waits for the next start).
    static bool offerException(const QString &error);
};
