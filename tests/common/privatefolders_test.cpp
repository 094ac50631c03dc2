/*
 * Tests PrivateRuntimeFolder, PeerCredentialsOf, PeerIsOwnUser and InstanceLock.
 * PrivateRuntimeFolder uses XDG_RUNTIME_DIR as it is when it is an existing, absolute folder with
 * mode 0700. Otherwise it falls back to wirepenny-<euid> under TMPDIR, which ends up with mode
 * 0700. A symbolic link or another user's folder under that name is refused: the path is empty and
 * problem explains why. The fixture points TMPDIR at a fresh temporary folder, so the fallback is
 * created there and removed with it.
 */
#include "common/privatefolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Runs with TMPDIR and XDG_RUNTIME_DIR set for one case and restored afterwards.
class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_oldTmp = qgetenv("TMPDIR");
        m_oldRun = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override
    {
        restore("TMPDIR", m_oldTmp);
        restore("XDG_RUNTIME_DIR", m_oldRun);
    }
    static void restore(const char *name, const QByteArray &value)
    {
        // A null value means the variable was unset before, so it is unset again rather than set
        // to an empty string.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QString fallback() const
    {
        // For example, euid 1000 gives <tmp>/wirepenny-1000.
        return m_tmp.path() + QStringLiteral("/wirepenny-") + QString::number(::geteuid());
    }
    // lstat describes a link itself rather than its target. The 07777 mask keeps the permission
    // and special bits and drops the file type. If lstat fails, the zeroed struct yields 0.
    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }

    QTemporaryDir m_tmp;
    QByteArray m_oldTmp;
    QByteArray m_oldRun;
};
} // namespace

TEST_F(RuntimeFolderTest, PrivateRuntimeDirIsUsedAsItIs)
{
    const QString run = m_tmp.path() + QStringLiteral("/run");
    ASSERT_EQ(::mkdir(QFile::encodeName(run).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    const RuntimeFolder f = PrivateRuntimeFolder();
    EXPECT_EQ(f.path, run);
    EXPECT_TRUE(f.problem.isEmpty());
}

TEST_F(RuntimeFolderTest, OpenOrMissingRuntimeDirFallsBackToAPrivateTempFolder)
{
    const QString open = m_tmp.path() + QStringLiteral("/shared");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0700), 0);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    // Three rejected runtime folders: world-writable, relative, and nonexistent. Each time the
    // fallback is used and ends at 0700.
    for (const QByteArray &run :
         {QFile::encodeName(open), QByteArray("relative/run"), QByteArray("/no/such/folder")}) {
        qputenv("XDG_RUNTIME_DIR", run);
        const RuntimeFolder f = PrivateRuntimeFolder();
        EXPECT_EQ(f.path, fallback()) << run.constData();
        EXPECT_EQ(modeOf(fallback()), mode_t(0700));
    }
}

TEST_F(RuntimeFolderTest, OurTooOpenFolderIsClosed)
{
    ASSERT_EQ(::mkdir(QFile::encodeName(fallback()).constData(), 0700), 0);
    ::chmod(QFile::encodeName(fallback()).constData(), 0755);
    EXPECT_EQ(PrivateRuntimeFolder().path, fallback());
    EXPECT_EQ(modeOf(fallback()), mode_t(0700));
}

TEST_F(RuntimeFolderTest, PreparedFolderIsRefused)
{
    // A link planted under the name, pointing at a folder of ours, is never followed.
    const QString target = m_tmp.path() + QStringLiteral("/target");
    ASSERT_EQ(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(target, fallback()));
    RuntimeFolder f = PrivateRuntimeFolder();
    EXPECT_TRUE(f.path.isEmpty());
    EXPECT_TRUE(f.problem.contains(QStringLiteral("link"))) << qPrintable(f.problem);
    // Removes the link so the same name is free for the next case.
    QFile::remove(fallback());

    // A folder of another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_EQ(::mkdir(QFile::encodeName(fallback()).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(fallback()).constData(), 65534, 65534), 0);
    f = PrivateRuntimeFolder();
    EXPECT_TRUE(f.path.isEmpty());
    // The problem text names the owning uid.
    EXPECT_TRUE(f.problem.contains(QStringLiteral("65534"))) << qPrintable(f.problem);
}

TEST(PeerCredentials, ConnectedPeerIsOurOwnProcess)
{
    int fds[2];
    // Both ends of a socketpair belong to this process, so either end's peer is this process and
    // this user.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const auto peer = PeerCredentialsOf(fds[0]);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->pid, qint64(::getpid()));
    EXPECT_EQ(peer->uid, uint(::geteuid()));
    EXPECT_TRUE(PeerIsOwnUser(fds[1]));
    ::close(fds[0]);
    ::close(fds[1]);
    // An invalid descriptor gives an empty result.
    EXPECT_FALSE(PeerCredentialsOf(-1));
    // Both ends are closed now, so the check fails instead of guessing.
    EXPECT_FALSE(PeerIsOwnUser(fds[0])); // closed: cannot be told
}

TEST(InstanceLock, OneHolderAtATimeUntilReleased)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.lock"));
    // isHeld only checks for a holder; it does not take the lock.
    EXPECT_FALSE(InstanceLock::isHeld(path));
    {
        InstanceLock first;
        ASSERT_TRUE(first.tryLock(path));
        EXPECT_TRUE(InstanceLock::isHeld(path));
        InstanceLock second;
        EXPECT_FALSE(second.tryLock(path));
        // A failed tryLock leaves the object holding nothing.
        EXPECT_FALSE(second.held());
    }
    // The first holder's destruction at the end of the block released the lock, so it can be taken
    // again.
    EXPECT_FALSE(InstanceLock::isHeld(path));
    InstanceLock again;
    EXPECT_TRUE(again.tryLock(path));
}
