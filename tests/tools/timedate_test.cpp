// Setting the system clock through the clock service, with a time server on loopback.
#include "fakesntp.h"
#include "timedatemock.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
using timedatemock::Mock;

// Each test gets its own fake time server and mock service. The private bus is shared by the whole
// suite.
class ClockSetting : public ::testing::Test {
protected:
    // Started once because each test's mock and the command-line child processes all connect to
    // this one bus address. SetUp uses the result to skip.
    static void SetUpTestSuite() { s_bus = timedatemock::startBus(); }

    void SetUp() override
    {
        if (!s_bus)
            GTEST_SKIP() << "dbus-daemon or python3-dbusmock missing";
        // The server reports a time 4e9 ns ahead of ours, so the tests expect a relative SetTime
        // of about +4 s, which is 4000000 usec.
        server.offsetNs = 4 * 1000000000LL; // our clock is 4 s behind
    }

    // Asks the server, then sets the clock; true when the clock was set.
    bool requestAndSet(ClockSynchronizer &clock)
    {
        // The spy exists before requestTime is called, so an emission that happens during the call
        // is still caught.
        QSignalSpy got(&clock, &ClockSynchronizer::requestFinished);
        clock.requestTime(server.address(), false);
        // These are EXPECTs, not ASSERTs, so the helper still reaches its return value and the
        // caller can report the status text.
        EXPECT_TRUE(WaitFor([&] { return !got.isEmpty(); }));
        EXPECT_TRUE(clock.timeReceived()) << clock.status().toStdString();
        QSignalSpy done(&clock, &ClockSynchronizer::synchronizeFinished);
        clock.synchronize();
        // Exit is expected to be blocked right after synchronize() returns, so the setting
        // finishes later. It must be released once synchronizeFinished has arrived.
        EXPECT_TRUE(clock.exitBlocked());
        EXPECT_TRUE(WaitFor([&] { return !done.isEmpty(); }, 10000));
        EXPECT_FALSE(clock.exitBlocked());
        // The first argument of the first synchronizeFinished is the success flag. An empty spy
        // after a timeout counts as false.
        return !done.isEmpty() && done.first().first().toBool();
    }

    // Checks one recorded call "usec relative interactive". For example, "4000000 1 1" is +4.0 s,
    // relative, interactive. The 0.1 s tolerance absorbs the delay between measuring the offset
    // and setting the clock.
    static void expectRelativeMove(const QString &call, double seconds, bool interactive)
    {
        const QStringList parts = call.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 3) << call.toStdString();
        EXPECT_NEAR(parts[0].toDouble() / 1e6, seconds, 0.1);
        EXPECT_EQ(parts[1], QStringLiteral("1")); // relative
        EXPECT_EQ(parts[2], interactive ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Inline static, so no definition outside the class is needed. It stays false until
    // SetUpTestSuite succeeds.
    static inline bool s_bus = false;
    FakeSntpServer server;
    Mock mock;
};

// With NTP off, the consent callback must not run. Exactly one clockSet and one interactive
// relative move of +4 s are expected.
TEST_F(ClockSetting, WithoutNtpTheClockMovesOnceByTheOffset)
{
    ASSERT_TRUE(mock.start(false));
    ClockSynchronizer clock;
    QSignalSpy set(&clock, &ClockSynchronizer::clockSet);
    bool asked = false;
    // The assignment inside return both records the call and answers yes, so a wrong question
    // would be seen by the EXPECT below.
    clock.confirmDisableNtp = [&] { return asked = true; };
    ASSERT_TRUE(requestAndSet(clock)) << clock.status().toStdString();
    EXPECT_FALSE(asked);
    EXPECT_EQ(set.size(), 1);
    EXPECT_EQ(clock.status(), QStringLiteral("The local time has been corrected."));
    const QStringList calls = mock.setTimeCalls();
    ASSERT_EQ(calls.size(), 1);
    expectRelativeMove(calls.first(), 4.0, true);
}

TEST_F(ClockSetting, WithNtpOnNothingChangesWithoutConsent)
{
    ASSERT_TRUE(mock.start(true));
    ClockSynchronizer clock;
    int asked = 0;
    // The comma operator counts the question and then answers no.
    clock.confirmDisableNtp = [&] { return ++asked, false; };
    // A refusal makes synchronizeFinished report false before SetTime is reached. NTP stays on in
    // the mock.
    EXPECT_FALSE(requestAndSet(clock));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(mock.ntp());
    EXPECT_TRUE(mock.setTimeCalls().isEmpty());
    EXPECT_EQ(clock.status(), QStringLiteral("The clock was not changed."));

    // With consent: automatic synchronization off, then the clock set.
    clock.confirmDisableNtp = [] { return true; };
    QSignalSpy done(&clock, &ClockSynchronizer::synchronizeFinished);
    // The answer from the earlier request is reused. No new request is made before this
    // synchronize.
    clock.synchronize();
    ASSERT_TRUE(WaitFor([&] { return !done.isEmpty(); }, 10000));
    EXPECT_TRUE(done.first().first().toBool()) << clock.status().toStdString();
    EXPECT_FALSE(mock.ntp());
    const QStringList calls = mock.setTimeCalls();
    ASSERT_EQ(calls.size(), 1);
    expectRelativeMove(calls.first(), 4.0, true);
}

// In automatic mode, requestTime with true goes on to synchronize by itself and never asks. It
// declines while NTP is on. After a restart of the mock with NTP off, the same object sets the
// clock without the interactive flag.
TEST_F(ClockSetting, AutomaticModeLeavesAClockTheSystemKeepsAndSetsAnOtherOneAtOnce)
{
    ASSERT_TRUE(mock.start(true));
    ClockSynchronizer clock;
    clock.confirmDisableNtp = [] { return true; }; // never asked in automatic mode
    QSignalSpy done(&clock, &ClockSynchronizer::synchronizeFinished);
    clock.requestTime(server.address(), true);
    ASSERT_TRUE(WaitFor([&] { return !done.isEmpty(); }, 10000));
    EXPECT_FALSE(done.first().first().toBool());
    EXPECT_TRUE(mock.ntp());
    EXPECT_TRUE(mock.setTimeCalls().isEmpty());
    EXPECT_TRUE(clock.status().contains(QStringLiteral("automatic time synchronization")));
    // stop waits for the name to disappear, so the next start's registration check sees the new
    // process.
    mock.stop();

    ASSERT_TRUE(mock.start(false));
    // Old emissions are cleared so that first() is the second run's result.
    done.clear();
    QSignalSpy set(&clock, &ClockSynchronizer::clockSet);
    clock.requestTime(server.address(), true);
    ASSERT_TRUE(WaitFor([&] { return !done.isEmpty(); }, 10000));
    EXPECT_TRUE(done.first().first().toBool()) << clock.status().toStdString();
    EXPECT_EQ(set.size(), 1);
    const QStringList calls = mock.setTimeCalls();
    ASSERT_EQ(calls.size(), 1);
    expectRelativeMove(calls.first(), 4.0, false);
}

// No mock is started here, so nothing owns the service name. The status text must name the
// service.
TEST_F(ClockSetting, AMissingServiceIsSaid)
{
    ClockSynchronizer clock;
    EXPECT_FALSE(requestAndSet(clock));
    EXPECT_TRUE(clock.status().contains(QStringLiteral("timedate1")))
        << clock.status().toStdString();
}

// Result of one command-line run. status stays -1 when the process did not start, did not finish
// in time, or crashed.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the built command-line tool's clock subcommand with DBUS_SYSTEM_BUS_ADDRESS pointing at the
// private bus, so the tool talks to the mock.
CliRun runCli(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), timedatemock::address());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(WIREPENNY_CLI_EXE), QStringList{QStringLiteral("clock")} + args);
    CliRun r;
    // Allows up to 30 s. On a start failure or a timeout the process is killed and the default
    // result is returned.
    if (!p.waitForStarted() || !WaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash also maps to -1, so it cannot pass for exit code 0 or 1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Without --disable-ntp the tool prints the offset, says on stderr that nothing changed, and exits
// 1. With the flag it turns NTP off and makes one interactive relative move.
TEST_F(ClockSetting, CliSyncNeedsLeaveToTurnAutomaticSynchronizationOff)
{
    ASSERT_TRUE(mock.start(true));
    CliRun r = runCli({QStringLiteral("sync"), server.address()});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("offset +4.0"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("not changed"))) << r.err.toStdString();
    EXPECT_TRUE(mock.ntp());
    EXPECT_TRUE(mock.setTimeCalls().isEmpty());

    r = runCli({QStringLiteral("sync"), server.address(), QStringLiteral("--disable-ntp")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(mock.ntp());
    const QStringList calls = mock.setTimeCalls();
    ASSERT_EQ(calls.size(), 1);
    expectRelativeMove(calls.first(), 4.0, true);
}
} // namespace
