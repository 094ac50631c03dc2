#include "common/processhandle.h"

#include <QElapsedTimer>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

// Called through syscall(): the C library's wrappers are missing from older headers and are
// declared without C linkage in some.
ProcessHandle::ProcessHandle(qint64 pid) : m_pid(pid)
{
#ifdef SYS_pidfd_open
    if (pid <= 0)
        return;
    m_fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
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
        const int left = int(qMax<qint64>(0, ms - timer.elapsed()));
        const int r = ::poll(&p, 1, left);
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}
