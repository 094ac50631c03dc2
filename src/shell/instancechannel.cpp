#include "shell/instancechannel.h"

#include "common/paths.h"
#include "common/secondtick.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A line longer than this is not one of ours; the peer is dropped.
constexpr qsizetype kMaxLine = 64;
// Connections waiting to be accepted.
constexpr int kBacklog = 32;

bool socketAddress(const QString &name, sockaddr_un *addr)
{
    const QByteArray path = QFile::encodeName(name);
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(addr->sun_path))
        return false;
    std::memcpy(addr->sun_path, path.constData(), size_t(path.size()));
    return true;
}

void setSendTimeout(int fd, int timeoutMs)
{
    // Zero would mean no limit.
    const int ms = std::max(timeoutMs, 1);
    const timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}
} // namespace
QByteArray formatShellMessage(const ShellMessage &m)
{
    QByteArray line = "0x" + QByteArray::number(m.message, 16);
    if (m.message == WM_DIAL_CONNECTION)
        line += ' ' + QByteArray::number(m.param);
    return line + '\n';
}

std::optional<ShellMessage> parseShellMessage(const QByteArray &line)
{
    const QList<QByteArray> parts = line.simplified().split(' ');
    bool ok = false;
    const int message = parts.value(0).toInt(&ok, 0);
    if (!ok)
        return std::nullopt;
    if (message == WM_CLOSE_REQUEST && parts.size() == 1)
        return ShellMessage{message, 0};
    if (message == WM_DIAL_CONNECTION && parts.size() == 2) {
        const int index = parts[1].toInt(&ok, 10);
        if (ok)
            return ShellMessage{message, index};
    }
    return std::nullopt;
}

InstanceConnection::InstanceConnection(const QString &windowClass, int timeoutMs)
{
    open(InstanceChannel::serverName(windowClass), timeoutMs);
}

void InstanceConnection::open(const QString &socketName, int timeoutMs)
{
    close();
    sockaddr_un addr;
    if (!socketAddress(socketName, &addr))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // A full queue makes connect wait, bounded by the send timeout; writes are bounded too.
    setSendTimeout(fd, timeoutMs);
    int rc;
    do
        rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr));
    while (rc != 0 && errno == EINTR);
    // Only a listener of our own user is one of ours.
    const std::optional<PeerCredentials> peer = rc == 0 ? PeerCredentialsOf(fd) : std::nullopt;
    if (!peer || peer->uid != uint(::geteuid())) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_pid = peer->pid;
}

InstanceConnection::~InstanceConnection()
{
    close();
}

void InstanceConnection::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool InstanceConnection::send(const ShellMessage &m, int timeoutMs)
{
    if (m_fd < 0)
        return false;
    setSendTimeout(m_fd, timeoutMs);
    const QByteArray line = formatShellMessage(m);
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n =
            ::send(m_fd, line.constData() + done, size_t(line.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

struct InstanceChannel::Peer {
    quint64 id = 0;
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QByteArray pending;
};

InstanceChannel::InstanceChannel(const QString &windowClass, QObject *parent)
    : QObject(parent), m_name(serverName(windowClass)), m_lockName(lockName(windowClass)),
      m_watch(std::make_unique<SecondTicker>(
          SecondTicker::Checks, [this] { watchServer(); }, 2))
{
}

InstanceChannel::~InstanceChannel()
{
    while (!m_peers.empty())
        dropPeer(m_peers.back()->id);
    closeServer();
}

QString InstanceChannel::serverName(const QString &windowClass)
{
    const RuntimeFolder folder = PrivateRuntimeFolder();
    if (!folder.ok())
        return {};
    const QString home = QString::fromLocal8Bit(qgetenv("WIREPENNY_HOME"));
    const QByteArray key = (Paths::userName() + QLatin1Char('\n') +
                            (home.isEmpty() ? Paths::userDataFolder() : QDir::cleanPath(home)))
                               .toUtf8();
    const QByteArray hash =
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return folder.path + QLatin1Char('/') + windowClass + QLatin1Char('-') +
           QString::fromLatin1(hash);
}

QString InstanceChannel::lockName(const QString &windowClass)
{
    const QString name = serverName(windowClass);
    return name.isEmpty() ? name : name + QStringLiteral(".lock");
}

bool InstanceChannel::isRunning(const QString &windowClass, int timeoutMs)
{
    return InstanceConnection(windowClass, timeoutMs).isConnected();
}

bool InstanceChannel::isLocked(const QString &windowClass)
{
    const QString name = lockName(windowClass);
    return !name.isEmpty() && InstanceLock::isHeld(name);
}

bool InstanceChannel::send(const QString &windowClass, const ShellMessage &m, int timeoutMs)
{
    InstanceConnection connection(windowClass, timeoutMs);
    return connection.send(m, timeoutMs);
}

bool InstanceChannel::listen()
{
    if (isListening())
        return true;
    if (m_name.isEmpty() || !m_lock.tryLock(m_lockName))
        return false;
    {
        InstanceConnection probe;
        probe.open(m_name, 1000);
        if (probe.isConnected()) {
            // An instance of a build without the lock answers: it is the running one.
            m_lock.release();
            return false;
        }
    }
    if (!startServer()) {
        m_lock.release();
        return false;
    }
    m_watch->start();
    return true;
}

bool InstanceChannel::startServer()
{
    // We hold the lock: whatever is left under the name (a crashed instance's socket, another
    // user's) is not a running instance of ours.
    closeServer();
    sockaddr_un addr;
    if (!socketAddress(m_name, &addr))
        return false;
    ::unlink(addr.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Closed to others before anyone can connect: connections are refused until listen().
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return false;
    }
    if (::chmod(addr.sun_path, S_IRWXU) != 0 || ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        ::unlink(addr.sun_path);
        return false;
    }
    m_listenFd = fd;
    m_listener = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listener, &QSocketNotifier::activated, this, &InstanceChannel::acceptPending);
    return true;
}

void InstanceChannel::closeServer()
{
    if (m_listenFd < 0)
        return;
    m_listener->setEnabled(false);
    m_listener->deleteLater();
    m_listener = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    QFile::remove(m_name);
}

void InstanceChannel::watchServer()
{
    // The server closes itself for good when an accept fails (no descriptors left), and a
    // temporary-folder cleaner may remove the socket file: listen again under the lock.
    if (!m_lock.held())
        return;
    if (m_listenFd >= 0 && QFileInfo::exists(m_name))
        return;
    startServer();
}

bool InstanceChannel::isListening() const
{
    return m_listenFd >= 0;
}

void InstanceChannel::acceptPending()
{
    while (m_listenFd >= 0) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the waiting peer would wake us again at once.
                // Stop listening; the watch listens again later.
                closeServer();
            }
            return;
        }
        if (m_peers.size() >= size_t(kMaxPeers) || !PeerIsOwnUser(fd)) {
            ::close(fd);
            continue;
        }
        auto peer = std::make_unique<Peer>();
        const quint64 id = ++m_nextPeerId;
        peer->id = id;
        peer->fd = fd;
        peer->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(peer->notifier, &QSocketNotifier::activated, this, [this, id] { readFrom(id); });
        // A peer that keeps the line open without sending is not one of ours.
        QTimer::singleShot(m_peerWaitMs, peer->notifier, [this, id] { dropPeer(id); });
        m_peers.push_back(std::move(peer));
    }
}

void InstanceChannel::dropPeer(quint64 id)
{
    const auto it = std::find_if(m_peers.begin(), m_peers.end(),
                                 [id](const std::unique_ptr<Peer> &p) { return p->id == id; });
    if (it == m_peers.end())
        return;
    // Deleted later: this may run inside the notifier's own signal.
    (*it)->notifier->setEnabled(false);
    (*it)->notifier->deleteLater();
    ::close((*it)->fd);
    m_peers.erase(it);
}

void InstanceChannel::readFrom(quint64 id)
{
    const auto it = std::find_if(m_peers.begin(), m_peers.end(),
                                 [id](const std::unique_ptr<Peer> &p) { return p->id == id; });
    if (it == m_peers.end())
        return;
    Peer &peer = **it;
    bool ended = false;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(peer.fd, buffer, sizeof(buffer));
        if (n > 0) {
            peer.pending.append(buffer, n);
            if (peer.pending.size() > 2 * kMaxLine)
                break; // more than any peer of ours sends: judged below
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    // Whole lines are taken out first: a receiver may run an event loop of its own, in which
    // this peer may be read or dropped again.
    QList<QByteArray> lines;
    bool broken = false;
    for (qsizetype end; (end = peer.pending.indexOf('\n')) >= 0;) {
        if (end > kMaxLine) {
            broken = true; // over-long line: not a peer of ours
            break;
        }
        lines.append(peer.pending.left(end + 1));
        peer.pending.remove(0, end + 1);
    }
    if (broken || peer.pending.size() > kMaxLine)
        ended = true;
    // What is left without a line end when the peer goes is incomplete and not delivered.
    if (ended)
        dropPeer(id);
    for (const QByteArray &line : lines)
        dispatch(line);
}

void InstanceChannel::dispatch(const QByteArray &line)
{
    const std::optional<ShellMessage> m = parseShellMessage(line);
    if (!m)
        return;
    if (m->message == WM_DIAL_CONNECTION)
        emit dialRequested(m->param);
    else if (m->message == WM_CLOSE_REQUEST)
        emit closeRequested();
}

// Its own moc object, so a small program using only this class does not pull in the
// moc code, and with it the rest, of the whole core library.
#include "moc_instancechannel.cpp"
