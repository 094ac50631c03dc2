#pragma once

#include <QString>
#include <optional>

// Private folders: for the user's files, and for local sockets and locks.

// The user's private folder for local sockets and lock files, shared by every program of ours
// that finds another one (the main program, its second instance, the watchdog, the stopper).
//
// $XDG_RUNTIME_DIR when it is a real folder (not a link) owned by us that nobody else may
// enter; otherwise "wirepenny-<uid>" in the temporary folder, created 0700, and used only when
// it is a real folder, ours, and closed to others. A folder that another user could have
// prepared is never used: `path` is then empty and `problem` says why.
struct RuntimeFolder {
    QString path;
    QString problem;
    bool ok() const { return !path.isEmpty(); }
};
RuntimeFolder PrivateRuntimeFolder();

// Creates a folder and its missing parents for the user's own files: what is created is closed
// to others (0700); folders that exist keep their mode. False when it cannot be made.
bool MakePrivatePath(const QString &folder);

// Who is at the other end of a connected local socket (SO_PEERCRED): the process as it was
// when it connected or started listening.
struct PeerCredentials {
    qint64 pid = 0;
    uint uid = 0;
};
std::optional<PeerCredentials> PeerCredentialsOf(qintptr socketDescriptor);
// True only when the peer runs as our own user; false also when it cannot be told.
bool PeerIsOwnUser(qintptr socketDescriptor);

// An exclusive advisory lock (flock) on a file, held until the object goes. The descriptor is
// closed on exec, so programs we start never keep the lock alive after us.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when this object holds the lock now (also when it held it already).
    bool tryLock(const QString &path);
    bool held() const { return m_fd >= 0; }
    void release();

    // True when some process holds the lock on that file (this process counts too).
    static bool isHeld(const QString &path);

private:
    int m_fd = -1;
};
