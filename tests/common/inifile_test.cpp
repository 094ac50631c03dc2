#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

namespace {
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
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
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(IniFile::formatReal(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(IniFile::formatReal(1.0), QStringLiteral("1"));
    EXPECT_EQ(IniFile::formatReal(0.05), QStringLiteral("0.05"));
    double v = 0;
    EXPECT_TRUE(IniFile::parseReal(QStringLiteral("2.25"), &v));
    EXPECT_DOUBLE_EQ(v, 2.25);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(IniFile, Windows1250FileIsReadRight)
{
    QTemporaryDir dir;
    // "Sâmbătă" and "Ţară" in code page 1250: â=0xE2 ă=0xE3 Ţ=0xDE
    const IniFile ini(writeFile(dir, "[Info]\nDescriere=S\xE2mb\xE3t\xE3\nAlt=\xDE" "ar\xE3\n"));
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
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool saved = ini.save();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (saved)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("a"), QStringLiteral("b")), 1);
}
