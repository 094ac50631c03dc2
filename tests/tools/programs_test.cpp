// Programs launched on connect: the list file, the arguments they get, closing them at the
// disconnect.
#include "common/inifile.h"
#include "fakesntp.h"
#include "tools/onlineprograms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// Fixture giving each test its own temporary folder and a list of process ids that are
// force-killed at the end, so looping scripts cannot outlive a test that stopped early on a failed
// assertion.
class Programs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The subfolder name holds a space, so launching a script from it checks that such a path
        // reaches the child as one argument.
        QDir(dir.path()).mkpath(QStringLiteral("my progs"));
    }
    void TearDown() override
    {
        // Runs even when an assertion ended the test early, so the endless loops of the disconnect
        // test are stopped.
        for (pid_t pid : toKill)
            ::kill(pid, SIGKILL);
    }

    // A shell script at `name` (inside the temporary folder) with `body`.
    QString script(const QString &name, const QString &body)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The script starts with a /bin/sh shebang and ends in a newline, so the last command of
        // body is a complete line.
        f.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        f.close();
        // Owner-only read, write and execute; without ExeOwner the script would be refused the way
        // plain.txt is refused below.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString fileText(const QString &name)
    {
        QFile f(dir.filePath(name));
        // A missing or unreadable file reads as an empty string, so a WaitFor comparing against it
        // keeps polling until the script has written it.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A child that ended but was not waited for keeps its /proc entry as a zombie, so this is true
    // only once the process has been reaped; it relies on Linux procfs.
    static bool gone(pid_t pid) { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }

    QTemporaryDir dir;
    QList<pid_t> toKill;
};

TEST(ProgramParameters, SplitLikeACommandLineWithoutAShell)
{
    // Each case gives the parameter text, the arguments it must split into, and whether its double
    // quotes pair up.
    struct Case {
        const char *text;
        std::vector<const char *> args;
        bool balanced;
    };
    // A quoted part joins with the text around it even across a space, empty quotes give no
    // argument, three quotes in a row inside quotes give one literal quote, shell characters stay
    // literal text split only at spaces, and an unclosed quote runs to the end and reports false.
    const Case cases[] = {
        {"", {}, true},
        {"a b", {"a", "b"}, true},
        {"  a   b  ", {"a", "b"}, true},
        {"\"two words\" x", {"two words", "x"}, true},
        {"pre\"fix mid\"dle", {"prefix middle"}, true},
        {"\"\" x", {"x"}, true},
        {"a \"\"\"quoted\"\"\" b", {"a", "\"quoted\"", "b"}, true},
        {"$HOME ;rm -rf / `x` 'y z' | > &",
         {"$HOME", ";rm", "-rf", "/", "`x`", "'y", "z'", "|", ">", "&"},
         true},
        {"\"open quote here", {"open quote here"}, false},
    };
    for (const Case &c : cases) {
        // The flag starts as the opposite of the expected value, so the check passes only if
        // splitParameters writes it.
        bool balanced = !c.balanced;
        const QStringList args =
            OnlinePrograms::splitParameters(QString::fromUtf8(c.text), &balanced);
        QStringList expected;
        for (const char *a : c.args)
            expected << QString::fromUtf8(a);
        EXPECT_EQ(args, expected) << c.text;
        EXPECT_EQ(balanced, c.balanced) << c.text;
        // On every case the split must also agree with QProcess::splitCommand.
        EXPECT_EQ(args, QProcess::splitCommand(QString::fromUtf8(c.text))) << c.text;
    }
    // Fields in order: path, parameters, display mode, close-on-disconnect.
    TPornireOnlineObj e{QStringLiteral("/usr/bin/mail"), QString(), 0, false};
    EXPECT_EQ(OnlinePrograms::caption(e), QStringLiteral("/usr/bin/mail"));
    e.parameters = QStringLiteral("a b");
    // With parameters the caption appends the whole parameter text inside double quotes.
    EXPECT_EQ(OnlinePrograms::caption(e), QStringLiteral("/usr/bin/mail \"a b\""));
}

TEST_F(Programs, TheListFileSurvivesASaveAndBadFilesReadSafely)
{
    const QString path = dir.filePath(QStringLiteral("WPAppLau.dat"));
    // Loading a file that does not exist gives an empty list.
    EXPECT_TRUE(OnlinePrograms::load(path).isEmpty());
    const QList<TPornireOnlineObj> list{
        {QStringLiteral("/opt/my mail/mail"), QStringLiteral("-x \"a b\""), 2, true},
        {QStringLiteral("firefox"), QString(), 1, false},
    };
    ASSERT_TRUE(OnlinePrograms::save(path, list));
    // Reads the saved file directly to pin its format: the count under OnlineRun and each entry in
    // its own ItemN section with the keys checked below.
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger(QStringLiteral("OnlineRun"), QStringLiteral("Items")), 2);
    EXPECT_EQ(ini.readString(QStringLiteral("Item0"), QStringLiteral("Parametrii")),
              QStringLiteral("-x \"a b\""));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Item0"), QStringLiteral("Mod pornire")), 2);
    EXPECT_TRUE(ini.readBool(QStringLiteral("Item0"), QStringLiteral("Inchide la deconectare")));
    const QList<TPornireOnlineObj> back = OnlinePrograms::load(path);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].path, list[0].path);
    EXPECT_EQ(back[0].parameters, list[0].parameters);
    EXPECT_EQ(back[0].displayMode, 2);
    EXPECT_TRUE(back[0].closeOnDisconnect);
    EXPECT_EQ(back[1].path, QStringLiteral("firefox"));
    EXPECT_FALSE(back[1].closeOnDisconnect);

    // A count far beyond the entries, a negative one, an out-of-range mode.
    IniFile bad(path);
    // The count claims 2000000000 entries while only two sections exist; load must stop at the two
    // present.
    bad.writeInteger(QStringLiteral("OnlineRun"), QStringLiteral("Items"), 2000000000);
    // A display mode of 77 reads back as 2.
    bad.writeInteger(QStringLiteral("Item1"), QStringLiteral("Mod pornire"), 77);
    ASSERT_TRUE(bad.save());
    const QList<TPornireOnlineObj> clamped = OnlinePrograms::load(path);
    ASSERT_EQ(clamped.size(), 2);
    EXPECT_EQ(clamped[1].displayMode, 2);
    // A negative count yields an empty list.
    bad.writeInteger(QStringLiteral("OnlineRun"), QStringLiteral("Items"), -3);
    ASSERT_TRUE(bad.save());
    EXPECT_TRUE(OnlinePrograms::load(path).isEmpty());
}

TEST_F(Programs, ArgumentsArriveSeparateAndLiterally)
{
    // The script writes $0 and then each argument as one bracketed line to argv, then appends
    // "stdin" only if it can read a line; the expected text has no such line and the child must
    // end, so its standard input gives end of file at once.
    const QString program =
        script(QStringLiteral("my progs/re cord.sh"),
               QStringLiteral("for a in \"$0\" \"$@\"; do printf '[%s]\\n' \"$a\"; "
                              "done > \"%1\"\nread line && echo stdin >> \"%1\"")
                   .arg(dir.filePath(QStringLiteral("argv"))));
    OnlinePrograms programs;
    QString error;
    // The parameter text mixes repeated spaces, a quoted pair, $HOME, a ;touch command glued to a
    // path and single quotes; each must reach the script as plain text with no shell in between.
    ASSERT_TRUE(programs.launch({program,
                                 QStringLiteral("one \"two  words\"   three $HOME ;touch%1 'q r'")
                                     .arg(dir.filePath(QStringLiteral("pwned"))),
                                 0, false},
                                &error))
        << error.toStdString();
    ASSERT_EQ(programs.launched().size(), 1u);
    // Once no child is running, the zombie check below expects this one already reaped.
    ASSERT_TRUE(WaitFor([&] { return programs.runningChildren() == 0; }));
    // $0 is the full script path with the spaces in both folder and file name; "two  words" keeps
    // its double space, and 'q r' splits into two arguments that keep their single quotes.
    EXPECT_EQ(
        fileText(QStringLiteral("argv")),
        QStringLiteral("[%1]\n[one]\n[two  words]\n[three]\n[$HOME]\n[;touch%2]\n['q]\n[r']\n")
            .arg(program, dir.filePath(QStringLiteral("pwned"))));
    // The pwned file would exist only if a shell had run the ;touch text as a command.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_TRUE(gone(programs.launched().front().pid)) << "left a zombie";
}

TEST_F(Programs, MissingProgramsAreSkippedAndNamesAreFoundInPath)
{
    // A bare name is looked up in PATH and returned as a full path.
    EXPECT_TRUE(
        OnlinePrograms::resolveProgram(QStringLiteral("sh")).endsWith(QStringLiteral("/sh")));
    EXPECT_TRUE(OnlinePrograms::resolveProgram(QStringLiteral("no-such-program-xyz")).isEmpty());
    const QString notExecutable = dir.filePath(QStringLiteral("plain.txt"));
    // An empty file without execute permission; like the directory below, it resolves to an empty
    // string.
    QFile(notExecutable).open(QIODevice::WriteOnly);
    EXPECT_TRUE(OnlinePrograms::resolveProgram(notExecutable).isEmpty());
    EXPECT_TRUE(OnlinePrograms::resolveProgram(dir.path()).isEmpty());

    // WIREPENNY_HOME points at the temporary folder while the list is saved and launched, and is
    // unset at the end.
    qputenv("WIREPENNY_HOME", dir.path().toLocal8Bit());
    ASSERT_TRUE(
        OnlinePrograms::save(OnlinePrograms::filePath(),
                             {{notExecutable, QString(), 0, true},
                              {QStringLiteral("true"), QStringLiteral("x"), 0, true},
                              {dir.filePath(QStringLiteral("missing")), QString(), 0, false}}));
    OnlinePrograms programs;
    EXPECT_EQ(programs.launchAll(), 1);
    ASSERT_EQ(programs.launched().size(), 1u);
    EXPECT_EQ(programs.launched().front().path, QStringLiteral("true"));
    ASSERT_TRUE(WaitFor([&] { return programs.runningChildren() == 0; }));
    // Closing a program that already ended is no error.
    QStringList still{QStringLiteral("x")};
    QObject::connect(&programs, &OnlinePrograms::closeFinished,
                     [&](const QStringList &s) { still = s; });
    // No program is reported as still running, and the launched list is cleared.
    programs.closeLaunched();
    EXPECT_TRUE(still.isEmpty());
    EXPECT_TRUE(programs.launched().empty());
    qunsetenv("WIREPENNY_HOME");
}

TEST_F(Programs, AtTheDisconnectMarkedProgramsAreAskedToEndAndNothingWaits)
{
    const QString log = dir.filePath(QStringLiteral("log"));
    // polite logs "up", and on SIGTERM logs TERM and exits 0; stubborn ignores SIGTERM; unmarked
    // loops forever with closeOnDisconnect false.
    const QString polite = script(QStringLiteral("polite.sh"),
                                  QStringLiteral("trap 'echo TERM >> \"%1\"; exit 0' TERM\necho up "
                                                 ">> \"%1\"\nwhile :; do sleep 0.05; done")
                                      .arg(log));
    const QString stubborn =
        script(QStringLiteral("stubborn.sh"),
               QStringLiteral("trap '' TERM\necho stubborn >> \"%1\"\nwhile :; do sleep 0.05; done")
                   .arg(dir.filePath(QStringLiteral("log2"))));
    const QString unmarked =
        script(QStringLiteral("unmarked.sh"), QStringLiteral("while :; do sleep 0.05; done"));
    OnlinePrograms programs;
    ASSERT_TRUE(programs.launch({polite, QString(), 0, true}));
    ASSERT_TRUE(programs.launch({stubborn, QString(), 0, true}));
    ASSERT_TRUE(programs.launch({unmarked, QString(), 0, false}));
    // A copy, since closeLaunched empties launched(); the pids go to toKill so TearDown stops any
    // survivor.
    const std::vector<TProc> started = programs.launched();
    for (const TProc &p : started)
        toKill << p.pid;
    // Waits until both marked scripts have logged their start, so their TERM traps are in place
    // before any signal; otherwise polite could die without writing TERM.
    ASSERT_TRUE(WaitFor([&] {
        return fileText(QStringLiteral("log")) == QStringLiteral("up\n") &&
               fileText(QStringLiteral("log2")) == QStringLiteral("stubborn\n");
    }));

    QStringList still;
    bool finished = false;
    QObject::connect(&programs, &OnlinePrograms::closeFinished, [&](const QStringList &s) {
        still = s;
        finished = true;
    });
    QElapsedTimer timer;
    timer.start();
    // The 400 gives the marked programs time to end, but the call itself must return in under 100
    // ms, leaving that wait to run in the background while closing() is true.
    programs.closeLaunched(400);
    EXPECT_LT(timer.elapsed(), 100) << "the disconnect waited";
    EXPECT_TRUE(programs.launched().empty());
    EXPECT_TRUE(programs.closing());
    // closeFinished arrives later listing only stubborn, which ignored the request and is left
    // running, not killed; unmarked was never asked.
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    EXPECT_EQ(still, QStringList{stubborn});
    EXPECT_EQ(fileText(QStringLiteral("log")), QStringLiteral("up\nTERM\n"));
    EXPECT_TRUE(gone(started[0].pid)) << "left a zombie";
    EXPECT_FALSE(gone(started[1].pid));
    EXPECT_FALSE(gone(started[2].pid));
    // Both survivors are still counted as running children of the launcher.
    EXPECT_EQ(programs.runningChildren(), 2);

    // They are still watched: when they end later, they are reaped too.
    ::kill(started[1].pid, SIGKILL);
    ::kill(started[2].pid, SIGKILL);
    // After the SIGKILLs the launcher sees both exits and reaps them, so the count reaches zero
    // and their /proc entries go.
    ASSERT_TRUE(WaitFor([&] { return programs.runningChildren() == 0; }));
    EXPECT_TRUE(gone(started[1].pid));
    EXPECT_TRUE(gone(started[2].pid));
}
} // namespace
