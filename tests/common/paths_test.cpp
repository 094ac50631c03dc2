/*
 * Tests where the program keeps its files and finds its helper programs. Settings, plans and the
 * database live under the folder named by WIREPENNY_HOME, which must be set before the run.
 * Settings files get the user name as a prefix while multi-user mode is on. That mode is read from
 * WPSec.dat unless a source is installed with SetMultiUserSource. Helper programs are found in the
 * program folder only as executable files.
 */
#include "common/inifile.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Paths, HomeRootsEverything)
{
    const QString home = QString::fromLocal8Bit(qgetenv("WIREPENNY_HOME"));
    // Fails rather than silently passing when the environment variable is not set.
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
        // Writing SetariMultiUser as false in the secure file turns the prefix off for later
        // lookups.
        sec.writeBool(QStringLiteral("Securitate"), QStringLiteral("SetariMultiUser"), false);
        ASSERT_TRUE(sec.save());
    }
    EXPECT_EQ(SettingsFilePath(QStringLiteral("WPOpt.dat")),
              Paths::settingsFolder() + QStringLiteral("/WPOpt.dat"));
    // An installed source overrides the file and turns the prefix back on; passing an empty
    // function removes it again.
    SetMultiUserSource([] { return true; });
    EXPECT_EQ(SettingsFilePath(QStringLiteral("WPCon.dat")),
              Paths::settingsFolder() + QLatin1Char('/') + user + QStringLiteral("WPCon.dat"));
    SetMultiUserSource({});
}

// The companion programs are found beside the program only as executable files.
TEST(Paths, CompanionProgramsOnlyWhenExecutableBesideTheProgram)
{
    QTemporaryDir bin;
    // An empty temporary folder, so at first no helper program can be found.
    Paths::setProgramFolder(bin.path());
    EXPECT_TRUE(Paths::editorProgram().isEmpty());
    ASSERT_TRUE(QDir(bin.path()).mkdir(QStringLiteral("wpshield"))); // a folder is no program
    EXPECT_TRUE(Paths::watchdogProgram().isEmpty());
    for (const char *name : {"wirepenny", "wirepenny-te", "wpkill"}) {
        QFile f(bin.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
    }
    // The files now exist, but without the execute bit they still do not count.
    EXPECT_TRUE(Paths::stopperProgram().isEmpty()); // not executable
    for (const char *name : {"wirepenny", "wirepenny-te", "wpkill"})
        QFile::setPermissions(bin.filePath(QString::fromLatin1(name)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Paths::mainProgram(), bin.filePath(QStringLiteral("wirepenny")));
    EXPECT_EQ(Paths::editorProgram(), bin.filePath(QStringLiteral("wirepenny-te")));
    EXPECT_EQ(Paths::stopperProgram(), bin.filePath(QStringLiteral("wpkill")));
    // wpshield is still a folder, so the watchdog stays empty even after the other three become
    // executable.
    EXPECT_TRUE(Paths::watchdogProgram().isEmpty());
    Paths::setProgramFolder({});
    // An empty folder resets the program folder, which no longer points at the temporary one.
    EXPECT_NE(Paths::programFolder(), bin.path());
}
