/*
 * Runs a separate crashing program for each scenario, each with its own temporary home. It then
 * checks what the crash handler left: the signal that ended the process, and the report files
 * under that home's state/crash folder with their permissions, names, header lines and backtrace.
 * It also checks the text written to standard error. Later tests hand such a real report to frame
 * naming and to the start-up offer, which must show it once and then move it into declined/.
 * Helpers in the anonymous namespace spawn the child, list the reports and read file contents and
 * modes.
 */
#include "shell/crashhandler.h"
#include "shell/crashreport.h"
#include "shell/framenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// The test's own environment is copied to the child, with only the home variable replaced.
extern char **environ;

namespace {

// Outcome of one child run; when posix_spawn fails, signal stays 0 and status stays -1, so a
// failed spawn matches neither an expected signal nor a clean exit.
struct ChildEnd {
    int signal = 0; // 0: it exited
    int status = -1;
    QString stderrText;
};

// Runs the crashing child with its own WIREPENNY_HOME.
ChildEnd runChild(const QString &home, const char *how)
{
    // Drops any inherited WIREPENNY_HOME so the one appended next is the only one the child sees;
    // the 15 compared bytes are exactly that prefix including the equals sign.
    QList<QByteArray> env;
    for (char **e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "WIREPENNY_HOME=", 15) != 0)
            env << QByteArray(*e);
    env << "WIREPENNY_HOME=" + QFile::encodeName(home);
    // envp holds pointers into the byte arrays kept in env, so env must outlive the spawn; the
    // trailing null entry ends the array as exec-style calls require.
    std::vector<char *> envp;
    for (QByteArray &v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    // The child's standard error (descriptor 2) goes to child.err in its home, truncated and
    // owner-only, so tests can look there for the printed report path or for a fallback report.
    const QByteArray errPath = QFile::encodeName(home + QStringLiteral("/child.err"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // CRASHCHILD_EXE is a build-time path; it is copied into a writable array because argv entries
    // are non-const char pointers.
    char program[] = CRASHCHILD_EXE;
    char *argv[] = {program, const_cast<char *>(how), nullptr};
    pid_t pid = 0;
    ChildEnd end;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) != 0)
        return end;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // waitpid has blocked until the child ended; the status then yields either the killing signal
    // or the exit code.
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        end.status = WEXITSTATUS(status);
    // Read only after the child has ended, so everything it wrote to standard error is in the
    // file.
    QFile err(QString::fromLocal8Bit(errPath));
    if (err.open(QIODevice::ReadOnly))
        end.stderrText = QString::fromUtf8(err.readAll());
    return end;
}

// Lists report files directly in the crash folder only; sent/ and declined/ are not searched, so a
// report moved there no longer counts.
QStringList reportsIn(const QString &home)
{
    QDir folder(home + QStringLiteral("/state/crash"));
    QStringList paths;
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files))
        paths << folder.filePath(name);
    return paths;
}

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Permission bits of the path itself, using lstat so a symlink is not followed, including setuid,
// setgid and sticky bits; 0 when the path can't be examined, which fails every mode comparison
// below.
unsigned modeOf(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// One scenario: the child's argument, the signal it must die from, and one extra text its report
// must hold.
struct FatalCase {
    const char *how;
    int signal;
    const char *mustContain; // besides the common parts
};

} // namespace

TEST(CrashHandler, EachFatalSignalEndsTheProgramWithItAndLeavesOnePrivateReport)
{
    // overflow recurses with a 4096-byte array per call until the stack is exhausted, so the
    // handler can only run on a separate signal stack. bus writes through a mapping of an empty
    // temporary file. kill raises SIGSEGV by hand, so the report names a sending process instead
    // of a fault address. throw ends in SIGABRT and records the exception's message.
    const FatalCase cases[] = {
        {"segv", SIGSEGV, "Fault address: 0x0000000000000000"},
        {"overflow", SIGSEGV, "Fault address: 0x"}, // needs the alternate stack
        {"bus", SIGBUS, "Fault address: 0x"},
        {"fpe", SIGFPE, "Fault address: 0x"},
        {"ill", SIGILL, "Fault address: 0x"},
        {"abort", SIGABRT, "SIGABRT"},
        {"throw", SIGABRT, "Exception: the plan table ran out of rows"},
        {"kill", SIGSEGV, "Sent by process"},
    };
    for (const FatalCase &c : cases) {
        SCOPED_TRACE(c.how);
        // A fresh temporary home per case, so exactly one report is expected and earlier cases
        // cannot leak in.
        QTemporaryDir home;
        const ChildEnd end = runChild(home.path(), c.how);
        EXPECT_EQ(end.signal, c.signal) << "exit status " << end.status;

        const QStringList reports = reportsIn(home.path());
        ASSERT_EQ(reports.size(), 1);
        // The crash folder must be owner-only (0700) and the report owner read/write only (0600).
        EXPECT_EQ(modeOf(QFileInfo(reports[0]).path()), 0700u);
        EXPECT_EQ(modeOf(reports[0]), 0600u);
        // "<UTC time>-<pid>.txt"
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}T\\d{6}Z-\\d+\\.txt$"))
                        .match(QFileInfo(reports[0]).fileName())
                        .hasMatch())
            << reports[0].toStdString();

        const QString text = readAll(reports[0]);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Wirepenny "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nSystem: ")));
        // The Arguments line repeats the child's whole argv joined by single spaces.
        EXPECT_TRUE(text.contains(QStringLiteral("\nArguments: ") + QStringLiteral(CRASHCHILD_EXE) +
                                  QLatin1Char(' ') + QLatin1String(c.how)));
        // The trailing space keeps a number from matching a longer one: a search for "Signal: 1"
        // would also hit "Signal: 11".
        EXPECT_TRUE(text.contains(QStringLiteral("\nSignal: %1 ").arg(c.signal)));
        EXPECT_TRUE(text.contains(QLatin1String(c.mustContain))) << text.toStdString();
        // The frames name the crashing program.
        const qsizetype backtrace = text.indexOf(QStringLiteral("\nBacktrace:\n"));
        ASSERT_GE(backtrace, 0);
        // Only the text from the backtrace heading onward is searched, because the Arguments line
        // already contains the program's path.
        EXPECT_TRUE(text.mid(backtrace).contains(QStringLiteral("crashchild")));
        // The handler must also print the report's path on standard error.
        EXPECT_TRUE(end.stderrText.contains(reports[0])) << end.stderrText.toStdString();
    }
}

// Two crashes under one home must produce two distinct file names rather than overwrite one
// report.
TEST(CrashHandler, TwoCrashesLeaveTwoReports)
{
    QTemporaryDir home;
    runChild(home.path(), "segv");
    runChild(home.path(), "abort");
    EXPECT_EQ(reportsIn(home.path()).size(), 2);
}

// A plain file named state makes creating state/crash fail; the handler must still die with the
// signal and print the report, header and backtrace, on standard error instead.
TEST(CrashHandler, AFolderThatCannotBeMadeSendsTheReportToStandardError)
{
    QTemporaryDir home;
    QFile blocker(home.path() + QStringLiteral("/state"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const ChildEnd end = runChild(home.path(), "segv");
    EXPECT_EQ(end.signal, SIGSEGV);
    EXPECT_TRUE(end.stderrText.contains(QStringLiteral("Signal: %1 ").arg(SIGSEGV)));
    EXPECT_TRUE(end.stderrText.contains(QStringLiteral("Backtrace:")));
}

// nothing matches no branch in the child, so it reaches the end of main, exits with status 0 and
// writes no report.
TEST(CrashHandler, ARunThatDoesNotCrashLeavesNoReport)
{
    QTemporaryDir home;
    const ChildEnd end = runChild(home.path(), "nothing");
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(reportsIn(home.path()).isEmpty());
}

// Checks the folder's precedence: WIREPENNY_HOME wins with state/crash appended, then
// XDG_STATE_HOME with wirepenny/crash, then ~/.local/state/wirepenny/crash. The test's own
// WIREPENNY_HOME is put back at the end.
TEST(CrashHandler, FolderFollowsTheEnvironment)
{
    const QByteArray home = qgetenv("WIREPENNY_HOME");
    qputenv("WIREPENNY_HOME", "/tmp/wp-home");
    EXPECT_EQ(CrashHandler::crashFolder(), QStringLiteral("/tmp/wp-home/state/crash"));
    qunsetenv("WIREPENNY_HOME");
    qputenv("XDG_STATE_HOME", "/tmp/wp-state");
    EXPECT_EQ(CrashHandler::crashFolder(), QStringLiteral("/tmp/wp-state/wirepenny/crash"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(CrashHandler::crashFolder(),
              QDir::homePath() + QStringLiteral("/.local/state/wirepenny/crash"));
    qputenv("WIREPENNY_HOME", home);
}

// The Program line must be the child's canonical path with symlinks resolved, and the Build ID at
// least 16 lowercase hex digits; frame naming below relies on both.
TEST(CrashHandler, TheHeaderNamesTheProgramAndItsBuild)
{
    QTemporaryDir home;
    runChild(home.path(), "segv");
    const QStringList reports = reportsIn(home.path());
    ASSERT_EQ(reports.size(), 1);
    const QString text = readAll(reports[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("\nProgram: ") +
                              QFileInfo(QStringLiteral(CRASHCHILD_EXE)).canonicalFilePath() +
                              QLatin1Char('\n')));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("\nBuild ID: [0-9a-f]{16,}\n")).match(text).hasMatch());
}

TEST(CrashHandler, FramesOfTheCrashedBuildGetTheirFunctionAndLine)
{
    // Frame naming needs libdw; without it the test is skipped rather than failed.
    if (!FrameNamesAvailable())
        GTEST_SKIP() << "built without libdw";
    QTemporaryDir home;
    // The overflow run leaves many frames inside the child's recursive function to be named.
    runChild(home.path(), "overflow");
    const QStringList reports = reportsIn(home.path());
    ASSERT_EQ(reports.size(), 1);
    const QString text = readAll(reports[0]);
    const QString named = NameFrames(text);
    // The recursion's frames, named from the child's debugging information.
    EXPECT_TRUE(named.contains(QStringLiteral("deepen(int) at crashchild.cpp:")))
        << named.toStdString();
    // Naming only rewrites the backtrace; everything before its heading comes back unchanged.
    EXPECT_TRUE(named.startsWith(text.left(text.indexOf(QStringLiteral("Backtrace:")))));

    // Another build at that path: nothing is named.
    QString otherBuild = text;
    // A build ID that doesn't match the binary at the Program path must leave the report
    // untouched, so another build at that path is not used to name frames.
    otherBuild.replace(QRegularExpression(QStringLiteral("Build ID: [0-9a-f]+")),
                       QStringLiteral("Build ID: 0123456789abcdef0123456789abcdef01234567"));
    EXPECT_EQ(NameFrames(otherBuild), otherBuild);
    // A report without a program line, or no report at all, stays as it is.
    EXPECT_EQ(NameFrames(QStringLiteral("Backtrace:\nx(+0x10)[0x1]\n")),
              QStringLiteral("Backtrace:\nx(+0x10)[0x1]\n"));
    EXPECT_EQ(NameFrames(QString()), QString());
}

// Uses a report a crashed child really wrote, pointing WIREPENNY_HOME at that child's home so the
// offer finds it.
TEST(CrashHandler, TheNextStartOffersTheReportItLeftOnceWithItsFramesNamed)
{
    // What a crash really leaves, read back as the next start reads it.
    QTemporaryDir home;
    const ChildEnd end = runChild(home.path(), "segv");
    ASSERT_EQ(end.signal, SIGSEGV);
    const QStringList reports = reportsIn(home.path());
    ASSERT_EQ(reports.size(), 1);
    const QByteArray oldHome = qgetenv("WIREPENNY_HOME");
    qputenv("WIREPENNY_HOME", QFile::encodeName(home.path()));
    QStringList questions;
    QString shown;
    // Stands in for the dialog: it records the question and the report text and answers no, which
    // declines the report.
    SetReportQuestionPresenter([&](const QString &text, const QString &report) {
        questions << text;
        shown = report;
        return false;
    });
    // OfferOldestReport returns true when it had a report to offer.
    EXPECT_TRUE(OfferOldestReport());
    EXPECT_FALSE(OfferOldestReport()); // declined: filed, not offered again
    // Presenter and WIREPENNY_HOME are restored before the assertions below, so a failing ASSERT,
    // which returns early, cannot leave them changed for later tests.
    SetReportQuestionPresenter({});
    qputenv("WIREPENNY_HOME", oldHome);

    ASSERT_EQ(questions.size(), 1);
    // The question names the signal and when it came (local time, to the minute).
    EXPECT_TRUE(questions[0].contains(QStringLiteral("(SIGSEGV (invalid memory reference), ")))
        << questions[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(", \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}\\)"))
                    .match(questions[0])
                    .hasMatch())
        << questions[0].toStdString();
    // The details show the whole report, its frames named where the build allows.
    const QString written = readAll(home.path() + QStringLiteral("/state/crash/declined/") +
                                    QFileInfo(reports[0]).fileName());
    // The declined copy keeps the report's own file name.
    ASSERT_FALSE(written.isEmpty());
    // The text shown is the saved report passed through NameFrames, the same function tested
    // above.
    EXPECT_EQ(shown, NameFrames(written));
    EXPECT_TRUE(shown.contains(QStringLiteral("\nBacktrace:\n")));
    EXPECT_TRUE(reportsIn(home.path()).isEmpty());
}
