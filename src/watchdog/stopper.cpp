#include "watchdog/stopper.h"

#include "common/processhandle.h"
#include "shell/instancechannel.h"

#include <csignal>

namespace Stopper {

bool running(const QString &windowClass)
{
    return InstanceChannel::isLocked(windowClass) || InstanceChannel::isRunning(windowClass, 500);
}

Outcome stop(const QString &windowClass, int waitMs)
{
    // Only a listener of our own user is one of ours; another user's socket is not touched.
    InstanceConnection connection(windowClass, 1000);
    if (!connection.isConnected() || connection.peerPid() <= 0)
        return running(windowClass) ? Outcome::Stayed : Outcome::NotRunning;
    // Held from now on: the listener is alive while we are connected to it.
    const ProcessHandle process(connection.peerPid());
    if (!process.isValid())
        return process.wasGone() ? Outcome::Closed : Outcome::Stayed;
    connection.send({WM_CLOSE_REQUEST, 0}, qMin(waitMs, 1000));
    connection.close();
    if (process.waitForEnd(waitMs))
        return Outcome::Closed;
    if (!process.signal(SIGKILL))
        return Outcome::Stayed;
    return process.waitForEnd(kKillWaitMs) ? Outcome::Killed : Outcome::Stayed;
}

} // namespace Stopper
