/*
 * Tests the pppd backend against a shell script named pppd that sits first on PATH. SetUp builds a
 * temporary tree with that script, a peers folder, fake sysfs counters and a run folder, and
 * points the service at them through environment variables before it creates the service. Each
 * test writes control files into the fake folder (log, exit, stay, drop) to choose what the script
 * prints and how it ends, then checks the stateEvent and logLine signals collected in events and
 * log. A last test checks which backend CreateDialupService picks for each value of
 * WIREPENNY_DIALUP.
 */
#include "dialup/backendchoice.h"
#include "dialup/pppd/pppddialup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// pppd on a fake pppd: a script on PATH that prints real pppd log lines and ends with a chosen
// exit status (or stays up until SIGTERM, then exits 5 as pppd does).
namespace {
// The script stores its arguments in args, prints log when that file exists and exits with the
// number in exit, or 0 when there is none. With stay present it loops until drop appears, then
// prints a modem hangup and exits 16. A SIGTERM during the loop runs the trap once the current
// 0.05 s sleep ends. --version answers on stderr.
const char *const kFakePppd = R"(#!/bin/sh
if [ "$1" = "--version" ]; then echo "pppd version 2.4.9" >&2; exit 0; fi
echo "$@" > "$FAKE_PPPD_DIR/args"
[ -f "$FAKE_PPPD_DIR/log" ] && cat "$FAKE_PPPD_DIR/log"
if [ -f "$FAKE_PPPD_DIR/stay" ]; then
  trap 'echo "Terminating on signal 15."; exit 5' TERM
  n=0
  while [ ! -f "$FAKE_PPPD_DIR/drop" ]; do sleep 0.05; done
  echo "Modem hangup"
  exit 16
fi
exit $(cat "$FAKE_PPPD_DIR/exit" 2>/dev/null || echo 0)
)";

// A log that reaches online. The tests read its connect speed 115200 and its local and remote
// addresses back through statistics and addresses.
const char *const kOnlineLog = "CONNECT 115200\n"
                               "Serial connection established.\n"
                               "Using interface ppp0\n"
                               "Connect: ppp0 <--> /dev/ttyUSB0\n"
                               "PAP authentication succeeded\n"
                               "local  IP address 10.64.64.64\n"
                               "remote IP address 10.112.112.112\n";

// Pumps events for up to 20 ms and sleeps 5 ms per turn until done holds; returns false after ms
// milliseconds.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Creates the parent folders first. ASSERT_TRUE in a void helper returns only from the helper, so
// a failed open marks the test failed while the caller carries on.
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}
} // namespace

class PppdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fake = dir.filePath(QStringLiteral("fake"));
        QDir().mkpath(fake);
        writeFile(dir.filePath(QStringLiteral("bin/pppd")), kFakePppd);
        QFile::setPermissions(dir.filePath(QStringLiteral("bin/pppd")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The provider peer names a serial device and a chat line dialling *99#, which readEntry
        // is expected to turn into a modem entry with that number.
        writeFile(dir.filePath(QStringLiteral("peers/provider")),
                  "/dev/ttyUSB0\nconnect \"/usr/sbin/chat -v -f /etc/chatscripts/gprs -T *99#\"\n");
        writeFile(dir.filePath(QStringLiteral("peers/dsl")),
                  "plugin rp-pppoe.so nic-eth0\nuser me\n");
        // A .dpkg-old copy that entries() must leave out, since the phone book test expects only
        // dsl and provider.
        writeFile(dir.filePath(QStringLiteral("peers/provider.dpkg-old")), "/dev/ttyS0\n");
        // The ppp0 counters that statistics reports: 1500 bytes sent and 64000 received.
        writeFile(dir.filePath(QStringLiteral("sys/ppp0/statistics/tx_bytes")), "1500\n");
        writeFile(dir.filePath(QStringLiteral("sys/ppp0/statistics/rx_bytes")), "64000\n");
        QDir().mkpath(dir.filePath(QStringLiteral("run")));
        oldPath = qgetenv("PATH");
        // Putting the bin folder first makes the fake pppd win over any installed one; TearDown
        // puts oldPath back.
        qputenv("PATH", dir.filePath(QStringLiteral("bin")).toLocal8Bit() + ':' + oldPath);
        qputenv("WIREPENNY_PPP_PEERS", dir.filePath(QStringLiteral("peers")).toLocal8Bit());
        qputenv("WIREPENNY_PPP_RUN", dir.filePath(QStringLiteral("run")).toLocal8Bit());
        qputenv("WIREPENNY_SYS_CLASS_NET", dir.filePath(QStringLiteral("sys")).toLocal8Bit());
        qputenv("FAKE_PPPD_DIR", fake.toLocal8Bit());
        // The service is created only once every variable it depends on is set.
        service = std::make_unique<PppdDialupService>();
        QObject::connect(service.get(), &DialupService::stateEvent,
                         [this](const DialStateEvent &e) { events.push_back(e); });
        QObject::connect(service.get(), &DialupService::logLine,
                         [this](const QString &line) { log.append(line); });
    }

    void TearDown() override
    {
        // The service is destroyed before the environment is restored.
        service.reset();
        qputenv("PATH", oldPath);
        for (const char *name : {"WIREPENNY_PPP_PEERS", "WIREPENNY_PPP_RUN",
                                 "WIREPENNY_SYS_CLASS_NET", "FAKE_PPPD_DIR"})
            qunsetenv(name);
    }

    void script(const QByteArray &log, int exitStatus)
    {
        // Both files are overwritten, so each call fully replaces what the previous case set.
        writeFile(fake + QStringLiteral("/log"), log);
        writeFile(fake + QStringLiteral("/exit"), QByteArray::number(exitStatus));
    }

    // True when any collected event is an error whose number equals code.
    bool sawError(int code) const
    {
        for (const DialStateEvent &e : events)
            if (e.error && e.number == code)
                return true;
        return false;
    }

    QList<int> numbers() const
    {
        QList<int> out;
        for (const DialStateEvent &e : events)
            out.append(e.number);
        return out;
    }

    QTemporaryDir dir;
    QString fake;
    QByteArray oldPath;
    std::unique_ptr<PppdDialupService> service;
    std::vector<DialStateEvent> events;
    QStringList log;
};

TEST_F(PppdTest, PhoneBookFromThePeersFolder)
{
    EXPECT_EQ(service->backendName(), QStringLiteral("pppd"));
    // The version comes from what the fake prints on stderr for --version.
    EXPECT_EQ(service->description(), QStringLiteral("pppd 2.4.9"));
    EXPECT_TRUE(service->available());
    EXPECT_EQ(service->entries(), QStringList({QStringLiteral("dsl"), QStringLiteral("provider")}));
    DialupEntry e;
    ASSERT_TRUE(service->readEntry(QStringLiteral("provider"), &e));
    EXPECT_EQ(e.deviceType, QStringLiteral("modem"));
    EXPECT_EQ(e.localPhoneNumber, QStringLiteral("*99#"));
    EXPECT_FALSE(service->offersEntryEditor());
    EXPECT_FALSE(service->renameEntry(QStringLiteral("provider"), QStringLiteral("x")));
    EXPECT_FALSE(service->deleteEntry(QStringLiteral("provider")));
}

TEST_F(PppdTest, BusyIsReportedAndAbortOnIsNotBusy)
{
    struct Case {
        QByteArray log;
        int exitStatus;
        int error;
    };
    // Each case pairs a log and exit status with the one error expected. "abort on (BUSY)" lines
    // only set up chat and must not count as busy: "Failed (BUSY)" gives 676, "Failed (NO
    // CARRIER)" gives 679, abort lines alone with status 8 give 651, a CHAP failure with status 19
    // gives 691, and an empty log with status 16 gives 629.
    const Case cases[] = {
        {"abort on (BUSY)\nabort on (NO CARRIER)\nATDT*99#\nFailed (BUSY)\n", 8, 676},
        {"abort on (BUSY)\nFailed (NO CARRIER)\n", 8, 679},
        {"abort on (BUSY)\n", 8, 651},
        {"Serial connection established.\nCHAP authentication failed\n", 19, 691},
        {"", 16, 629},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that counting error events sees only this dial.
        events.clear();
        script(c.log, c.exitStatus);
        const DialStart start = service->dial(QStringLiteral("provider"));
        ASSERT_TRUE(start.ok());
        ASSERT_TRUE(waitFor([&] { return sawError(c.error); })) << c.log.constData();
        int errors = 0;
        for (const DialStateEvent &e : events)
            errors += e.error ? 1 : 0;
        // A failed dial must raise exactly one error event, and the last event's text must carry
        // the "[pppd: " tag.
        EXPECT_EQ(errors, 1) << c.log.constData();
        EXPECT_TRUE(events.back().text.contains(QStringLiteral("[pppd: ")));
        // Hanging up after a failed dial must still leave no active connection.
        service->hangUp(start.handle, false);
        EXPECT_TRUE(service->activeConnections().isEmpty());
    }
    // The peer is called by file from an overridden folder, never through a shell.
    QFile args(fake + QStringLiteral("/args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // args holds the last run's arguments: the peer file is passed by path, pppd stays in the
    // foreground and writes its log to stdout.
    EXPECT_EQ(args.readAll().trimmed(),
              "file " + dir.filePath(QStringLiteral("peers/provider")).toLocal8Bit() +
                  " nodetach logfd 1");
}

TEST_F(PppdTest, OnlineFromTheLogThenOurHangUpIsNoFailure)
{
    script(kOnlineLog, 0);
    writeFile(fake + QStringLiteral("/stay"), "1");
    const DialStart start = service->dial(QStringLiteral("provider"));
    ASSERT_TRUE(start.ok());
    // The state is polled directly, then the events are awaited on their own, because the
    // Connected signal can arrive after state() already says so.
    ASSERT_TRUE(waitFor([&] { return service->state(start.handle).state == RasState::Connected; }));
    waitFor([&] { return numbers().contains(RasState::Connected); });
    // The expected order of states, read from the log: port opened, device connected,
    // authenticated, connected.
    EXPECT_EQ(numbers(), QList<int>({RasState::OpenPort, RasState::DeviceConnected,
                                     RasState::Authenticated, RasState::Connected}));
    LinkAddresses a;
    ASSERT_TRUE(service->addresses(start.handle, &a));
    EXPECT_EQ(a.client, QStringLiteral("10.64.64.64"));
    EXPECT_EQ(a.server, QStringLiteral("10.112.112.112"));
    LinkStatistics st;
    ASSERT_TRUE(service->statistics(start.handle, &st));
    // The speed comes from the CONNECT line and the byte counts from the fake sysfs files.
    EXPECT_EQ(st.connectSpeed, 115200u);
    EXPECT_EQ(st.bytesSent, 1500u);
    EXPECT_EQ(st.bytesReceived, 64000u);
    ASSERT_EQ(service->activeConnections().size(), 1);
    EXPECT_EQ(service->activeConnections().first().entryName, QStringLiteral("provider"));

    // Cleared so that only the events after this hang-up are checked: the SIGTERM exit with status
    // 5 must give HangUp events and no error. The 300 ms wait is not checked, so no events at all
    // also passes.
    events.clear();
    EXPECT_TRUE(service->hangUp(start.handle, true));
    EXPECT_TRUE(service->activeConnections().isEmpty());
    waitFor([&] { return !events.empty(); }, 300);
    for (const DialStateEvent &e : events) {
        EXPECT_FALSE(e.error);
        EXPECT_EQ(e.kind, DialEventKind::HangUp);
    }
}

TEST_F(PppdTest, ModemHangUpWhileOnlineEndsTheLink)
{
    script(kOnlineLog, 0);
    writeFile(fake + QStringLiteral("/stay"), "1");
    const DialStart start = service->dial(QStringLiteral("provider"));
    ASSERT_TRUE(waitFor([&] { return service->state(start.handle).state == RasState::Connected; }));
    // drop makes the script print "Modem hangup" and exit 16. Once online, that must end the link
    // as a lost line, without RemoteDisconnected, with Disconnected as the last event.
    writeFile(fake + QStringLiteral("/drop"), "1");
    ASSERT_TRUE(waitFor([&] { return service->activeConnections().isEmpty(); }));
    EXPECT_FALSE(sawError(RasError::RemoteDisconnected)); // online: a lost line, not a failed dial
    EXPECT_EQ(events.back().number, RasState::Disconnected);
}

TEST_F(PppdTest, OutsideGroupDipTheUserIsToldWhy)
{
    // Without the execute bit pppd cannot start. A new service on this tree must refuse the dial
    // at once with DeviceInUse and a notice that mentions adduser and dip.
    QFile::setPermissions(dir.filePath(QStringLiteral("bin/pppd")),
                          QFile::ReadOwner | QFile::WriteOwner);
    PppdDialupService locked;
    const DialStart start = locked.dial(QStringLiteral("provider"));
    EXPECT_EQ(start.error, RasError::DeviceInUse);
    EXPECT_TRUE(locked.notice().contains(QStringLiteral("adduser")));
    EXPECT_TRUE(locked.notice().contains(QStringLiteral("dip")));

    // pppd's own refusal (exit 3) says the same.
    QFile::setPermissions(dir.filePath(QStringLiteral("bin/pppd")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Exit status 3 with the must-be-root line gives the same error, but as an event, and the
    // notice also goes out through logLine.
    script("pppd: must be root to run pppd, since it is not setuid-root\n", 3);
    const DialStart second = service->dial(QStringLiteral("provider"));
    ASSERT_TRUE(waitFor([&] { return sawError(RasError::DeviceInUse); }));
    EXPECT_TRUE(service->notice().contains(QStringLiteral("adduser")));
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("adduser")));
    service->hangUp(second.handle, false);
}

TEST_F(PppdTest, PppdStartedElsewhereIsAdoptedAndHungUp)
{
    script(kOnlineLog, 0);
    writeFile(fake + QStringLiteral("/stay"), "1");
    QProcess outside;
    // This pppd is started by the test, not by the service. The pid file in run, holding the pid
    // and then the interface, is how the service is expected to find it. The sleep gives the
    // script time to start, without pumping events.
    outside.start(dir.filePath(QStringLiteral("bin/pppd")),
                  {QStringLiteral("call"), QStringLiteral("provider"), QStringLiteral("nodetach")});
    ASSERT_TRUE(outside.waitForStarted());
    writeFile(dir.filePath(QStringLiteral("run/ppp0.pid")),
              QByteArray::number(outside.processId()) + "\nppp0\n");
    QThread::msleep(100);

    const QList<ActiveConnection> active = service->activeConnections();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active.first().entryName, QStringLiteral("provider"));
    EXPECT_EQ(service->state(active.first().handle).state, RasState::Connected);
    LinkStatistics st;
    ASSERT_TRUE(service->statistics(active.first().handle, &st));
    EXPECT_EQ(st.bytesReceived, 64000u);

    // Exit code 5 proves the fake's SIGTERM trap ran, so the adopted process was ended by signal
    // 15 within the two-second limit.
    EXPECT_TRUE(service->hangUp(active.first().handle, false, 2000));
    EXPECT_TRUE(outside.waitForFinished(2000));
    EXPECT_EQ(outside.exitCode(), 5);
}

TEST(DialupChoice, NamedAndUnknownBackends)
{
    struct Case {
        const char *wanted;
        const char *backend;
    };
    // "sim" names the simulator as well, and any unknown name falls back to it.
    const Case cases[] = {{"sim", "simulator"},
                          {"simulator", "simulator"},
                          {"nonsense", "simulator"},
                          {"pppd", "pppd"}};
    for (const Case &c : cases) {
        qputenv("WIREPENNY_DIALUP", c.wanted);
        const auto service = CreateDialupService(false);
        EXPECT_EQ(service->backendName(), QLatin1String(c.backend)) << c.wanted;
    }
    qputenv("WIREPENNY_DIALUP", "sim");
}
