#pragma once

#include "common/privatefolders.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
class SecondTicker;

// Messages a running instance accepts from other processes: a second instance asking it to
// dial, the stopper asking it to end.
inline constexpr int WM_DIAL_CONNECTION = 0x401;
inline constexpr int WM_CLOSE_REQUEST = 0x403;

struct ShellMessage {
    int message = 0;
    int param = 0;
    bool operator==(const ShellMessage &) const = default;
};

// One message per line: the message number in hexadecimal ("0x401") or decimal, then its
// parameter when it has one ("0x401 3\n", "0x403\n"). Anything else is not a message.
QByteArray formatShellMessage(const ShellMessage &m);
std::optional<ShellMessage> parseShellMessage(const QByteArray &line);

// A connection to the running instance of a window class, made only when a listener of our own
// user answers; closed when the object goes. Plain local-socket calls: the small programs that
// use it (the watchdog, the stopper) load no network library.
class InstanceConnection {
public:
    InstanceConnection(const QString &windowClass, int timeoutMs);
    ~InstanceConnection();
    InstanceConnection(const InstanceConnection &) = delete;
    InstanceConnection &operator=(const InstanceConnection &) = delete;

    bool isConnected() const { return m_fd >= 0; }
    // The listening process, as it was when it started listening (SO_PEERCRED); 0 unknown.
    qint64 peerPid() const { return m_pid; }
    // Hands one message to the listener; false when it could not be written in time.
    bool send(const ShellMessage &m, int timeoutMs);
    void close();

private:
    friend class InstanceChannel;
    InstanceConnection() = default;
    void open(const QString &socketName, int timeoutMs);

    int m_fd = -1;
    qint64 m_pid = 0;
};

// The single-instance rule over a local socket in the user's private runtime folder. The
// socket name carries the window class name the other programs look for, made unique per data
// home so two test homes never see each other. Both ends talk only to a peer of their own user.
//
// The instance also holds a lock on a file beside the socket for its whole life: whatever
// happens to the socket, a second program never runs on the same settings and table.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(const QString &windowClass, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Full socket name for a window class, as the other programs compute it; empty when there
    // is no private runtime folder (PrivateRuntimeFolder says why).
    static QString serverName(const QString &windowClass);
    // The lock file beside the socket.
    static QString lockName(const QString &windowClass);

    // True when an instance of our own user answers on the name.
    static bool isRunning(const QString &windowClass, int timeoutMs = 1000);
    // True when a program holds the instance lock, whether its socket answers or not.
    static bool isLocked(const QString &windowClass);
    // Delivers one message to the running instance; false when nobody of ours answers.
    static bool send(const QString &windowClass, const ShellMessage &m, int timeoutMs = 1000);

    // Becomes the running instance. False when another instance holds the lock or answers
    // already. A socket left behind by a crashed instance, or put there by another user, is
    // replaced.
    bool listen();
    bool isListening() const;
    QString name() const { return m_name; }

    // A peer that has not sent its line by then is dropped; at most this many are served at
    // once. Tests shorten the wait.
    static constexpr int kMaxPeers = 8;
    void setPeerWaitMs(int ms) { m_peerWaitMs = ms; }

signals:
    void dialRequested(int index);
    void closeRequested();

private:
    struct Peer;
    bool startServer();
    void closeServer();
    void watchServer();
    void acceptPending();
    void readFrom(quint64 id);
    void dropPeer(quint64 id);
    void dispatch(const QByteArray &line);

    QString m_name;
    QString m_lockName;
    InstanceLock m_lock;
    int m_listenFd = -1;
    QSocketNotifier *m_listener = nullptr;
    // Every other beat of the shared one-second timer the instance checks that its socket
    // still listens (tests shorten the beat).
    std::unique_ptr<SecondTicker> m_watch;
    std::vector<std::unique_ptr<Peer>> m_peers;
    quint64 m_nextPeerId = 0;
    int m_peerWaitMs = 3000;
};
