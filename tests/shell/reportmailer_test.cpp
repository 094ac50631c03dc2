#include "shell/reportmailer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Mail to a real SMTP server of the test's own on 127.0.0.1 (python3 with aiosmtpd).
namespace {

// WIREPENNY_TEST_SHELL_DIR is a build-time string literal, joined to "/data" by literal
// concatenation; the test certificate and key live there.
const QString kData = QStringLiteral(WIREPENNY_TEST_SHELL_DIR "/data");

QString python()
{
    // The system's interpreter carries the distribution's aiosmtpd.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// True only when the interpreter exits normally with code 0 within 20 seconds; a missing
// interpreter, a timeout or an import error all count as no aiosmtpd.
bool haveAiosmtpd()
{
    QProcess probe;
    probe.start(python(), {QStringLiteral("-c"), QStringLiteral("import aiosmtpd.smtp")});
    return probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

class MailServer {
public:
    // `implicitPort`: TLS from the first byte on that port instead of STARTTLS.
    explicit MailServer(bool tls, int implicitPort = 0)
    {
        // The script takes its arguments by position: the log path, then certificate and key when
        // TLS is wanted, then the implicit-TLS port when one is given.
        QStringList args{QStringLiteral(WIREPENNY_TEST_SHELL_DIR "/smtpserver.py"), logPath()};
        if (tls)
            args << kData + QStringLiteral("/smtp-test.crt")
                 << kData + QStringLiteral("/smtp-test.key");
        if (implicitPort > 0)
            args << QString::number(implicitPort);
        m_process.start(python(), args);
        // A first line that is not a number converts to 0, which the tests' port() > 0 checks turn
        // into a failure.
        if (m_process.waitForReadyRead(20000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    // The process is killed and reaped here, in the body; m_dir, declared first, is destroyed
    // after m_process, so the log directory outlives the server writing into it.
    ~MailServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QString logPath() const { return m_dir.filePath(QStringLiteral("log.jsonl")); }
    // Reads the whole log again on each call, one JSON object per line, and keeps those whose
    // "event" equals kind; a missing log gives an empty list, and a line that does not parse
    // becomes an empty object that matches no kind but the empty one.
    QList<QJsonObject> events(const QString &kind) const
    {
        QList<QJsonObject> list;
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return list;
        while (!log.atEnd()) {
            const QJsonObject event = QJsonDocument::fromJson(log.readLine()).object();
            if (event.value(QStringLiteral("event")).toString() == kind)
                list << event;
        }
        return list;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

class ReportMailerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveAiosmtpd())
            GTEST_SKIP() << "python3-aiosmtpd is not installed";
        SetMailCaFile(kData + QStringLiteral("/smtp-test.crt"));
    }
    void TearDown() override { SetMailCaFile({}); }

    // The body mixes non-ASCII text, a 1200-character line and a line holding a single ".", which
    // in SMTP's DATA phase would end the message if sent unescaped; the date carries a +2 hour
    // offset, which the header must show as +0200.
    ReportMail mailTo(int port) const
    {
        ReportMail mail;
        mail.server = *ParseSmtpServer(QStringLiteral("127.0.0.1:%1").arg(port));
        mail.user = QStringLiteral("ana");
        mail.password = QStringLiteral("right-password");
        mail.from = QStringLiteral("ana@example.org");
        mail.to = QStringLiteral("support@wirepenny.example.org");
        mail.subject = QStringLiteral("Bug report Wirepenny v0.1.0");
        mail.body = QStringLiteral("Wirepenny 0.1.0\nPlan „Noapte” — tarif ăîșț\n") +
                    QString(1200, QLatin1Char('x')) + QStringLiteral("\n.\nend\n");
        mail.date = QDateTime(QDate(2026, 12, 16), QTime(6, 5, 4), Qt::OffsetFromUTC, 2 * 3600);
        return mail;
    }
};

} // namespace

TEST_F(ReportMailerTest, StartTlsCarriesTheLoginAndTheMessage)
{
    MailServer server(true);
    ASSERT_GT(server.port(), 0);
    const ReportMail mail = mailTo(server.port());
    const MailResult result = SendMail(mail);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const QList<QJsonObject> logins = server.events(QStringLiteral("auth"));
    ASSERT_EQ(logins.size(), 1);
    // The login must have happened after TLS was in force, not before STARTTLS.
    EXPECT_TRUE(logins[0].value(QStringLiteral("tls")).toBool());
    const QList<QJsonObject> messages = server.events(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject m = messages[0];
    EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool());
    EXPECT_EQ(m.value(QStringLiteral("mail_from")).toString(), mail.from);
    EXPECT_EQ(m.value(QStringLiteral("rcpt_tos")).toVariant().toStringList(), QStringList{mail.to});
    EXPECT_EQ(m.value(QStringLiteral("from")).toString(), mail.from);
    EXPECT_EQ(m.value(QStringLiteral("to")).toString(), mail.to);
    EXPECT_EQ(m.value(QStringLiteral("subject")).toString(), mail.subject);
    EXPECT_EQ(m.value(QStringLiteral("date")).toString(),
              QStringLiteral("Wed, 16 Dec 2026 06:05:04 +0200"));
    EXPECT_TRUE(m.value(QStringLiteral("content_type"))
                    .toString()
                    .startsWith(QStringLiteral("text/plain")));
    EXPECT_TRUE(
        m.value(QStringLiteral("content_type")).toString().contains(QStringLiteral("utf-8")));
    // Line ends come back as CR LF; the text itself arrives whole, a lone "." line included.
    QString body = m.value(QStringLiteral("body")).toString();
    // The server hands the body back with CR LF line ends; after converting them, the text must
    // match byte for byte, the lone "." line included.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(body, mail.body);
}

TEST_F(ReportMailerTest, AWrongPasswordIsReportedAsRefused)
{
    MailServer server(true);
    ASSERT_GT(server.port(), 0);
    ReportMail mail = mailTo(server.port());
    mail.password = QStringLiteral("wrong");
    const MailResult result = SendMail(mail);
    EXPECT_FALSE(result.ok);
    // loginRefused tells a rejected password apart from other failures, and no message may follow
    // a refused login.
    EXPECT_TRUE(result.loginRefused);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(server.events(QStringLiteral("message")).isEmpty());
}

// Without TLS the mailer refuses to go on: the server sees no login and no message, and since no
// login was tried, loginRefused stays false.
TEST_F(ReportMailerTest, AServerWithoutStartTlsGetsNoPasswordAndNoMessage)
{
    MailServer server(false);
    ASSERT_GT(server.port(), 0);
    const MailResult result = SendMail(mailTo(server.port()));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.loginRefused);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(server.events(QStringLiteral("auth")).isEmpty());
    EXPECT_TRUE(server.events(QStringLiteral("message")).isEmpty());
}

TEST_F(ReportMailerTest, AnUntrustedCertificateGetsNoPasswordAndNoMessage)
{
    MailServer server(true);
    ASSERT_GT(server.port(), 0);
    // With no CA file set, only the system's authorities are trusted, and they do not know the
    // test certificate, so the mailer stops before any login.
    SetMailCaFile({}); // the system's authorities, which never signed it
    const MailResult result = SendMail(mailTo(server.port()));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(server.events(QStringLiteral("auth")).isEmpty());
    EXPECT_TRUE(server.events(QStringLiteral("message")).isEmpty());
}

TEST_F(ReportMailerTest, CancellingEndsTheTransfer)
{
    MailServer server(true);
    ASSERT_GT(server.port(), 0);
    // The flag is already set when SendMail starts, so the result must be a cancel and the server
    // must never get a message.
    const std::atomic_bool cancel = true;
    const MailResult result = SendMail(mailTo(server.port()), &cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(server.events(QStringLiteral("message")).isEmpty());
}

TEST_F(ReportMailerTest, Port465SpeaksTlsFromTheStart)
{
    // Port 465 normally needs privileges or may be in use, so the server may fail to start and the
    // test is skipped.
    MailServer server(true, 465);
    if (server.port() == 0)
        GTEST_SKIP() << "port 465 on 127.0.0.1 is taken or not ours to use";
    const ReportMail mail = mailTo(465);
    // The server's URL shows that port 465 alone chose smtps, TLS from the first byte, without any
    // option set in the mail.
    EXPECT_EQ(mail.server.url(), QStringLiteral("smtps://127.0.0.1:465"));
    const MailResult result = SendMail(mail);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QList<QJsonObject> messages = server.events(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].value(QStringLiteral("tls")).toBool());
    EXPECT_EQ(server.events(QStringLiteral("auth")).size(), 1);
}
