/*
 * Checks the reset command-line switch on settings files written by hand before it runs. The reset
 * returns most options to their defaults but keeps the security entries, the OSStanga position,
 * the clock-sync moment, the language name and the password periods. Every database column goes
 * back to whether it is shown by default. When SetariMultiUser is on, the reset writes
 * user-prefixed files instead of the shared ones.
 */
#include "common/inifile.h"
#include "settings/columns.h"
#include "settings/reset.h"
#include "settingsfixture.h"

namespace {

using ResetSwitch = SettingsTest;

TEST_F(ResetSwitch, ResetsEverythingButTheKeptOptionsAndTheColumns)
{
    // SetariMultiUser=0 keeps the shared file names; the last two values are ones the test later
    // expects to survive the reset.
    writeFile(settingsFile(QStringLiteral("WPSec.dat")),
              "[Securitate]\nSetariMultiUser=0\nForceRun=1\nVDisconnectIfPassWrong=5\n");
    // The section mixes entries the reset must restore (PingTimeout, DigitsOS) with ones it must
    // keep (OSStanga, UltimaSincronizareCeas, the language name).
    writeFile(settingsFile(QStringLiteral("WPOpt.dat")),
              "[Optiuni generale]\nPingTimeout=45\nUltimaSincronizareCeas=45000.25\n"
              "[OS]\nOSStanga=17\nDigitsOS=4\n[Language]\nName=Romana\n");
    writeFile(settingsFile(QStringLiteral("WPDBOpt.dat")),
              "[Coloane]\nUser=1\nConexiune=0\nTarif=1\n");
    // One password period; counting the periods read back after the reset shows that the list
    // survives.
    writeFile(settingsFile(QStringLiteral("WPlvSec.dat")),
              "[lv]\nItems=1\n[Item0]\nTimp1=0.5\nTimp2=0.75\n");

    EXPECT_TRUE(ResetSettingsFromCommandLine());

    const IniFile opt(settingsFile(QStringLiteral("WPOpt.dat")));
    // 45 became 90 and DigitsOS went from 4 to 10: these entries are reset to their defaults.
    EXPECT_EQ(opt.readInteger(QStringLiteral("Optiuni generale"), QStringLiteral("PingTimeout")),
              90);
    EXPECT_EQ(opt.readInteger(QStringLiteral("OS"), QStringLiteral("DigitsOS")), 10);
    // OSStanga keeps 17 although it shares the [OS] section with DigitsOS, which is reset, so the
    // reset works entry by entry, not section by section.
    EXPECT_EQ(opt.readInteger(QStringLiteral("OS"), QStringLiteral("OSStanga")), 17);
    EXPECT_DOUBLE_EQ(
        opt.readReal(QStringLiteral("Optiuni generale"), QStringLiteral("UltimaSincronizareCeas")),
        45000.25);
    EXPECT_EQ(opt.readString(QStringLiteral("Language"), QStringLiteral("Name")),
              QStringLiteral("Romana"));

    const IniFile sec(settingsFile(QStringLiteral("WPSec.dat")));
    EXPECT_TRUE(sec.readBool(QStringLiteral("Securitate"), QStringLiteral("ForceRun")));
    EXPECT_EQ(
        sec.readInteger(QStringLiteral("Securitate"), QStringLiteral("VDisconnectIfPassWrong")), 5);
    EXPECT_EQ(ReadPasswordPeriods(settingsFile(QStringLiteral("WPlvSec.dat"))).size(), 1);

    const IniFile cols(settingsFile(QStringLiteral("WPDBOpt.dat")));
    // Each column ends as "1" or "0" according to ColumnShownByDefault, whatever the file held
    // before.
    for (const DatabaseColumn &c : DatabaseColumns()) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(cols.readString(QStringLiteral("Coloane"), QString::fromUtf8(c.option)),
                  ColumnShownByDefault(c) ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST_F(ResetSwitch, WritesThePerUserFilesWhenSettingsAreSeparated)
{
    // SetariMultiUser=1 separates the settings, so the reset's output goes to files whose names
    // start with the user name.
    writeFile(settingsFile(QStringLiteral("WPSec.dat")), "[Securitate]\nSetariMultiUser=1\n");
    EXPECT_TRUE(ResetSettingsFromCommandLine());
    const QString user = Paths::userName();
    EXPECT_TRUE(QFile::exists(settingsFile(user + QStringLiteral("WPDBOpt.dat"))));
    EXPECT_TRUE(QFile::exists(settingsFile(user + QStringLiteral("WPOpt.dat"))));
    // In this mode the shared options file is not created at all.
    EXPECT_FALSE(QFile::exists(settingsFile(QStringLiteral("WPOpt.dat"))));
}

} // namespace
