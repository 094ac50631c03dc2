// The rules on the real connection registry, dialer and meter (simulated dial-up service).
#include "connections/dialfixture.h"
#include "limitfixture.h"
#include "limits/connectionlimits.h"
#include "tariff/tariffenv.h"

namespace {
const QString kDemo = QStringLiteral("Demo ISP");

class LimitsOnRegistry : public DialFixture {
protected:
    void SetUp() override
    {
        DialFixture::SetUp();
        InstallConnectionLimits();
        SetLimitWindows(&windows);
        Settings().setInt(QStringLiteral("TimeoutAD"), 30);
        Settings().setBool(QStringLiteral("ADInactivitate"), true);
        Settings().setInt(QStringLiteral("VADInactivitate"), 1);
    }
    void TearDown() override
    {
        SetLimitWindows(nullptr);
        SetLimitStatistics(nullptr);
        SetOnlineConnectionSource(nullptr);
        SetSpentBeforeSource(nullptr);
        SetGrandTotalSource(nullptr);
        DialFixture::TearDown();
    }
    TConnection &online()
    {
        select(kDemo);
        dialer->ConnectCommand();
        seconds(7);
        dialer->SetWindowVisible(false);
        TConnection &c = conn(kDemo);
        EXPECT_TRUE(c.Online);
        // A quiet line: no background traffic.
        simCommand({QStringLiteral("traffic"), kDemo, QStringLiteral("0"), QStringLiteral("0")});
        seconds(1);
        c.LastActivity = c.CurrentMomentOf();
        return c;
    }
    FakeWindows windows;
};
} // namespace

TEST_F(LimitsOnRegistry, InactivityCountdownEndsInANormalDisconnect)
{
    TConnection &c = online();
    EXPECT_TRUE(c.IdleDisconnect);
    EXPECT_TRUE(c.OnIdle);
    seconds(59);
    EXPECT_TRUE(windows.shown.isEmpty());
    seconds(1);
    ASSERT_EQ(windows.shown.size(), 1);
    EXPECT_EQ(windows.shown.first().title, QStringLiteral("Disconnecting - Inactivity"));
    EXPECT_FALSE(c.OnIdle); // fired once
    seconds(60);
    EXPECT_EQ(windows.shown.size(), 1);
    // The countdown ran out.
    ASSERT_TRUE(DisconnectOnline());
    EXPECT_FALSE(c.Online);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].motivDeconectare, 2);
    EXPECT_FALSE(DisconnectOnline());
}

TEST_F(LimitsOnRegistry, ScheduledTrafficOnTheMeteredCounters)
{
    Settings().setBool(QStringLiteral("ADInactivitate"), false);
    TConnection &c = online();
    simCommand({QStringLiteral("traffic"), kDemo, QStringLiteral("100000"), QStringLiteral("0")});
    seconds(2);
    const quint64 before = c.BytesReceived;
    ASSERT_GT(before, 0u);
    ASSERT_TRUE(ArmScheduledTraffic(0, 1000000));
    EXPECT_EQ(c.TrafficLimit, before + 1000000);
    EXPECT_TRUE(c.TrafficLimitEnabled);
    seconds(20);
    ASSERT_EQ(windows.shown.size(), 1);
    EXPECT_EQ(windows.scheduledFired, QList<bool>({true}));
    EXPECT_FALSE(c.TrafficLimitEnabled);
    EXPECT_GE(c.BytesReceived, before + 1000000);
}

TEST_F(LimitsOnRegistry, OptionsOkWhileOnlineRearms)
{
    TConnection &c = online();
    seconds(60);
    EXPECT_FALSE(c.OnIdle);
    Settings().setInt(QStringLiteral("VADInactivitate"), 3);
    RearmOnlineConnection();
    EXPECT_TRUE(c.OnIdle);
    EXPECT_EQ(c.IdleMinutes, 3);
}

TEST_F(LimitsOnRegistry, EveryEndOfTheOnlinePeriodClosesItsCountdown)
{
    // A lost line while the inactivity countdown shows.
    TConnection &c = online();
    seconds(60);
    ASSERT_EQ(windows.shown.size(), 1);
    EXPECT_EQ(windows.periodsEnded, 0);
    simCommand({QStringLiteral("drop"), kDemo});
    seconds(2);
    ASSERT_FALSE(c.Online);
    EXPECT_EQ(windows.periodsEnded, 1);
    // The next connection, hung up by the user while its countdown shows.
    TConnection &next = online();
    seconds(60);
    ASSERT_EQ(windows.shown.size(), 2);
    dialer->HangUp(next, false);
    ASSERT_FALSE(next.Online);
    EXPECT_EQ(windows.periodsEnded, 2);
}
