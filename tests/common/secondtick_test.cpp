#include "common/secondtick.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace {
constexpr int kBeatMs = 50;

// Runs the event loop until `done` or five seconds.
template <typename F> bool runUntil(F done)
{
    QDeadlineTimer limit(5000);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

class SecondTickTest : public ::testing::Test {
protected:
    void SetUp() override { SecondTicker::setBeatMs(kBeatMs); }
    void TearDown() override { SecondTicker::setBeatMs(1000); }
};
} // namespace

// Tickers started at different moments share one wake-up, in the order of their ranks.
TEST_F(SecondTickTest, OneBeatRunsEveryTickerInRankOrder)
{
    QString order;
    SecondTicker display(SecondTicker::Display, [&] { order += QLatin1Char('D'); });
    SecondTicker connection(SecondTicker::Connection, [&] { order += QLatin1Char('C'); });
    SecondTicker plan(SecondTicker::Plan, [&] { order += QLatin1Char('P'); });
    SecondTicker checks(
        SecondTicker::Checks, [&] { order += QLatin1Char('R'); }, 2);
    display.start();
    checks.start();
    plan.start();
    connection.start();
    const long long before = SecondTicker::beats();
    ASSERT_TRUE(runUntil([&] { return SecondTicker::beats() - before >= 4; }));
    // Every other beat for the two-second check.
    EXPECT_EQ(order.left(14), QStringLiteral("PCDPCDRPCDPCDR")) << qPrintable(order);
}

// A ticker's first tick comes a whole beat after its start, however late in a beat it starts.
TEST_F(SecondTickTest, StartingRephasesTheBeat)
{
    QElapsedTimer clock;
    qint64 first = -1;
    SecondTicker early(SecondTicker::Display, [] {});
    early.start();
    const long long before = SecondTicker::beats();
    ASSERT_TRUE(runUntil([&] { return SecondTicker::beats() > before; }));
    // Most of a beat later the next one is close; a new ticker still waits a whole one.
    QDeadlineTimer wait(kBeatMs * 8 / 10);
    while (!wait.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    SecondTicker late(SecondTicker::Connection, [&] {
        if (first < 0)
            first = clock.elapsed();
    });
    clock.start();
    late.start();
    ASSERT_TRUE(runUntil([&] { return first >= 0; }));
    EXPECT_GE(first, kBeatMs * 9 / 10);
}

// A tick that stops or destroys a ticker later in the same beat keeps it from running; the
// shared timer stops with the last active ticker.
TEST_F(SecondTickTest, TickersStoppedOrGoneDuringABeatDoNotRun)
{
    int displayTicks = 0;
    int checkTicks = 0;
    auto display = std::make_unique<SecondTicker>(SecondTicker::Display, [&] { ++displayTicks; });
    SecondTicker checks(SecondTicker::Checks, [&] { ++checkTicks; });
    SecondTicker connection(SecondTicker::Connection, [&] {
        display.reset();
        checks.stop();
    });
    display->start();
    checks.start();
    connection.start();
    const long long before = SecondTicker::beats();
    ASSERT_TRUE(runUntil([&] { return SecondTicker::beats() > before; }));
    EXPECT_EQ(displayTicks, 0);
    EXPECT_EQ(checkTicks, 0);
    EXPECT_TRUE(SecondTicker::beating());
    connection.stop();
    EXPECT_FALSE(SecondTicker::beating());
}
