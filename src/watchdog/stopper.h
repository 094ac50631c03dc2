#pragma once

#include <QString>

// Ending a program of ours from outside: the watchdog before the main program (so it does not
// start it again), each through its instance socket.
//
// The program is the process that listens on the socket, identified by the socket's peer
// credentials (the same user only) and held as a pidfd, so a pid reused meanwhile is never hit.
// It is asked to close (WM_CLOSE_REQUEST) and given `waitMs` to end; then it is killed and
// given a short bounded time more.
namespace Stopper {

inline constexpr int kKillWaitMs = 2000;

enum class Outcome {
    NotRunning, // nobody of ours answers
    Closed,     // ended on the request
    Killed,     // ended after SIGKILL
    Stayed,     // still there (could not be killed, or did not end in time)
};

Outcome stop(const QString &windowClass, int waitMs);

// True when a program of that class of this user and home still runs (answers or holds its
// instance lock).
bool running(const QString &windowClass);

} // namespace Stopper
