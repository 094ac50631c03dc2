/*
 * Holds a process through a pidfd when the headers define the pidfd syscalls, and otherwise only
 * its pid. The handle is move-only, and one object owns and closes the descriptor. m_gone records
 * that opening failed with ESRCH; without a descriptor, signal and waitForEnd answer from it.
 * SpawnProcess stands apart and returns a pid the caller can wrap.
 */
#include "common/processhandle.h"

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The child gets this process's environment.
extern char **environ;

// Called through syscall(): the C library's wrappers are missing from older headers and are
// declared without C linkage in some.
ProcessHandle::ProcessHandle(qint64 pid) : m_pid(pid)
{
#ifdef SYS_pidfd_open
    if (pid <= 0)
        return;
    m_fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    // Only ESRCH marks the process gone; any other failure leaves the handle invalid and not gone.
    m_gone = m_fd < 0 && errno == ESRCH;
#endif
}

ProcessHandle::~ProcessHandle()
{
    reset();
}

ProcessHandle::ProcessHandle(ProcessHandle &&other) noexcept
    : m_fd(other.m_fd), m_pid(other.m_pid), m_gone(other.m_gone)
{
    // Only the descriptor moves; the source keeps its pid but closes nothing.
    other.m_fd = -1;
}

ProcessHandle &ProcessHandle::operator=(ProcessHandle &&other) noexcept
{
    if (this != &other) {
        reset();
        m_fd = other.m_fd;
        m_pid = other.m_pid;
        m_gone = other.m_gone;
        other.m_fd = -1;
    }
    return *this;
}

void ProcessHandle::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ProcessHandle::signal(int sig) const
{
#ifdef SYS_pidfd_send_signal
    if (m_fd < 0)
        return m_gone;
    // ESRCH here means the process ended after opening, which counts as sent.
    return ::syscall(SYS_pidfd_send_signal, m_fd, sig, nullptr, 0) == 0 || errno == ESRCH;
#else
    Q_UNUSED(sig);
    return m_gone;
#endif
}

bool ProcessHandle::waitForEnd(int ms) const
{
    if (m_fd < 0)
        return m_gone;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        // The time left is recomputed on each pass, so a restart after EINTR keeps the total: with
        // ms 500, interrupted at 200, the next poll waits 300.
        const int left = int(qMax<qint64>(0, ms - timer.elapsed()));
        const int r = ::poll(&p, 1, left);
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

bool ProcessHandle::reap() const
{
    siginfo_t info{};
    if (m_fd >= 0) {
        // With WNOHANG, waitid returns 0 and leaves si_pid at 0 while the child still runs, hence
        // the zeroed info.
        if (::waitid(P_PIDFD, id_t(m_fd), &info, WEXITED | WNOHANG) != 0)
            return false;
    } else if (m_pid <= 0 || ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG) != 0) {
        return false;
    }
    return info.si_pid != 0;
}

qint64 SpawnProcess(const QString &program, const QStringList &arguments,
                    const QString &workingFolder, QString *error, const QString &argv0)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(arguments.size()) + 1);
    bytes.push_back(QFile::encodeName(argv0.isEmpty() ? program : argv0));
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(bytes.size() + 1);
    // argv points into bytes, which must outlive the posix_spawn call.
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray file = QFile::encodeName(program);
    const QByteArray folder = QFile::encodeName(workingFolder);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // The mask and default-signal attributes take effect only with these flags.
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawn returns its error number rather than setting errno. The program is used as a
    // path, with no PATH search.
    const int rc = ::posix_spawn(&pid, file.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(rc));
        return 0;
    }
    return qint64(pid);
}
