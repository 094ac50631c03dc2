#include "watchdog/stopper.h"

#include "common/privatefolders.h"
#include "common/processhandle.h"
#include "shell/instancechannel.h"

#include <QLocalSocket>
#include <csignal>
#include <unistd.h>

namespace Stopper {

bool running(const QString &windowClass)
{
    return InstanceChannel::isLocked(windowClass) || InstanceChannel::isRunning(windowClass, 500);
}

Outcome stop(const QString &windowClass, int waitMs)
{
    const QString name = InstanceChannel::serverName(windowClass);
    if (name.isEmpty())
        return running(windowClass) ? Outcome::Stayed : Outcome::NotRunning;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000))
        return running(windowClass) ? Outcome::Stayed : Outcome::NotRunning;
    // Only a listener of our own user is one of ours; another user's socket is not touched.
    const std::optional<PeerCredentials> peer = PeerCredentialsOf(socket.socketDescriptor());
    if (!peer || peer->uid != uint(::getuid()) || peer->pid <= 0) {
        socket.abort();
        return running(windowClass) ? Outcome::Stayed : Outcome::NotRunning;
    }
    // Held from now on: the listener is alive while we are connected to it.
    const ProcessHandle process(peer->pid);
    if (!process.isValid()) {
        socket.abort();
        return process.wasGone() ? Outcome::Closed : Outcome::Stayed;
    }
    socket.write(formatShellMessage({WM_CLOSE_REQUEST, 0}));
    socket.waitForBytesWritten(qMin(waitMs, 1000));
    socket.disconnectFromServer();
    if (process.waitForEnd(waitMs))
        return Outcome::Closed;
    if (!process.signal(SIGKILL))
        return Outcome::Stayed;
    return process.waitForEnd(kKillWaitMs) ? Outcome::Killed : Outcome::Stayed;
}

} // namespace Stopper
