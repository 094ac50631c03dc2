#include "shell/instancechannel.h"

#include "common/paths.h"
#include "common/secondtick.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {
// A line longer than this is not one of ours; the peer is dropped.
constexpr qsizetype kMaxLine = 64;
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

InstanceChannel::InstanceChannel(const QString &windowClass, QObject *parent)
    : QObject(parent), m_name(serverName(windowClass)), m_lockName(lockName(windowClass)),
      m_watch(std::make_unique<SecondTicker>(
          SecondTicker::Checks, [this] { watchServer(); }, 2))
{
}

InstanceChannel::~InstanceChannel() = default;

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

namespace {
// Connected to a server of our own user; a server of another user is not one of ours.
bool connectTo(QLocalSocket &socket, const QString &name, int timeoutMs)
{
    if (name.isEmpty())
        return false;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!PeerIsOwnUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    return true;
}
} // namespace

bool InstanceChannel::isRunning(const QString &windowClass, int timeoutMs)
{
    QLocalSocket socket;
    return connectTo(socket, serverName(windowClass), timeoutMs);
}

bool InstanceChannel::isLocked(const QString &windowClass)
{
    const QString name = lockName(windowClass);
    return !name.isEmpty() && InstanceLock::isHeld(name);
}

bool InstanceChannel::send(const QString &windowClass, const ShellMessage &m, int timeoutMs)
{
    QLocalSocket socket;
    if (!connectTo(socket, serverName(windowClass), timeoutMs))
        return false;
    socket.write(formatShellMessage(m));
    const bool written = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}

bool InstanceChannel::listen()
{
    if (isListening())
        return true;
    if (m_name.isEmpty() || !m_lock.tryLock(m_lockName))
        return false;
    {
        QLocalSocket probe;
        if (connectTo(probe, m_name, 1000)) {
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
    delete m_server;
    m_server = nullptr;
    QLocalServer::removeServer(m_name);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptPending);
    return true;
}

void InstanceChannel::watchServer()
{
    // The server closes itself for good when an accept fails (no descriptors left), and a
    // temporary-folder cleaner may remove the socket file: listen again under the lock.
    if (!m_lock.held())
        return;
    if (m_server && m_server->isListening() && QFileInfo::exists(m_name))
        return;
    startServer();
}

bool InstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceChannel::acceptPending()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_peers >= kMaxPeers || !PeerIsOwnUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_peers;
        connect(socket, &QObject::destroyed, this, [this] { --m_peers; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrom(socket);
            socket->deleteLater();
        });
        // A peer that keeps the line open without sending is not one of ours.
        QTimer::singleShot(m_peerWaitMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

void InstanceChannel::readFrom(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxLine + 1);
        if (!line.endsWith('\n')) {
            // Over-long line: not a peer of ours.
            socket->abort();
            return;
        }
        dispatch(line);
    }
    if (socket->bytesAvailable() > kMaxLine)
        socket->abort();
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
