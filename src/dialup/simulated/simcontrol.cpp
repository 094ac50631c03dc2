/*
 * Serves and sends control requests for the simulated dial-up service over a local socket private
 * to the user. SimControlSocketPath picks a folder only this user can enter and derives a socket
 * name from the settings folder. SimControlServer::listen binds there, accept hands each
 * connection to serve, which waits for one newline-ended line and replies with SimControlAnswer's
 * JSON before disconnecting. RunSimCommand is the client: it connects to the same path, writes the
 * arguments as a compact JSON array and turns the reply into printed text and an exit code.
 */
#include "dialup/simulated/simcontrol.h"

#include "common/paths.h"
#include "dialup/simulated/simulateddialup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype kMaxRequest = 64 * 1024;
constexpr int kClientWaitMs = 5000;

// A folder only this user can enter: its own, not a link, no access for group or others.
bool isPrivateFolder(const QString &path)
{
    struct stat st {};
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test; any group or
    // other permission bit fails the check too.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    // Without a private runtime folder, a per-user folder in the temporary folder is created with
    // mode 0700; an existing one is accepted only if it passes isPrivateFolder, so it must belong
    // to this user.
    const QString own =
        QDir::tempPath() + QStringLiteral("/wirepenny-") + QString::number(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700); // may exist already; checked below
    return isPrivateFolder(own) ? own : QString();
}

QByteArray answer(bool ok, const QString &text)
{
    QJsonObject o;
    o.insert(QStringLiteral("ok"), ok);
    o.insert(QStringLiteral("text"), text);
    // One compact object per line, e.g. {"ok":false,"text":"request too long"} and a newline,
    // which is what the client waits for.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}
} // namespace

QString SimControlSocketPath()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    // One socket per settings folder, so parallel tests with their own WIREPENNY_HOME and a
    // user's own Wirepenny never meet.
    const QByteArray key = QDir(Paths::settingsFolder()).canonicalPath().toUtf8();
    // Only the first 16 hex characters of the SHA-1 of the canonical settings path are used, which
    // keeps the socket path short.
    const QByteArray hash =
        QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    return folder + QStringLiteral("/wirepenny-sim-") + QString::fromLatin1(hash);
}

SimControlServer::SimControlServer(SimulatedDialupService *service, QObject *parent)
    : QObject(parent), m_service(service), m_server(new QLocalServer(this))
{
    // UserAccessOption limits the socket to the user running the server.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SimControlServer::accept);
}

SimControlServer::~SimControlServer() = default;

bool SimControlServer::isListening() const
{
    return m_server->isListening();
}

QString SimControlServer::socketPath() const
{
    return m_server->fullServerName();
}

bool SimControlServer::listen()
{
    if (m_server->isListening())
        return true;
    const QString path = SimControlSocketPath();
    if (path.isEmpty())
        return false;
    // Listening with restricted access renames a fresh socket over the path, so a live one
    // must be recognised first.
    if (QFileInfo::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        // A connection within 500 ms means a live server; otherwise the file is a leftover and is
        // removed before listening.
        if (probe.waitForConnected(500))
            return false; // another program of ours is serving it
        QLocalServer::removeServer(path);
    }
    return m_server->listen(path);
}

void SimControlServer::accept()
{
    // Drains every pending connection, since several may be queued by the time one newConnection
    // signal is handled.
    while (QLocalSocket *socket = m_server->nextPendingConnection())
        serve(socket);
}

void SimControlServer::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never finishes its request is cut off.
    QTimer::singleShot(kClientWaitMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Waits for a whole line; while none has arrived, a buffer past 64 KiB is refused instead
        // of growing without limit.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxRequest) {
                socket->write(answer(false, QStringLiteral("request too long")));
                socket->disconnectFromServer();
            }
            return;
        }
        socket->write(SimControlAnswer(*m_service, socket->readLine(kMaxRequest)));
        socket->disconnectFromServer();
    });
}

QByteArray SimControlAnswer(SimulatedDialupService &service, const QByteArray &line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    QStringList args;
    // Any element that is not a string, or a line that is not an array, makes the request
    // malformed and ok stays false; an empty array reaches control as no arguments.
    bool wellFormed = doc.isArray();
    for (const QJsonValue &v : doc.array()) {
        wellFormed = wellFormed && v.isString();
        args.append(v.toString());
    }
    bool ok = false;
    const QString text =
        wellFormed ? service.control(args, &ok) : QStringLiteral("malformed request");
    return answer(ok, text);
}

int RunSimCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString path = SimControlSocketPath();
    QLocalSocket socket;
    if (!path.isEmpty()) {
        socket.connectToServer(path);
        socket.waitForConnected(kClientWaitMs);
    }
    // An empty socket path leaves the socket unconnected, so it lands here too and exits with 2.
    if (socket.state() != QLocalSocket::ConnectedState) {
        err << "sim: Wirepenny with the simulated dial-up service is not running\n";
        err.flush();
        return 2;
    }
    QJsonArray request;
    for (const QString &a : args)
        request.append(a);
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    socket.waitForBytesWritten(kClientWaitMs);

    QByteArray reply;
    // Reads until the newline arrives or a 5 s wait passes with no data; the final readAll picks
    // up any bytes left after the loop.
    while (!reply.contains('\n') && socket.waitForReadyRead(kClientWaitMs))
        reply += socket.readAll();
    reply += socket.readAll();
    const QJsonObject o = QJsonDocument::fromJson(reply.trimmed()).object();
    // A reply that is not a JSON object, or an empty one, counts as no answer.
    if (o.isEmpty()) {
        err << "sim: no answer from Wirepenny\n";
        err.flush();
        return 2;
    }
    const bool ok = o.value(QStringLiteral("ok")).toBool();
    const QString text = o.value(QStringLiteral("text")).toString();
    // A refused command goes to err with a "sim: " prefix and exit 1; an accepted one goes to out
    // unprefixed with exit 0.
    QTextStream &to = ok ? out : err;
    if (!text.isEmpty())
        to << (ok ? text : QStringLiteral("sim: ") + text) << '\n';
    to.flush();
    return ok ? 0 : 1;
}
