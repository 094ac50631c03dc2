/*
 * Tests the simulated dial-up service against a phone book file in a temporary folder, with the
 * program clock set by hand so every dial runs on a fixed timeline. The fixture builds one
 * SimulatedDialupService per test and records every state event it emits. Time moves only through
 * pass(), which steps the clock and calls tick() itself. State events reach the recorder only when
 * the event loop runs, so tests call processEvents before reading them. Control commands set up
 * outcomes, traffic profiles and outside connections that the dial tests then observe.
 */
#include "common/clock.h"
#include "common/inifile.h"
#include "dialup/simulated/simulateddialup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A simulator on its own phone book, driven by the manual clock.
class SimDialup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A fixed start moment makes connect times and traffic figures exact; TearDown puts the
        // system clock back so later tests do not run on manual time.
        Clock::setManual(dt::encodeDateTime(2026, 3, 2, 10, 0, 0));
        sim = std::make_unique<SimulatedDialupService>(dir.filePath(QStringLiteral("pb.dat")));
        // The tests drive ticks themselves through pass(), one per 100 ms clock step.
        sim->setTickInterval(0);
        // Every state and hang-up event is kept in arrival order, so tests can compare sequences
        // of numbers, handles and error flags.
        QObject::connect(sim.get(), &DialupService::stateEvent,
                         [this](const DialStateEvent &e) { events.push_back(e); });
    }
    void TearDown() override { Clock::useSystem(); }

    // Lets `seconds` pass in 100 ms steps, as the timer would, delivering events as they come.
    void pass(double seconds)
    {
        // qRound turns the seconds into a whole count of ticks: 3.0 s gives 30 ticks and 6.8 s
        // gives 68.
        for (int i = 0; i < qRound(seconds * 10); ++i) {
            Clock::advance(0.1);
            sim->tick();
            // Delivers the events this tick queued before the next step, so the recorded order
            // matches the order of ticks.
            QCoreApplication::processEvents();
        }
    }
    // The number of each recorded event: a state while dialing, the error code on a failed step.
    std::vector<int> numbers() const
    {
        std::vector<int> out;
        for (const auto &e : events)
            out.push_back(e.number);
        return out;
    }
    // A refused start fails the test with the service's own error text, but the handle is still
    // returned so the test can go on.
    DialHandle dialOk(const QString &name)
    {
        const DialStart s = sim->dial(name);
        EXPECT_TRUE(s.ok()) << s.errorText.toStdString();
        return s.handle;
    }

    QTemporaryDir dir;
    std::unique_ptr<SimulatedDialupService> sim;
    std::vector<DialStateEvent> events;
};

TEST_F(SimDialup, FirstStartWritesDemoPhoneBookForOwnerOnly)
{
    EXPECT_EQ(sim->entries(),
              (QStringList{QStringLiteral("Demo ISP"), QStringLiteral("Busy ISP")}));
    // Only owner bits may be set: masking with every group and other bit must leave nothing.
    const auto perms = QFile::permissions(dir.filePath(QStringLiteral("pb.dat")));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(perms & others, QFileDevice::Permissions{});
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner));

    DialupEntry e;
    ASSERT_TRUE(sim->readEntry(QStringLiteral("demo isp"), &e)); // names compare without case
    EXPECT_EQ(e.deviceName, QStringLiteral("Simulated modem"));
    EXPECT_EQ(e.deviceType, QStringLiteral("modem"));
    // The demo entry's country 40, area 21 and number 0101010 combine as +country (area) number.
    EXPECT_EQ(e.canonicalNumber(), QStringLiteral("+40 (21) 0101010"));

    const auto devices = sim->devices();
    // Two devices: the first of a modem type, the second not; an empty type is not a modem either.
    ASSERT_EQ(devices.size(), 2);
    EXPECT_TRUE(IsModemType(devices[0].type));
    EXPECT_FALSE(IsModemType(devices[1].type));
    EXPECT_FALSE(IsModemType(QString()));
}

TEST_F(SimDialup, DialWalksTheStatesInOrderAndEventsAreQueued)
{
    const DialHandle h = dialOk(QStringLiteral("Demo ISP"));
    EXPECT_TRUE(events.empty()); // never delivered from inside dial()
    // One run of the loop delivers exactly the first state, OpenPort (0).
    QCoreApplication::processEvents();
    EXPECT_EQ(numbers(), std::vector<int>{RasState::OpenPort});

    // Still at ConnectDevice after 3 s but Connected after 8 s, so a good dial takes between 3 and
    // 8 simulated seconds.
    pass(3.0);
    EXPECT_EQ(sim->state(h).state, RasState::ConnectDevice); // the call is not answered yet
    pass(5.0);
    // The full progress of a good dial; its last number is the one this test later compares with
    // RasState::Connected.
    const std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 10, 14, 8192};
    EXPECT_EQ(numbers(), expected);
    for (const auto &e : events) {
        EXPECT_EQ(e.kind, DialEventKind::Dial);
        EXPECT_FALSE(e.error);
        EXPECT_EQ(e.handle, h);
        // Each event's text is the standard text of its own number.
        EXPECT_EQ(e.text, RasStateText(e.number));
    }
    EXPECT_EQ(sim->state(h).state, RasState::Connected);

    LinkAddresses a;
    ASSERT_TRUE(sim->addresses(h, &a));
    // Only the prefix of the client address is fixed; the server is always .1 in the same range.
    EXPECT_TRUE(a.client.startsWith(QStringLiteral("192.0.2.")));
    EXPECT_EQ(a.server, QStringLiteral("192.0.2.1"));
}

// One failure outcome: the word given to the outcome command and the exact numbers the dial must
// emit, the last being the error.
struct FailureCase {
    const char *outcome;
    std::vector<int> states;
};

class SimDialupFailure : public SimDialup, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SimDialupFailure, FailsWithTheListedCodeAtItsStage)
{
    const FailureCase c = GetParam();
    bool ok = false;
    // Sets Demo ISP's outcome list to a single code, so the next dial fails with it.
    sim->control(
        {QStringLiteral("outcome"), QStringLiteral("Demo ISP"), QString::fromLatin1(c.outcome)},
        &ok);
    ASSERT_TRUE(ok);
    const DialHandle h = dialOk(QStringLiteral("Demo ISP"));
    // Forty seconds is 400 ticks, well past the 8 seconds a good dial needs.
    pass(40);
    EXPECT_EQ(numbers(), c.states);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().error);
    // After the final event the connection's state keeps the same error code.
    EXPECT_EQ(sim->state(h).error, c.states.back());
    // A failed dial holds its handle until it is hung up.
    ASSERT_EQ(sim->activeConnections().size(), 1);
    // hangUp succeeds because the failed connection still holds its handle.
    EXPECT_TRUE(sim->hangUp(h, false));
    EXPECT_TRUE(sim->activeConnections().isEmpty());
}

// Each code fails at its own stage: 676, 678 and 680 right after state 2, 691 after state 5, 718
// after state 10.
INSTANTIATE_TEST_SUITE_P(Codes, SimDialupFailure,
                         ::testing::Values(FailureCase{"676", {0, 1, 2, 676}},
                                           FailureCase{"678", {0, 1, 2, 678}},
                                           FailureCase{"680", {0, 1, 2, 680}},
                                           FailureCase{"691", {0, 1, 2, 3, 4, 5, 691}},
                                           FailureCase{"718", {0, 1, 2, 3, 4, 5, 6, 10, 718}}));

TEST_F(SimDialup, OutcomeListIsUsedOnePerAttemptAndItsLastRepeats)
{
    // "Busy ISP" is busy twice, then answers, and keeps answering.
    std::vector<int> finals;
    // Four dials of Busy ISP with its built-in list: each attempt takes the next outcome, and the
    // last outcome stays in use once the list runs out.
    for (int attempt = 0; attempt < 4; ++attempt) {
        events.clear();
        const DialHandle h = dialOk(QStringLiteral("Busy ISP"));
        pass(10);
        // After 10 seconds the last event is the dial's final number, either Connected or an error
        // code.
        finals.push_back(events.back().number);
        // Hanging up frees the modem Busy ISP shares with Demo ISP, so the next attempt can dial.
        sim->hangUp(h, false);
    }
    EXPECT_EQ(finals, (std::vector<int>{676, 676, 8192, 8192}));

    // Setting a new list starts it from its beginning.
    bool ok = false;
    sim->control({QStringLiteral("outcome"), QStringLiteral("Busy ISP"), QStringLiteral("691,ok")},
                 &ok);
    ASSERT_TRUE(ok);
    events.clear();
    // A dial hung up at once still uses up the first outcome, 691, so the next dial gets ok.
    sim->hangUp(dialOk(QStringLiteral("Busy ISP")), false);
    // Flushes that dial's queued OpenPort event before the clear, so it does not land among the
    // next dial's events.
    QCoreApplication::processEvents();
    events.clear();
    const DialHandle h = dialOk(QStringLiteral("Busy ISP"));
    pass(10);
    EXPECT_EQ(events.back().number, RasState::Connected);
    sim->hangUp(h, false);
}

TEST_F(SimDialup, RefusesAtOnceWhatCannotBeDialed)
{
    EXPECT_EQ(sim->dial(QStringLiteral("Nobody")).error, RasError::EntryNotFound);
    dialOk(QStringLiteral("Demo ISP"));
    // A second dial of an entry already dialing is refused, not queued.
    EXPECT_EQ(sim->dial(QStringLiteral("Demo ISP")).error, RasError::PortAlreadyOpen);
    const DialStart busyModem = sim->dial(QStringLiteral("Busy ISP")); // same modem
    EXPECT_EQ(busyModem.error, RasError::DeviceInUse);
    // A refused start carries handle 0 and a non-empty error text.
    EXPECT_EQ(busyModem.handle, 0u);
    EXPECT_FALSE(busyModem.errorText.isEmpty());
}

TEST_F(SimDialup, HangUpReportsOnlyWhenAskedAndFreesTheDevice)
{
    DialHandle h = dialOk(QStringLiteral("Demo ISP"));
    pass(8);
    events.clear();
    // true asks for a HangUp event; it arrives after the loop runs and carries the Disconnected
    // number.
    EXPECT_TRUE(sim->hangUp(h, true));
    QCoreApplication::processEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, DialEventKind::HangUp);
    EXPECT_EQ(events[0].number, RasState::Disconnected);
    EXPECT_EQ(sim->state(h).state, RasState::Disconnected);
    EXPECT_FALSE(sim->hangUp(h, true)); // already gone

    events.clear();
    // Busy ISP can dial now, which shows the first hang-up freed the shared modem.
    h = dialOk(QStringLiteral("Busy ISP"));
    EXPECT_TRUE(sim->hangUp(h, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(numbers(), std::vector<int>{0}); // the open-port state queued before, nothing more
    pass(10);
    EXPECT_EQ(numbers(), std::vector<int>{0}); // steps of a hung-up dial never come
}

TEST_F(SimDialup, TrafficGrowsByTheProfileIn64Bits)
{
    bool ok = false;
    // 30000 bytes a second down and 2000 up for Demo ISP's connection.
    sim->control({QStringLiteral("traffic"), QStringLiteral("Demo ISP"), QStringLiteral("30000"),
                  QStringLiteral("2000")},
                 &ok);
    ASSERT_TRUE(ok);
    const DialHandle h = dialOk(QStringLiteral("Demo ISP"));
    LinkStatistics st;
    // Statistics exist only once the link is connected.
    EXPECT_FALSE(sim->statistics(h, &st)); // not up yet
    // By 6.8 s the dial is Connected; counting starts there, so no bytes yet, and the speed reads
    // 56000.
    pass(6.8);
    ASSERT_TRUE(sim->statistics(h, &st));
    EXPECT_EQ(st.bytesReceived, 0u);
    EXPECT_EQ(st.connectSpeed, 56000u);

    // Ten seconds on: 30000 × 10 = 300000 bytes received, 2000 × 10 = 20000 sent, 10000 ms online.
    Clock::advance(10);
    ASSERT_TRUE(sim->statistics(h, &st));
    EXPECT_EQ(st.bytesReceived, 300000u);
    EXPECT_EQ(st.bytesSent, 20000u);
    EXPECT_EQ(st.connectDurationMs, 10000);

    // Two days at 30000 bytes a second pass the 32-bit range.
    Clock::advance(2 * 86400 - 10);
    ASSERT_TRUE(sim->statistics(h, &st));
    // 30000 × 172800 s = 5,184,000,000 bytes, above the 4,294,967,295 that 32 bits can hold.
    EXPECT_EQ(st.bytesReceived, quint64(30000) * 2 * 86400);
    EXPECT_GT(st.bytesReceived, quint64(0xFFFFFFFFu));

    // A moved wall clock does not count as time online.
    Clock::setWallClock(Clock::now() + dt::kHour);
    LinkStatistics again;
    ASSERT_TRUE(sim->statistics(h, &again));
    EXPECT_EQ(again.connectDurationMs, st.connectDurationMs);
}

TEST_F(SimDialup, BrowsingTrafficHasLoadsAndIdlePauses)
{
    // A default-built traffic profile, asked second by second for ten minutes.
    SimTraffic browsing;
    int busy = 0;
    int idle = 0;
    for (qint64 s = 0; s < 600; ++s) {
        quint32 down = 0;
        quint32 up = 0;
        browsing.bytesInSecond(s, &down, &up);
        // 7000 bytes a second is 56000 bits, the line speed the statistics report.
        EXPECT_LE(down + up, 7000u) << "more than a 56k line carries";
        (down + up > 1024 ? busy : idle)++;
    }
    // A second over 1 KB counts as loaded; more than 50 loaded and more than 300 idle seconds out
    // of 600 show both bursts and pauses.
    EXPECT_GT(busy, 50);
    EXPECT_GT(idle, 300);
}

TEST_F(SimDialup, PhoneBookOperations)
{
    // New names must differ, ignoring case, from existing ones and must not be empty, start with a
    // blank or a dot, or contain brackets or a slash; non-ASCII letters are allowed.
    const struct {
        const char *name;
        bool valid;
    } names[] = {{"New ISP", true}, {"demo isp", false}, {"", false},        {" lead", false},
                 {"a[b]", false},   {"a/b", false},      {".hidden", false}, {"Ümlaut ISP", true}};
    for (const auto &n : names)
        EXPECT_EQ(sim->validateNewName(QString::fromUtf8(n.name)), n.valid) << n.name;

    DialupEntry e;
    e.localPhoneNumber = QStringLiteral("123");
    ASSERT_TRUE(sim->createEntry(QStringLiteral("New ISP"), e,
                                 {QStringLiteral("me"), QStringLiteral("secret")}));
    // A second create with the same name is refused.
    EXPECT_FALSE(sim->createEntry(QStringLiteral("New ISP"), e, {}));

    // A rename keeps the entry's place, properties and credentials.
    ASSERT_TRUE(sim->renameEntry(QStringLiteral("Demo ISP"), QStringLiteral("Renamed")));
    // Renaming onto a name already in the book is refused.
    EXPECT_FALSE(sim->renameEntry(QStringLiteral("Renamed"), QStringLiteral("Busy ISP")));
    // The renamed entry keeps first place and the created entry comes last.
    EXPECT_EQ(sim->entries(), (QStringList{QStringLiteral("Renamed"), QStringLiteral("Busy ISP"),
                                           QStringLiteral("New ISP")}));
    DialupCredentials cred;
    ASSERT_TRUE(sim->readCredentials(QStringLiteral("New ISP"), &cred));
    EXPECT_EQ(cred.password, QStringLiteral("secret"));

    // Everything survives a restart of the service.
    sim.reset();
    SimulatedDialupService again(dir.filePath(QStringLiteral("pb.dat")));
    EXPECT_EQ(again.entries().size(), 3);
    ASSERT_TRUE(again.readEntry(QStringLiteral("Renamed"), &e));
    // The demo entry's area code survived under its new name.
    EXPECT_EQ(e.areaCode, QStringLiteral("21"));
    ASSERT_TRUE(again.deleteEntry(QStringLiteral("Busy ISP")));
    // Deleting a name no longer present fails.
    EXPECT_FALSE(again.deleteEntry(QStringLiteral("Busy ISP")));
    EXPECT_EQ(again.entries(), (QStringList{QStringLiteral("Renamed"), QStringLiteral("New ISP")}));
}

TEST_F(SimDialup, HandEditsArePickedUp)
{
    const QString path = dir.filePath(QStringLiteral("pb.dat"));
    Clock::useSystem(); // file times are real
    {
        // Adds an entry to the file behind the service's back, with the same INI writer.
        IniFile ini(path);
        ini.writeString(QStringLiteral("Edited ISP"), QStringLiteral("Phone"), QStringLiteral("1"));
        ASSERT_TRUE(ini.save());
    }
    QFile touched(path); // a later time than the service's own write, whatever the resolution
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    touched.close();
    // entries() sees the newer file and reads it again.
    EXPECT_TRUE(sim->entries().contains(QStringLiteral("Edited ISP")));
}

TEST_F(SimDialup, CanonicalNumber)
{
    // With the flag set, an empty country is written as 0 and an empty area code drops the
    // parentheses.
    EXPECT_EQ(CanonicalPhoneNumber(true, QString(), QString(), QStringLiteral("555")),
              QStringLiteral("+0 555"));
    EXPECT_EQ(CanonicalPhoneNumber(true, QStringLiteral("40"), QStringLiteral("21"),
                                   QStringLiteral("555")),
              QStringLiteral("+40 (21) 555"));
    // With the flag cleared only the local number is used, whatever the country and area.
    EXPECT_EQ(CanonicalPhoneNumber(false, QStringLiteral("40"), QStringLiteral("21"),
                                   QStringLiteral("555")),
              QStringLiteral("555"));
}

TEST_F(SimDialup, ControlCommands)
{
    bool ok = false;
    // Each call leaves its success in ok and returns the answer text.
    const auto run = [&](QStringList args) { return sim->control(args, &ok); };

    // A connection dialed by another program: up at once, visible, no events for us.
    run({QStringLiteral("up"), QStringLiteral("Demo ISP"), QStringLiteral("600")});
    ASSERT_TRUE(ok);
    const auto active = sim->activeConnections();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].entryName, QStringLiteral("Demo ISP"));
    EXPECT_EQ(sim->state(active[0].handle).state, RasState::Connected);
    LinkStatistics st;
    ASSERT_TRUE(sim->statistics(active[0].handle, &st));
    EXPECT_EQ(st.connectDurationMs, 600000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.empty());

    run({QStringLiteral("drop"), QStringLiteral("Demo ISP")});
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sim->activeConnections().isEmpty());
    // A second drop finds no connection and fails.
    run({QStringLiteral("drop"), QStringLiteral("Demo ISP")});
    EXPECT_FALSE(ok);

    // A line lost while dialing fails the dial.
    dialOk(QStringLiteral("Busy ISP"));
    pass(1);
    run({QStringLiteral("drop"), QStringLiteral("Busy ISP")});
    EXPECT_TRUE(ok);
    // The failure event is queued like the dial's own events.
    QCoreApplication::processEvents();
    EXPECT_EQ(events.back().number, RasError::RemoteDisconnected);
    EXPECT_TRUE(events.back().error);

    // add creates an entry under the given name; remove deletes it again.
    run({QStringLiteral("add"), QStringLiteral("Third")});
    EXPECT_TRUE(ok);
    EXPECT_EQ(sim->entries().size(), 3);
    run({QStringLiteral("remove"), QStringLiteral("Third")});
    EXPECT_TRUE(ok);
    EXPECT_EQ(sim->entries().size(), 2);

    // Unknown verb, no arguments, missing or unknown entry, an outcome list with an unknown word
    // or an unknown code, a traffic rate that is not a number, adding an existing name, removing a
    // missing one.
    const struct {
        QStringList args;
    } refused[] = {
        {{QStringLiteral("frobnicate"), QStringLiteral("x")}},
        {{}},
        {{QStringLiteral("up")}},
        {{QStringLiteral("up"), QStringLiteral("Nobody")}},
        {{QStringLiteral("outcome"), QStringLiteral("Demo ISP"), QStringLiteral("676,maybe")}},
        {{QStringLiteral("outcome"), QStringLiteral("Demo ISP"), QStringLiteral("42")}},
        {{QStringLiteral("traffic"), QStringLiteral("Demo ISP"), QStringLiteral("x"),
          QStringLiteral("1")}},
        {{QStringLiteral("add"), QStringLiteral("Demo ISP")}},
        {{QStringLiteral("remove"), QStringLiteral("Nobody")}},
    };
    // Every refusal sets ok false and gives a non-empty, one-line reason.
    for (const auto &r : refused) {
        const QString answer = run(r.args);
        EXPECT_FALSE(ok) << r.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(answer.isEmpty());
        EXPECT_FALSE(answer.contains(QLatin1Char('\n')));
    }
}

} // namespace
