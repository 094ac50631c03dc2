/*
 * Checks that the keep-alive ping runs one request at a time: while a send is busy, a second send
 * is refused, exactly one finished signal arrives, and sending works again afterwards. A single
 * blocking ping to an unresolvable host gives no answer.
 */
#include "connections/keepaliveping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

TEST(KeepAlivePing, OnePingAtATimeOnItsOwnThread)
{
    KeepAlivePing ping;
    int finished = 0;
    QObject::connect(&ping, &KeepAlivePing::finished, [&](bool) { ++finished; });
    // A documentation address that never answers keeps the first ping busy.
    ASSERT_TRUE(ping.send(QStringLiteral("192.0.2.1")));
    EXPECT_TRUE(ping.busy());
    EXPECT_FALSE(ping.send(QStringLiteral("192.0.2.1")));
    QElapsedTimer waited;
    waited.start();
    // Events are pumped so the finished signal reaches the lambda, and the wait is capped at three
    // timeouts.
    while (finished == 0 && waited.elapsed() < 3 * KeepAlivePing::kTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(ping.busy());
    EXPECT_TRUE(ping.send(QStringLiteral("127.0.0.1")));
}

TEST(KeepAlivePing, UnknownHostGivesNoAnswer)
{
    EXPECT_FALSE(KeepAlivePing::pingOnce(QStringLiteral("no-such-host.invalid"), 500));
}

} // namespace
