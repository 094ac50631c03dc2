/*
 * Tests HttpFetch against a loopback HTTP server. urlAllowed accepts https to any host but http
 * only to loopback addresses and localhost, and it refuses every other scheme. Redirects are
 * followed within the same rule, and cookies they set are not sent back. Every failure tested,
 * whether a bad status, a refused redirect, a loop, an oversized, stalled or endless body, or a
 * trickle past the overall time, ends with ok false, an empty body and an error text. canned
 * answers each path by name, and fetch runs one blocking getAndWait under a stall limit, an
 * overall limit and a body cap.
 */
#include "common/httpfetch.h"
#include "support/loopbackhttp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Canned answers per path.
void canned(const QByteArray &path, QTcpSocket *socket)
{
    auto answer = [socket](const QByteArray &status, const QByteArray &headers,
                           const QByteArray &body) {
        LoopbackHttp::answer(socket, status, headers, body);
    };
    if (path == "/ok") {
        answer("200 OK", "Content-Type: text/plain\r\n", "hello");
    } else if (path == "/missing") {
        answer("404 Not Found", {}, "no");
    } else if (path == "/redirect-home") {
        answer("302 Found", "Set-Cookie: track=1\r\nLocation: /ok\r\n", {});
    } else if (path == "/redirect-file") {
        answer("302 Found", "Location: file:///etc/passwd\r\n", {});
    } else if (path == "/redirect-far") {
        answer("302 Found", "Location: http://198.51.100.7/x\r\n", {});
    } else if (path == "/loop") {
        answer("302 Found", "Location: /loop\r\n", {});
    } else if (path == "/announced-big") {
        // Announces a length far above the default 4096-byte cap but sends only three bytes.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\nabc");
    } else if (path == "/endless") {
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        // The timer is a child of the socket, so it stops when the socket goes away; it writes 512
        // bytes every millisecond.
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket,
                         [socket] { socket->write(QByteArray(512, 'x')); });
        timer->start(1);
    } else if (path == "/stall") {
        // Promises 10 bytes, sends 2 and then goes silent, so only a time limit can end the
        // request.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
    }
}

// Default limits: 2 s without data, 5 s in all, and a 4096-byte body cap.
HttpFetch::Result fetch(const QString &url, int transferMs = 2000, int overallMs = 5000,
                        qint64 maxBody = 4096)
{
    HttpFetch fetcher;
    fetcher.setLimits(transferMs, overallMs, maxBody);
    return fetcher.getAndWait(QUrl(url));
}

} // namespace

TEST(HttpFetch, RefusesSchemesAndHostsBeforeConnecting)
{
    struct Case {
        const char *url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://www.example.org/x", true}, {"http://127.0.0.1:8080/x", true},
        {"http://127.4.5.6/x", true},        {"http://[::1]:81/x", true},
        {"http://LOCALHOST/x", true},        {"http://www.example.org/x", false},
        {"http://10.0.0.1/x", false},        {"http://localhost.example.org/x", false},
        {"file:///etc/passwd", false},       {"ftp://127.0.0.1/x", false},
        {"data:text/plain,hello", false},    {"not a url", false},
    };
    for (const Case &c : cases) {
        QString why;
        EXPECT_EQ(HttpFetch::urlAllowed(QUrl(QString::fromLatin1(c.url)), &why), c.allowed)
            << c.url;
        // A reason is filled in exactly when the URL is refused.
        EXPECT_EQ(why.isEmpty(), c.allowed) << c.url;
    }
    // No server runs here, so the failure has to come from refusing the URL before any connection
    // is made.
    const HttpFetch::Result refused = fetch(QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.body.isEmpty());
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST(HttpFetch, FetchesIntoMemoryWithOurAgentAndNoCookies)
{
    LoopbackHttp server(canned);
    const HttpFetch::Result result = fetch(server.url(QStringLiteral("/redirect-home")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body, "hello");
    // The server records two request heads, one for the redirect and one for its target.
    ASSERT_EQ(server.heads.size(), 2);
    EXPECT_TRUE(
        server.heads[0].contains(QStringLiteral("User-Agent: Wirepenny/"), Qt::CaseInsensitive));
    // The cookie set by the redirect is not sent back.
    EXPECT_FALSE(server.heads[1].contains(QStringLiteral("Cookie:"), Qt::CaseInsensitive));
}

TEST(HttpFetch, FailuresEndWithinTheLimitsAndCarryNoBody)
{
    LoopbackHttp server(canned);
    const char *paths[] = {"/missing",       "/redirect-file", "/redirect-far", "/loop",
                           "/announced-big", "/endless",       "/stall"};
    for (const char *path : paths) {
        QElapsedTimer took;
        took.start();
        // A 300 ms stall limit and a 3 s overall limit; the 10 s bound leaves room for a slow
        // machine.
        const HttpFetch::Result result = fetch(server.url(QString::fromLatin1(path)), 300, 3000);
        EXPECT_FALSE(result.ok) << path;
        EXPECT_TRUE(result.body.isEmpty()) << path;
        EXPECT_FALSE(result.error.isEmpty()) << path;
        EXPECT_LT(took.elapsed(), 10000) << path;
    }
}

TEST(HttpFetch, OverallLimitEndsATrickle)
{
    LoopbackHttp server(canned);
    // A body that keeps coming in small pieces never trips the stall timer; the overall one ends
    // it, and the size cap is not what stops it here.
    const HttpFetch::Result result =
        fetch(server.url(QStringLiteral("/endless")), 2000, 300, 1024 * 1024 * 1024);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("too long"))) << result.error.toStdString();
}
