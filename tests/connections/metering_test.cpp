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
    EXPECT_EQ(c.LastActivity, Clock::now());
    EXPECT_EQ(c.MaxReceiveSpeed, 1025u);
}

TEST_F(Metering, SpeedsAveragesAndRules)
{
    traffic(2000, 500);
    TConnection &c = online();
    EXPECT_EQ(c.AverageSpeed(), 0u); // nothing measured yet
    seconds(10);
    EXPECT_EQ(c.CurrentSpeed(), 2500u);
    EXPECT_EQ(c.MaxSpeed, 2500u);
    EXPECT_EQ(c.AverageReceiveSpeed(), c.BytesReceived / quint64(c.SecondsOnline));

    // A traffic limit already reached fires at the next metered second, once.
    int fired = 0;
    c.TrafficLimitEnabled = true;
    c.TrafficLimitKind = 0;
    c.TrafficLimit = c.BytesReceived;
    c.OnTrafficLimit = [&](TConnection &) { ++fired; };
    seconds(3);
    EXPECT_EQ(fired, 1);

    // The idle rule fires on every quiet second once the minutes are reached.
    int idle = 0;
    traffic(10, 10);
    c.IdleDisconnect = true;
    c.IdleMinutes = 1;
    c.OnIdle = [&](TConnection &) { ++idle; };
    seconds(57);
    EXPECT_EQ(idle, 0);
    seconds(3);
    EXPECT_GE(idle, 2);
}

TEST_F(Metering, ClockMovedForwardAddsNoOnlineTime)
{
    TConnection &c = online();
    seconds(10);
    const TDateTime duration = c.OnlineDuration();
    const qint64 secs = c.SecondsOnline;
    Clock::setWallClock(Clock::now() + dt::kHour);
    c.ClockChanged();
    EXPECT_EQ(c.OnlineDuration(), duration);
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

} // namespace
