/*
 * Tests the password prompt and the guards built on it, driving the prompt through a scripted
 * presenter installed with SetPasswordPresenter. The fixture stores the password "secret" before
 * each test and removes the presenter afterwards. typeInOrder feeds texts, "<tick>" and "<cancel>"
 * to the prompt, records the status line before each step in lines, and counts presenter runs in
 * shows. The cases cover tries and countdown modes, a nested request, a missing presenter, an
 * empty password, the per-guard options and the connect periods.
 */
#include "settings/askpassword.h"
#include "settings/password.h"
#include "settingsfixture.h"

namespace {

class AskPasswordTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // Every case compares typed text against "secret", so the test stops here if it cannot be
        // stored.
        ASSERT_TRUE(SetPassword(QStringLiteral("secret")));
    }
    void TearDown() override
    {
        // The installed presenter captures this, so it must not outlive the fixture.
        SetPasswordPresenter({});
        SettingsTest::TearDown();
    }

    // A presenter that types the given texts one after the other and records the status line
    // before each; an empty optional entry means "one second passes".
    void typeInOrder(QStringList typed)
    {
        // Texts are taken only while the prompt stays open, so any left after it closes are never
        // used. "<tick>" lets one step of time pass and "<cancel>" closes the prompt. The lambda
        // is mutable because takeFirst consumes its own copy of the list.
        SetPasswordPresenter([this, typed](PasswordPrompt &p) mutable {
            ++shows;
            while (p.open() && !typed.isEmpty()) {
                // The status is read before acting, so lines[i] is what the user saw when typing
                // the i-th text.
                lines << p.statusText();
                const QString t = typed.takeFirst();
                if (t == QLatin1String("<tick>"))
                    p.tick();
                else if (t == QLatin1String("<cancel>"))
                    p.cancel();
                else
                    p.submit(t);
            }
        });
    }

    int shows = 0;
    QStringList lines;
};

TEST_F(AskPasswordTest, TriesModeAllowsThreeAttempts)
{
    typeInOrder({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("secret")});
    EXPECT_TRUE(AskPassword(PasswordMode::Tries));
    // Two wrong texts and then the right one give three status lines: 3, 2, then 1 try remaining.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("You have 3 tries remaining"),
                                  QStringLiteral("You have 2 tries remaining"),
                                  QStringLiteral("You have 1 try remaining")}));

    lines.clear();
    typeInOrder(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("secret")});
    EXPECT_FALSE(AskPassword(PasswordMode::Tries));
    // After three wrong texts the prompt is closed, so the loop's open() check ends before
    // "secret".
    EXPECT_EQ(lines.size(), 3); // the fourth text is never taken

    typeInOrder({QStringLiteral("<cancel>")});
    // Cancelling fails even with tries left.
    EXPECT_FALSE(AskPassword(PasswordMode::Tries));
}

TEST_F(AskPasswordTest, CountdownModeRunsOutWhateverWasTyped)
{
    // Five seconds: the status starts at "Disconnect in 5 seconds".
    Settings().setInt(QStringLiteral("VDisconnectIfPassWrong"), 5);
    QStringList steps;
    for (int i = 0; i < 5; ++i)
        steps << QStringLiteral("wrong") << QStringLiteral("<tick>");
    steps << QStringLiteral("secret");
    // Five wrong/tick pairs use up all five seconds, so the closing "secret" is never submitted;
    // the last status read is "1 second".
    typeInOrder(steps);
    EXPECT_FALSE(AskPassword(PasswordMode::Countdown));
    EXPECT_EQ(lines.first(), QStringLiteral("Disconnect in 5 seconds"));
    EXPECT_EQ(lines.last(), QStringLiteral("Disconnect in 1 second"));

    // Wrong texts are not counted: any number of them, then the right one in time.
    typeInOrder({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                 QStringLiteral("<tick>"), QStringLiteral("secret")});
    // Wrong texts do not shorten the countdown; after one tick, 4 seconds remain and "secret" is
    // accepted.
    EXPECT_TRUE(AskPassword(PasswordMode::Countdown));

    // No time at all: failed without showing anything.
    Settings().setInt(QStringLiteral("VDisconnectIfPassWrong"), 0);
    shows = 0;
    // With a zero countdown the presenter is never called.
    EXPECT_FALSE(AskPassword(PasswordMode::Countdown));
    EXPECT_EQ(shows, 0);
}

TEST_F(AskPasswordTest, ASecondRequestWhileThePromptIsOpenIsRefusedAtOnce)
{
    bool inner = true;
    int innerShows = 0;
    // Captures by reference; the first show starts a nested request while the prompt is up.
    SetPasswordPresenter([&](PasswordPrompt &p) {
        ++innerShows;
        if (innerShows == 1) {
            EXPECT_TRUE(PasswordPromptShowing());
            inner = AskPassword(PasswordMode::Tries);
        }
        p.submit(QStringLiteral("secret"));
    });
    EXPECT_TRUE(AskPassword(PasswordMode::Tries));
    EXPECT_FALSE(inner);
    // The nested request failed without calling the presenter again.
    EXPECT_EQ(innerShows, 1);
    EXPECT_FALSE(PasswordPromptShowing());
}

TEST_F(AskPasswordTest, WithoutAPresenterNothingCanBeAskedSoTheGuardRefuses)
{
    // No presenter is installed in this test, so the prompt cannot be answered.
    EXPECT_FALSE(AskPassword(PasswordMode::Tries));
    Settings().setBool(QStringLiteral("PassOnRun"), true);
    // StartAllowed asks only when PassOnRun is set, and asking fails here.
    EXPECT_FALSE(StartAllowed());
    Settings().setBool(QStringLiteral("PassOnRun"), false);
    EXPECT_TRUE(StartAllowed()); // not guarded: nothing asked
}

TEST_F(AskPasswordTest, NoPasswordSetTheEmptyPromptPasses)
{
    // With an empty password, submitting an empty text is accepted.
    ASSERT_TRUE(SetPassword(QString()));
    Settings().setBool(QStringLiteral("PassOnRun"), true);
    typeInOrder({QString()});
    EXPECT_TRUE(StartAllowed());
}

TEST_F(AskPasswordTest, EachGuardFollowsItsOwnOption)
{
    // Wrong texts are queued, but with every option off no guard asks, so shows stays 0.
    typeInOrder({QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")});
    EXPECT_TRUE(DeleteRecordsAllowed());
    EXPECT_TRUE(ShowConnectionPasswordAllowed());
    EXPECT_TRUE(ConnectAllowed());
    EXPECT_EQ(shows, 0);
    Settings().setBool(QStringLiteral("PassOnDeleteDBRecs"), true);
    EXPECT_FALSE(DeleteRecordsAllowed());
    Settings().setBool(QStringLiteral("PassOnShowConnectionPass"), true);
    typeInOrder({QStringLiteral("secret")});
    EXPECT_TRUE(ShowConnectionPasswordAllowed());
    // One run refused the delete and one allowed the reveal; shows is never reset.
    EXPECT_EQ(shows, 2);
}

// One connect period, start h1:m1 to end h2:m2, checked at nowH:nowM, with the expected answer.
struct PeriodCase {
    const char *name;
    int h1, m1, h2, m2;
    int nowH, nowM;
    bool asks;
};

TEST_F(AskPasswordTest, GoingOnlineAsksAnytimeOrInsideTheListedPeriods)
{
    // PassOnConnect1 means ask at any time; PassOnConnect2 means ask only inside the listed
    // periods.
    Settings().setBool(QStringLiteral("PassOnConnect"), true);
    Settings().setBool(QStringLiteral("PassOnConnect1"), true);
    EXPECT_TRUE(ConnectNeedsPassword());

    Settings().setBool(QStringLiteral("PassOnConnect1"), false);
    Settings().setBool(QStringLiteral("PassOnConnect2"), true);
    EXPECT_FALSE(ConnectNeedsPassword()); // no periods listed

    // A start later than the end wraps past midnight, an equal start and end covers the whole day,
    // and the end minute counts as inside (17:00 asks, 17:01 does not).
    const PeriodCase cases[] = {
        {"past midnight, late", 22, 0, 6, 0, 23, 30, true},
        {"past midnight, early", 22, 0, 6, 0, 5, 0, true},
        {"past midnight, noon", 22, 0, 6, 0, 12, 0, false},
        {"whole day", 0, 0, 0, 0, 12, 0, true},
        {"whole day at noon", 12, 0, 12, 0, 3, 0, true},
        {"daytime, inside", 9, 0, 17, 0, 17, 0, true},
        {"daytime, after", 9, 0, 17, 0, 17, 1, false},
    };
    for (const PeriodCase &c : cases) {
        SCOPED_TRACE(c.name);
        PasswordPeriods() = {{dt::encodeTime(c.h1, c.m1, 0), dt::encodeTime(c.h2, c.m2, 0)}};
        // A manual clock fixes the current time, so only the time of day varies.
        Clock::setManual(dt::encodeDateTime(2026, 3, 14, c.nowH, c.nowM));
        EXPECT_EQ(ConnectNeedsPassword(), c.asks);
    }

    // Refused inside a period, allowed with the right password.
    PasswordPeriods() = {{0, 0}};
    // A {0, 0} period covers the whole day, so the prompt appears and cancelling refuses.
    typeInOrder({QStringLiteral("<cancel>")});
    EXPECT_FALSE(ConnectAllowed());
    typeInOrder({QStringLiteral("secret")});
    EXPECT_TRUE(ConnectAllowed());
    Settings().setBool(QStringLiteral("PassOnConnect"), false);
    // With PassOnConnect off, connecting is allowed without asking.
    EXPECT_TRUE(ConnectAllowed());
}

} // namespace
