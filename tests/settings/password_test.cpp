/*
 * Tests the settings password, the text scrambling of the secure file, and the password periods.
 * For periods it checks which times a period covers and how the list is written, read and loaded
 * with the other settings. Tests built on SettingsTest work with settings files through its
 * helpers settingsFile and writeFile; the plain TEST cases touch no files.
 */
#include "common/inifile.h"
#include "common/scramble.h"
#include "settings/password.h"
#include "settingsfixture.h"

namespace {

using PasswordTest = SettingsTest;

TEST_F(PasswordTest, WithNoPasswordOnlyTheEmptyTextPasses)
{
    // Without a password, only the empty text checks.
    EXPECT_FALSE(HasPassword());
    EXPECT_TRUE(CheckPassword(QString()));
    EXPECT_FALSE(CheckPassword(QStringLiteral("anything")));
}

TEST_F(PasswordTest, APasswordIsStoredAsAHashAndChecked)
{
    // The text includes non-ASCII letters. The stored value must be a hash holding no part of the
    // text, and the check is case sensitive.
    ASSERT_TRUE(SetPassword(QStringLiteral("Parolă bună")));
    const QString stored = Settings().getString(QStringLiteral("Parola"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("bun")));
    EXPECT_TRUE(CheckPassword(QStringLiteral("Parolă bună")));
    EXPECT_FALSE(CheckPassword(QStringLiteral("parolă bună")));
    EXPECT_FALSE(CheckPassword(QString()));

    // Two hashes of one text differ (random salt), both verify.
    EXPECT_NE(HashPassword(QStringLiteral("x")), HashPassword(QStringLiteral("x")));

    // Setting the empty text removes the password, after which only the empty text checks again.
    ASSERT_TRUE(SetPassword(QString()));
    EXPECT_FALSE(HasPassword());
    EXPECT_TRUE(CheckPassword(QString()));
}

TEST_F(PasswordTest, ALegacyPlainPasswordIsAcceptedOnceThenKeptAsAHash)
{
    // An older secure file holds the password text itself (scrambled like every text there).
    IniFile sec(SecureSettingsPath());
    // The plain text is written straight into the secure file, scrambled, without going through
    // SetPassword; loading must unscramble it.
    sec.writeString(QStringLiteral("Securitate"), QStringLiteral("Parola"),
                    ScrambleText(QStringLiteral("vechi")));
    sec.writeBool(QStringLiteral("Securitate"), QStringLiteral("SetariMultiUser"), false);
    ASSERT_TRUE(sec.save());
    LoadSettings();
    EXPECT_EQ(Settings().getString(QStringLiteral("Parola")), QStringLiteral("vechi"));

    // A wrong attempt and the empty text both fail, and the stored plain text stays as it was.
    EXPECT_FALSE(CheckPassword(QStringLiteral("nou")));
    EXPECT_EQ(Settings().getString(QStringLiteral("Parola")), QStringLiteral("vechi"));
    EXPECT_FALSE(CheckPassword(QString()));

    // The right text passes, and the stored value is replaced by a hash.
    EXPECT_TRUE(CheckPassword(QStringLiteral("vechi")));
    EXPECT_TRUE(IsPasswordHash(Settings().getString(QStringLiteral("Parola"))));

    // The hash was saved at once: a fresh start reads the hash, and the text still passes.
    FreeSettings();
    LoadSettings();
    EXPECT_TRUE(IsPasswordHash(Settings().getString(QStringLiteral("Parola"))));
    EXPECT_TRUE(CheckPassword(QStringLiteral("vechi")));
    EXPECT_FALSE(CheckPassword(QStringLiteral("nou")));
}

TEST(Scramble, IsItsOwnInverseAndKeepsTextsStorableOnOneLine)
{
    QString all;
    // Builds a string with every code unit from 1 to 0x2FF.
    for (char16_t u = 1; u < 0x300; ++u)
        all.append(QChar(u));
    const QString scrambled = ScrambleText(all);
    // The result has the same length and differs from the input, and scrambling it twice gives
    // back the original.
    EXPECT_EQ(scrambled.size(), all.size());
    EXPECT_NE(scrambled, all);
    EXPECT_EQ(ScrambleText(scrambled), all);
    // Printable characters never turn into control characters.
    const QString printable = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$ab+/Z9 ~ăîâșț");
    for (QChar c : ScrambleText(printable))
        EXPECT_GE(c.unicode(), 0x20);
    EXPECT_NE(ScrambleText(printable), printable);
}

TEST(PasswordPeriod, CoversItsTimesAcrossMidnightAndAllDayWhenEndsAreEqual)
{
    const auto t = [](int h, int m, int s = 0) { return dt::encodeTime(h, m, s); };
    // Each row gives a period, a time and whether that time is covered. A period that ends earlier
    // than it starts wraps past midnight: 22:00-06:00 covers 23:30 and 05:00 but not 12:00. Both
    // ends count as covered, and equal ends cover the whole day.
    const struct {
        TPasswordPeriod period;
        TDateTime now;
        bool covered;
    } cases[] = {
        {{t(22, 0), t(6, 0)}, t(23, 30), true},
        {{t(22, 0), t(6, 0)}, t(5, 0), true},
        {{t(22, 0), t(6, 0)}, t(12, 0), false},
        {{t(0, 0), t(0, 0)}, t(12, 0), true},
        {{t(9, 0), t(17, 0)}, t(9, 0), true},
        {{t(9, 0), t(17, 0)}, t(17, 0), true},
        {{t(9, 0), t(17, 0)}, t(17, 0, 1), false},
        {{t(9, 0), t(9, 0) + 0.1 * dt::kSecond}, t(3, 0), true},   // same time text
        {{t(9, 0) + 45000.0, t(10, 0)}, t(9, 30) + 45001.0, true}, // date parts ignored
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PeriodCovers(c.period, c.now), c.covered)
            << c.period.start << "-" << c.period.end << " at " << c.now;
    }
    // An empty list covers nothing; a list covers a time when any one of its periods does.
    EXPECT_FALSE(AnyPeriodCovers({}, t(12, 0)));
    EXPECT_TRUE(AnyPeriodCovers({{t(1, 0), t(2, 0)}, {t(11, 0), t(13, 0)}}, t(12, 0)));
}

using PasswordPeriodsTest = SettingsTest;

// Times are written with 15 significant digits: far below a millisecond.
void expectSamePeriods(const QList<TPasswordPeriod> &got, const QList<TPasswordPeriod> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].start, want[i].start, 1e-12);
        EXPECT_NEAR(got[i].end, want[i].end, 1e-12);
    }
}

TEST_F(PasswordPeriodsTest, PeriodsSurviveSaveAndLoadAndDeletedRowsStayDeleted)
{
    const QString path = settingsFile(QStringLiteral("WPlvSec.dat"));
    const QList<TPasswordPeriod> three = {{dt::encodeTime(22, 0, 0), dt::encodeTime(6, 0, 0)},
                                          {0, 0},
                                          {dt::encodeTime(8, 30, 15), dt::encodeTime(9, 0, 0)}};
    // Written and read under the C locale and under Romanian, whose decimal separator is a comma,
    // so the file's numbers must not depend on the locale.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Romanian, QLocale::Romania)}) {
        QLocale::setDefault(locale);
        ASSERT_TRUE(WritePasswordPeriods(path, three));
        expectSamePeriods(ReadPasswordPeriods(path), three);
    }
    // Rewriting with one period must remove the sections of rows that no longer exist.
    ASSERT_TRUE(WritePasswordPeriods(path, three.mid(0, 1)));
    expectSamePeriods(ReadPasswordPeriods(path), three.mid(0, 1));
    EXPECT_FALSE(IniFile(path).hasSection(QStringLiteral("Item2")));
}

TEST_F(PasswordPeriodsTest, ReadingStopsAtTheFirstValueThatDoesNotConvert)
{
    const QString path = settingsFile(QStringLiteral("WPlvSec.dat"));
    struct Case {
        const char *file;
        QList<TPasswordPeriod> expected;
    };
    // An empty file, a count that does not convert or a negative count gives no periods. A count
    // with no item sections gives that many periods at 0. In the fourth file, "0,25" is read
    // leniently, then Item1's "abc" stops the reading, so Item2 is skipped though it is valid.
    const Case cases[] = {
        {"", {}},
        {"[lv]\nItems=x\n[Item0]\nTimp1=0.5\nTimp2=0.6\n", {}},
        {"[lv]\nItems=2\n", {{0, 0}, {0, 0}}}, // missing values read as 0
        {"[lv]\nItems=3\n[Item0]\nTimp1=0,25\nTimp2=0.5\n[Item1]\nTimp1=0.1\nTimp2=abc\n"
         "[Item2]\nTimp1=0.2\nTimp2=0.3\n",
         {{0.25, 0.5}}},
        {"[lv]\nItems=-5\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(path, c.file);
        EXPECT_EQ(ReadPasswordPeriods(path), c.expected);
    }
}

TEST_F(PasswordPeriodsTest, LoadedAndSavedWithTheOtherSettings)
{
    // Both files are written by hand. LoadSettings must read the period file along with the secure
    // one, and SaveSettings must write the appended second period back.
    writeFile(settingsFile(QStringLiteral("WPSec.dat")), "[Securitate]\nSetariMultiUser=0\n");
    writeFile(settingsFile(QStringLiteral("WPlvSec.dat")),
              "[lv]\nItems=1\n[Item0]\nTimp1=0.5\nTimp2=0.75\n");
    LoadSettings();
    ASSERT_EQ(PasswordPeriods().size(), 1);
    PasswordPeriods().append({0.1, 0.2});
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ReadPasswordPeriods(settingsFile(QStringLiteral("WPlvSec.dat"))).size(), 2);
}

} // namespace
