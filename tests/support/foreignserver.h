#pragma once

#include <QFile>
#include <QString>

#include <cstring>
#include <linux/securebits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// A process of another user listening under the name, as a squatter in a shared folder would.
// Needs root (it keeps its right to enter our folder while its identity changes); -1 when
// the system does not allow it.
inline pid_t startForeignServer(const QString &name)
{
    if (::geteuid() != 0)
        return -1;
    const QByteArray path = QFile::encodeName(name);
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0 ||
            ::setresuid(uid_t(-1), 65534, uid_t(-1)) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        ::unlink(path.constData());
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 ||
            ::listen(fd, 8) != 0)
            ::_exit(3);
        const char c = 'k';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(4);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    const bool up = pid > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!up && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return up ? pid : -1;
}

