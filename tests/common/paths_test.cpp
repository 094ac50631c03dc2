#include "common/inifile.h"
#include "common/paths.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(Paths, HomeRootsEverything)
{
    const QString home = QString::fromLocal8Bit(qgetenv("WIREPENNY_HOME"));
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(Paths::settingsFolder().startsWith(home));
    EXPECT_TRUE(Paths::planFolder().startsWith(home));
    EXPECT_TRUE(Paths::databaseFile().endsWith(QStringLiteral("/DB/WirepennyDB.dat")));
    EXPECT_TRUE(QDir(Paths::settingsFolder()).exists());
}

TEST(Paths, MultiUserPrefixRule)
{
    const QString user = Paths::userName();
    ASSERT_FALSE(user.isEmpty());
    // No secure file: multi-user is on by default.
    EXPECT_TRUE(SettingsFilePath(QStringLiteral("WPOpt.dat")).endsWith(user + QStringLiteral("WPOpt.dat")));
    {
        IniFile sec(Paths::settingsFolder() + QStringLiteral("/WPSec.dat"));
        sec.writeBool(QStringLiteral("Securitate"), QStringLiteral("SetariMultiUser"), false);
        ASSERT_TRUE(sec.save());
    }
    EXPECT_EQ(SettingsFilePath(QStringLiteral("WPOpt.dat")),
              Paths::settingsFolder() + QStringLiteral("/WPOpt.dat"));
    SetMultiUserSource([] { return true; });
    EXPECT_EQ(SettingsFilePath(QStringLiteral("WPCon.dat")),
              Paths::settingsFolder() + QLatin1Char('/') + user + QStringLiteral("WPCon.dat"));
    SetMultiUserSource({});
}
