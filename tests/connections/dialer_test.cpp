/*
 * GoogleTest cases for the dialer, built on DialFixture. Each test selects an entry, issues
 * ConnectCommand and steps simulated seconds. It then checks the connection's flags, the dial log,
 * the sounds played, the message boxes shown and the records written to the database. Outcomes are
 * set per entry with setOutcome, or the simulation is changed with simCommand, to force busy,
 * unanswered and refused-password paths. Parameterized suites cover retry counts, reconnect
 * delays, and plans billed by time or by traffic.
 */
#include "connections/connectiontexts.h"
#include "dialfixture.h"
#include "tariff/planwriter.h"

namespace {

using Dialer = DialFixture;

const QString kDemo = QStringLiteral("Demo ISP");
// With its outcome left alone, Busy ISP answers on its third attempt, as BusyTwiceThenAnswers
// shows.
const QString kBusy = QStringLiteral("Busy ISP");

TEST_F(Dialer, DialComesOnlineWithThePlanMeterStartedAtDeviceConnected)
{
    select(kDemo);
    dialer->ConnectCommand();
    TConnection &c = conn(kDemo);
    EXPECT_TRUE(c.Dialing);
    EXPECT_EQ(dialer->ConnectCaption(), ConnText("ID_RECONNECT"));
    EXPECT_TRUE(dialer->DisconnectEnabled());
    // At this point only the connect sound has played.
    EXPECT_EQ(sounds, QStringList{QStringLiteral("connect.wav")});

    // Four seconds passes the device connection at 3.5 s: the plan meter is running, but the call
    // is not yet online.
    seconds(4); // the device connects at 3.5 s
    EXPECT_TRUE(c.DeviceConnected);
    EXPECT_TRUE(c.Tariff->Running());
    EXPECT_FALSE(c.Online);
    // Online comes after eight seconds in total; the dial ends, and the connection becomes the
    // current one.
    seconds(4);
    EXPECT_TRUE(c.Online);
    EXPECT_FALSE(c.Dialing);
    EXPECT_EQ(&CurrentConnection(), &c);
    EXPECT_EQ(connectedShown, 1);
    EXPECT_TRUE(c.ClientIP.startsWith(QStringLiteral("192.0.2.")));
    EXPECT_EQ(c.ConnectSpeed, 56000u);
    EXPECT_FALSE(dialer->ConnectTimerOn());
    // The plan meter was back-dated by the authentication time when the device connected.
    EXPECT_NEAR(c.Tariff->ConnectMoment(),
                dt::encodeDateTime(2026, 3, 2, 10, 0, 3, 500) - 25 * dt::kSecond, dt::kSecond);
    const QString log = dialer->Log();
    EXPECT_TRUE(log.contains(QStringLiteral("Dial: Device connected (3)\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("Dial: Connected (8192)\n")));
    // The log numbers each attempt (#1) and the dial states with their codes.
    EXPECT_TRUE(log.contains(QStringLiteral("#1  Start connecting on Demo ISP at ")));
}

// The NrRetryuriConectare value set and the attempts it should lead to.
struct RetryCase {
    int retries;
    int attempts;
};

class DialerRetries : public DialFixture, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(DialerRetries, RetriesMakeOneMoreAttemptThanTheirNumber)
{
    Settings().setInt(QStringLiteral("NrRetryuriConectare"), GetParam().retries);
    setOutcome(kBusy, QStringLiteral("676"));
    select(kBusy);
    dialer->ConnectCommand();
    seconds(40);
    // With outcome 676 every attempt fails, so n retries give n + 1 attempts: 0 gives 1, and 3
    // gives 4, each logging one "(676)".
    EXPECT_EQ(attemptsLogged(), GetParam().attempts);
    EXPECT_FALSE(conn(kBusy).Dialing);
    EXPECT_TRUE(sim->activeConnections().isEmpty()); // every attempt was hung up
    // Once all attempts are used up, Connect is enabled again and Disconnect is not.
    EXPECT_TRUE(dialer->ConnectEnabled());
    EXPECT_FALSE(dialer->DisconnectEnabled());
    EXPECT_EQ(dialer->Log().count(QStringLiteral("(676)")), GetParam().attempts);
    EXPECT_TRUE(records().isEmpty()); // never answered: nothing to record
}

INSTANTIATE_TEST_SUITE_P(Counts, DialerRetries,
                         ::testing::Values(RetryCase{0, 1}, RetryCase{3, 4}));

TEST_F(Dialer, BusyTwiceThenAnswers)
{
    select(kBusy);
    dialer->ConnectCommand();
    seconds(25);
    EXPECT_TRUE(conn(kBusy).Online);
    // The default outcome fails twice and then answers, so three attempts are logged.
    EXPECT_EQ(attemptsLogged(), 3);
}

TEST_F(Dialer, RejectedPasswordIsNeverRetried)
{
    Settings().setInt(QStringLiteral("NrRetryuriConectare"), 5);
    setOutcome(kDemo, QStringLiteral("691"));
    select(kDemo);
    dialer->ConnectCommand();
    seconds(20);
    // Even with five retries allowed, the refused password stops the dial after the first attempt.
    EXPECT_EQ(attemptsLogged(), 1);
    EXPECT_TRUE(shown(ConnText("ID_INVALID_USR_OR_PSWD")));
    // The refusal also opens the entry's properties once.
    EXPECT_EQ(propertiesRequests, 1);
    EXPECT_FALSE(conn(kDemo).Dialing);
    // It failed after the device connected: a failed-connection record with its cost.
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].motivDeconectare, 0);
}

TEST_F(Dialer, StateReportedTwiceIsLoggedAndActedOnOnce)
{
    select(kDemo);
    dialer->ConnectCommand();
    TConnection &c = conn(kDemo);
    DialStateEvent e{
        c.Handle, kDemo, RasError::Busy, RasStateText(RasError::Busy), DialEventKind::Dial, true};
    Settings().setInt(QStringLiteral("NrRetryuriConectare"), 3);
    dialer->StateEvent(e);
    const int afterFirst = attemptsLogged();
    // The first event made a redial with a new handle; giving the copy that same new handle shows
    // that the repeat is still dropped.
    e.handle = conn(kDemo).Handle;
    dialer->StateEvent(e);
    // The first event alone took the count from 1 to 2, and the repeat adds nothing.
    EXPECT_EQ(afterFirst, 2);
    EXPECT_EQ(attemptsLogged(), 2);
    EXPECT_EQ(dialer->Log().count(QStringLiteral("(676)")), 1);
}

// The DelayReconectare value and the number of fixture wait steps it should take.
struct WaitCase {
    int delay;
    int steps;
};

class DialerConnectWhileDialing : public DialFixture,
                                  public ::testing::WithParamInterface<WaitCase> {};

// Connecting again while dialing hangs up the first dial, waits, and starts again at attempt 1, so
// the log holds two "#1" starts and the simulation one active call.
TEST_P(DialerConnectWhileDialing, HangsUpWaitsAndStartsAgainAtAttemptOne)
{
    Settings().setInt(QStringLiteral("DelayReconectare"), GetParam().delay);
    select(kDemo);
    dialer->ConnectCommand();
    seconds(2);
    const DialHandle first = conn(kDemo).Handle;
    dialer->ConnectCommand();
    EXPECT_EQ(waitSteps, GetParam().steps);
    TConnection &c = conn(kDemo);
    EXPECT_TRUE(c.Dialing);
    EXPECT_NE(c.Handle, first);
    EXPECT_EQ(c.DialAttempts, 1);
    EXPECT_EQ(dialer->Log().count(QStringLiteral("#1  Start connecting")), 2);
    EXPECT_EQ(sim->activeConnections().size(), 1);
}

// Delay 0 still takes one wait step; 250 and 300 both take three.
INSTANTIATE_TEST_SUITE_P(Delays, DialerConnectWhileDialing,
                         ::testing::Values(WaitCase{0, 1}, WaitCase{250, 3}, WaitCase{300, 3}));

TEST_F(Dialer, AutoReconnectAfterSecondsSparesADialPastTheDevice)
{
    Settings().setBool(QStringLiteral("AutoReconectareXSec"), true);
    Settings().setInt(QStringLiteral("VAutoReconectareXSec"), 5);

    // Device connected at 3.5 s, authentication runs past 5 s: not restarted.
    select(kDemo);
    dialer->ConnectCommand();
    seconds(8);
    // The device connected at 3.5 s, before the 5 s limit, so the dial is not restarted although
    // online comes only at about 8 s.
    EXPECT_EQ(attemptsLogged(), 1);
    EXPECT_TRUE(conn(kDemo).Online);
    dialer->DisconnectCommand();

    // No answer at all: restarted after 5 seconds.
    setOutcome(kBusy, QStringLiteral("678"));
    select(kBusy);
    dialer->ConnectCommand();
    seconds(6);
    // The count covers both dials: one for Demo ISP plus two for Busy ISP, whose unanswered first
    // attempt was restarted at 5 s. The connection's own DialAttempts is therefore 2.
    EXPECT_EQ(attemptsLogged(), 3);
    EXPECT_EQ(conn(kBusy).DialAttempts, 2);
}

TEST_F(Dialer, HangUpBeforeTheDeviceConnectedPlaysTheFailSoundAndRecordsNothing)
{
    select(kDemo);
    dialer->ConnectCommand();
    seconds(2);
    sounds.clear();
    dialer->DisconnectCommand();
    // A dial that never reached the device plays only the disconnect sound, and leaves no record.
    EXPECT_EQ(sounds, QStringList{QStringLiteral("disconnect.wav")});
    EXPECT_TRUE(records().isEmpty());
    EXPECT_FALSE(conn(kDemo).Dialing);
    EXPECT_TRUE(sim->activeConnections().isEmpty());
    // The hang-up state line reaches the log only once pending events are processed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialer->Log().endsWith(QStringLiteral("Hangup: Disconnected (8193)\n")));
}

TEST_F(Dialer, HangUpAfterTheDeviceConnectedRecordsAFailureWithItsCost)
{
    // The offline sound is switched on, to show that it is still not played for a call that never
    // came online.
    Settings().setBool(QStringLiteral("IncarcaSunetOffline"), true);
    select(kDemo);
    dialer->ConnectCommand();
    seconds(5);
    ASSERT_TRUE(conn(kDemo).DeviceConnected);
    sounds.clear();
    dialer->DisconnectCommand();
    // Neither the failed-dial sound nor the offline sound: the call never came online.
    EXPECT_TRUE(sounds.isEmpty()) << sounds.join(QLatin1Char(' ')).toStdString();
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].motivDeconectare, 0);
    EXPECT_EQ(recs[0].conexiune, kDemo);
    // The cost is positive because the plan meter ran from the device connection until the
    // hang-up.
    EXPECT_GT(recs[0].costMA, 0.0);
    EXPECT_FALSE(conn(kDemo).Tariff->Running());
}

TEST_F(Dialer, DisconnectWhileOnlineRecordsANormalDisconnect)
{
    select(kDemo);
    dialer->ConnectCommand();
    seconds(8);
    ASSERT_TRUE(conn(kDemo).Online);
    seconds(60);
    dialer->SetWindowVisible(false);
    dialer->HangUp(CurrentConnection(), false);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].motivDeconectare, 2);
    // The record carries Default, the plan assigned to Demo ISP.
    EXPECT_EQ(recs[0].fisierTarif, QStringLiteral("Default"));
    EXPECT_FALSE(IsOnline());
}

TEST_F(Dialer, RefusedDialIsLoggedAndLeavesTheConnectionDialing)
{
    // Bringing Busy ISP up takes the modem, so Demo ISP's dial is refused straight away.
    simCommand({QStringLiteral("up"), kBusy}); // the modem is taken
    select(kDemo);
    dialer->ConnectCommand();
    EXPECT_TRUE(dialer->Log().contains(QStringLiteral("Dialling Failed - ") +
                                       RasStateText(RasError::DeviceInUse)));
    EXPECT_TRUE(conn(kDemo).Dialing);
    // After the refusal the connection stays Dialing with its connect timer on, and Connect stays
    // enabled.
    EXPECT_TRUE(dialer->ConnectTimerOn());
    EXPECT_TRUE(dialer->ConnectEnabled());
}

TEST_F(Dialer, WatchTickerRunsThePlugAndPlayChecksAtTheirIntervals)
{
    Settings().setBool(QStringLiteral("PlugAndPlayEngine"), true);
    Settings().setBool(QStringLiteral("CheckNewOrLostConnections"), true);
    Settings().setInt(QStringLiteral("CheckNewOrLostConnectionsInterval"), 3);
    simCommand({QStringLiteral("add"), QStringLiteral("Third")});
    dialer->WatchTick();
    dialer->WatchTick();
    EXPECT_EQ(list->Count(), 2);
    dialer->WatchTick();
    // With an interval of 3 the new entry shows up only on the third tick: two ticks leave 2
    // entries, the third makes 3.
    EXPECT_EQ(list->Count(), 3);

    // An interval of 0 skips the check.
    Settings().setInt(QStringLiteral("CheckNewOrLostConnectionsInterval"), 0);
    simCommand({QStringLiteral("add"), QStringLiteral("Fourth")});
    for (int i = 0; i < 10; ++i)
        dialer->WatchTick();
    EXPECT_EQ(list->Count(), 3);
}

TEST_F(Dialer, RefusedConnectPasswordHangsUpWithReasonThree)
{
    Settings().setBool(QStringLiteral("PassOnConnect"), true);
    Settings().setBool(QStringLiteral("PassOnConnect1"), true);
    int prompts = 0;
    // The prompt hook counts its calls and refuses the password.
    Hooks().connectPasswordPrompt = [&] {
        ++prompts;
        return false;
    };
    select(kDemo);
    dialer->ConnectCommand();
    seconds(8);
    EXPECT_EQ(prompts, 1);
    EXPECT_FALSE(conn(kDemo).Online);
    EXPECT_TRUE(sim->activeConnections().isEmpty());
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    // A refused connect password is recorded with reason 3 after the call is hung up.
    EXPECT_EQ(recs[0].motivDeconectare, 3);
}

TEST_F(Dialer, HomePageVisitIsStampedOnlyWhenAPageOpened)
{
    Settings().setBool(QStringLiteral("AccesareSite"), true);
    // With interval 0 the visit is due on every connection that comes online.
    Settings().setInt(QStringLiteral("IntervalAccesareSite"), 0);
    // Nothing opens pages yet: the visit stays due.
    select(kDemo);
    dialer->ConnectCommand();
    seconds(8);
    ASSERT_TRUE(conn(kDemo).Online);
    // With no openHomePage hook set, no page opens and UltimaAccesareSite stays 0.
    EXPECT_EQ(Settings().getDateTime(QStringLiteral("UltimaAccesareSite")), 0.0);
    dialer->DisconnectCommand();
    ASSERT_FALSE(conn(kDemo).Online);

    QStringList opened;
    bool opens = false;
    Hooks().openHomePage = [&](const QString &url) {
        opened << url;
        return opens;
    };
    // The hook is called on both dials; only the dial where it returns true stamps the visit,
    // close to the clock's time.
    for (bool opening : {false, true}) {
        opens = opening;
        select(kDemo);
        dialer->ConnectCommand();
        seconds(8);
        ASSERT_TRUE(conn(kDemo).Online);
        const TDateTime stamped = Settings().getDateTime(QStringLiteral("UltimaAccesareSite"));
        if (opening)
            EXPECT_NEAR(stamped, Clock::now(), 10 * dt::kSecond);
        else
            EXPECT_EQ(stamped, 0.0); // the page did not open
        dialer->DisconnectCommand();
    }
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(Dialer, WatchTickerLeavesOurOwnDialToTheStateEvents)
{
    // The ticker runs while the device-connected state is still queued for the handler.
    setOutcome(kDemo, QStringLiteral("691"));
    select(kDemo);
    dialer->ConnectCommand();
    seconds(3);
    // 3 s plus 0.55 s passes the 3.5 s device connection. WatchTick runs before processEvents
    // delivers the state event, and must not act on our own dial first.
    Clock::advance(0.55); // the device connects at 3.5 s
    sim->tick();
    dialer->WatchTick();
    QCoreApplication::processEvents();
    TConnection &c = conn(kDemo);
    // The queued state event still marks the device connected and logs it.
    EXPECT_TRUE(c.DeviceConnected);
    EXPECT_TRUE(dialer->Log().contains(QStringLiteral("Dial: Device connected (3)\n")));
    // The password is refused after the answer: the failed call has its record.
    seconds(5, true);
    EXPECT_FALSE(c.Dialing);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].motivDeconectare, 0);
}

// Online with traffic, hang up, a call that fails after the answer, online again: each record
// and each live cost is the connection's own.
struct PeriodCase {
    const char *name;
    bool traffic;
};

// Writes a one-band plan named Periods, billed by traffic or by time, and assigns it to Demo ISP
// before each case.
class DialerPeriods : public DialFixture, public ::testing::WithParamInterface<PeriodCase> {
protected:
    void SetUp() override
    {
        DialFixture::SetUp();
        TestPlan plan;
        plan.type = GetParam().traffic ? 1 : 0;
        plan.invoicingDay = 31;
        // Every day has one band priced 0.01, with 100 for the traffic plan and 60 for the time
        // plan.
        plan.everyDay({{QString(), QString(), 0.01, GetParam().traffic ? 100 : 60}});
        WriteTestPlan(QStringLiteral("Periods"), plan);
        conn(kDemo).Tariff->AssignPlan(QStringLiteral("Periods"));
        // The assignment must load, or every cost check below would be meaningless.
        ASSERT_TRUE(conn(kDemo).Tariff->Loaded());
    }
    void traffic(int down, int up)
    {
        // Sets the down and up figures the simulation reports for Demo ISP.
        simCommand({QStringLiteral("traffic"), kDemo, QString::number(down), QString::number(up)});
    }
    void dial()
    {
        select(kDemo);
        dialer->ConnectCommand();
    }
};

TEST_P(DialerPeriods, NothingCarriesOverIntoTheNextOnlinePeriod)
{
    TConnection &c = conn(kDemo);
    TTarif &plan = *c.Tariff;
    // The three dials in turn: answered, refused password after the answer, answered.
    setOutcome(kDemo, QStringLiteral("ok,691,ok"));
    // The first call sees 2,000,000 down, so its record's maximum is above 2,000,000.
    traffic(2000000, 100000);
    dial();
    seconds(8);
    ASSERT_TRUE(c.Online);
    seconds(30);
    dialer->HangUp(c, false);

    // The call fails after the answer: nothing of the first connection in its record.
    traffic(1000, 200);
    dial();
    seconds(4);
    ASSERT_TRUE(c.DeviceConnected);
    // Right after the device connects, the cost is one impulse of 0.01 and the byte total is 0,
    // with nothing carried from the first call.
    EXPECT_DOUBLE_EQ(plan.Cost(), 0.01); // its own first impulse
    EXPECT_EQ(c.TotalBytes(), 0u);
    seconds(4);
    auto recs = records();
    ASSERT_EQ(recs.size(), 2);
    const TConnectionRecord &failed = recs[1];
    EXPECT_EQ(failed.motivDeconectare, 0);
    EXPECT_EQ(failed.traficTotal, 0);
    EXPECT_EQ(failed.bytesPrimiti, 0);
    EXPECT_EQ(failed.vitezaMaxima, 0);
    EXPECT_EQ(failed.vitezaMaximaReceive, 0);
    EXPECT_EQ(failed.vitezaMedie, 0);
    EXPECT_EQ(failed.vitezaConectare, 0);
    EXPECT_EQ(failed.ipClient, QStringLiteral("0.0.0.0"));
    if (GetParam().traffic) {
        EXPECT_NEAR(failed.costMC, 0.01, 1e-9); // the cost of 0 bytes: one begun block
    }

    // Online again: its maximum, its addresses and its live cost are its own.
    dial();
    seconds(4);
    // The third call also starts from a single 0.01 impulse.
    EXPECT_DOUBLE_EQ(plan.Cost(), 0.01);
    seconds(4);
    ASSERT_TRUE(c.Online);
    seconds(20);
    // With 1000 down and 200 up the maximum is at most 1000 + 200 = 1200, far below the first
    // call's 2,000,000.
    EXPECT_LE(c.MaxSpeed, 1200u);
    dialer->HangUp(c, false);
    recs = records();
    ASSERT_EQ(recs.size(), 3);
    EXPECT_LE(recs[2].vitezaMaxima, 1200);
    EXPECT_GT(recs[0].vitezaMaxima, 2000000);
    EXPECT_NE(recs[2].ipClient, QStringLiteral("0.0.0.0"));
    // The total stays under 40 s at 1200, so it holds only the third call's own traffic.
    EXPECT_LT(recs[2].traficTotal, 40 * 1200);
}

// Each case is named after its plan, giving the suffixes /time and /traffic.
INSTANTIATE_TEST_SUITE_P(Plans, DialerPeriods,
                         ::testing::Values(PeriodCase{"time", false}, PeriodCase{"traffic", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
