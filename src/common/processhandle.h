#pragma once

#include <QString>
#include <QStringList>

// A process held by a pidfd: signals and waits reach the process that was there when it was
// opened, never one that reused its pid later. Needs Linux 5.3; where pidfds are missing,
// `isValid()` is false and callers fall back to what they can do safely.
class ProcessHandle {
public:
    ProcessHandle() = default;
    explicit ProcessHandle(qint64 pid);
    ~ProcessHandle();
    ProcessHandle(ProcessHandle &&other) noexcept;
    ProcessHandle &operator=(ProcessHandle &&other) noexcept;
    ProcessHandle(const ProcessHandle &) = delete;
    ProcessHandle &operator=(const ProcessHandle &) = delete;

    bool isValid() const { return m_fd >= 0; }
    // True when opening failed because no such process exists (it has ended already).
    bool wasGone() const { return m_gone; }
    // The descriptor, readable once the process has ended (for a QSocketNotifier or poll).
    int fd() const { return m_fd; }
    qint64 pid() const { return m_pid; }

    // True when sent, or when the process has ended already.
    bool signal(int sig) const;
    // Waits at most `ms` for the process to end; true when it has.
    bool waitForEnd(int ms) const;
    bool hasEnded() const { return waitForEnd(0); }
    // For a child of ours: collects it once it has ended, so it does not linger as a zombie.
    // True when it has been collected now.
    bool reap() const;

private:
    void reset();
    int m_fd = -1;
    qint64 m_pid = 0;
    bool m_gone = false;
};

// Starts `program` as a child of ours: `arguments` after argv[0] (`argv0`, or the program),
// in `workingFolder` when one is given, in a session of its own (it outlives our terminal and
// process group), with our environment, stdin from /dev/null, default signal handling and no
// signal blocked. Returns its pid, or 0 with the reason in `error`. The caller reaps it
// (`ProcessHandle::reap`).
qint64 SpawnProcess(const QString &program, const QStringList &arguments,
                    const QString &workingFolder = {}, QString *error = nullptr,
                    const QString &argv0 = {});
