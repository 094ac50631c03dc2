/*
 * Exercises IniFile on real files in temporary folders: missing files, case-insensitive lookups,
 * bad numbers falling back to defaults, order kept on rewrite, locale-independent reals,
 * single-byte files, UTF-8 round trips and failed saves. It also covers refusal of writes that
 * could not read back, the name-to-key encoding, and escaping of multi-line text. writeFile and
 * fileBytes put raw bytes on disk and read them back, so tests can compare exact file contents.
 */
#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

namespace {
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    // Always the same name, and QFile's WriteOnly truncates, so each call replaces the previous
    // file in dir. The per-case loop below relies on this.
    const QString path = dir.filePath(QStringLiteral("f.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
} // namespace

TEST(IniFile, MissingFileReadsAsEmptyAndDefaults)
{
    QTemporaryDir dir;
    const IniFile ini(dir.filePath(QStringLiteral("none.ini")));
    // A missing file still counts as readable with no sections, so every read returns its default.
    EXPECT_TRUE(ini.readable());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("b"), 7), 7);
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")),
              QStringLiteral("x"));
}

TEST(IniFile, CaseInsensitiveSectionsAndKeys)
{
    QTemporaryDir dir;
    const IniFile ini(writeFile(dir, "[Info]\nParitate=4.5\nTVA=19\n"));
    EXPECT_DOUBLE_EQ(ini.readReal(QStringLiteral("INFO"), QStringLiteral("paritate"), 1.0), 4.5);
    EXPECT_EQ(ini.readInteger(QStringLiteral("info"), QStringLiteral("tva")), 19);
}

TEST(IniFile, BadNumbersReadAsDefault)
{
    QTemporaryDir dir;
    // Trailing text, an empty value and a decimal comma all fail to parse; the comma fails
    // whatever the locale.
    const IniFile ini(writeFile(dir, "[s]\nr=abc\ni=12x\ne=\nc=1,5\n"));
    EXPECT_DOUBLE_EQ(ini.readReal(QStringLiteral("s"), QStringLiteral("r"), 1.0), 1.0);
    EXPECT_EQ(ini.readInteger(QStringLiteral("s"), QStringLiteral("i"), 3), 3);
    EXPECT_DOUBLE_EQ(ini.readReal(QStringLiteral("s"), QStringLiteral("e"), 2.0), 2.0);
    EXPECT_DOUBLE_EQ(ini.readReal(QStringLiteral("s"), QStringLiteral("c"), 2.0), 2.0);
}

TEST(IniFile, WritingOneKeyKeepsTheRestInOrder)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[B]\nz=1\ny=2\n[A]\nk=v\n");
    {
        IniFile ini(path);
        // Naming section and key in other cases updates the existing "y" in place, keeping its
        // spelling and position. The new key goes to the end of A.
        ini.writeReal(QStringLiteral("b"), QStringLiteral("Y"), 0.333333333333333);
        ini.writeBool(QStringLiteral("A"), QStringLiteral("new"), true);
        ASSERT_TRUE(ini.save());
    }
    const IniFile back(path);
    EXPECT_EQ(back.sections(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(back.keys(QStringLiteral("B")), (QStringList{QStringLiteral("z"), QStringLiteral("y")}));
    EXPECT_EQ(back.keys(QStringLiteral("A")), (QStringList{QStringLiteral("k"), QStringLiteral("new")}));
    EXPECT_EQ(back.readString(QStringLiteral("B"), QStringLiteral("y")),
              QStringLiteral("0.333333333333333"));
    EXPECT_EQ(back.readString(QStringLiteral("A"), QStringLiteral("new")), QStringLiteral("1"));
}

TEST(IniFile, RealsUseDotWhateverTheLocale)
{
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer setlocale returns may be overwritten by the next call, so the name is copied
    // first.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Both the C locale and Qt's default now use a decimal comma, so any locale-aware formatting
    // or parsing would show here.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(IniFile::formatReal(1.5), QStringLiteral("1.5"));
    // Whole numbers lose the fraction: 1.0 becomes "1", not "1.0".
    EXPECT_EQ(IniFile::formatReal(1.0), QStringLiteral("1"));
    EXPECT_EQ(IniFile::formatReal(0.05), QStringLiteral("0.05"));
    double v = 0;
    EXPECT_TRUE(IniFile::parseReal(QStringLiteral("2.25"), &v));
    EXPECT_DOUBLE_EQ(v, 2.25);
    // Both locales are restored, so later tests in the same process see the C defaults again.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(IniFile, Windows1250FileIsReadRight)
{
    QTemporaryDir dir;
    // "Sâmbătă" and "Ţară" in code page 1250: â=0xE2 ă=0xE3 Ţ=0xDE
    const IniFile ini(writeFile(dir, "[Info]\nDescriere=S\xE2mb\xE3t\xE3\nAlt=\xDE" "ar\xE3\n"));
    // The bytes are not valid UTF-8, so the reader must decode the file as that code page.
    EXPECT_EQ(ini.readString(QStringLiteral("Info"), QStringLiteral("Descriere")),
              QStringLiteral("S\u00e2mb\u0103t\u0103"));
    EXPECT_EQ(ini.readString(QStringLiteral("Info"), QStringLiteral("Alt")),
              QStringLiteral("\u0162ar\u0103"));
}

TEST(IniFile, Utf8RoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.ini"));
    const QString text = QStringLiteral("Sfântul Andrei — 30 noiembrie");
    {
        IniFile ini(path);
        ini.writeString(QStringLiteral("ZiSpeciala_0"), QStringLiteral("Descriere"), text);
        ASSERT_TRUE(ini.save());
    }
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("ZiSpeciala_0"), QStringLiteral("Descriere")), text);
}

TEST(IniFile, FailedSaveLeavesOldFile)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[a]\nb=1\n");
    IniFile ini(path);
    ini.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("2"));
    // Only the folder loses its write right; the file keeps its own. The right is restored before
    // any check, so the temporary folder can still be removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool saved = ini.save();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Some accounts write regardless of folder permissions, so the test is skipped rather than
    // failed.
    if (saved)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("a"), QStringLiteral("b")), 1);
}

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct WriteCase {
    const char *what;
    QString section;
    QString key;
    QString value;
    // Whether writeString must return true for this case.
    bool accepted;
};
} // namespace

// Every write either reads back exactly or is refused, and a refused write leaves the file as
// it was, byte for byte (here a hand-written file with a comment and blanks around "=").
TEST(IniFile, EveryWriteRoundTripsOrIsRefused)
{
    const QString s = QStringLiteral("Sectiune");
    const QString k = QStringLiteral("Cheie");
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString lone = QStringLiteral("a") + QChar(char16_t(0xD800));
    const std::vector<WriteCase> cases = {
        {"plain value", s, k, QStringLiteral("value"), true},
        {"empty value", s, k, QString(), true},
        {"injected section", s, k, QStringLiteral("a\r\n[Item1]\nActiv=1"), false},
        {"CR in value", s, k, QStringLiteral("a\rb"), false},
        {"LF in value", s, k, QStringLiteral("a\nb"), false},
        {"NUL in value", s, k, nul, false},
        {"broken UTF-16 in value", s, k, lone, false},
        {"# value", s, k, QStringLiteral("#not a comment"), true},
        {"; value", s, k, QStringLiteral(";not a comment"), true},
        {"= in value", s, k, QStringLiteral("a=b=c"), true},
        {"[ ] in value", s, k, QStringLiteral("[Item1]"), true},
        {"leading blank", s, k, QStringLiteral("  lead"), true},
        {"trailing blank", s, k, QStringLiteral("trail "), true},
        {"tab at both ends", s, k, QStringLiteral("\tboth\t"), true},
        {"only blanks", s, k, QStringLiteral("   "), true},
        {"quoted value", s, k, QStringLiteral("\"quoted\""), true},
        {"one quote", s, k, QStringLiteral("\""), true},
        {"two quotes", s, k, QStringLiteral("\"\""), true},
        {"multi-line tag", s, k, QStringLiteral("<<<END"), true},
        {"non-ASCII value", s, k, QStringLiteral("Ţară ăîșț — € 😀"), true},
        {"non-ASCII key", s, QStringLiteral("Număr"), QStringLiteral("1"), true},
        {"blank inside key", s, QStringLiteral("Moneda afisare"), QStringLiteral("1"), true},
        {"# key", s, QStringLiteral("#k"), QStringLiteral("1"), false},
        {"; key", s, QStringLiteral(";k"), QStringLiteral("1"), false},
        {"= in key", s, QStringLiteral("a=b"), QStringLiteral("1"), false},
        {"[ key", s, QStringLiteral("[k"), QStringLiteral("1"), false},
        {"] in key", s, QStringLiteral("k]"), QStringLiteral("1"), true},
        {"[ inside key", s, QStringLiteral("k[0]"), QStringLiteral("1"), true},
        {"leading blank key", s, QStringLiteral(" k"), QStringLiteral("1"), false},
        {"trailing blank key", s, QStringLiteral("k\t"), QStringLiteral("1"), false},
        {"LF in key", s, QStringLiteral("k\nx"), QStringLiteral("1"), false},
        {"CR in key", s, QStringLiteral("k\rx"), QStringLiteral("1"), false},
        {"NUL in key", s, nul, QStringLiteral("1"), false},
        {"empty key", s, QString(), QStringLiteral("1"), false},
        {"non-ASCII section", QStringLiteral("Secţiune"), k, QStringLiteral("1"), true},
        {"] in section", QStringLiteral("a]b"), k, QStringLiteral("1"), false},
        {"[ in section", QStringLiteral("[a[b"), k, QStringLiteral("1"), true},
        {"# section", QStringLiteral("#s"), k, QStringLiteral("1"), true},
        {"; section", QStringLiteral(";s"), k, QStringLiteral("1"), true},
        {"= in section", QStringLiteral("A=B"), k, QStringLiteral("1"), true},
        {"blank-edged section", QStringLiteral("s "), k, QStringLiteral("1"), false},
        {"LF in section", QStringLiteral("s\n[t"), k, QStringLiteral("1"), false},
    };
    QTemporaryDir dir;
    // The hand-written comment and the blanks around "=" make the bytes distinctive, so equality
    // shows that a refused write left the file untouched even though save ran.
    const QByteArray original = "; kept by hand\n[Sectiune]\nAlta = 1\nCheie=old\n";
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeFile(dir, original);
        {
            IniFile ini(path);
            EXPECT_EQ(ini.writeString(c.section, c.key, c.value), c.accepted);
            // save runs even after a refusal; it must succeed without changing the bytes.
            ASSERT_TRUE(ini.save());
        }
        if (!c.accepted) {
            EXPECT_EQ(fileBytes(path), original);
            continue;
        }
        const IniFile back(path);
        EXPECT_EQ(back.readString(c.section, c.key, QStringLiteral("(missing)")), c.value);
        EXPECT_TRUE(back.keys(c.section).contains(c.key));
        EXPECT_EQ(back.readString(QStringLiteral("Sectiune"), QStringLiteral("Alta")),
                  QStringLiteral("1"));
        // A section name that differs from "Sectiune" adds a second section; names equal to it
        // reuse the existing one.
        EXPECT_EQ(back.sections().size(), c.section == s ? 1 : 2);
    }
}

TEST(IniFile, TypedWritesReportARefusedName)
{
    // An empty path that is never saved. toUtf8 shows the refused writes added nothing, not even
    // the section "s]".
    IniFile ini(QString{});
    EXPECT_FALSE(ini.writeInteger(QStringLiteral("s"), QStringLiteral("a=b"), 1));
    EXPECT_FALSE(ini.writeBool(QStringLiteral("s]"), QStringLiteral("k"), true));
    EXPECT_FALSE(ini.writeReal(QStringLiteral("s"), QStringLiteral("#k"), 1.5));
    EXPECT_TRUE(ini.writeReal(QStringLiteral("s"), QStringLiteral("k"), 1.5));
    EXPECT_EQ(ini.toUtf8(), QByteArray("[s]\nk=1.5\n"));
}

// Outside names as keys: INI syntax and letter case survive, every key is a valid name, and
// no two names share a key even though keys compare ignoring case.
TEST(IniFile, NamesKeepTheirOwnKeys)
{
    const QStringList names = {
        QStringLiteral("#Home"), QStringLiteral("A=B"),     QStringLiteral("ISP"),
        QStringLiteral("isp"),   QStringLiteral("Isp"),     QStringLiteral(";x"),
        QStringLiteral("[x]"),   QStringLiteral(" pad "),   QStringLiteral("50% ^ 2"),
        QStringLiteral("%5e"),   QStringLiteral("^a"),      QStringLiteral("Ţară ă"),
        QStringLiteral("a\tb"),  QStringLiteral("Demo ISP")};
    QStringList folded;
    for (const QString &n : names) {
        SCOPED_TRACE(n.toStdString());
        const QString key = IniKeyFromName(n);
        EXPECT_TRUE(IniFile::validName(key)) << key.toStdString();
        EXPECT_EQ(NameFromIniKey(key), n);
        // Lowercased keys must stay distinct, so "ISP", "isp" and "Isp" keep apart even where keys
        // compare ignoring case.
        folded << key.toLower();
    }
    folded.removeDuplicates();
    EXPECT_EQ(folded.size(), names.size());
    // A name with nothing to encode maps to itself.
    EXPECT_EQ(IniKeyFromName(QStringLiteral("plain name")), QStringLiteral("plain name"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.ini"));
    {
        IniFile ini(path);
        for (int i = 0; i < names.size(); ++i)
            ASSERT_TRUE(ini.writeNamed(QStringLiteral("Conexiuni"), names[i], QString::number(i)));
        ASSERT_TRUE(ini.save());
    }
    const IniFile back(path);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(back.readNamed(QStringLiteral("Conexiuni"), names[i]), QString::number(i));
}

TEST(IniFile, NamesWrittenBeforeTheEncodingStillRead)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[Conexiuni]\nDemo ISP=Plan A\nhome=Plan B\n");
    IniFile ini(path);
    const QString s = QStringLiteral("Conexiuni");
    EXPECT_EQ(ini.readNamed(s, QStringLiteral("Demo ISP")), QStringLiteral("Plan A"));
    EXPECT_EQ(ini.readNamed(s, QStringLiteral("home")), QStringLiteral("Plan B"));
    // A capital letter makes the key differ, and then only the exact spelling finds an old key.
    EXPECT_EQ(ini.readNamed(s, QStringLiteral("DEMO ISP"), QStringLiteral("-")),
              QStringLiteral("-"));
    EXPECT_EQ(ini.readNamed(s, QStringLiteral("Home"), QStringLiteral("-")), QStringLiteral("-"));
    // A new write wins over the old key.
    ASSERT_TRUE(ini.writeNamed(s, QStringLiteral("Demo ISP"), QStringLiteral("Plan C")));
    EXPECT_EQ(ini.readNamed(s, QStringLiteral("Demo ISP")), QStringLiteral("Plan C"));
}

TEST(IniFile, UnchangedFileIsNotRewritten)
{
    QTemporaryDir dir;
    const QByteArray text = "; by hand\n[a]\nb = 1\n";
    const QString path = writeFile(dir, text);
    IniFile ini(path);
    // Erasing a key that is not there changes nothing, so save must leave the hand-written bytes,
    // blanks and comment included.
    ini.eraseKey(QStringLiteral("a"), QStringLiteral("none"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(fileBytes(path), text);
}

TEST(IniFile, TextsOfSeveralLinesTravelOnOneLine)
{
    const QStringList texts = {QStringLiteral("one\ntwo"),
                               QStringLiteral("C:\\temp\\new\n"),
                               QStringLiteral("\r\n\\n literally"),
                               QStringLiteral("\\"),
                               QString(),
                               QStringLiteral("ţ\n")};
    for (const QString &t : texts) {
        const QString line = EscapeLines(t);
        // An escaped text must pass validValue, meaning no CR or LF remains to split the line.
        EXPECT_TRUE(IniFile::validValue(line)) << line.toStdString();
        EXPECT_EQ(UnescapeLines(line), t) << line.toStdString();
    }
    EXPECT_EQ(EscapeLines(QStringLiteral("a\nb\\c")), QStringLiteral("a\\nb\\\\c"));
    // A backslash that is not one of the escapes stays, as texts written before had them.
    EXPECT_EQ(UnescapeLines(QStringLiteral("C:\\temp\\x")), QStringLiteral("C:\\temp\\x"));
    // A trailing backslash has nothing after it to escape, so it stays as it is.
    EXPECT_EQ(UnescapeLines(QStringLiteral("end\\")), QStringLiteral("end\\"));
}
