#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Crash reports after the fact: the ones the crash handler left in the crash folder, offered
// one per start, and the report of an exception that reached the event loop, offered at once.
//
// The crash folder holds the unsent reports; "sent" and "declined" below it hold the ones the
// user sent or did not want to send. A report whose sending failed stays unsent and is offered
// again at the next start. Each of the three keeps at most `kKeptReports`, the newest.
namespace CrashReports {

inline constexpr int kKeptReports = 20;

// Unsent reports, oldest first (their names start with the crash time).
QStringList unsent();
// Moves a report to "sent" or "declined"; the new path, or empty when it could not be moved.
QString markSent(const QString &path);
QString markDeclined(const QString &path);
// Removes the oldest reports beyond `kKeptReports` in each of the three folders.
void prune();

// Writes a report for an error the program survived (an exception caught at the top of an
// event handler): header, the error, this thread's backtrace. The file's path; empty when it
// could not be written. `text`, when given, gets the report's text either way.
QString writeReport(const QString &error, QString *text = nullptr);
// The report's text; empty when it cannot be read (or is larger than a report can be).
QString readReport(const QString &path);
// What the question names as the error: the report's exception, else its signal line.
QString errorOf(const QString &reportText);

} // namespace CrashReports

// The sender's address: one "local@domain", nothing around it, no blanks, no line breaks.
bool IsPlainMailAddress(const QString &address);

// The outcome of one offer.
enum class ReportOutcome {
    Declined,   // No, or the user quit on giving an address
    Sent,       // by SMTP
    MailOpened, // no mail server set: the user's mail program got it
    Failed,     // sending failed; the report stays for another time
};

// Asks whether to send a report and sends it: the question shows `error` and the whole report
// in a details area; then the sender's address is asked until a valid one is given or the
// user gives up; then the report goes by SMTP through the server of the settings ("ServerSMTP",
// "UtilizatorSMTP"), or, with no server set, a mail is opened in the user's mail program with
// the report's first lines and the name of its file (`reportFile`, which may be empty).
ReportOutcome OfferReport(const QString &error, const QString &reportText,
                          const QString &reportFile = {});

// Offers the report in `path` (its text and error given), then files it by the outcome: sent
// (also when the mail program got it), declined, or left for another time.
ReportOutcome OfferReportFile(const QString &path, const QString &error, const QString &text);

// The oldest unsent report, when there is one: offered, then filed by the outcome. Returns
// false when there was nothing to offer.
bool OfferOldestReport();

// The question of the offer; the window layer shows it with the report in a details area.
// Without a presenter it is an ordinary warning question (defaulting to Yes).
using ReportQuestionPresenter = std::function<bool(const QString &text, const QString &report)>;
void SetReportQuestionPresenter(ReportQuestionPresenter presenter);
