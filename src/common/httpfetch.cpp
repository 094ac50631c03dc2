/*
 * Runs one guarded GET per call and reports its outcome through a single callback. get checks the
 * address with urlAllowed, builds a request that bypasses the cache and cookies, and starts it on
 * a network manager created on first use. Each transfer keeps its body, its error and a completion
 * flag in a shared State held by its signal handlers. The redirect, header, data and overall-timer
 * handlers can end a transfer early by recording a reason and aborting; the finished handler then
 * turns the reply into a Result and passes it to done. getAndWait wraps get in a local event loop.
 */
#include "common/httpfetch.h"

#include "common/identity.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

namespace {

bool isLoopbackHost(const QString &host)
{
    // Only the name localhost and literal loopback addresses count, and no host name is looked up.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // The address is null when the host is not an address literal, such as "example.org", so any
    // other name is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

HttpFetch::HttpFetch(QObject *parent) : QObject(parent)
{
}

HttpFetch::~HttpFetch() = default;

bool HttpFetch::urlAllowed(const QUrl &url, QString *why)
{
    auto refuse = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    // An address with no host, such as a relative path or a file URL, is refused before its scheme
    // is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("not a web address: %1").arg(url.toDisplayString()));
    // Compared lowercased, so "HTTPS" passes.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http")) {
        // http is kept for loopback hosts only; any other scheme, ftp for instance, gets the last
        // refusal.
        if (isLoopbackHost(url.host()))
            return true;
        return refuse(
            QStringLiteral("plain http is refused (use https): %1").arg(url.toDisplayString()));
    }
    return refuse(
        QStringLiteral("only https addresses are fetched: %1").arg(url.toDisplayString()));
}

void HttpFetch::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    // Used by every later get; an empty list leaves the default TLS configuration untouched.
    m_extraCa = certificates;
}

// These apply from the next get. A running transfer keeps its timeouts but reads m_maxBody
// whenever its handlers run.
void HttpFetch::setLimits(int transferTimeoutMs, int overallTimeoutMs, qint64 maxBody)
{
    m_transferTimeoutMs = transferTimeoutMs;
    m_overallTimeoutMs = overallTimeoutMs;
    m_maxBody = maxBody;
}

void HttpFetch::get(const QUrl &url, Done done)
{
    QString why;
    // A refused URL is reported through a zero-delay timer, so done never runs before get returns.
    // With this as the context, the call is dropped if the object is destroyed first.
    if (!urlAllowed(url, &why)) {
        QTimer::singleShot(0, this, [done = std::move(done), why] {
            Result result;
            result.error = why;
            done(result);
        });
        return;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("%1/%2").arg(Identity::productName(), Identity::version()));
    // With this policy Qt waits for redirectAllowed before following, which lets the redirected
    // handler check each hop, up to kMaxRedirects of them.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Ends the reply when no data moves for this long; Qt reports it as a cancel, which the
    // finished handler names.
    request.setTransferTimeout(m_transferTimeoutMs);
    if (!m_extraCa.isEmpty()) {
        // The extra certificates are added to the default configuration, so the system's roots
        // stay trusted.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_extraCa);
        request.setSslConfiguration(ssl);
    }

    // Made on the first fetch: a resident program that never fetches loads no network stack.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        // No cookie jar that outlives a request, no disk cache.
        m_manager->setCookieJar(nullptr);
        m_manager->setCache(nullptr);
        // Replies are deleted by finish with deleteLater, not by the manager.
        m_manager->setAutoDeleteReplies(false);
    }
    QNetworkReply *reply = m_manager->get(request);
    struct State {
        QByteArray body;
        QString error; // set when we end the transfer ourselves
        bool finished = false;
        Done done;
    };
    // Held by every handler of this transfer, so it lives as long as any of them does.
    auto state = std::make_shared<State>();
    state->done = std::move(done);

    // The flag keeps done from running twice. deleteLater is used because finish runs inside the
    // reply's own signal.
    auto finish = [reply, state](Result result) {
        if (state->finished)
            return;
        state->finished = true;
        reply->deleteLater();
        state->done(result);
    };
    // The first reason wins: once error is set, later timeouts and size checks do nothing.
    auto fail = [reply, state](const QString &text) {
        if (state->finished || !state->error.isEmpty())
            return;
        state->error = text;
        reply->abort(); // emits finished, which reports `text`
    };

    // A redirect must stay on an allowed address and never step down from https to http.
    connect(reply, &QNetworkReply::redirected, this, [reply, url, fail](const QUrl &target) {
        QString refused;
        if (!urlAllowed(target, &refused)) {
            fail(QStringLiteral("redirect refused: %1").arg(refused));
            return;
        }
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
            target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
            fail(QStringLiteral("redirect from https to http refused"));
            return;
        }
        // Without this emit the redirect is not followed.
        emit reply->redirectAllowed();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, fail] {
        // A declared Content-Length lets an oversized answer be refused before any body is read; a
        // reply without one is checked in readyRead.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBody)
            fail(QStringLiteral("the answer is larger than %1 bytes").arg(m_maxBody));
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, state, fail] {
        if (!state->error.isEmpty())
            return;
        // Checked before reading, so no more than m_maxBody bytes are ever held: with the 2 MiB
        // limit, 1.9 MiB held plus 0.2 MiB arriving fails.
        if (state->body.size() + reply->bytesAvailable() > m_maxBody) {
            fail(QStringLiteral("the answer is larger than %1 bytes").arg(m_maxBody));
            return;
        }
        state->body += reply->readAll();
    });
    // Parented to the reply, so the timer dies with it. It bounds the whole transfer, whereas the
    // transfer timeout bounds only pauses.
    auto *overall = new QTimer(reply);
    overall->setSingleShot(true);
    connect(overall, &QTimer::timeout, this,
            [fail] { fail(QStringLiteral("the server took too long to answer")); });
    overall->start(m_overallTimeoutMs);

    connect(reply, &QNetworkReply::finished, this, [this, reply, state, finish] {
        Result result;
        // The recorded reason comes first, because after abort the reply also reports a cancel
        // that would otherwise hide it.
        if (!state->error.isEmpty()) {
            result.error = state->error;
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            // Only the transfer time-out cancels without saying why.
            result.error = QStringLiteral("the server stopped answering");
        } else if (reply->error() != QNetworkReply::NoError) {
            result.error = reply->errorString();
        } else {
            // The last bytes may still be unread when finished fires, so the limit is checked
            // again here.
            if (state->body.size() + reply->bytesAvailable() > m_maxBody) {
                result.error = QStringLiteral("the answer is larger than %1 bytes").arg(m_maxBody);
            } else {
                state->body += reply->readAll();
                const int status =
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Any status outside 2xx fails. A missing status attribute reads as 0 and fails
                // too.
                if (status < 200 || status > 299) {
                    result.error = QStringLiteral("the server answered %1").arg(status);
                } else {
                    result.ok = true;
                    result.body = std::move(state->body);
                }
            }
        }
        finish(result);
    });
}

HttpFetch::Result HttpFetch::getAndWait(const QUrl &url)
{
    Result out;
    QEventLoop loop;
    // Set by the callback, so exec is skipped if done has already run; otherwise exec would wait
    // for a quit that never comes.
    bool ended = false;
    get(url, [&](const Result &result) {
        out = result;
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    return out;
}
