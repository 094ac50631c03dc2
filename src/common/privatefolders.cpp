/*
 * Checks and prepares the user's private folders and identifies local-socket peers.
 * privateFolderProblem is the single folder test, applied by PrivateRuntimeFolder first to
 * $XDG_RUNTIME_DIR and then to a per-uid fallback it creates. InstanceLock owns one descriptor
 * whose flock ends when it is closed.
 */
#include "common/privatefolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Empty when the folder is a real folder of ours that nobody else may enter; else the reason.
QString privateFolderProblem(const QByteArray &path)
{
    struct stat st {};
    // lstat judges a symbolic link as itself, never as the folder it points to.
    if (::lstat(path.constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to user id %1").arg(st.st_uid);
    // Any group or other bit refuses the folder: mode 0750 is reported as "0750".
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return QStringLiteral("others may open it (mode %1)")
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}
} // namespace

RuntimeFolder PrivateRuntimeFolder()
{
    const QByteArray run = qgetenv("XDG_RUNTIME_DIR");
    // A relative or empty value falls through to the fallback below.
    if (!run.isEmpty() && run.startsWith('/') && privateFolderProblem(run).isEmpty())
        return {QDir::cleanPath(QFile::decodeName(run)), {}};

    const QString folder =
        QDir::tempPath() + QStringLiteral("/wirepenny-") + QString::number(::geteuid());
    const QByteArray native = QFile::encodeName(folder);
    // An existing folder, whoever made it, goes on to the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {{}, folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))};
    // A folder someone else made, or made to point elsewhere, is refused; one of ours that is
    // merely too open (an old umask) is closed first.
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IRWXG | S_IRWXO)))
        ::chmod(native.constData(), 0700);
    if (const QString problem = privateFolderProblem(native); !problem.isEmpty())
        return {{}, folder + QStringLiteral(": ") + problem};
    return {folder, {}};
}

bool MakePrivatePath(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    // Walk down from the first missing folder, making each one private.
    QStringList missing;
    // Collects the missing folders from the top down: for /a/b/c with only /a present, the list is
    // /a/b then /a/b/c. At the root the parent equals the path, and the walk ends.
    for (QString at = clean; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        at = parent;
    }
    // On an error other than EEXIST it stops, leaving the folders made so far.
    for (const QString &path : missing)
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    // Also false when the path exists but is not a folder.
    return QFileInfo(clean).isDir();
}

std::optional<PeerCredentials> PeerCredentialsOf(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
    ucred cred{};
    socklen_t length = sizeof(cred);
    // A short length means no whole ucred was filled, and the peer is treated as unknown.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
        length != sizeof(cred))
        return std::nullopt;
    return PeerCredentials{qint64(cred.pid), uint(cred.uid)};
}

bool PeerIsOwnUser(qintptr socketDescriptor)
{
    const std::optional<PeerCredentials> peer = PeerCredentialsOf(socketDescriptor);
    return peer && peer->uid == uint(::geteuid());
}

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::tryLock(const QString &path)
{
    // Already held: nothing is reopened.
    if (m_fd >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing drops the lock
        m_fd = -1;
    }
}

bool InstanceLock::isHeld(const QString &path)
{
    // Without O_CREAT, a missing file counts as not held.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // flock belongs to the open file, so this fresh descriptor is refused even by this process's
    // own lock. A probe that succeeds is dropped by the close.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
