/*
 * Tests of ExitRules, which decides what closing the main window does, over a fake connection list
 * whose state each test sets. MessageSeam captures every message box and supplies queued answers,
 * and the fixture's closeDatabase and saveOptions hooks write into steps so a test can check the
 * shutdown order. A test first calls requestExit or requestSystemEnd, or neither, and then asks
 * closeQuery for the outcome. The last test covers acceptDialRequest, the check applied to a dial
 * request.
 */
#include "common/messagebox.h"
#include "shell/exitrules.h"
#include "shell/shellconnections.h"
#include "shell/shelltexts.h"

#include <gtest/gtest.h>

namespace {
// A connection list with one entry whose state the test sets.
struct FakeConnections : NoConnections {
    // The defaults describe a ready, idle list of four entries, so valid dial indexes run from 0
    // to 3.
    bool online = false;
    bool dialing = false;
    bool ready = true;
    int size = 4;
    // Each action the rules take is appended as text, in order, so a test can compare the exact
    // sequence.
    QStringList calls;
    bool listReady() const override { return ready; }
    int count() const override { return size; }
    bool isOnline() const override { return online; }
    bool isDialing() const override { return dialing; }
    void showDialWindow(int i) override { calls << QStringLiteral("dial %1").arg(i); }
    void hangUp() override { calls << QStringLiteral("hangUp"); }
    void cancelDialing() override { calls << QStringLiteral("cancel"); }
    void stopMeteringAndRecord() override { calls << QStringLiteral("record"); }
};

struct ExitFixture : ::testing::Test {
    FakeConnections conns;
    ExitRules rules{conns};
    QStringList steps;
    void SetUp() override
    {
        // Activated before any rule runs, so boxes are recorded rather than shown; TearDown turns
        // the seam off again.
        MessageSeam::activate();
        // The hooks record "db" before "options" when a close goes ahead, and nothing when it is
        // refused.
        rules.closeDatabase = [this] { steps << QStringLiteral("db"); };
        rules.saveOptions = [this] { steps << QStringLiteral("options"); };
    }
    void TearDown() override { MessageSeam::deactivate(); }
};
} // namespace

// Without a prior requestExit, a close only minimizes, even online, and asks nothing.
TEST_F(ExitFixture, PlainCloseMinimizes)
{
    conns.online = true;
    EXPECT_EQ(rules.closeQuery(), ExitRules::Outcome::Minimize);
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    EXPECT_TRUE(steps.isEmpty());
}

// The refusal clears the exit request, so the next close is a plain one again and no connection
// call is made.
TEST_F(ExitFixture, ExitWhileDialingIsRefusedAndClearsTheFlag)
{
    conns.dialing = true;
    rules.requestExit();
    EXPECT_EQ(rules.closeQuery(), ExitRules::Outcome::RefusedDialing);
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::Warning);
    EXPECT_EQ(MessageSeam::shown()[0].text, MainText("ID_DIALING"));
    EXPECT_TRUE(MessageSeam::shown()[0].text.contains(QLatin1Char('\n')));
    EXPECT_FALSE(rules.exitRequested());
    // A later Alt+F4 minimizes again.
    EXPECT_EQ(rules.closeQuery(), ExitRules::Outcome::Minimize);
    EXPECT_TRUE(conns.calls.isEmpty());
}

TEST_F(ExitFixture, ExitWhileOnlineAnsweredNoKeepsRunning)
{
    conns.online = true;
    // A queued No; a later test shows that with no answer queued the question also counts as No.
    MessageSeam::queueAnswer(false);
    rules.requestExit();
    EXPECT_EQ(rules.closeQuery(), ExitRules::Outcome::Refused);
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::QuestionWarning);
    EXPECT_FALSE(rules.exitRequested());
    EXPECT_TRUE(conns.calls.isEmpty());
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(ExitFixture, ExitWhileOnlineAnsweredYesLeavesTheLinkUp)
{
    conns.online = true;
    MessageSeam::queueAnswer(true);
    rules.requestExit();
    EXPECT_EQ(rules.closeQuery(), ExitRules::Outcome::Close);
    // Yes only stops metering and records; no hangUp, so the link stays up.
    EXPECT_EQ(conns.calls, QStringList{QStringLiteral("record")});
    EXPECT_EQ(steps, (QStringList{QStringLiteral("db"), QStringLiteral("options")}));
}

TEST_F(ExitFixture, ExitWhileOnlineDefaultsToNo)
{
    conns.online = true;
    rules.requestExit();
    EXPECT_EQ(rules.closeQuery(), ExitRules::Outcome::Refused);
}

TEST_F(ExitFixture, ExitOfflineClosesWithoutQuestion)
{
    rules.requestExit();
    EXPECT_EQ(rules.closeQuery(), ExitRules::Outcome::Close);
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    EXPECT_EQ(steps.size(), 2);
}

TEST_F(ExitFixture, SystemEndHangsUpWithoutQuestion)
{
    conns.online = true;
    // An end from the system hangs up without asking, then runs both shutdown steps.
    rules.requestSystemEnd();
    EXPECT_EQ(rules.closeQuery(), ExitRules::Outcome::Close);
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    EXPECT_EQ(conns.calls, QStringList{QStringLiteral("hangUp")});
    EXPECT_EQ(steps.size(), 2);
}

TEST(DialRequest, AcceptedOnlyInsideTheListWhileIdle)
{
    FakeConnections c;
    // Accepted only for 0 to count-1, while the list is ready and offline; an empty NoConnections
    // list rejects even 0.
    EXPECT_TRUE(acceptDialRequest(c, 0));
    EXPECT_TRUE(acceptDialRequest(c, 3));
    EXPECT_FALSE(acceptDialRequest(c, 4));
    EXPECT_FALSE(acceptDialRequest(c, -1));
    c.online = true;
    EXPECT_FALSE(acceptDialRequest(c, 3));
    c.online = false;
    c.ready = false;
    EXPECT_FALSE(acceptDialRequest(c, 3));
    EXPECT_FALSE(acceptDialRequest(NoConnections{}, 0));
}
