#include "common/processhandle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// The started shell writes what it was given and where it runs into `out`, one item a line.
const char *const kReport = "out=$1; shift; {"
                            " printf '%s\\n' \"$0\" \"$@\" \"$PWD\" \"$SPAWN_TEST_VALUE\";"
                            " tr '\\0' '\\n' < /proc/$$/cmdline | head -n 1;"
                            " readlink /proc/$$/fd/0;"
                            " cut -d' ' -f6 /proc/$$/stat;"
                            " grep '^SigBlk:' /proc/$$/status;"
                            " grep '^SigIgn:' /proc/$$/status;"
                            " } > \"$out.part\" && mv \"$out.part\" \"$out\"";

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST(SpawnProcess, StartsAChildInItsFolderAndSessionWithOurEnvironmentAndNothingInherited)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("report"));
    qputenv("SPAWN_TEST_VALUE", "kept");
    // Ignored and blocked here; the child starts with neither.
    const auto oldHup = ::signal(SIGHUP, SIG_IGN);
    sigset_t usr1, oldMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(::sigprocmask(SIG_BLOCK, &usr1, &oldMask), 0);

    QString error;
    const qint64 pid = SpawnProcess(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QString::fromLatin1(kReport),
                                     QStringLiteral("shown-name"), out, QStringLiteral("two words"),
                                     QStringLiteral("$HOME;*")},
                                    dir.path(), &error, QStringLiteral("sh"));
    ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    ::signal(SIGHUP, oldHup);
    qunsetenv("SPAWN_TEST_VALUE");
    ASSERT_GT(pid, 0) << error.toStdString();

    const ProcessHandle child(pid);
    ASSERT_TRUE(child.isValid());
    EXPECT_TRUE(child.waitForEnd(10000));
    // Collected once: no zombie is left, and there is nothing to collect a second time.
    EXPECT_TRUE(child.reap());
    EXPECT_FALSE(child.reap());
    EXPECT_NE(::kill(pid_t(pid), 0), 0);

    const QStringList lines = readLines(out);
    ASSERT_EQ(lines.size(), 10) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("shown-name")); // $0 of the script
    EXPECT_EQ(lines[1], QStringLiteral("two words"));  // arguments arrive literally
    EXPECT_EQ(lines[2], QStringLiteral("$HOME;*"));
    EXPECT_EQ(QDir(lines[3]).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(lines[4], QStringLiteral("kept"));
    EXPECT_EQ(lines[5], QStringLiteral("sh")); // the name it was started under
    EXPECT_EQ(lines[6], QStringLiteral("/dev/null"));
    EXPECT_EQ(lines[7].toLongLong(), pid); // leads a session of its own
    // Signals 1-31 (the C library keeps the two above for its own use).
    auto standard = [](const QString &line) {
        return line.section(QLatin1Char(':'), 1).trimmed().toULongLong(nullptr, 16) & 0x7fffffffu;
    };
    EXPECT_EQ(standard(lines[8]), 0u) << lines[8].toStdString();
    EXPECT_EQ(standard(lines[9]), 0u) << lines[9].toStdString();
}

TEST(SpawnProcess, AProgramThatCannotStartGivesTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_EQ(SpawnProcess(dir.filePath(QStringLiteral("missing")), {}, {}, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    // Not executable.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    error.clear();
    EXPECT_EQ(SpawnProcess(plain.fileName(), {}, {}, &error), 0);
    EXPECT_FALSE(error.isEmpty());
}
