/*
 * Exercises the start-up offer of crash reports and its building blocks: the plain-address check,
 * parsing of the SMTP server setting, pruning and writing of reports. A fixture replaces every
 * outside effect with a recording seam. Message boxes and text dialogs take queued answers, while
 * mail sending, process launching and the secret store are fakes. The crash folder sits under a
 * temporary home. Each offer test puts report files in the crash folder and calls
 * OfferOldestReport. It then checks the questions asked, the mail built and where the file ended
 * up: left in place, or moved to sent/ or declined/.
 */
#include "common/dialogs.h"
#include "common/endpoints.h"
#include "common/identity.h"
#include "common/launch.h"
#include "common/messagebox.h"
#include "settings/settings.h"
#include "shell/crashhandler.h"
#include "shell/crashreport.h"
#include "shell/reportmailer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A typical signal report with header lines, then the Backtrace heading and a single frame; tests
// compare shown and mailed text with it exactly and search its Signal line.
const QString kReport = QStringLiteral("Wirepenny 0.1.0 (2026-12-15)\n"
                                       "System: Debian GNU/Linux 12 (bookworm) 6.1.0\n"
                                       "Started: 2026-12-16T04:27:24\n"
                                       "Arguments: wirepenny\n"
                                       "Crashed: 20261216T042724Z\n"
                                       "Signal: 11 SIGSEGV (invalid memory reference)\n"
                                       "Fault address: 0x0000000000000000\n"
                                       "Backtrace:\n"
                                       "wirepenny(+0x30b9)[0x55edac6bd0b9]\n");

// Keeps secrets in a map, or plays a desktop with no keyring.
class FakeStore : public SecretStore {
public:
    // false plays a desktop without a secret service: reads report it unavailable, and writes fail
    // and keep nothing.
    bool keyring = true;
    QMap<QString, QString> secrets;
    QStringList removed;
    // Sets *available first, so callers can tell a missing key (available, false) from a missing
    // keyring (unavailable, false).
    bool read(const QString &key, QString *secret, bool *available) override
    {
        *available = keyring;
        if (!keyring || !secrets.contains(key))
            return false;
        *secret = secrets.value(key);
        return true;
    }
    bool write(const QString &key, const QString &secret) override
    {
        if (keyring)
            secrets.insert(key, secret);
        return keyring;
    }
    // Records every removal, even of a key never stored, so a test can check that a refused
    // password was dropped.
    void remove(const QString &key) override
    {
        removed << key;
        secrets.remove(key);
    }
};

class ReportOfferTest : public ::testing::Test {
protected:
    // Points WIREPENNY_HOME at the temporary directory so crashFolder resolves under it; the seams
    // make message boxes and text dialogs take queued answers instead of appearing.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("WIREPENNY_HOME", home.path().toLocal8Bit());
        MessageSeam::activate();
        DialogSeam::activate();
        // Each fake reads the fixture's flags when it is called, so a test can change answerYes,
        // sendOk or refuseLogin between offers.
        SetReportQuestionPresenter([this](const QString &text, const QString &report) {
            questions << text;
            shownReports << report;
            return answerYes;
        });
        // A failed send carries a connection error text; loginRefused is set from its own flag,
        // independent of ok.
        SetMailRunner([this](const ReportMail &mail) {
            mails << mail;
            MailResult result;
            result.ok = sendOk;
            result.loginRefused = refuseLogin;
            if (!sendOk)
                result.error = QStringLiteral("Could not connect to server");
            return result;
        });
        // Launches are only recorded as the program plus its arguments joined by spaces, and
        // always report success.
        SetProcessLauncher([this](const QString &program, const QStringList &args, QString *) {
            launched << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            return true;
        });
        SetSecretStore(&store);
        // A server without a port and a user name, with that user's password already in the
        // keyring under smtp:<user>@<server>, so the default path sends without asking for a
        // password.
        Settings().setString(QStringLiteral("ServerSMTP"), QStringLiteral("mail.example.org"));
        Settings().setString(QStringLiteral("UtilizatorSMTP"), QStringLiteral("ana"));
        store.secrets.insert(QStringLiteral("smtp:ana@mail.example.org"), QStringLiteral("pw"));
    }
    // Undoes SetUp: presenter, mail runner, launcher and store removed, seams off, the settings
    // object freed and the original home variable restored.
    void TearDown() override
    {
        SetReportQuestionPresenter({});
        SetMailRunner({});
        SetProcessLauncher({});
        SetSecretStore(nullptr);
        DialogSeam::deactivate();
        MessageSeam::deactivate();
        FreeSettings();
        qputenv("WIREPENNY_HOME", savedHome);
    }

    QString crashFolder() const { return CrashHandler::crashFolder(); }

    // Writes a report into the crash folder, creating the folder if needed; the name may carry a
    // subfolder prefix such as sent/.
    QString putReport(const QString &name, const QString &text = kReport)
    {
        QDir().mkpath(crashFolder());
        const QString path = crashFolder() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // Sorted by name, which for these time-stamped names is oldest first; sub is empty or a
    // subfolder with a leading slash.
    QStringList namesIn(const QString &sub) const
    {
        return QDir(crashFolder() + sub)
            .entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }

    // Kinds of all message boxes shown so far, in order.
    QList<MsgKind> kinds() const
    {
        QList<MsgKind> list;
        for (const MessageSeam::Shown &s : MessageSeam::shown())
            list << s.kind;
        return list;
    }

    // Declared before home so it captures the variable before SetUp overwrites it; member
    // initializers run at construction, ahead of SetUp.
    const QByteArray savedHome = qgetenv("WIREPENNY_HOME");
    QTemporaryDir home;
    FakeStore store;
    bool answerYes = true;
    bool sendOk = true;
    bool refuseLogin = false;
    QStringList questions;
    QStringList shownReports;
    QList<ReportMail> mails;
    QStringList launched;
};

} // namespace

// Only one bare local@domain address passes: no display name, quotes, spaces, commas, line breaks
// or non-ASCII letters. Neither side may be empty, the domain may have no empty label and no label
// starting with a hyphen, and the local part may not end in a dot. The line-break rows carry what
// would become extra mail headers.
TEST(MailAddress, OnlyOnePlainAddressPasses)
{
    const struct {
        const char *address;
        bool plain;
    } cases[] = {
        {"ana@example.org", true},
        {"ana.pop+bugs@mail.example.ro", true},
        {"root@localhost", true},
        {"", false},
        {"ana", false},
        {"@example.org", false},
        {"ana@", false},
        {"ana@@example.org", false},
        {"ana@example..org", false},
        {"ana@-example.org", false},
        {"ana@example.org\r\nBcc: all@example.org", false},
        {"ana@example.org\nX: y", false},
        {"ana@example.org, bob@example.org", false},
        {"Ana <ana@example.org>", false},
        {"ana @example.org", false},
        {"\"ana\"@example.org", false},
        {"ana.@example.org", false},
        {"ăna@example.org", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPlainMailAddress(QString::fromUtf8(c.address)), c.plain) << c.address;
}

// A host with an optional port becomes a URL: no port means 587, port 465 switches to smtps, and
// the other accepted ports keep smtp, with surrounding spaces trimmed. IPv6 must be bracketed;
// schemes, user parts, paths, signs, port 0, port 70000 and an empty port are refused.
TEST(SmtpServerText, HostAndPortTurnIntoTheUrl)
{
    const struct {
        const char *text;
        const char *url; // nullptr: refused
    } cases[] = {
        {"mail.example.org", "smtp://mail.example.org:587"},
        {" mail.example.org:587 ", "smtp://mail.example.org:587"},
        {"mail.example.org:465", "smtps://mail.example.org:465"},
        {"mail.example.org:25", "smtp://mail.example.org:25"},
        {"127.0.0.1:2525", "smtp://127.0.0.1:2525"},
        {"[::1]:2525", "smtp://[::1]:2525"},
        {"", nullptr},
        {"mail.example.org:", nullptr},
        {"mail.example.org:0", nullptr},
        {"mail.example.org:70000", nullptr},
        {"mail.example.org:+25", nullptr},
        {"mail.example.org/../x", nullptr},
        {"user@mail.example.org", nullptr},
        {"smtp://mail.example.org", nullptr},
        {"::1", nullptr},
        {"[::1", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<SmtpServer> server = ParseSmtpServer(QString::fromUtf8(c.text));
        // A null url row expects refusal; every other row must parse and print exactly that URL.
        if (c.url == nullptr) {
            EXPECT_FALSE(server.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(server.has_value()) << c.text;
        EXPECT_EQ(server->url().toStdString(), c.url);
    }
}

// Answering no: the question names the signal and carries the whole report, no address is asked,
// nothing is mailed, and the file moves to declined/ under its own name.
TEST_F(ReportOfferTest, NoSendsNothingAndDeclinesTheReport)
{
    answerYes = false;
    const QString path = putReport(QStringLiteral("20261216T042724Z-100.txt"));
    EXPECT_TRUE(OfferOldestReport());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("SIGSEGV (invalid memory reference)")));
    EXPECT_EQ(shownReports[0], kReport); // the whole report, before anything leaves
    EXPECT_TRUE(DialogSeam::textRequests().isEmpty());
    EXPECT_TRUE(mails.isEmpty());
    EXPECT_TRUE(namesIn(QString()).isEmpty());
    EXPECT_EQ(namesIn(QStringLiteral("/declined")), QStringList{QFileInfo(path).fileName()});
    // Once filed, the next start has nothing to offer.
    EXPECT_FALSE(OfferOldestReport());
    EXPECT_EQ(questions.size(), 1);
}

// Empty text and an address hiding a header both count as invalid; each brings a warning asking
// whether to quit sending, and answering no asks again. The third, padded address is trimmed and
// accepted: three text requests, two warnings, then an info.
TEST_F(ReportOfferTest, YesAsksTheAddressUntilValidThenSendsTheWholeReport)
{
    putReport(QStringLiteral("20261216T042724Z-100.txt"));
    DialogSeam::setNextText(QString()); // empty
    MessageSeam::queueAnswer(false);    // "Quit on sending?" No: ask again
    DialogSeam::setNextText(QStringLiteral("ana@x\r\nBcc: z@y")); // a header in disguise
    MessageSeam::queueAnswer(false);
    DialogSeam::setNextText(QStringLiteral(" ana@example.org "));
    EXPECT_TRUE(OfferOldestReport());

    EXPECT_EQ(DialogSeam::textRequests().size(), 3);
    EXPECT_EQ(DialogSeam::textRequests()[0].title, QStringLiteral("Send bug report"));
    EXPECT_EQ(DialogSeam::textRequests()[0].prompt, QStringLiteral("Your email address:"));
    // The body is the report unchanged, the URL gets the default port 587, and the user comes from
    // settings.
    ASSERT_EQ(mails.size(), 1);
    const ReportMail &mail = mails[0];
    EXPECT_EQ(mail.from, QStringLiteral("ana@example.org"));
    EXPECT_EQ(mail.to, Endpoints::supportAddress());
    EXPECT_EQ(mail.subject, QStringLiteral("Bug report Wirepenny v") + Identity::version());
    EXPECT_EQ(mail.body, kReport);
    EXPECT_EQ(mail.server.url(), QStringLiteral("smtp://mail.example.org:587"));
    EXPECT_EQ(mail.user, QStringLiteral("ana"));
    EXPECT_EQ(mail.password, QStringLiteral("pw")); // from the keyring, not asked
    EXPECT_EQ(kinds(),
              (QList<MsgKind>{MsgKind::QuestionWarning, MsgKind::QuestionWarning, MsgKind::Info}));
    EXPECT_EQ(MessageSeam::shown().last().text, QStringLiteral("Bug report sent successfully."));
    // After a successful send the report sits in sent/ and the crash folder itself is empty.
    EXPECT_EQ(namesIn(QStringLiteral("/sent")).size(), 1);
    EXPECT_TRUE(namesIn(QString()).isEmpty());
}

// Cancelling the address dialog also asks whether to quit; answering yes files the report as
// declined without mailing.
TEST_F(ReportOfferTest, QuittingOnTheAddressDeclines)
{
    putReport(QStringLiteral("20261216T042724Z-100.txt"));
    DialogSeam::cancelNextText();
    MessageSeam::queueAnswer(true); // quit on sending
    EXPECT_TRUE(OfferOldestReport());
    EXPECT_TRUE(mails.isEmpty());
    EXPECT_EQ(namesIn(QStringLiteral("/declined")).size(), 1);
}

// A failed send shows an error and leaves the file in place, so the next call still finds it
// unsent.
TEST_F(ReportOfferTest, AFailedSendKeepsTheReportForTheNextStart)
{
    putReport(QStringLiteral("20261216T042724Z-100.txt"));
    sendOk = false;
    DialogSeam::setNextText(QStringLiteral("ana@example.org"));
    EXPECT_TRUE(OfferOldestReport());
    EXPECT_EQ(MessageSeam::shown().last().kind, MsgKind::Error);
    EXPECT_TRUE(MessageSeam::shown().last().text.startsWith(
        QStringLiteral("Error on sending bug-report!\n\nAre you connected to the Internet?")));
    EXPECT_EQ(namesIn(QString()).size(), 1);

    // The next start offers it again and this time it goes.
    sendOk = true;
    DialogSeam::setNextText(QStringLiteral("ana@example.org"));
    EXPECT_TRUE(OfferOldestReport());
    // Both attempts reached the mail runner; only the second moved the file to sent/.
    EXPECT_EQ(mails.size(), 2);
    EXPECT_TRUE(namesIn(QString()).isEmpty());
    EXPECT_EQ(namesIn(QStringLiteral("/sent")).size(), 1);
}

// The later-named report is written first, showing that order comes from the names, not from
// creation order; each call offers one report.
TEST_F(ReportOfferTest, OneOfferPerStartOldestFirst)
{
    putReport(
        QStringLiteral("20261216T050000Z-300.txt"),
        QString(kReport).replace(QStringLiteral("Signal: 11 SIGSEGV (invalid memory reference)"),
                                 QStringLiteral("Signal: 6 SIGABRT (aborted)")));
    putReport(QStringLiteral("20261215T230000Z-200.txt"));
    answerYes = false;
    OfferOldestReport();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(namesIn(QStringLiteral("/declined")),
              QStringList{QStringLiteral("20261215T230000Z-200.txt")});
    EXPECT_EQ(namesIn(QString()), QStringList{QStringLiteral("20261216T050000Z-300.txt")});
    OfferOldestReport();
    // The second offer picks up the remaining report, whose Signal line was swapped for SIGABRT.
    EXPECT_TRUE(questions[1].contains(QStringLiteral("SIGABRT")));
}

// With an empty server setting no address is asked and nothing is mailed directly; a mailto link
// to the support address goes to the launcher instead. Its body holds only the start of a report
// padded with 100 extra frames and names the file's new path in sent/, which must exist.
TEST_F(ReportOfferTest, WithoutAMailServerTheMailProgramGetsTheStartAndTheFileName)
{
    Settings().setString(QStringLiteral("ServerSMTP"), QString());
    QString longReport = kReport;
    for (int i = 0; i < 100; ++i)
        longReport += QStringLiteral("wirepenny(+0x%1)[0x55ed]\n").arg(i);
    const QString path = putReport(QStringLiteral("20261216T042724Z-100.txt"), longReport);
    EXPECT_TRUE(OfferOldestReport());
    EXPECT_TRUE(DialogSeam::textRequests().isEmpty()); // the mail program knows the sender
    EXPECT_TRUE(mails.isEmpty());
    ASSERT_EQ(launched.size(), 1);
    // The launched line is the program, a space, then the percent-encoded link, so section 1
    // onward is the link; decoding makes its text searchable.
    const QString url =
        QUrl::fromPercentEncoding(launched[0].section(QLatin1Char(' '), 1).toUtf8());
    EXPECT_TRUE(url.startsWith(QStringLiteral("mailto:") + Endpoints::supportAddress() +
                               QStringLiteral("?Subject=Bug report Wirepenny v")));
    EXPECT_TRUE(url.contains(QStringLiteral("Signal: 11 SIGSEGV")));
    // The last padding frame reads (+0x99) because i = 99 is written in decimal through %1; its
    // absence shows the body was cut.
    EXPECT_FALSE(url.contains(QStringLiteral("(+0x99)"))); // only the start
    const QString sent = crashFolder() + QStringLiteral("/sent/") + QFileInfo(path).fileName();
    EXPECT_TRUE(url.contains(sent));
    EXPECT_TRUE(QFileInfo::exists(sent));
}

// Without a keyring, round 0 asks for the address and then the password; round 1 asks only for the
// address and reuses the password held in memory, giving three requests.
TEST_F(ReportOfferTest, PasswordWithoutAKeyringIsAskedOnceAndKeptInMemoryOnly)
{
    store.keyring = false;
    store.secrets.clear();
    for (int round = 0; round < 2; ++round) {
        putReport(QStringLiteral("20261216T04272%1Z-100.txt").arg(round));
        DialogSeam::setNextText(QStringLiteral("ana@example.org"));
        if (round == 0)
            DialogSeam::setNextText(QStringLiteral("typed secret"));
        OfferOldestReport();
    }
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].password, QStringLiteral("typed secret"));
    EXPECT_EQ(mails[1].password, QStringLiteral("typed secret"));
    const QList<TextRequest> &asked = DialogSeam::textRequests();
    ASSERT_EQ(asked.size(), 3); // address, password, address
    EXPECT_TRUE(asked[1].password);
    // The password prompt names both the user and the server.
    EXPECT_TRUE(asked[1].prompt.contains(QStringLiteral("ana")));
    EXPECT_TRUE(asked[1].prompt.contains(QStringLiteral("mail.example.org")));
    EXPECT_TRUE(store.secrets.isEmpty());
    // Nowhere in our files either.
    for (const QString &folder : {home.path()}) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains("typed secret")) << it.filePath().toStdString();
        }
    }
}

// A send that fails with a refused login removes the stored password for that user and server; the
// next offer asks for a password again and, with a keyring present, stores the new one under the
// same key.
TEST_F(ReportOfferTest, ARefusedPasswordIsForgottenAndAskedNextTime)
{
    putReport(QStringLiteral("20261216T042724Z-100.txt"));
    sendOk = false;
    refuseLogin = true;
    DialogSeam::setNextText(QStringLiteral("ana@example.org"));
    OfferOldestReport();
    EXPECT_TRUE(store.removed.contains(QStringLiteral("smtp:ana@mail.example.org")));

    sendOk = true;
    refuseLogin = false;
    DialogSeam::setNextText(QStringLiteral("ana@example.org"));
    DialogSeam::setNextText(QStringLiteral("new secret"));
    OfferOldestReport();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[1].password, QStringLiteral("new secret"));
    EXPECT_EQ(store.secrets.value(QStringLiteral("smtp:ana@mail.example.org")),
              QStringLiteral("new secret"));
}

// A server setting that contains a path is refused before any mail is built; the error message
// quotes the setting and the report stays for the next start.
TEST_F(ReportOfferTest, ABadServerSettingFailsWithoutSending)
{
    Settings().setString(QStringLiteral("ServerSMTP"), QStringLiteral("mail.example.org/x"));
    putReport(QStringLiteral("20261216T042724Z-100.txt"));
    DialogSeam::setNextText(QStringLiteral("ana@example.org"));
    OfferOldestReport();
    EXPECT_TRUE(mails.isEmpty());
    EXPECT_TRUE(MessageSeam::shown().last().text.contains(QStringLiteral("mail.example.org/x")));
    EXPECT_EQ(namesIn(QString()).size(), 1);
}

// Fills the crash folder, sent/ and declined/ with 25 reports each, numbered 10 to 34 in the name.
// Pruning keeps the newest kKeptReports per folder, so with 20 kept the five lowest (10 to 14) go
// and 15 leads what remains.
TEST_F(ReportOfferTest, EachFolderKeepsTheNewestTwenty)
{
    for (const char *sub : {"", "/sent", "/declined"}) {
        QDir().mkpath(crashFolder() + QLatin1String(sub));
        // The subfolder name without its slash, plus a slash, becomes the prefix, so putReport
        // writes into sent/ or declined/.
        for (int i = 0; i < 25; ++i)
            putReport(QLatin1String(sub).mid(1) + (sub[0] ? "/" : "") +
                      QStringLiteral("202612%1T000000Z-1.txt").arg(10 + i));
    }
    CrashReports::prune();
    for (const char *sub : {"", "/sent", "/declined"}) {
        const QStringList names = namesIn(QLatin1String(sub));
        ASSERT_EQ(names.size(), CrashReports::kKeptReports) << sub;
        EXPECT_EQ(names.first(), QStringLiteral("20261215T000000Z-1.txt"));
    }
}

// writeReport turns an exception message into a report, returns its path and hands back its text;
// the file must be owner read/write only and read back identical, and errorOf must start with the
// message followed by a comma.
TEST_F(ReportOfferTest, AnExceptionReportIsPrivateAndNamesTheError)
{
    QString text;
    const QString path =
        CrashReports::writeReport(QStringLiteral("vector::at out of range"), &text);
    ASSERT_FALSE(path.isEmpty());
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(CrashReports::readReport(path), text);
    EXPECT_TRUE(text.contains(QStringLiteral("\nException: vector::at out of range\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nBacktrace:\n")));
    EXPECT_TRUE(
        CrashReports::errorOf(text).startsWith(QStringLiteral("vector::at out of range, ")));
}
