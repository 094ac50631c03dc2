/*
 * Tests how the settings store reaches and leaves disk. Every option must survive a save and load
 * under two locales, with secure options only in the secure file and scrambled there. Missing,
 * partial, damaged or out-of-range input must fall back to defaults, and file and folder modes
 * must be set. A failed save is reported, line breaks are refused per option and foreign keys
 * survive. The multi-user switch picks the options file, and a reset keeps only the kept options.
 * Tests write raw files with writeFile and settingsFile, call LoadSettings, SaveSettings or Save,
 * and read results back through IniFile.
 */
#include "common/inifile.h"
#include "common/scramble.h"
#include "settingsfixture.h"

#include <sys/stat.h>

namespace {

// Runs the round-trip test once per QLocale, to show stored numbers don't follow the default
// locale's decimal separator.
class SettingsFiles : public SettingsTest, public ::testing::WithParamInterface<QLocale> {};

// A value of the option's own type that differs from its default.
OptionValue changed(const TOption &o, int i)
{
    // i is the option's index, so neighbouring options of one type get different values and a swap
    // between two options shows in the comparison.
    switch (o.typeCode) {
    case OptType::Integer: {
        // Within the option's range, or it would read back as the default.
        const qint64 v = o.def.toInt64() + 7 + i;
        if (v <= o.max)
            return OptionValue(v);
        // Over max, fall back to min, or to min + 1 when min is itself the default, so the result
        // still differs from it.
        return OptionValue(o.def.toInt64() == o.min ? o.min + 1 : o.min);
    }
    case OptType::Real:
        // A fractional offset, so the round trip must carry more than the integer part.
        return OptionValue(o.def.toReal() + 1234.5678 + i);
    case OptType::DateTime:
        return OptionValue::dateTime(45000.5 + i);
    case OptType::Boolean:
        return OptionValue(!o.def.toBool());
    default:
        // Non-ASCII letters, a comma, '#' and '=' in one text, so the round trip exercises
        // characters a key=value line could misread.
        return OptionValue(QStringLiteral("v%1 ăîș, #x=y").arg(i));
    }
}

TEST_P(SettingsFiles, EveryOptionSurvivesSaveAndLoadThroughItsOwnFile)
{
    // Sets the default locale from the parameter before any value is written or read.
    QLocale::setDefault(GetParam());
    TOptionsOptions &s = Settings();
    QList<OptionValue> expected;
    for (int i = 0; i < s.Count(); ++i) {
        // Every option, secure ones included, gets a non-default value, and expected keeps the
        // values by index.
        s.Item(i)->value = changed(*s.Item(i), i);
        expected << s.Item(i)->value;
    }
    ASSERT_TRUE(SaveSettings());
    // "SetariMultiUser" is now on: the settings file carries the user name.
    const QString optPath = OptionsSettingsPath();
    EXPECT_EQ(optPath, settingsFile(Paths::userName() + QStringLiteral("WPOpt.dat")));

    // FreeSettings drops the in-memory store, so LoadSettings must rebuild every value from the
    // two files.
    FreeSettings();
    LoadSettings();
    for (int i = 0; i < Settings().Count(); ++i)
        EXPECT_EQ(Settings().Item(i)->value, expected[i]) << Settings().Item(i)->name.toStdString();

    const IniFile opt(optPath);
    const IniFile sec(SecureSettingsPath());
    for (int i = 0; i < Settings().Count(); ++i) {
        const TSettingsOption *o = Settings().Item(i);
        // Each option is in exactly one file: non-secure ones in the options file, secure ones in
        // the secure file.
        EXPECT_EQ(opt.hasKey(o->section, o->name), !o->secure) << o->name.toStdString();
        EXPECT_EQ(sec.hasKey(o->section, o->name), o->secure) << o->name.toStdString();
    }
    // Reals always with ".", whatever the locale.
    const QString yellow =
        opt.readString(QStringLiteral("Limita cost"), QStringLiteral("LimitaGalbena"));
    // LimitaGalbena was changed by adding 1234.5678, so its text has a fractional part and must
    // show '.' and no ','.
    EXPECT_TRUE(yellow.contains(QLatin1Char('.'))) << yellow.toStdString();
    EXPECT_FALSE(yellow.contains(QLatin1Char(','))) << yellow.toStdString();
    // The secure text is scrambled on disk.
    const QString password =
        expected[Settings().IndexOf(Settings().Find(QStringLiteral("Parola")))].toString();
    // The raw bytes of the secure file must not hold the changed password in clear, while the
    // stored text equals its ScrambleText form.
    EXPECT_FALSE(QString::fromUtf8(fileBytes(SecureSettingsPath())).contains(password));
    EXPECT_EQ(sec.readString(QStringLiteral("Securitate"), QStringLiteral("Parola")),
              ScrambleText(password));
}

// Two locales: C, with '.', and Romanian, whose decimal separator is ','.
INSTANTIATE_TEST_SUITE_P(DecimalSeparators, SettingsFiles,
                         ::testing::Values(QLocale::c(),
                                           QLocale(QLocale::Romanian, QLocale::Romania)));

using SettingsFileEdges = SettingsTest;

TEST_F(SettingsFileEdges, MissingFilesGiveEveryDefault)
{
    // No files were written in this test, so loading finds none.
    LoadSettings();
    for (int i = 0; i < Settings().Count(); ++i)
        EXPECT_EQ(Settings().Item(i)->value, Settings().Item(i)->def);
    // The password-period list is empty as well when its file is absent.
    EXPECT_TRUE(PasswordPeriods().isEmpty());
}

TEST_F(SettingsFileEdges, PartialAndDamagedFileGivesStoredValuesAndDefaultsForTheRest)
{
    // SetariMultiUser=0 makes the plain WPOpt.dat the options file read below. "yes please" is not
    // read as true, so ForceRun ends false.
    writeFile(settingsFile(QStringLiteral("WPSec.dat")),
              "[Securitate]\nSetariMultiUser=0\nForceRun=yes please\nPassOnRun=1\n");
    writeFile(settingsFile(QStringLiteral("WPOpt.dat")),
              "garbage line without equals\n"
              "[Optiuni generale]\n"
              "pingtimeout=45\n"           // key in another letter case
              "IntervalAccesareSite=ten\n" // not a number
              "[Limita cost]\n"
              "LimitaGalbena=12,5\n" // decimal comma from another locale
              "LimitaRosie=\n"
              "[OS]\n"
              "TransparentaOS=0\n"
              "[Limita cost]\n" // the section once more
              "LimitaSesiune=3.25\n"
              "[Securitate]\n"
              "PassOnConnect=1\n"); // a secure option has no business here
    LoadSettings();
    const TOptionsOptions &s = Settings();
    // The lowercase key is still found: keys match regardless of letter case.
    EXPECT_EQ(s.getInt(QStringLiteral("PingTimeout")), 45);
    // The unparsable "ten" yields the default 10.
    EXPECT_EQ(s.getInt(QStringLiteral("IntervalAccesareSite")), 10);
    // A decimal comma is accepted on reading, giving 12.5.
    EXPECT_DOUBLE_EQ(s.getReal(QStringLiteral("LimitaGalbena")), 12.5);
    // An empty value yields the default -1.
    EXPECT_DOUBLE_EQ(s.getReal(QStringLiteral("LimitaRosie")), -1);
    // A key under the repeated section is still read, so both blocks of "Limita cost" are merged.
    EXPECT_DOUBLE_EQ(s.getReal(QStringLiteral("LimitaSesiune")), 3.25);
    EXPECT_FALSE(s.getBool(QStringLiteral("TransparentaOS")));
    EXPECT_FALSE(s.getBool(QStringLiteral("ForceRun")));
    EXPECT_TRUE(s.getBool(QStringLiteral("PassOnRun")));
    // The secure key in the options file is ignored; secure values come only from the secure file,
    // which omits this one.
    EXPECT_FALSE(s.getBool(QStringLiteral("PassOnConnect")));
    // DurataFade is in neither file and keeps its default 6.
    EXPECT_EQ(s.getInt(QStringLiteral("DurataFade")), 6);

    ASSERT_TRUE(SaveSettings());
    const IniFile opt(settingsFile(QStringLiteral("WPOpt.dat")));
    // Saving rewrites the options file without the misplaced secure key.
    EXPECT_FALSE(opt.hasKey(QStringLiteral("Securitate"), QStringLiteral("PassOnConnect")));
}

TEST_F(SettingsFileEdges, ValuesOutsideTheirRangeReadAsDefaults)
{
    writeFile(settingsFile(QStringLiteral("WPSec.dat")),
              "[Securitate]\nSetariMultiUser=0\nVDisconnectIfPassWrong=-5\n");
    writeFile(settingsFile(QStringLiteral("WPOpt.dat")),
              "[Deconectare]\n"
              "TimeoutAD=99999999999\n" // beyond 32 bits: once a 0-second countdown
              "VADInactivitate=30\n"    // in range: kept
              "[Conectare]\n"
              "DurataAutentificare=2147483647\n" // once back-dated the meter by 68 years
              "DelayReconectare=-1\n"
              "[Optiuni generale]\n"
              "PingTimeout=0\n" // a request every 0 seconds
              "UltimaSincronizareCeas=1e308\n"
              "UltimaAccesareSite=45000.25\n"
              "[Interfata]\n"
              "GraphMain=3\n"
              "CuloareSendMainGraph=16777216\n"
              "[OS]\n"
              "VTransparentaOS=255\n"
              "[DBOp]\n"
              "DBLeft=-40000\n");
    LoadSettings();
    const TOptionsOptions &s = Settings();
    // 99999999999 exceeds 32 bits and reads as 60. 2147483647 fits 32 bits yet lies outside the
    // option's own range and reads as 25. 255 for VTransparentaOS is inside its range and kept.
    // 16777216 is one past 16777215, the largest value of three packed bytes, and reads as the
    // default 65280 + 16711680 = 16776960.
    const struct {
        const char *name;
        int expected;
    } cases[] = {
        {"TimeoutAD", 60},
        {"VADInactivitate", 30},
        {"DurataAutentificare", 25},
        {"DelayReconectare", 1500},
        {"PingTimeout", 90},
        {"GraphMain", 0},
        {"VTransparentaOS", 255},
        {"VDisconnectIfPassWrong", 60},
        {"CuloareSendMainGraph", 255 * 256 + 255 * 65536},
        {"DBLeft", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.getInt(QString::fromLatin1(c.name)), c.expected) << c.name;
    // A DateTime of 1e308 reads as 0, while a day count such as 45000.25 is kept exactly.
    EXPECT_EQ(s.getDateTime(QStringLiteral("UltimaSincronizareCeas")), 0);
    EXPECT_EQ(s.getDateTime(QStringLiteral("UltimaAccesareSite")), 45000.25);
}

TEST_F(SettingsFileEdges, EveryIntegerOptionHasItsOwnRange)
{
    const TOptionsOptions &s = Settings();
    // An integer option must narrow at least one bound from the full qint32 span, and its default
    // must lie inside [min, max].
    for (int i = 0; i < s.Count(); ++i) {
        const TOption *o = s.Item(i);
        if (!OptType::isInteger(o->typeCode))
            continue;
        EXPECT_TRUE(o->min != std::numeric_limits<qint32>::min() ||
                    o->max != std::numeric_limits<qint32>::max())
            << o->name.toStdString() << " has no range";
        EXPECT_LE(o->min, o->def.toInt64()) << o->name.toStdString();
        EXPECT_GE(o->max, o->def.toInt64()) << o->name.toStdString();
    }
}

namespace {
// Permission bits of path, including setuid, setgid and sticky, masked with 07777; if stat fails
// the zero-initialised struct yields 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}
} // namespace

TEST_F(SettingsFileEdges, SettingsFilesAreTheUsersAlone)
{
    // Under a umask of 022 new files would be 0644 and folders 0755, so 0600 and 0700 below must
    // come from the save itself.
    const mode_t umaskBefore = ::umask(022);
    // Removing the folder makes the save create it, so its mode is checked right after creation.
    QDir(Paths::settingsFolder()).removeRecursively();
    LoadSettings();
    Settings().setString(QStringLiteral("Parola"), QStringLiteral("hash"));
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(modeOf(Paths::settingsFolder()), mode_t(0700));
    EXPECT_EQ(modeOf(SecureSettingsPath()), mode_t(0600));
    EXPECT_EQ(modeOf(OptionsSettingsPath()), mode_t(0600));

    // A mode the user gave a settings file stays; the password file is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(OptionsSettingsPath()).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(SecureSettingsPath()).constData(), 0644), 0);
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(modeOf(OptionsSettingsPath()), mode_t(0640));
    // The secure file's mode is forced on every save, not only when the file is created.
    EXPECT_EQ(modeOf(SecureSettingsPath()), mode_t(0600));
    ::umask(umaskBefore);
}

TEST_F(SettingsFileEdges, UnreadableFileFallsBackAndAFailedSaveReportsFalse)
{
    // A folder where the file should be: cannot be read nor replaced.
    ASSERT_TRUE(QDir().mkpath(settingsFile(QStringLiteral("WPOpt.dat"))));
    writeFile(settingsFile(QStringLiteral("WPSec.dat")), "[Securitate]\nSetariMultiUser=0\n");
    // Set before loading to show LoadSettings replaces it: the unreadable file gives the default
    // 90, not the 3 held in memory.
    Settings().setInt(QStringLiteral("PingTimeout"), 3);
    LoadSettings();
    EXPECT_EQ(Settings().getInt(QStringLiteral("PingTimeout")), 90);
    Settings().setInt(QStringLiteral("PingTimeout"), 33);
    // The save fails because the folder at the options path can't be replaced.
    EXPECT_FALSE(SaveSettings());
    // The secure file was still written.
    EXPECT_EQ(
        IniFile(SecureSettingsPath())
            .readString(QStringLiteral("Securitate"), QStringLiteral("VDisconnectIfPassWrong")),
        QStringLiteral("60"));
}

// A text with a line break would inject keys and sections: the save refuses that one option,
// names it, keeps its stored value and writes the others.
TEST_F(SettingsFileEdges, ATextWithALineBreakIsRefusedByName)
{
    // The secure file turns multi-user off, and a first clean save stores every default before the
    // bad value is set.
    writeFile(settingsFile(QStringLiteral("WPSec.dat")), "[Securitate]\nSetariMultiUser=0\n");
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    TOptionsOptions &s = Settings();
    // The value holds both \r\n and \n; written raw it would open a section "[Item1]".
    s.setString(QStringLiteral("AdresaPing"), QStringLiteral("a\r\n[Item1]\nActiv=1"));
    s.setInt(QStringLiteral("PingTimeout"), 33);
    // Save on the options path alone returns false and lists only the refused key.
    EXPECT_FALSE(s.Save(OptionsSettingsPath()));
    EXPECT_EQ(s.RefusedOptions(), QStringList{QStringLiteral("AdresaPing")});
    const IniFile opt(OptionsSettingsPath());
    EXPECT_FALSE(opt.hasSection(QStringLiteral("Item1")));
    // The other options are still written: PingTimeout shows 33 in the file.
    EXPECT_EQ(opt.readInteger(QStringLiteral("Optiuni generale"), QStringLiteral("PingTimeout")),
              33);
    // The refused option keeps the value from the earlier save, which equals the first ping
    // choice.
    EXPECT_EQ(opt.readString(QStringLiteral("Optiuni generale"), QStringLiteral("AdresaPing")),
              PingTargetChoices().first());
    s.setString(QStringLiteral("AdresaPing"), QStringLiteral("example.net"));
    // A valid value saves again and empties the list, so RefusedOptions reflects only the last
    // Save.
    EXPECT_TRUE(s.Save(OptionsSettingsPath()));
    EXPECT_TRUE(s.RefusedOptions().isEmpty());
}

TEST_F(SettingsFileEdges, SaveKeepsForeignKeysOfTheFile)
{
    writeFile(settingsFile(QStringLiteral("WPSec.dat")), "[Securitate]\nSetariMultiUser=0\n");
    // A section the catalogue doesn't know must survive a save that rewrites the file.
    writeFile(settingsFile(QStringLiteral("WPOpt.dat")), "[Language]\nName=Romana\n");
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(IniFile(OptionsSettingsPath())
                  .readString(QStringLiteral("Language"), QStringLiteral("Name")),
              QStringLiteral("Romana"));
}

TEST_F(SettingsFileEdges, MultiUserSwitchComesFromTheSecureFileUntilTheStoreIsLoaded)
{
    const QString plain = settingsFile(QStringLiteral("WPOpt.dat"));
    const QString perUser = settingsFile(Paths::userName() + QStringLiteral("WPOpt.dat"));
    EXPECT_EQ(OptionsSettingsPath(), perUser); // no secure file: on
    writeFile(settingsFile(QStringLiteral("WPSec.dat")), "[Securitate]\nSetariMultiUser=0\n");
    // Before the store is loaded, OptionsSettingsPath reads the secure file when called, so
    // writing WPSec.dat switches the path at once.
    EXPECT_EQ(OptionsSettingsPath(), plain);

    writeFile(perUser, "[Optiuni generale]\nPingTimeout=11\n");
    writeFile(plain, "[Optiuni generale]\nPingTimeout=22\n");
    LoadSettings();
    // The plain file is read because the secure file turned multi-user off: 22, not 11.
    EXPECT_EQ(Settings().getInt(QStringLiteral("PingTimeout")), 22);
    // From now on the store's live value decides, not the file.
    Settings().setBool(QStringLiteral("SetariMultiUser"), true);
    // After loading, setting the flag in memory moves the options file and the password-period
    // file to per-user names, while the secure file keeps one shared name.
    EXPECT_EQ(OptionsSettingsPath(), perUser);
    EXPECT_EQ(PasswordPeriodsPath(),
              settingsFile(Paths::userName() + QStringLiteral("WPlvSec.dat")));
    EXPECT_EQ(SecureSettingsPath(), settingsFile(QStringLiteral("WPSec.dat")));
}

TEST_F(SettingsFileEdges, ResetToDefaultsKeepsExactlyTheKeptOptions)
{
    TOptionsOptions &s = Settings();
    // Every option gets a non-default value first, so a kept option is seen holding it and a reset
    // one is seen changing.
    for (int i = 0; i < s.Count(); ++i)
        s.Item(i)->value = changed(*s.Item(i), i);
    QList<OptionValue> before;
    for (int i = 0; i < s.Count(); ++i)
        before << s.Item(i)->value;
    s.ResetToDefaults();
    for (int i = 0; i < s.Count(); ++i) {
        const TSettingsOption *o = s.Item(i);
        SCOPED_TRACE(o->name.toStdString());
        // The kept set is the whole "Securitate" section, names starting with "Ultima", OSStanga
        // and OSSus, the same options that carry keep in the catalogue test.
        const bool expectKept = o->section == QStringLiteral("Securitate") ||
                                o->name.startsWith(QStringLiteral("Ultima")) ||
                                o->name == QStringLiteral("OSStanga") ||
                                o->name == QStringLiteral("OSSus");
        // Kept options retain the changed value; every other option returns to its default.
        EXPECT_EQ(o->value, expectKept ? before[i] : o->def);
    }
}

} // namespace
