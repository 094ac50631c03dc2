#include "shell/instancechannel.h"

#include "common/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
// A line longer than this is not one of ours; the peer is dropped.
constexpr qsizetype kMaxLine = 64;

QString runtimeFolder()
{
    // The per-user runtime folder is private to the user; the shared temporary folder is the
    // fallback, where the name's user hash and the socket's permissions keep users apart.
    const QString run = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!run.isEmpty() && QFileInfo(run).isDir() && QFileInfo(run).isWritable())
        return run;
    return QDir::tempPath();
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

InstanceChannel::InstanceChannel(const QString &windowClass, QObject *parent)
    : QObject(parent), m_name(serverName(windowClass))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::serverName(const QString &windowClass)
{
    const QString home = QString::fromLocal8Bit(qgetenv("WIREPENNY_HOME"));
    const QByteArray key = (Paths::userName() + QLatin1Char('\n') +
                            (home.isEmpty() ? Paths::userDataFolder() : QDir::cleanPath(home)))
                               .toUtf8();
    const QByteArray hash =
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return runtimeFolder() + QLatin1Char('/') + windowClass + QLatin1Char('-') +
           QString::fromLatin1(hash);
}

namespace {
bool connectTo(QLocalSocket &socket, const QString &name, int timeoutMs)
{
    socket.connectToServer(name);
    return socket.waitForConnected(timeoutMs);
}
} // namespace

bool InstanceChannel::isRunning(const QString &windowClass, int timeoutMs)
{
    QLocalSocket socket;
    return connectTo(socket, serverName(windowClass), timeoutMs);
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
    {
        QLocalSocket probe;
        if (connectTo(probe, m_name, 1000))
            return false;
    }
    // Nobody answers: whatever is left under the name is a crashed instance's socket.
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

bool InstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceChannel::acceptPending()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrom(socket);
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
