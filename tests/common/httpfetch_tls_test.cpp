/*
 * Runs HttpFetch against a local Python HTTPS server script and checks which certificates it
 * trusts. A chain handed in as extra authority must fetch. The same server with no authority, a
 * certificate for another host name, or a self-signed certificate must fail with an empty body and
 * an error text. TlsServer owns the child process and the temporary folder where the script writes
 * ca.pem. fetch makes a new fetcher for each blocking request. The redirect case pairs the TLS
 * server with a plain loopback HTTP server to show that the step down to http is refused before
 * any request reaches it.
 */
#include "common/httpfetch.h"
#include "support/loopbackhttp.h"

#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The HTTPS server of tests/support/tlsserver.py with its throwaway certificate authority.
class TlsServer {
public:
    // The script gets the folder, the mode and an optional redirect target, and announces its port
    // as one line "PORT n". Output is gathered until a newline appears or a 10-second read wait
    // passes with nothing. So a script that never starts leaves m_port at 0 and running() false.
    explicit TlsServer(const QString &mode, const QString &redirect = {})
    {
        // Script errors go to the test's own stderr, while stdout carries only the port line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral(WIREPENNY_TLS_SERVER), m_folder.path(), mode};
        if (!redirect.isEmpty())
            args << redirect;
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        while (m_process.waitForReadyRead(10'000)) {
            m_line += m_process.readAll();
            if (m_line.contains('\n'))
                break;
        }
        // mid(5) skips the five characters of "PORT ", so "PORT 4433\n" gives 4433. Any other
        // first line leaves the port at 0.
        if (m_line.startsWith("PORT "))
            m_port = m_line.mid(5).trimmed().toInt();
    }
    // Killing and then waiting reaps the child before the folder, destroyed after it, is removed.
    ~TlsServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool running() const { return m_port > 0; }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    QList<QSslCertificate> authority() const
    {
        return QSslCertificate::fromPath(m_folder.filePath(QStringLiteral("ca.pem")));
    }

private:
    // Declared before m_process, so the folder exists when the constructor hands out its path and
    // is destroyed only after the process.
    QTemporaryDir m_folder;
    QProcess m_process;
    QByteArray m_line;
    int m_port = 0;
};

HttpFetch::Result fetch(const QUrl &url, const QList<QSslCertificate> &authority)
{
    // Each call builds its own fetcher, so trust settings never carry from one request to the
    // next.
    HttpFetch fetcher;
    fetcher.setLimits(3000, 8000, 64 * 1024);
    fetcher.setExtraCaCertificates(authority);
    return fetcher.getAndWait(url);
}

TEST(HttpFetchTls, TrustedCertificateFetches)
{
    TlsServer server(QStringLiteral("good"));
    ASSERT_TRUE(server.running());
    // Exactly one certificate must load from ca.pem. A missing file yields an empty list, which
    // would make the trust checks below meaningless.
    ASSERT_EQ(server.authority().size(), 1);
    const HttpFetch::Result r = fetch(server.url(QStringLiteral("/ok")), server.authority());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body, QByteArray("over tls"));
    // Not found over TLS is still a failure.
    const HttpFetch::Result missing =
        fetch(server.url(QStringLiteral("/none")), server.authority());
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.body.isEmpty());
}

TEST(HttpFetchTls, UntrustedOrMisnamedCertificateFails)
{
    struct Case {
        const char *mode;
        bool handCa;
    };
    // Our authority not handed over; a certificate for another name; one signed by itself.
    for (const Case c :
         {Case{"good", false}, Case{"wrong-name", true}, Case{"self-signed", true}}) {
        // A new server for each case; "good" without the authority shows the default trust store
        // alone rejects the script's CA.
        TlsServer server(QString::fromLatin1(c.mode));
        ASSERT_TRUE(server.running()) << c.mode;
        const HttpFetch::Result r = fetch(server.url(QStringLiteral("/ok")),
                                          c.handCa ? server.authority() : QList<QSslCertificate>{});
        EXPECT_FALSE(r.ok) << c.mode;
        EXPECT_TRUE(r.body.isEmpty()) << c.mode;
        EXPECT_FALSE(r.error.isEmpty()) << c.mode;
    }
}

TEST(HttpFetchTls, RedirectFromHttpsToHttpIsRefused)
{
    // The plain server is on this machine, so only the step down from https stops it.
    LoopbackHttp plain(
        [](const QByteArray &, QTcpSocket *s) { LoopbackHttp::answer(s, "200 OK", {}, "plain"); });
    // The TLS server answers /redirect by pointing at the plain server's /page.
    TlsServer server(QStringLiteral("good"), plain.url(QStringLiteral("/page")));
    ASSERT_TRUE(server.running());
    const HttpFetch::Result r = fetch(server.url(QStringLiteral("/redirect")), server.authority());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());
    // heads stays empty only if the fetcher never connected to the plain server.
    EXPECT_TRUE(plain.heads.isEmpty());
}

} // namespace
