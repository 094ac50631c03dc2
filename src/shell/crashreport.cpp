/*
 * Files crash reports and offers them to the user. Unsent reports lie in the crash folder. moveTo
 * files them into its "sent" or "declined" subfolder, and prune keeps the newest kKeptReports in
 * each of the three, going by name order. writeReport builds a report for an error the program
 * survived and writes it with an exclusive create. OfferOldestReport prunes, takes the oldest
 * unsent report, names its frames and passes it to OfferReportFile, which calls OfferReport and
 * files the report by the outcome. OfferReport asks through the presenter set by
 * SetReportQuestionPresenter, then sends by SMTP or opens the user's mail program.
 */
#include "shell/crashreport.h"

#include "common/dialogs.h"
#include "common/endpoints.h"
#include "common/identity.h"
#include "common/launch.h"
#include "common/mailto.h"
#include "common/messagebox.h"
#include "common/privatefolders.h"
#include "settings/settings.h"
#include "shell/crashhandler.h"
#include "shell/framenames.h"
#include "shell/reportmailer.h"
#include "shell/shelltexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Set by SetReportQuestionPresenter; while it is empty, askQuestion falls back to a plain
// AskWarning that shows only the text.
ReportQuestionPresenter g_question;

// A report is a few kilobytes; anything much larger in the folder is not one of ours.
constexpr qint64 kLargestReport = 1024 * 1024;
// The mail program gets this many of the report's lines; the file holds the rest.
constexpr int kMailtoLines = 25;

// A folder below the crash folder: "sent" gives crashFolder() + "/sent".
QString subFolder(const char *name)
{
    return CrashHandler::crashFolder() + QLatin1Char('/') + QLatin1String(name);
}

// Lists only regular "*.txt" files, skipping symbolic links, sorted by name. Names start with the
// UTC crash time, so name order is oldest first. A missing folder gives an empty list.
QStringList reportsIn(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names)
        paths << dir.filePath(name);
    return paths;
}

// Creates the private subfolder when needed. A file of the same name already there is removed
// first, because QFile::rename does not overwrite. On any failure the result is empty and the
// report stays where it was.
QString moveTo(const QString &path, const char *folderName)
{
    const QString folder = subFolder(folderName);
    if (!MakePrivatePath(folder))
        return {};
    const QString target = folder + QLatin1Char('/') + QFileInfo(path).fileName();
    QFile::remove(target);
    return QFile::rename(path, target) ? target : QString();
}

// The report's name as the crash handler gives it (UTC time, process id), numbered from the
// second one on.
QString reportName(int number)
{
    // An eight-digit date, 'T', a six-digit time, 'Z', a dash and this process's id. Number 3
    // appends "-3"; number 1 appends nothing.
    QString name =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) +
        QLatin1Char('-') + QString::number(::getpid());
    if (number > 1)
        name += QLatin1Char('-') + QString::number(number);
    return name + QStringLiteral(".txt");
}

bool askQuestion(const QString &text, const QString &report)
{
    if (g_question)
        return g_question(text, report);
    return AskWarning(text, true);
}

QString reportSubject()
{
    return QStringLiteral("Bug report %1 v%2").arg(Identity::productName(), Identity::version());
}

// No mail server set: the user's mail program gets the start of the report and its file name.
ReportOutcome openInMailProgram(const QString &reportText, const QString &reportFile)
{
    // Trailing empty lines are dropped first, so the cut counts real lines. A report of 40 lines
    // keeps its first 25, then "...".
    QStringList lines = reportText.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > kMailtoLines) {
        lines = lines.mid(0, kMailtoLines);
        lines << QStringLiteral("...");
    }
    // A blank line, then a line naming the file the user can attach.
    if (!reportFile.isEmpty())
        lines << QString() << MainText("ID_REPORT_FILE").arg(reportFile);
    // Nothing is sent here; only the opening of the mail counts, giving MailOpened when
    // OpenDocument succeeds and Failed otherwise.
    return OpenDocument(MailtoUrl(Endpoints::supportAddress(), reportSubject(), lines), false)
               ? ReportOutcome::MailOpened
               : ReportOutcome::Failed;
}

} // namespace

namespace CrashReports {

QStringList unsent()
{
    return reportsIn(CrashHandler::crashFolder());
}

QString markSent(const QString &path)
{
    return moveTo(path, "sent");
}

QString markDeclined(const QString &path)
{
    return moveTo(path, "declined");
}

// Each list is oldest first, and entry i is removed while i + kKeptReports is below the count.
// With 23 reports and 20 kept, i runs 0 to 2, so the three oldest go.
void prune()
{
    for (const QString &folder :
         {CrashHandler::crashFolder(), subFolder("sent"), subFolder("declined")}) {
        const QStringList reports = reportsIn(folder);
        for (qsizetype i = 0; i + kKeptReports < reports.size(); ++i)
            QFile::remove(reports[i]);
    }
}

QString writeReport(const QString &error, QString *reportText)
{
    // The backtrace is taken first, so its frames are this function and its callers, up to 128 of
    // them.
    void *frames[128];
    const int count = ::backtrace(frames, 128);
    QString text =
        CrashHandler::header() + QStringLiteral("Crashed: ") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) +
        QStringLiteral("\nException: ") + error + QStringLiteral("\nBacktrace:\n");
    // When backtrace_symbols fails, the report keeps an empty Backtrace section.
    if (char **symbols = ::backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i)
            text += QString::fromLocal8Bit(symbols[i]) + QLatin1Char('\n');
        ::free(symbols);
    }
    // The text is handed out before any writing, so the caller has it even when no file can be
    // made.
    if (reportText != nullptr)
        *reportText = text;

    const QString folder = CrashHandler::crashFolder();
    if (!MakePrivatePath(folder))
        return {};
    // Several failures in one second get a number each.
    QString path;
    int fd = -1;
    // O_EXCL makes an existing name fail with EEXIST, and the next number is tried. Any other
    // error stops the loop at once. After 100 taken names it gives up. reportName reads the clock
    // on each try, so the time part can change between tries.
    for (int n = 1; fd < 0 && n <= 100; ++n) {
        path = folder + QLatin1Char('/') + reportName(n);
        fd = ::open(QFile::encodeName(path).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return {};
    const QByteArray bytes = text.toUtf8();
    // A single write; a short one counts as failure, and the partial file is removed so it is
    // never offered.
    const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    ::close(fd);
    if (!written) {
        QFile::remove(path);
        return {};
    }
    return path;
}

QString readReport(const QString &path)
{
    QFile file(path);
    // The size is checked before reading; a missing file has size 0 and then fails to open.
    if (file.size() > kLargestReport || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// An Exception line wins over a Signal line. From "Signal: <number> <text>" only the text is kept.
// The Crashed stamp is read as UTC: its first eight characters are the date and characters 9 to 14
// the time, skipping the 'T'. It is then appended in local time after ", ".
QString errorOf(const QString &reportText)
{
    static const QRegularExpression exception(QStringLiteral("^Exception: (.*)$"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression signal(QStringLiteral("^Signal: \\d+ (.*)$"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression crashed(QStringLiteral("^Crashed: (.*)$"),
                                            QRegularExpression::MultilineOption);
    QString what;
    if (const auto m = exception.match(reportText); m.hasMatch())
        what = m.captured(1).trimmed();
    else if (const auto s = signal.match(reportText); s.hasMatch())
        what = s.captured(1).trimmed();
    if (const auto c = crashed.match(reportText); c.hasMatch()) {
        const QString stamp = c.captured(1).trimmed();
        const QDateTime when(QDate::fromString(stamp.left(8), QStringLiteral("yyyyMMdd")),
                             QTime::fromString(stamp.mid(9, 6), QStringLiteral("HHmmss")), Qt::UTC);
        if (when.isValid())
            what += QStringLiteral(", ") +
                    when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    return what;
}

} // namespace CrashReports

// The address has at most 254 characters. The local part is dot-separated runs of the allowed
// characters, so there is no leading, trailing or doubled dot. Each domain label is letters,
// digits and inner hyphens, e.g. "a-b.c" but not "-a.c".
bool IsPlainMailAddress(const QString &address)
{
    // The characters a plain address allows; no blanks, quotes, brackets, commas or controls,
    // so the address can neither add a header nor a second recipient.
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

ReportOutcome OfferReport(const QString &error, const QString &reportText,
                          const QString &reportFile)
{
    // A No here ends the offer before any setting is read.
    if (!askQuestion(MainText("ID_APPLICATION_ERROR").arg(error), reportText))
        return ReportOutcome::Declined;

    const QString serverText = Settings().getString(QStringLiteral("ServerSMTP")).trimmed();
    if (serverText.isEmpty())
        return openInMailProgram(reportText, reportFile);

    QString from;
    // A dialog layer that answers nothing cannot keep us here for ever.
    for (int round = 0;; ++round) {
        from = AskText(MainText("ID_SEND_BUG_REPORT"), MainText("ID_YOUR_EMAIL_ADDRESS"))
                   .value_or(QString())
                   .trimmed();
        if (IsPlainMailAddress(from))
            break;
        if (round >= 50 || AskWarning(MainText("ID_NO_VALID_EMAIL_ADDRESS"), false))
            return ReportOutcome::Declined;
    }

    // An unparsable server setting skips sending; its text goes into the failure message shown
    // below.
    const std::optional<SmtpServer> server = ParseSmtpServer(serverText);
    ReportMail mail;
    mail.from = from;
    mail.to = Endpoints::supportAddress();
    mail.subject = reportSubject();
    mail.body = reportText;
    mail.user = Settings().getString(QStringLiteral("UtilizatorSMTP")).trimmed();
    MailResult result;
    if (!server) {
        result.error = MainText("ID_BAD_SMTP_SERVER").arg(serverText);
    } else {
        mail.server = *server;
        if (!mail.user.isEmpty()) {
            // A password is asked for only when a user is set. Without one the report stays
            // unsent, and no message is shown.
            const std::optional<QString> password = SmtpPassword(mail.user, server->host);
            if (!password)
                return ReportOutcome::Failed; // the user would not give it: another time
            mail.password = *password;
        }
        result = RunMail(mail);
        // A refused login forgets the stored password, so the next attempt asks for it again. A
        // cancelled mail returns quietly as Failed.
        if (result.loginRefused)
            ForgetSmtpPassword(mail.user, server->host);
        if (result.cancelled)
            return ReportOutcome::Failed;
    }
    if (result.ok) {
        MsgInfo(MainText("ID_BUG_REPORT_SENT"));
        return ReportOutcome::Sent;
    }
    QString text = MainText("ID_BUG_REPORT_NOT_SENT");
    if (!result.error.isEmpty())
        text += QStringLiteral("\n\n") + result.error;
    MsgError(text);
    return ReportOutcome::Failed;
}

// sentPath is where markSent will put the file, so the mail names the place the file ends up. When
// the move fails, the report simply stays unsent.
ReportOutcome OfferReportFile(const QString &path, const QString &error, const QString &text)
{
    // With no mail server the mail names the file where it will stay.
    const QString sentPath =
        CrashHandler::crashFolder() + QStringLiteral("/sent/") + QFileInfo(path).fileName();
    const ReportOutcome outcome = OfferReport(error, text, sentPath);
    switch (outcome) {
    case ReportOutcome::Sent:
    case ReportOutcome::MailOpened:
        CrashReports::markSent(path);
        break;
    case ReportOutcome::Declined:
        CrashReports::markDeclined(path);
        break;
    case ReportOutcome::Failed:
        break;
    }
    return outcome;
}

bool OfferOldestReport()
{
    // Pruning first keeps the folders bounded even when nothing is offered.
    CrashReports::prune();
    const QStringList reports = CrashReports::unsent();
    if (reports.isEmpty())
        return false;
    const QString path = reports.first();
    // Shown and sent with the program's frames named, where its debugging information allows.
    const QString text = NameFrames(CrashReports::readReport(path));
    if (text.isEmpty()) {
        CrashReports::markDeclined(path); // unreadable: never offered again
        return false;
    }
    OfferReportFile(path, CrashReports::errorOf(text), text);
    return true;
}

void SetReportQuestionPresenter(ReportQuestionPresenter presenter)
{
    g_question = std::move(presenter);
}
