#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

// Fetches one small document (update information, the bank's rate page) into memory with a GET.
// Only https is spoken, except plain http to this machine (127.0.0.0/8, ::1, "localhost") for
// tests and local mirrors; any other scheme or host is refused before a connection is made, and
// so is a redirect that leads there or from https to http. No cookies, no cache, nothing is
// written to disk. A transfer that stalls, runs too long or grows too big ends as a failure.
class HttpFetch : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool ok = false;
        QByteArray body;
        QString error; // why it failed, for the status bar and the command line
    };
    using Done = std::function<void(const Result &)>;

    static constexpr int kTransferTimeoutMs = 20'000;
    static constexpr int kOverallTimeoutMs = 60'000;
    static constexpr qint64 kMaxBody = 2 * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;

    explicit HttpFetch(QObject *parent = nullptr);
    ~HttpFetch() override;

    // Whether `url` may be fetched; when not, `why` says so.
    static bool urlAllowed(const QUrl &url, QString *why = nullptr);

    // Starts the GET; `done` runs once, on this object's thread, when it ends either way (also
    // for a refused URL, from the event loop, never inside this call).
    void get(const QUrl &url, Done done);
    // Waits for the GET in a local event loop (the command line has no other).
    Result getAndWait(const QUrl &url);

    // Tests: trust these certificates as well as the system's, and shorten the limits.
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
    void setLimits(int transferTimeoutMs, int overallTimeoutMs, qint64 maxBody);

private:
    QNetworkAccessManager *m_manager = nullptr;
    QList<QSslCertificate> m_extraCa;
    int m_transferTimeoutMs = kTransferTimeoutMs;
    int m_overallTimeoutMs = kOverallTimeoutMs;
    qint64 m_maxBody = kMaxBody;
};
