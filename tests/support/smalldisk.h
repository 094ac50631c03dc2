#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

// A small file system of its own (tmpfs) that a test fills to the last byte, to see how a full
// disk is met. Mounting needs root (as in CI); elsewhere mounted() is false and whyNot() says
// why, for the test's skip message.
class SmallDisk {
public:
    SmallDisk(const QString &folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        m_mounted = ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.c_str()) == 0;
        if (!m_mounted)
            m_why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return QStringLiteral("no tmpfs could be mounted (%1)").arg(m_why); }
    QString folder() const { return m_folder; }

    // Takes every free byte: the next write that needs space fails.
    void fill()
    {
        const int fd = ::open(filler().toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND,
                              0600);
        if (fd < 0)
            return;
        static const char block[4096] = {};
        for (std::size_t size = sizeof block; size > 0; size /= 2) {
            while (::write(fd, block, size) == ssize_t(size)) {
            }
        }
        ::close(fd);
    }
    // Gives the space back.
    void release() { QFile::remove(filler()); }

private:
    QString filler() const { return m_folder + QStringLiteral("/filler"); }

    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};
