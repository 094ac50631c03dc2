/*
 * Tests the simulator's control socket end to end: RunSimCommand plays the command-line client and
 * the SimulatedDialupService in the test serves it. The client call blocks while the server needs
 * this thread's event loop, so runClient runs the client on a second thread and pumps events until
 * it finishes. The checks cover a missing server, the socket's permissions, the up, traffic, drop
 * and list commands, an unknown command, a second simulator failing to take the socket, and a
 * stale socket file being replaced.
 */
#include "dialup/simulated/simcontrol.h"
#include "dialup/simulated/simulateddialup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct ClientRun {
    // Starts at -1 so that a run that never set a code is visible.
    int rc = -1;
    QString out;
    QString err;
};

// The client blocks on its socket, so it runs on its own thread while this one serves.
ClientRun runClient(const QStringList &args)
{
    ClientRun r;
    std::atomic<bool> done{false};
    // Only the client thread writes r until done is set. join comes before r is returned, so the
    // captured references stay valid.
    std::thread client([&] {
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        r.rc = RunSimCommand(args, out, err);
        done = true;
    });
    // Without pumping events here the server could not answer, and the client would wait on its
    // socket.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    return r;
}

TEST(SimControl, CommandsOverTheSocket)
{
    QTemporaryDir dir;
    SimulatedDialupService sim(dir.filePath(QStringLiteral("pb.dat")));

    // Nobody listening yet.
    ClientRun r = runClient({QStringLiteral("list")});
    // With no server listening, the client exits with 2 and writes a message to err.
    EXPECT_EQ(r.rc, 2);
    EXPECT_FALSE(r.err.isEmpty());

    ASSERT_TRUE(sim.startControlServer());
    const QString path = sim.controlServer()->socketPath();
    const QFileInfo socket(path);
    // The socket file must grant no read or write to group or others.
    EXPECT_EQ(socket.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                      QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions{});

    r = runClient({QStringLiteral("up"), QStringLiteral("Demo ISP")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Demo ISP is up\n"));
    ASSERT_EQ(sim.activeConnections().size(), 1);

    r = runClient({QStringLiteral("traffic"), QStringLiteral("Demo ISP"), QStringLiteral("5000"),
                   QStringLiteral("300")});
    EXPECT_EQ(r.rc, 0);
    r = runClient({QStringLiteral("drop"), QStringLiteral("Demo ISP")});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(sim.activeConnections().isEmpty());

    r = runClient({QStringLiteral("hello"), QStringLiteral("there")});
    // An unknown command gives exit code 1, nothing on out and exactly one line on err.
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("unknown sim command")));

    // A second simulator on the same settings folder does not take the socket away.
    SimulatedDialupService other(dir.filePath(QStringLiteral("pb2.dat")));
    EXPECT_FALSE(other.startControlServer());
    r = runClient({QStringLiteral("list")});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Demo ISP\t")));
}

TEST(SimControl, StaleSocketIsReplaced)
{
    QTemporaryDir dir;
    {
        // The first server ends when this block closes.
        SimulatedDialupService first(dir.filePath(QStringLiteral("pb.dat")));
        ASSERT_TRUE(first.startControlServer());
    }
    // A socket file left behind by a program that ended (QLocalServer removes its own, so
    // make one by hand).
    const QString path = SimControlSocketPath();
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SimulatedDialupService second(dir.filePath(QStringLiteral("pb.dat")));
    EXPECT_TRUE(second.startControlServer());
    EXPECT_EQ(runClient({QStringLiteral("list")}).rc, 0);
}

} // namespace
