#include "common/dialogs.h"
#include "shell/reportmailer.h"

#include <gtest/gtest.h>

// The SMTP password in the desktop's keyring. keyring_test.sh runs this program inside a
// private session bus with an unlocked gnome-keyring; run on its own it plays a desktop with
// no keyring at all.
namespace {

bool insideKeyringSession()
{
    return !qgetenv("WIREPENNY_KEYRING_TEST").isEmpty();
}

class KeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSecretStore(nullptr);
        DialogSeam::activate();
    }
    void TearDown() override { DialogSeam::deactivate(); }
};

} // namespace

TEST_F(KeyringTest, TheTypedPasswordIsKeptByTheKeyringAndForgottenOnRequest)
{
    if (!insideKeyringSession())
        GTEST_SKIP() << "needs gnome-keyring in a session bus (keyring_test.sh)";
    const QString key = QStringLiteral("smtp:ana@mail.example.org");
    DialogSeam::setNextText(QStringLiteral("s3cret"));
    EXPECT_EQ(SmtpPassword(QStringLiteral("ana"), QStringLiteral("mail.example.org")),
              QStringLiteral("s3cret"));
    QString secret;
    bool available = false;
    ASSERT_TRUE(KeyringStore().read(key, &secret, &available));
    EXPECT_EQ(secret, QStringLiteral("s3cret"));

    // Known now: not asked again.
    EXPECT_EQ(SmtpPassword(QStringLiteral("ana"), QStringLiteral("mail.example.org")),
              QStringLiteral("s3cret"));
    EXPECT_EQ(DialogSeam::textRequests().size(), 1);

    ForgetSmtpPassword(QStringLiteral("ana"), QStringLiteral("mail.example.org"));
    EXPECT_FALSE(KeyringStore().read(key, &secret, &available));
    EXPECT_TRUE(available);
}

TEST_F(KeyringTest, WithoutAKeyringThePasswordStaysInMemory)
{
    if (insideKeyringSession())
        GTEST_SKIP() << "plays a desktop without a keyring";
    // No session bus to find a keyring on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/wirepenny-test-bus");
    QString secret;
    bool available = true;
    EXPECT_FALSE(
        KeyringStore().read(QStringLiteral("smtp:bo@mail.example.org"), &secret, &available));
    EXPECT_FALSE(available);
    DialogSeam::setNextText(QStringLiteral("typed"));
    EXPECT_EQ(SmtpPassword(QStringLiteral("bo"), QStringLiteral("mail.example.org")),
              QStringLiteral("typed"));
    EXPECT_EQ(SmtpPassword(QStringLiteral("bo"), QStringLiteral("mail.example.org")),
              QStringLiteral("typed"));
    EXPECT_EQ(DialogSeam::textRequests().size(), 1);
}
