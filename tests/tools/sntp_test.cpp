// SNTP: the packet, the exchange against a time server on loopback, and the command line.
#include "fakesntp.h"
#include "tools/sntppacket.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Nanoseconds per second.
constexpr qint64 kSecond = 1000000000LL;
// 2036-02-07 06:28:16 UTC: NTP seconds wrap to 0 here.
constexpr qint64 kEraOneUnix = 2085978496LL;

// Whole seconds and a 32-bit binary fraction, so 100.5 becomes {100, 2147483648}.
NtpTime seconds(double s)
{
    const double whole = std::floor(s);
    return {quint32(whole), quint32(std::llround((s - whole) * 4294967296.0))};
}

TEST(SntpPacket, OffsetAndDelayOfTheWorkedExample)
{
    // With t1=100, t2=100.5, t3=100.6, t4=101: offset ((t2-t1)+(t3-t4))/2 = (0.5-0.4)/2 = 0.05,
    // and delay (t4-t1)-(t3-t2) = 1.0-0.1 = 0.9.
    const SntpMeasurement m =
        Measure(seconds(100.0), seconds(100.5), seconds(100.6), seconds(101.0));
    EXPECT_NEAR(m.offset, 0.05, 1e-9);
    EXPECT_NEAR(m.delay, 0.9, 1e-9);
}

TEST(SntpPacket, TimestampsAcrossTheEraBoundary)
{
    // Round trips near the wrap, each read back near the local clock.
    for (const qint64 unixSeconds : {kEraOneUnix - 1, kEraOneUnix, kEraOneUnix + 1, 1700000000LL,
                                     kEraOneUnix + 3 * 365 * 86400LL}) {
        // The 0.25 s fraction is exactly a quarter of 2^32, so the round trip can match to within
        // a nanosecond.
        const qint64 ns = unixSeconds * kSecond + 250000000;
        const NtpTime t = NtpTime::fromUnixNs(ns);
        // toUnixNs gets a local reading 1000 s later and must pick the era that puts the result
        // next to it, on both sides of the wrap too.
        EXPECT_NEAR(double(t.toUnixNs(ns + 1000 * kSecond) - ns), 0.0, 1.0) << unixSeconds;
    }
    // At the wrap the 32-bit seconds field is 0; one second before, it holds its maximum.
    EXPECT_EQ(NtpTime::fromUnixNs(kEraOneUnix * kSecond).seconds, 0u);
    EXPECT_EQ(NtpTime::fromUnixNs(kEraOneUnix * kSecond - kSecond).seconds, 0xffffffffu);
    // The request goes out just before the wrap, the server answers just after it.
    const qint64 t1 = (kEraOneUnix - 1) * kSecond;
    // t1 and t4 fall before the wrap, t2 and t3 after: offset (3 + (3.1 - 0.2))/2 = 2.95 and delay
    // 0.2 - 0.1 = 0.1, so the formula must survive the seconds field restarting at 0.
    const SntpMeasurement m =
        Measure(NtpTime::fromUnixNs(t1), NtpTime::fromUnixNs(t1 + 3 * kSecond),
                NtpTime::fromUnixNs(t1 + 3 * kSecond + kSecond / 10),
                NtpTime::fromUnixNs(t1 + kSecond / 5));
    EXPECT_NEAR(m.offset, 2.95, 1e-6);
    EXPECT_NEAR(m.delay, 0.1, 1e-6);
}

TEST(SntpPacket, RequestCarriesVersionFourAndOurTransmitTime)
{
    const NtpTime t1{0x12345678u, 0x9abcdef0u};
    const QByteArray r = SntpPacket::request(t1);
    ASSERT_EQ(r.size(), 48);
    // The first byte packs leap indicator, version and mode: 0x23 is 00 100 011, leap 0, version
    // 4, mode 3 (client).
    EXPECT_EQ(uchar(r[0]), 0x23);
    // Bytes 40 to 47 carry the transmit timestamp big-endian, seconds then fraction.
    EXPECT_EQ(r.mid(40, 8), QByteArray::fromHex("123456789abcdef0"));
    EXPECT_EQ(r.mid(1, 39), QByteArray(39, '\0'));
}

TEST(SntpPacket, ChecksOfAnAnswer)
{
    const NtpTime t1{1000, 2000};
    QByteArray good(48, '\0');
    good[0] = char(0x24); // LI 0, version 4, server
    good[1] = 2;
    // The originate field at byte 24 holds t1; receive (32) and transmit (40) get non-zero times.
    FakeSntpServer::put(good, 24, t1);
    FakeSntpServer::put(good, 32, NtpTime{1001, 0});
    FakeSntpServer::put(good, 40, NtpTime{1001, 5});

    struct Case {
        const char *name;
        std::function<void(QByteArray &)> spoil;
        SntpPacket::Fault fault;
    };
    // Version 3 (0x1c) is accepted and version 6 (0x34) refused; 0x23 is client mode; p[31]
    // changes the last byte of the originate field; stratum 0 with leap 3 reports kiss of death
    // first, while 0xe4 alone is leap 3, version 4, server mode.
    const Case cases[] = {
        {"valid", [](QByteArray &) {}, SntpPacket::Fault::None},
        {"version 3", [](QByteArray &p) { p[0] = char(0x1c); }, SntpPacket::Fault::None},
        {"short", [](QByteArray &p) { p.chop(1); }, SntpPacket::Fault::TooShort},
        {"client mode", [](QByteArray &p) { p[0] = char(0x23); }, SntpPacket::Fault::NotServerMode},
        {"version 6", [](QByteArray &p) { p[0] = char(0x34); }, SntpPacket::Fault::BadVersion},
        {"wrong originate", [](QByteArray &p) { p[31] = 1; }, SntpPacket::Fault::WrongOriginate},
        {"stratum 0", [](QByteArray &p) { p[1] = 0; }, SntpPacket::Fault::KissOfDeath},
        {"kiss with LI 3",
         [](QByteArray &p) {
             p[0] = char(0xe4);
             p[1] = 0;
         },
         SntpPacket::Fault::KissOfDeath},
        {"stratum 16", [](QByteArray &p) { p[1] = 16; }, SntpPacket::Fault::BadStratum},
        {"LI 3", [](QByteArray &p) { p[0] = char(0xe4); }, SntpPacket::Fault::Unsynchronized},
        {"zero transmit", [](QByteArray &p) { p.replace(40, 8, QByteArray(8, '\0')); },
         SntpPacket::Fault::ZeroTransmit},
    };
    for (const Case &c : cases) {
        QByteArray p = good;
        c.spoil(p);
        SntpPacket packet;
        packet.parse(p.constData(), p.size());
        // check compares the originate field with the transmit time of the request, t1.
        EXPECT_EQ(packet.check(t1), c.fault) << c.name;
    }
    QByteArray kiss = good;
    kiss[1] = 0;
    // A kiss-of-death packet carries its code as four ASCII letters in the reference identifier,
    // bytes 12 to 15.
    kiss.replace(12, 4, "RATE");
    SntpPacket packet;
    packet.parse(kiss.constData(), kiss.size());
    EXPECT_EQ(packet.kissCode(), QStringLiteral("RATE"));
}

TEST(ClockServer, NamesPortsAndAddresses)
{
    struct Case {
        const char *text;
        const char *host; // null: refused
        quint16 port;
    };
    // No port gives 123; outer spaces are trimmed; an IPv6 address may stand bare or in brackets;
    // port 0, 65536, an empty or non-numeric port, an unclosed bracket, text after it and a space
    // in the name are refused.
    const Case cases[] = {
        {"pool.ntp.org", "pool.ntp.org", 123},
        {" time.example:1234 ", "time.example", 1234},
        {"[::1]:4123", "::1", 4123},
        {"[2001:db8::1]", "2001:db8::1", 123},
        {"2001:db8::1", "2001:db8::1", 123},
        {"", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:65536", nullptr, 0},
        {"host:", nullptr, 0},
        {"host:12x", nullptr, 0},
        {"[::1", nullptr, 0},
        {"[::1]x", nullptr, 0},
        {"two words", nullptr, 0},
    };
    for (const Case &c : cases) {
        ClockSynchronizer::Endpoint e;
        // A non-empty error text means refusal; an empty one means e was filled.
        const QString error = ClockSynchronizer::parseServer(QString::fromUtf8(c.text), &e);
        if (!c.host) {
            EXPECT_FALSE(error.isEmpty()) << c.text;
            continue;
        }
        EXPECT_TRUE(error.isEmpty()) << c.text << " " << error.toStdString();
        EXPECT_EQ(e.host, QString::fromUtf8(c.host));
        EXPECT_EQ(e.port, c.port);
    }
}

// Fixture with one fake SNTP server on loopback, configured per test through its fields.
class ClockExchange : public ::testing::Test {
protected:
    // Requests the time and waits for requestFinished, returning its first argument, the success
    // flag.
    bool run(ClockSynchronizer &clock, const QString &server)
    {
        // The spy exists before the request, so a request that ends at once is still seen.
        QSignalSpy finished(&clock, &ClockSynchronizer::requestFinished);
        clock.requestTime(server, false);
        // Right after requestTime the request is either pending and blocking exit, or already
        // over.
        EXPECT_TRUE(clock.exitBlocked() || !clock.busy());
        if (!WaitFor([&] { return !finished.isEmpty(); }))
            return false;
        return finished.first().first().toBool();
    }
    FakeSntpServer server;
};

TEST_F(ClockExchange, OffsetOfTheServerAndTheNetworksRoundTripNotItsHoldTime)
{
    server.offsetNs = 2500 * 1000000LL;
    // With offset 2.5 s, network delay d and a 1 s hold: t2 = t1 + d/2 + 2.5, t3 = t2 + 1, t4 = t1
    // + d + 1, so the offset comes out 2.5 and the delay d, the hold dropping out of both.
    server.holdMs = 1000; // far above a loopback round trip, even on a loaded machine
    ClockSynchronizer clock;
    clock.requestTime(server.address(), false);
    EXPECT_TRUE(clock.busy());
    EXPECT_TRUE(clock.exitBlocked());
    QSignalSpy finished(&clock, &ClockSynchronizer::requestFinished);
    ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }));
    EXPECT_TRUE(finished.first().first().toBool()) << clock.status().toStdString();
    EXPECT_NEAR(clock.offset(), 2.5, 0.25);
    EXPECT_LT(clock.delay(), 0.5);
    EXPECT_EQ(clock.stratum(), 2);
    EXPECT_FALSE(clock.exitBlocked());
    EXPECT_TRUE(clock.timeReceived());
    EXPECT_EQ(clock.status(), QStringLiteral("Time has been received."));
    // The request: version 4 client, our transmit time written.
    ASSERT_EQ(server.lastRequest.size(), 48);
    EXPECT_EQ(uchar(server.lastRequest[0]), 0x23);
    EXPECT_NE(server.lastRequest.mid(40, 8), QByteArray(8, '\0'));
    // The server's time runs on: later it is still 2.5 s ahead of ours.
    QThread::msleep(50);
    // serverUtcNs keeps following the server's clock after the exchange, still about 2.5 s ahead
    // 50 ms later.
    EXPECT_NEAR(double(clock.serverUtcNs() - ClockSynchronizer::systemUtcNs()) / kSecond, 2.5,
                0.25);
    // correctionUs gives the same offset in microseconds.
    EXPECT_NEAR(double(clock.correctionUs()) / 1e6, 2.5, 0.25);
}

TEST_F(ClockExchange, AForgedReplyFromAnotherPortDoesNotWin)
{
    server.offsetNs = -kSecond;
    server.holdMs = 100;
    // The fake first answers from another port; that reply is dropped and counted, and the real
    // one sets the offset to -1 s.
    server.forgeFirst = true;
    ClockSynchronizer clock;
    ASSERT_TRUE(run(clock, server.address())) << clock.status().toStdString();
    EXPECT_NEAR(clock.offset(), -1.0, 0.25);
    EXPECT_EQ(clock.droppedReplies(), 1);
}

TEST_F(ClockExchange, FaultyRepliesAreDroppedAndTheWaitEndsAtTheTimeOut)
{
    struct Case {
        const char *name;
        std::function<void(FakeSntpServer &)> setUp;
        const char *reason;
    };
    const Case cases[] = {
        {"wrong originate", [](FakeSntpServer &s) { s.shape = [](QByteArray &p) { p[31] ^= 1; }; },
         "not an answer to our request"},
        {"zero transmit",
         [](FakeSntpServer &s) {
             s.shape = [](QByteArray &p) { p.replace(40, 8, QByteArray(8, '\0')); };
         },
         "no transmit time"},
        {"LI 3", [](FakeSntpServer &s) { s.leap = 3; }, "server clock not synchronized"},
        {"client mode", [](FakeSntpServer &s) { s.mode = 3; }, "not a server reply"},
    };
    for (const Case &c : cases) {
        FakeSntpServer bad;
        c.setUp(bad);
        ClockSynchronizer clock;
        // With the timer driven by hand, each timeoutTick stands for a second: nine leave the
        // request open and the tenth ends it at the 10 s time-out.
        clock.setTimerByHand(true);
        clock.requestTime(bad.address(), false);
        // Waits until the faulty reply has arrived and been dropped before ticking.
        ASSERT_TRUE(WaitFor([&] { return clock.droppedReplies() == 1; })) << c.name;
        for (int i = 0; i < 9; ++i)
            clock.timeoutTick();
        EXPECT_TRUE(clock.busy()) << c.name;
        clock.timeoutTick();
        EXPECT_FALSE(clock.busy());
        EXPECT_TRUE(clock.error());
        EXPECT_FALSE(clock.timeReceived());
        // The status names the time-out, the dropped count and why the reply was dropped.
        EXPECT_TRUE(clock.status().startsWith(
            QStringLiteral("Server timeout [10 sec.] 1 reply was dropped: ")))
            << clock.status().toStdString();
        EXPECT_TRUE(clock.status().contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << clock.status().toStdString();
    }
}

TEST_F(ClockExchange, AKissOfDeathEndsTheRequestWithItsCode)
{
    server.stratum = 0;
    // Stratum 0 with DENY in the reference identifier ends the request as an error that quotes the
    // code.
    server.shape = [](QByteArray &p) { p.replace(12, 4, "DENY"); };
    ClockSynchronizer clock;
    EXPECT_FALSE(run(clock, server.address()));
    EXPECT_TRUE(clock.error());
    EXPECT_TRUE(clock.status().contains(QStringLiteral("DENY"))) << clock.status().toStdString();
}

TEST_F(ClockExchange, ASilentServerEndsAtTheTimeOutAndCancelAborts)
{
    server.silent = true;
    ClockSynchronizer clock;
    clock.setTimerByHand(true);
    clock.requestTime(server.address(), false);
    // Ticks start only once the server holds the request, so all ten count from the send.
    ASSERT_TRUE(WaitFor([&] { return server.requests == 1; }));
    for (int i = 0; i < 9; ++i)
        clock.timeoutTick();
    EXPECT_TRUE(clock.exitBlocked());
    clock.timeoutTick();
    EXPECT_FALSE(clock.exitBlocked());
    EXPECT_EQ(clock.status(), QStringLiteral("Server timeout [10 sec.]"));

    // cancel returns true for the open request and false when nothing is pending.
    clock.requestTime(server.address(), false);
    EXPECT_TRUE(clock.cancel());
    EXPECT_FALSE(clock.exitBlocked());
    EXPECT_EQ(clock.status(), QStringLiteral("Synchronize aborted"));
    EXPECT_FALSE(clock.cancel());
    // Before any answer, Synchronize only prompts.
    clock.synchronize();
    EXPECT_EQ(clock.status(), QStringLiteral("Please press first \"Request time\" button."));
    EXPECT_FALSE(clock.settingClock());
}

TEST_F(ClockExchange, TheNextEraGivesTheRightOffset)
{
    // Both clocks read 2036 after the wrap; the server is 1.5 s ahead.
    const qint64 shift = (kEraOneUnix + 86400) * kSecond - ClockSynchronizer::systemUtcNs();
    const auto shifted = [shift] { return ClockSynchronizer::systemUtcNs() + shift; };
    server.nowNs = shifted;
    server.offsetNs = 1500 * 1000000LL;
    ClockSynchronizer clock;
    // Only the wall clock is shifted; the monotonic source stays the system one.
    clock.setClockSources(shifted, &ClockSynchronizer::systemMonotonicNs);
    ASSERT_TRUE(run(clock, server.address())) << clock.status().toStdString();
    EXPECT_NEAR(clock.offset(), 1.5, 0.25);
    EXPECT_NEAR(double(clock.serverUtcNs()) / kSecond, double(shifted()) / kSecond + 1.5, 0.25);
}

TEST_F(ClockExchange, BadServersEndWithTheReason)
{
    ClockSynchronizer clock;
    // An empty name, a port above 65535 and a name in the reserved .invalid domain, which never
    // resolves; the same synchronizer is reused, so each failure must leave it ready for the next
    // request.
    for (const char *s : {"", "host:70000", "name.invalid"}) {
        EXPECT_FALSE(run(clock, QString::fromUtf8(s))) << s;
        EXPECT_TRUE(clock.status().startsWith(QStringLiteral("Error: "))) << s;
        EXPECT_FALSE(clock.exitBlocked());
    }
}

// Runs the executable named by WIREPENNY_CLI_EXE with args; the result carries exit status,
// standard output and standard error.
CliRun runCli(const QStringList &args)
{
    return RunClockCli(QStringLiteral(WIREPENNY_CLI_EXE), args);
}

TEST_F(ClockExchange, CliCheckPrintsOffsetDelayAndStratum)
{
    server.offsetNs = -1250 * 1000000LL;
    server.holdMs = 1000; // far above a loopback round trip, even on a loaded machine
    server.stratum = 3;
    const CliRun r = runCli({QStringLiteral("check"), server.address()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Three lines: the signed offset, the delay in milliseconds and the stratum.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("offset -"))) << r.out.toStdString();
    // "offset " is seven characters, so mid(7) keeps the sign and "-1.25..." parses as -1.25.
    EXPECT_NEAR(lines[0].mid(7).toDouble(), -1.25, 0.25);
    ASSERT_TRUE(lines[1].startsWith(QStringLiteral("delay ")) &&
                lines[1].endsWith(QStringLiteral(" ms")));
    // mid(6) drops "delay " and chopped(3) drops " ms"; the 1 s hold must not show in the delay.
    EXPECT_LT(lines[1].mid(6).chopped(3).toInt(), 500);
    EXPECT_EQ(lines[2], QStringLiteral("stratum 3"));

    server.offsetNs = 750 * 1000000LL;
    server.holdMs = 0;
    const CliRun ahead = runCli({QStringLiteral("check"), server.address()});
    // A positive offset is printed with an explicit plus sign.
    ASSERT_TRUE(ahead.out.startsWith(QStringLiteral("offset +"))) << ahead.out.toStdString();
    EXPECT_NEAR(ahead.out.section(QLatin1Char('\n'), 0, 0).mid(7).toDouble(), 0.75, 0.25);
}

TEST_F(ClockExchange, CliWithoutAValidAnswerExitsOneWithTheReason)
{
    server.stratum = 0;
    server.shape = [](QByteArray &p) { p.replace(12, 4, "RATE"); };
    // With a 1 s time-out, a kiss of death gives status 1, no offset line, and the code on
    // standard error.
    CliRun r = runCli({QStringLiteral("check"), server.address(), QStringLiteral("--timeout"),
                       QStringLiteral("1")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.out.contains(QStringLiteral("offset")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("RATE"))) << r.err.toStdString();

    server.stratum = 2;
    // A wrong originate reply is dropped, so the run waits out the 1 s time-out and reports both
    // it and the drop reason.
    server.shape = [](QByteArray &p) { p[31] ^= 1; };
    r = runCli({QStringLiteral("check"), server.address(), QStringLiteral("--timeout"),
                QStringLiteral("1")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("Server timeout [1 sec.]"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("not an answer to our request")));
}

TEST(ClockCli, BadArgumentsExitTwo)
{
    // Status 2 covers bad command lines: no command, set or check with no server, port 0, a
    // time-out of 0, --disable-ntp given to check, and a second server.
    for (const QStringList &args :
         {QStringList{}, QStringList{QStringLiteral("set")}, QStringList{QStringLiteral("check")},
          QStringList{QStringLiteral("check"), QStringLiteral("h:0")},
          QStringList{QStringLiteral("check"), QStringLiteral("h"), QStringLiteral("--timeout"),
                      QStringLiteral("0")},
          QStringList{QStringLiteral("check"), QStringLiteral("h"),
                      QStringLiteral("--disable-ntp")},
          QStringList{QStringLiteral("check"), QStringLiteral("a"), QStringLiteral("b")}}) {
        const CliRun r = runCli(args);
        EXPECT_EQ(r.status, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}
} // namespace
