#include "common/secondtick.h"
#include "shell/instancechannel.h"
#include "support/foreignserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/securebits.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
const QString kClass = QStringLiteral("TWirepennyTest");

// Runs the event loop until `done` holds or the time is up.
// The shared one-second beat made shorter for one test (the socket watch runs on every other
// beat).
class ShortBeat {
public:
    explicit ShortBeat(int ms) { SecondTicker::setBeatMs(ms); }
    ~ShortBeat() { SecondTicker::setBeatMs(1000); }
};

template <typename F> bool spinUntil(F done, int ms = 2000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct Received {
    QList<int> dials;
    int closes = 0;
    void watch(InstanceChannel &c)
    {
        QObject::connect(&c, &InstanceChannel::dialRequested, [this](int i) { dials << i; });
        QObject::connect(&c, &InstanceChannel::closeRequested, [this] { ++closes; });
    }
};

// Sends raw bytes, as a foreign or broken peer would.
void sendRaw(const QString &name, const QByteArray &bytes)
{
    QLocalSocket s;
    s.connectToServer(name);
    ASSERT_TRUE(s.waitForConnected(1000));
    s.write(bytes);
    s.waitForBytesWritten(1000);
    s.disconnectFromServer();
}

void stop(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}
} // namespace

TEST(ShellMessage, FormatAndParse)
{
    EXPECT_EQ(formatShellMessage({WM_DIAL_CONNECTION, 3}), QByteArray("0x401 3\n"));
    EXPECT_EQ(formatShellMessage({WM_CLOSE_REQUEST, 0}), QByteArray("0x403\n"));

    const struct {
        const char *line;
        std::optional<ShellMessage> expected;
    } cases[] = {
        {"0x401 3\n", ShellMessage{WM_DIAL_CONNECTION, 3}},
        {"1025 0", ShellMessage{WM_DIAL_CONNECTION, 0}},
        {"0X401 -2\r\n", ShellMessage{WM_DIAL_CONNECTION, -2}},
        {"0x403\n", ShellMessage{WM_CLOSE_REQUEST, 0}},
        {"0x401\n", std::nullopt},     // dial without an index
        {"0x401 x\n", std::nullopt},   // index not a number
        {"0x401 3 4\n", std::nullopt}, // trailing garbage
        {"0x403 1\n", std::nullopt},   // close takes no parameter
        {"0x402 1\n", std::nullopt},   // unknown message
        {"hello\n", std::nullopt},
        {"\n", std::nullopt},
        {"0x401 99999999999\n", std::nullopt}, // overflows an int
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseShellMessage(c.line), c.expected) << c.line;
}

TEST(InstanceChannel, NameIsPerUserAndHome)
{
    const QString a = InstanceChannel::serverName(kClass);
    EXPECT_TRUE(a.contains(kClass));
    EXPECT_EQ(a, InstanceChannel::serverName(kClass));
    const QByteArray old = qgetenv("WIREPENNY_HOME");
    qputenv("WIREPENNY_HOME", old + "-other");
    EXPECT_NE(a, InstanceChannel::serverName(kClass));
    qputenv("WIREPENNY_HOME", old);
}

TEST(InstanceChannel, SecondInstanceForwardsDialAndClose)
{
    InstanceChannel first(kClass);
    ASSERT_FALSE(InstanceChannel::isRunning(kClass));
    ASSERT_TRUE(first.listen());
    Received got;
    got.watch(first);

    InstanceChannel second(kClass);
    EXPECT_FALSE(second.listen()); // the first one answers
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(InstanceChannel::isRunning(kClass));

    EXPECT_TRUE(InstanceChannel::send(kClass, {WM_DIAL_CONNECTION, 3}));
    ASSERT_TRUE(spinUntil([&] { return !got.dials.isEmpty(); }));
    EXPECT_EQ(got.dials, QList<int>{3});

    EXPECT_TRUE(InstanceChannel::send(kClass, {WM_CLOSE_REQUEST, 0}));
    EXPECT_TRUE(spinUntil([&] { return got.closes == 1; }));
}

TEST(InstanceChannel, MalformedInputIsIgnored)
{
    InstanceChannel first(kClass);
    ASSERT_TRUE(first.listen());
    Received got;
    got.watch(first);

    sendRaw(first.name(), "garbage\n0x401\n0x401 1 2\n");
    sendRaw(first.name(), QByteArray(5000, 'x'));                // never a line end
    sendRaw(first.name(), QByteArray(100, '1') + "\n0x401 7\n"); // over-long line drops peer
    sendRaw(first.name(), "0x401 5");                            // no line end: incomplete
    // A well-formed message still arrives afterwards.
    EXPECT_TRUE(InstanceChannel::send(kClass, {WM_DIAL_CONNECTION, 2}));
    ASSERT_TRUE(spinUntil([&] { return !got.dials.isEmpty(); }));
    spinUntil([] { return false; }, 300); // let anything else that was queued arrive
    EXPECT_EQ(got.dials, QList<int>{2});
    EXPECT_EQ(got.closes, 0);
}

TEST(InstanceChannel, ALineWrittenInPiecesArrivesWholeAndTheListenerIsNamed)
{
    InstanceChannel first(kClass);
    ASSERT_TRUE(first.listen());
    Received got;
    got.watch(first);

    InstanceConnection connection(kClass, 1000);
    ASSERT_TRUE(connection.isConnected());
    EXPECT_EQ(connection.peerPid(), qint64(::getpid()));
    QLocalSocket s;
    s.connectToServer(first.name());
    ASSERT_TRUE(s.waitForConnected(1000));
    s.write("0x40");
    s.flush();
    spinUntil([] { return false; }, 100);
    EXPECT_TRUE(got.dials.isEmpty());
    s.write("1 4\n0x401 5\n0x4");
    s.flush();
    ASSERT_TRUE(spinUntil([&] { return got.dials.size() == 2; }));
    s.disconnectFromServer(); // the unfinished last line is dropped with the peer
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(got.dials, (QList<int>{4, 5}));
    EXPECT_EQ(got.closes, 0);
}

TEST(InstanceChannel, StaleSocketIsReplaced)
{
    // A crashed instance leaves its socket file behind with nobody listening.
    const QString name = InstanceChannel::serverName(kClass);
    QFile::remove(name);
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        ASSERT_LT(size_t(path.size()), sizeof(addr.sun_path));
        memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
        ::close(fd); // never listened: connecting is refused
    }
    ASSERT_TRUE(QFile::exists(name));
    EXPECT_FALSE(InstanceChannel::isRunning(kClass));
    EXPECT_FALSE(InstanceChannel::send(kClass, {WM_DIAL_CONNECTION, 1}));

    InstanceChannel fresh(kClass);
    ASSERT_TRUE(fresh.listen());
    EXPECT_TRUE(InstanceChannel::isRunning(kClass));
}

TEST(InstanceChannel, OnlyTheOwnerMayConnect)
{
    InstanceChannel first(kClass);
    ASSERT_TRUE(first.listen());
    QFile::Permissions p = QFile::permissions(first.name());
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST(InstanceChannel, AnotherUsersSocketDoesNotBlockTheStart)
{
    const QString name = InstanceChannel::serverName(kClass);
    ASSERT_FALSE(name.isEmpty());
    const pid_t squatter = startForeignServer(name);
    if (squatter < 0)
        GTEST_SKIP() << "needs root and the right to change identity";
    // It answers, but it is not one of ours: nobody is told anything, and the start goes on.
    EXPECT_FALSE(InstanceChannel::isRunning(kClass));
    EXPECT_FALSE(InstanceChannel::send(kClass, {WM_CLOSE_REQUEST, 0}));
    InstanceChannel first(kClass);
    EXPECT_TRUE(first.listen());
    EXPECT_TRUE(InstanceChannel::isRunning(kClass));
    stop(squatter);
}

TEST(InstanceChannel, IdlePeersAreDroppedAndFewAreServedAtOnce)
{
    InstanceChannel first(kClass);
    first.setPeerWaitMs(1500);
    ASSERT_TRUE(first.listen());
    Received got;
    got.watch(first);

    const int extra = 4;
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < InstanceChannel::kMaxPeers + extra; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(first.name());
        ASSERT_TRUE(idle.back()->waitForConnected(1000));
    }
    auto closed = [&idle] {
        int n = 0;
        for (const auto &s : idle)
            n += s->state() == QLocalSocket::UnconnectedState;
        return n;
    };
    // Those beyond the cap are turned away at once, the others once their time is up.
    ASSERT_TRUE(spinUntil([&] { return closed() >= extra; }, 1000));
    EXPECT_EQ(closed(), extra);
    EXPECT_TRUE(spinUntil([&] { return closed() == int(idle.size()); }, 4000));

    EXPECT_TRUE(InstanceChannel::send(kClass, {WM_DIAL_CONNECTION, 1}));
    ASSERT_TRUE(spinUntil([&] { return !got.dials.isEmpty(); }));
    EXPECT_EQ(got.dials, QList<int>{1});
}

TEST(InstanceChannel, LockKeepsASecondProgramOutWhileTheSocketIsGone)
{
    {
        const ShortBeat beat(50);
        InstanceChannel first(kClass);
        ASSERT_TRUE(first.listen());
        // A cleaner of the temporary folder takes the socket file away.
        ASSERT_TRUE(QFile::remove(first.name()));
        EXPECT_FALSE(InstanceChannel::isRunning(kClass, 200));
        EXPECT_TRUE(InstanceChannel::isLocked(kClass));
        InstanceChannel second(kClass);
        EXPECT_FALSE(second.listen());
        // The running one puts its socket back.
        EXPECT_TRUE(spinUntil([] { return InstanceChannel::isRunning(kClass, 100); }));
    }
    EXPECT_FALSE(InstanceChannel::isLocked(kClass));
}

TEST(InstanceChannel, ListensAgainAfterRunningOutOfDescriptors)
{
    const ShortBeat beat(150);
    InstanceChannel first(kClass);
    ASSERT_TRUE(first.listen());

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 1024);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const int base = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(base, 0);
    std::vector<int> filler;
    for (int fd; (fd = ::fcntl(base, F_DUPFD_CLOEXEC, 0)) >= 0;)
        filler.push_back(fd);
    ASSERT_FALSE(filler.empty());
    // One descriptor for the client; the server then has none left to accept it.
    ::close(filler.back());
    filler.pop_back();
    QLocalSocket client;
    client.connectToServer(first.name());
    const bool lost = spinUntil([&] { return !first.isListening(); }, 1000);
    client.abort();
    for (const int fd : filler)
        ::close(fd);
    ::close(base);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_TRUE(lost) << "the accept did not fail";

    // Meanwhile a second start still finds the first program by its lock...
    InstanceChannel second(kClass);
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(InstanceChannel::isLocked(kClass));
    // ...and soon by its socket again.
    EXPECT_TRUE(spinUntil([] { return InstanceChannel::isRunning(kClass, 100); }, 3000));
}
