#include "connections/connectiontexts.h"
#include "dialfixture.h"

namespace {

const QString kDemo = QStringLiteral("Demo ISP");

class Metering : public DialFixture {
protected:
    // Dials "Demo ISP" and waits until it is online.
    TConnection &online()
    {
        select(kDemo);
        dialer->ConnectCommand();
        seconds(7);
        dialer->SetWindowVisible(false);
        TConnection &c = conn(kDemo);
        EXPECT_TRUE(c.Online);
        return c;
    }
    void traffic(int down, int up)
    {
        simCommand({QStringLiteral("traffic"), kDemo, QString::number(down), QString::number(up)});
    }
};

TEST_F(Metering, ConnectionUpBeforeStartIsAdoptedFromItsRealBeginning)
{
    simCommand({QStringLiteral("up"), kDemo, QStringLiteral("600")});
    const TDateTime now = Clock::now();
    dialer->WatchTick();
    TConnection &c = conn(kDemo);
    ASSERT_TRUE(c.Online);
    EXPECT_NEAR(c.StartMoment, now - 10 * dt::kMinute, dt::kMillisecond);
    // 600 seconds up, and the second in progress is metered at once.
    EXPECT_EQ(c.SecondsOnline, 601);
    EXPECT_EQ(connectedShown, 1); // the connect actions ran
    EXPECT_TRUE(c.Tariff->Running());
    // It stays adopted once: the next ticks leave it alone.
    seconds(3, true);
    EXPECT_EQ(connectedShown, 1);
    EXPECT_EQ(c.SecondsOnline, 604);
}

TEST_F(Metering, DroppedLineIsNoticedWithinTwoSecondsAndRecordedAsLost)
{
    TConnection &c = online();
    seconds(30);
    simCommand({QStringLiteral("drop"), kDemo});
    seconds(2);
    EXPECT_FALSE(c.Online);
    EXPECT_FALSE(IsOnline());
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].motivDeconectare, 1);
    // From the device connecting (3.5 s, less 25 s of authentication) to the loss noticed at 39 s.
    EXPECT_NEAR(recs[0].durata * 86400, 39 - (3.5 - 25), 1.0);
    ASSERT_FALSE(balloons.empty());
    EXPECT_TRUE(balloons.back().title.startsWith(ConnText("ID_OFFLINE")));
    // Not redialed.
    seconds(5, true);
    EXPECT_FALSE(c.Dialing);
    EXPECT_TRUE(sim->activeConnections().isEmpty());
}

TEST_F(Metering, SafeRecordingRewritesOneRecordUntilTheHangUp)
{
    Settings().setBool(QStringLiteral("ContorizareDBSigura"), true);
    TConnection &c = online();
    auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    const int id = recs[0].id;
    EXPECT_EQ(id, RememberedRecordId());
    EXPECT_EQ(recs[0].motivDeconectare, 1);

    seconds(150); // impulses every minute
    recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].id, id);
    EXPECT_GT(recs[0].impulsuri, 1);
    const double costWhileOnline = recs[0].costMA;

    dialer->HangUp(c, false);
    recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].id, id);
    EXPECT_EQ(recs[0].motivDeconectare, 2);
    EXPECT_GE(recs[0].costMA, costWhileOnline);
}

TEST_F(Metering, UpdateNeverRewritesAnotherPeriodsRecord)
{
    TConnection &c = online();
    dialer->HangUp(c, false); // record of the first period, remembered
    ASSERT_EQ(records().size(), 1);
    const int first = RememberedRecordId();

    online();
    c.WriteRecord(1, false); // an update without a record of this period
    const auto recs = records();
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].id == first ? recs[0].motivDeconectare : recs[1].motivDeconectare, 2);
    EXPECT_NE(RememberedRecordId(), first);
}

TEST_F(Metering, ActivityNeedsMoreThan1024BytesInASecond)
{
    traffic(1024, 0);
    TConnection &c = online();
    const TDateTime start = c.LastActivity;
    seconds(3);
    EXPECT_EQ(c.ReceivedPerSecond, 1024u);
    EXPECT_EQ(c.LastActivity, start);
    traffic(1025, 0);
    seconds(2);
    EXPECT_EQ(c.ReceivedPerSecond, 1025u);
    // Stamped on the counted clock that idleness is measured on, not the wall clock.
    EXPECT_EQ(c.LastActivity, c.CurrentMomentOf());
    EXPECT_EQ(c.MaxReceiveSpeed, 1025u);
}

TEST_F(Metering, SpeedsAveragesAndTheRuleChecks)
{
    traffic(2000, 500);
    // The limit rules' checks run once per metered second, after the traffic sample.
    int checks = 0;
    quint64 seenReceived = 0;
    Hooks().connectionChecks = [&](TConnection &x) {
        ++checks;
        seenReceived = x.BytesReceived;
    };
    TConnection &c = online();
    EXPECT_EQ(c.AverageSpeed(), 0u); // nothing measured yet
    checks = 0;
    seconds(10);
    EXPECT_EQ(checks, 10);
    EXPECT_EQ(seenReceived, c.BytesReceived);
    EXPECT_EQ(c.CurrentSpeed(), 2500u);
    EXPECT_EQ(c.MaxSpeed, 2500u);
    EXPECT_EQ(c.AverageReceiveSpeed(), c.BytesReceived / quint64(c.SecondsOnline));
}

TEST_F(Metering, ClockMovedForwardAddsNoOnlineTime)
{
    TConnection &c = online();
    seconds(10);
    const TDateTime duration = c.OnlineDuration();
    const qint64 secs = c.SecondsOnline;
    const TDateTime quiet = c.CurrentMomentOf() - c.LastActivity;
    Clock::setWallClock(Clock::now() + dt::kHour);
    c.ClockChanged();
    EXPECT_EQ(c.OnlineDuration(), duration);
    // The last activity moves with the counted clock: the line was not quiet for an hour.
    EXPECT_NEAR(c.CurrentMomentOf() - c.LastActivity, quiet, dt::kMillisecond);
    EXPECT_NEAR(c.StartMoment, Clock::now() - duration, dt::kMillisecond);
    seconds(5);
    EXPECT_EQ(c.SecondsOnline, secs + 5);
    EXPECT_LT(c.Tariff->Duration() * 86400, 60.0);
}

TEST_F(Metering, OnlineConnectionKeepsItsStateThroughAReload)
{
    TConnection &c = online();
    seconds(20);
    const quint64 received = c.BytesReceived;
    const qint64 secs = c.SecondsOnline;
    simCommand({QStringLiteral("add"), QStringLiteral("Another ISP")});
    list->Reload();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(&conn(kDemo), &c);
    EXPECT_EQ(&CurrentConnection(), &c);
    EXPECT_EQ(c.BytesReceived, received);
    EXPECT_EQ(c.SecondsOnline, secs);
    EXPECT_TRUE(c.Tariff->Running());
}

TEST_F(Metering, ExitWhileOnlineThenRestartOnTheSameLineLeavesOneRecord)
{
    Settings().setBool(QStringLiteral("ContorizareDBSigura"), true);
    TConnection &c = online();
    seconds(90);
    // Exit while online: metering stops, the period so far is recorded, the link stays up.
    c.StopMetering();
    c.WriteRecord(1, false);
    auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    const TConnectionRecord atExit = recs[0];
    ASSERT_EQ(sim->activeConnections().size(), 1);

    // A new run: a fresh list and dialer, nothing remembered; the ticker adopts the line.
    dialer.reset();
    SetConnectionList(nullptr);
    list = std::make_unique<TConnections>();
    SetConnectionList(list.get());
    list->Reload();
    dialer = std::make_unique<TDialer>(*list, *sim);
    ForgetRememberedRecord();
    seconds(30);
    dialer->WatchTick();
    TConnection &again = conn(kDemo);
    ASSERT_TRUE(again.Online);
    EXPECT_EQ(again.KeptRecordId(), atExit.id);
    seconds(60);
    dialer->HangUp(again, false);

    recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].id, atExit.id);
    EXPECT_EQ(recs[0].motivDeconectare, 2);
    EXPECT_EQ(recs[0].momentConectare, atExit.momentConectare);
    // The whole line: the exit record's time, the 30 s between the runs and the 60 s after.
    EXPECT_NEAR(recs[0].durata * 86400, atExit.durata * 86400 + 90, 2.0);
    EXPECT_GT(recs[0].costMA, atExit.costMA);
}

TEST_F(Metering, AdoptedLineAfterALostOneGetsARecordOfItsOwn)
{
    Settings().setBool(QStringLiteral("ContorizareDBSigura"), true);
    TConnection &c = online();
    seconds(30);
    simCommand({QStringLiteral("drop"), kDemo});
    seconds(2);
    ASSERT_FALSE(c.Online);
    // Another program brings the entry up again later: a new line, a new record.
    seconds(120);
    simCommand({QStringLiteral("up"), kDemo});
    dialer->WatchTick();
    ASSERT_TRUE(c.Online);
    seconds(10);
    dialer->HangUp(c, false);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].motivDeconectare, 1);
    EXPECT_EQ(recs[1].motivDeconectare, 2);
}

struct NoPlanCase {
    const char *name;
    bool earlierConnection; // the entry was online with its plan before
};

class MeteringWithoutPlan : public Metering, public ::testing::WithParamInterface<NoPlanCase> {};

TEST_P(MeteringWithoutPlan, IsReportedAndRecordedWithTheConnectionsOwnMoments)
{
    TConnection &c = conn(kDemo);
    TDateTime earlierEnd = 0;
    if (GetParam().earlierConnection) {
        online();
        seconds(30);
        dialer->HangUp(c, false);
        earlierEnd = records().last().momentDeconectare;
        seconds(60);
    }
    c.Tariff->Load(QStringLiteral("No such plan"));
    ASSERT_FALSE(c.Tariff->Loaded());
    balloons.clear();
    online();
    ASSERT_EQ(balloons.size(), 1u); // and no online balloon of a plan that is not there
    EXPECT_EQ(balloons[0].kind, BalloonKind::Error);
    EXPECT_TRUE(balloons[0].lines.join(QLatin1Char(' ')).contains(QStringLiteral("No such plan")));
    const TDateTime start = c.ConnectionStart();
    seconds(40);
    dialer->HangUp(c, false);

    const TConnectionRecord r = records().last();
    EXPECT_NEAR(r.momentConectare, start, 2.5 * dt::kSecond);
    EXPECT_GT(r.momentConectare, earlierEnd);
    EXPECT_NEAR(r.durata * 86400, 42, 1.5);
    EXPECT_EQ(r.costMA, 0.0);
    EXPECT_EQ(r.impulsuri, 0);
    EXPECT_GT(r.traficTotal, 0);
    EXPECT_EQ(r.fisierTarif, QStringLiteral("No such plan"));
}

INSTANTIATE_TEST_SUITE_P(Cases, MeteringWithoutPlan,
                         ::testing::Values(NoPlanCase{"first", false},
                                           NoPlanCase{"after_a_priced_one", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Metering, FailingTableIsReportedOncePerPeriodAndMeteringGoesOn)
{
    Settings().setBool(QStringLiteral("ContorizareDBSigura"), true);
    TConnection &c = online();
    ASSERT_EQ(records().size(), 1);
    const int before = int(MessageSeam::shown().size());
    db->close();
    seconds(200); // three impulses, three refused rewrites
    EXPECT_EQ(int(MessageSeam::shown().size()) - before, 1);
    EXPECT_TRUE(c.Online);
    EXPECT_GT(c.Tariff->Impulses(), 3);
    dialer->HangUp(c, false);
    EXPECT_EQ(int(MessageSeam::shown().size()) - before, 1);
    ASSERT_EQ(db->open(), DbOpenResult::Opened);
}

} // namespace
