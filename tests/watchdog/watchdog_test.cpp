#include "shell/instancechannel.h"
#include "support/foreignserver.h"
#include "watchdog/sessionwatch.h"
#include "watchdog/shieldpolicy.h"
#include "watchdog/stopper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString kMain = QStringLiteral("TWirepennyMF");
const QString kShield = QStringLiteral("TWPShieldForm");

// ---- When the watchdog starts the program ----

TEST(ShieldPolicy, FirstCheckOnTheThirdTickThenEveryTick)
{
    ShieldPolicy p;
    EXPECT_FALSE(p.tick(2000, false));
    EXPECT_FALSE(p.tick(4000, false));
    EXPECT_TRUE(p.tick(6000, false));
    // Answers soon and stays up for long: a later loss is met at the next tick.
    qint64 t = 8000;
    for (; t < 200000; t += 2000)
        EXPECT_FALSE(p.tick(t, true));
    EXPECT_TRUE(p.tick(t, false));
    EXPECT_EQ(p.waitMs(), 2000);
}

TEST(ShieldPolicy, AFailingProgramIsStartedLessAndLessOftenThenForgiven)
{
    ShieldPolicy p;
    p.tick(2000, false);
    p.tick(4000, false);
    qint64 t = 6000;
    std::vector<qint64> starts;
    // Never answers: a start, 10 s of waiting, then the doubled wait.
    for (; t <= 400000; t += 2000)
        if (p.tick(t, false))
            starts.push_back(t);
    ASSERT_GE(starts.size(), 6u);
    std::vector<qint64> gaps;
    for (size_t i = 1; i < starts.size(); ++i)
        gaps.push_back(starts[i] - starts[i - 1]);
    // 10 s to answer, then 4, 8, 16, 32, 60, 60 ... seconds of wait (rounded up to ticks).
    EXPECT_EQ(gaps[0], 14000);
    EXPECT_EQ(gaps[1], 18000);
    EXPECT_EQ(gaps[2], 26000);
    EXPECT_EQ(gaps[3], 42000);
    EXPECT_EQ(gaps[4], 70000);
    EXPECT_EQ(gaps.back(), 70000);
    EXPECT_EQ(p.waitMs(), 60000);

    // It answers and ends within 30 s: still failing.
    ShieldPolicy q;
    q.tick(2000, false);
    q.tick(4000, false);
    ASSERT_TRUE(q.tick(6000, false));
    q.tick(8000, true);
    q.tick(10000, true);
    EXPECT_FALSE(q.tick(12000, false));
    EXPECT_EQ(q.waitMs(), 4000);
    EXPECT_TRUE(q.tick(16000, false));
    // This one stays up for a minute: the wait is back to one tick.
    for (t = 18000; t <= 80000; t += 2000)
        q.tick(t, true);
    EXPECT_EQ(q.waitMs(), 2000);
    EXPECT_TRUE(q.tick(t, false));
}

TEST(ShieldPolicy, AStartWhoseProcessEndedBetweenTicksIsJudgedAtOnce)
{
    ShieldPolicy p;
    p.tick(2000, false);
    p.tick(4000, false);
    ASSERT_TRUE(p.tick(6000, false));
    // Not answering at the next tick, but its process is gone: no 10 s wait for it.
    EXPECT_FALSE(p.tick(8000, false, true));
    EXPECT_EQ(p.waitMs(), 4000);
    EXPECT_FALSE(p.tick(10000, false, true));
    EXPECT_TRUE(p.tick(12000, false, true));
}

// ---- The login session ----

TEST(SessionWatch, FollowsLogindsRecordOfTheSession)
{
    QTemporaryDir runDir;
    ASSERT_TRUE(runDir.isValid());
    const QString folder = runDir.filePath(QStringLiteral("sessions"));
    const auto record = [&](const QByteArray &text) {
        QFile f(folder + QStringLiteral("/7"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    using S = SessionWatch::State;
    const SessionWatch watch(QStringLiteral("7"), folder);

    // No logind on the machine: nothing is known, the watchdog goes on.
    EXPECT_EQ(watch.check(), S::Unknown);
    ASSERT_TRUE(QDir().mkpath(folder));
    // logind runs and has no record of ours: the session is over.
    EXPECT_EQ(watch.check(), S::Gone);
    EXPECT_TRUE(watch.ended());

    record("# This is private data. Do not parse.\nUID=1000\nUSER=ana\nACTIVE=1\nSTATE=active\n");
    EXPECT_EQ(watch.check(), S::Live);
    EXPECT_FALSE(watch.ended());
    record("UID=1000\nSTATE=online\n");
    EXPECT_EQ(watch.check(), S::Live);
    record("UID=1000\n"); // being written anew
    EXPECT_EQ(watch.check(), S::Live);
    record("UID=1000\nSTATE=closing\nREMOTE=0\n");
    EXPECT_EQ(watch.check(), S::Closing);
    EXPECT_TRUE(watch.ended());
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/7")));
    EXPECT_EQ(watch.check(), S::Gone);

    // Ids from the environment that name no session record are not watched, whatever exists.
    ASSERT_TRUE(QDir().mkpath(runDir.filePath(QStringLiteral("x"))));
    for (const QString &id : {QString(), QStringLiteral("../x"), QStringLiteral("."),
                              QStringLiteral("a/b"), QString(65, QLatin1Char('1'))})
        EXPECT_EQ(SessionWatch(id, folder).check(), S::Unknown) << id.toStdString();
}

// ---- The programs ----

class Programs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The watchdog beside a fake main program, as installed.
        ASSERT_TRUE(QFile::copy(QStringLiteral(WPSHIELD_PATH), dir.filePath("wpshield")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FAKEMAIN_PATH), dir.filePath("wirepenny")));
        log = dir.filePath(QStringLiteral("starts.log"));
        qputenv("FAKEMAIN_LOG", log.toLocal8Bit());
        qunsetenv("FAKEMAIN_STUCK");
        qunsetenv("FAKEMAIN_LIFE_MS");
        qunsetenv("XDG_SESSION_ID");
    }
    void TearDown() override
    {
        run(QStringLiteral(WPKILL_PATH), {QStringLiteral("--wait"), QStringLiteral("1")});
        for (QProcess *p : started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
    }

    QProcess *launch(const QString &program, const QStringList &args = {})
    {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(3000));
        started.push_back(p);
        return p;
    }
    static int run(const QString &program, const QStringList &args, qint64 *ms = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        if (!p.waitForFinished(30000))
            return -1;
        if (ms)
            *ms = t.elapsed();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    static bool waitFor(const std::function<bool()> &condition, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(50);
        }
        return true;
    }
    QStringList startsLogged() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static bool answers(const QString &windowClass)
    {
        return InstanceChannel::isRunning(windowClass, 300);
    }

    QTemporaryDir dir;
    QString log;
    std::vector<QProcess *> started;
};

TEST_F(Programs, WpkillWithNothingRunningEndsAtOnceAndBadArgumentsGiveTwo)
{
    qint64 ms = 0;
    EXPECT_EQ(run(QStringLiteral(WPKILL_PATH), {}, &ms), 0);
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(run(QStringLiteral(WPKILL_PATH), {QStringLiteral("--frob")}), 2);
    EXPECT_EQ(run(QStringLiteral(WPKILL_PATH), {QStringLiteral("--wait")}), 2);
    EXPECT_EQ(run(QStringLiteral(WPKILL_PATH), {QStringLiteral("--wait"), QStringLiteral("x")}), 2);
    EXPECT_EQ(run(QStringLiteral(WPKILL_PATH), {QStringLiteral("--help")}), 0);
    // The watchdog takes no arguments but these.
    EXPECT_EQ(run(QStringLiteral(WPSHIELD_PATH), {QStringLiteral("--help")}), 0);
    EXPECT_EQ(run(QStringLiteral(WPSHIELD_PATH), {QStringLiteral("--version")}), 0);
    EXPECT_EQ(run(QStringLiteral(WPSHIELD_PATH), {QStringLiteral("now")}), 2);
    EXPECT_FALSE(answers(kShield));
}

TEST_F(Programs, TheWatchdogRestartsAKilledProgramRunsOnceAndStandsDownOnRequest)
{
    QProcess *shield = launch(dir.filePath("wpshield"));
    ASSERT_TRUE(waitFor([] { return answers(kShield); }, 5000));
    // A second copy ends at once.
    qint64 ms = 0;
    EXPECT_EQ(run(dir.filePath("wpshield"), {}, &ms), 0);
    EXPECT_LT(ms, 3000);

    // The first check is about 6 s after the start; the program is started without arguments.
    ASSERT_TRUE(waitFor([] { return answers(kMain); }, 12000));
    ASSERT_TRUE(waitFor([this] { return startsLogged().size() == 1; }, 2000));
    EXPECT_EQ(startsLogged().first().section(QLatin1Char(' '), 1), QString());

    // Killed: back after the doubled wait (it lived less than 30 s), a check or two later.
    const qint64 pid = startsLogged().first().section(QLatin1Char(' '), 0, 0).toLongLong();
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(waitFor([] { return !answers(kMain); }, 3000));
    EXPECT_TRUE(waitFor([] { return answers(kMain); }, 10000));
    EXPECT_TRUE(waitFor([this] { return startsLogged().size() == 2; }, 2000));
    // The killed one was collected, not left behind as a zombie of the watchdog.
    EXPECT_TRUE(waitFor([pid] { return ::kill(pid_t(pid), 0) != 0; }, 3000));

    // The close request ends the watchdog; the program stays.
    EXPECT_TRUE(InstanceChannel::send(kShield, {WM_CLOSE_REQUEST, 0}));
    EXPECT_TRUE(shield->waitForFinished(5000));
    EXPECT_EQ(shield->exitCode(), 0);
    EXPECT_TRUE(answers(kMain));
}

TEST_F(Programs, WithoutTheMainProgramBesideItTheWatchdogStartsNothing)
{
    QFile::remove(dir.filePath("wirepenny"));
    QProcess *shield = launch(dir.filePath("wpshield"));
    QThread::msleep(8000);
    EXPECT_EQ(shield->state(), QProcess::Running);
    EXPECT_TRUE(startsLogged().isEmpty());
    EXPECT_FALSE(answers(kMain));
}

TEST_F(Programs, WpkillStopsTheWatchdogFirstThenTheProgram)
{
    launch(dir.filePath("wpshield"));
    QProcess *main = launch(dir.filePath("wirepenny"));
    ASSERT_TRUE(waitFor([] { return answers(kMain) && answers(kShield); }, 5000));
    qint64 ms = 0;
    EXPECT_EQ(run(QStringLiteral(WPKILL_PATH), {}, &ms), 0);
    EXPECT_LT(ms, 3000);
    EXPECT_TRUE(main->waitForFinished(1000));
    EXPECT_EQ(main->exitCode(), 0); // closed on the request, not killed
    EXPECT_FALSE(answers(kShield));
    // Nobody brings it back.
    QThread::msleep(7000);
    EXPECT_FALSE(answers(kMain));
    EXPECT_EQ(startsLogged().size(), 1);
}

TEST_F(Programs, WpkillKillsAStuckProgramWithinItsBound)
{
    qputenv("FAKEMAIN_STUCK", "1");
    QProcess *main = launch(dir.filePath("wirepenny"));
    ASSERT_TRUE(waitFor([] { return answers(kMain); }, 5000));
    qint64 ms = 0;
    EXPECT_EQ(
        run(QStringLiteral(WPKILL_PATH), {QStringLiteral("--wait"), QStringLiteral("1")}, &ms), 0);
    EXPECT_GE(ms, 1000);
    EXPECT_LT(ms, 1000 + Stopper::kKillWaitMs + 2000);
    EXPECT_TRUE(main->waitForFinished(1000));
    EXPECT_EQ(main->exitStatus(), QProcess::CrashExit);
}

TEST_F(Programs, AnotherHomesProgramIsLeftAlone)
{
    QProcess *main = launch(dir.filePath("wirepenny"));
    ASSERT_TRUE(waitFor([] { return answers(kMain); }, 5000));
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WIREPENNY_HOME"), dir.filePath("other-home"));
    other.setProcessEnvironment(env);
    other.start(QStringLiteral(WPKILL_PATH), {});
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_EQ(main->state(), QProcess::Running);
    EXPECT_TRUE(answers(kMain));
}

TEST_F(Programs, ASocketOfAnotherUserIsNotTrusted)
{
    const pid_t squatter = startForeignServer(InstanceChannel::serverName(kMain));
    if (squatter < 0)
        GTEST_SKIP() << "a listener of another user needs root";
    EXPECT_EQ(Stopper::stop(kMain, 500), Stopper::Outcome::NotRunning);
    EXPECT_EQ(run(QStringLiteral(WPKILL_PATH), {QStringLiteral("--wait"), QStringLiteral("1")}), 0);
    // Neither asked nor killed.
    EXPECT_EQ(::kill(squatter, 0), 0);
    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);
}

} // namespace
