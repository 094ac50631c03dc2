#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

// The keep-alive ping: puts a little traffic on a quiet line. One echo request of 56 data
// bytes, TTL 64, 4000 ms timeout, over an unprivileged ICMP socket where the system allows
// one, otherwise one TCP connection attempt to port 80 of the target (any small traffic
// serves). It runs on its own thread, one at a time; the answer is not used.
class KeepAlivePing : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 4000;

    explicit KeepAlivePing(QObject *parent = nullptr);
    ~KeepAlivePing() override;

    // False when a ping is still under way (the request is dropped).
    bool send(const QString &host);
    bool busy() const { return m_busy; }

    // One ping, blocking; true when the target answered. Used by the worker thread.
    static bool pingOnce(const QString &host, int timeoutMs = kTimeoutMs);

signals:
    void finished(bool answered);

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_busy{false};
};
