// The INI layer, with its quicker ways through SimpleIni, reads and writes exactly what SimpleIni
// used plainly makes of the same text: the same sections, keys and values, and the same bytes
// written after the same changes. Random files mix comments, blank lines, CR LF, names differing
// in case, repeated sections and keys and lines that are none of these.
#include "common/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <SimpleIni.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {
// Builds random INI text from a seeded mt19937, so each seed always yields the same file and a
// failure can be replayed from it. Tables repeat entries to weight the picks.
class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    // Returns 0..n-1 inclusive. n must be at least 1, because the distribution needs its minimum
    // not above its maximum.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    std::string name()
    {
        // The list holds spellings that differ only in ASCII case, one name with a blank and one
        // with non-ASCII bytes, so lookups must fold case yet pass other bytes through.
        static const char *const names[] = {"Info",
                                            "INFO",
                                            "info",
                                            "Zi_1",
                                            "zi_1",
                                            "A b",
                                            "Key",
                                            "kEy",
                                            "x",
                                            "Tarif",
                                            "\xC8\x9B"
                                            "ara"};
        // One time in three a key from k0..k13 or K0..K13 is drawn. These are 28 spellings that
        // fold to 14 names, so sections gain many keys and case-only duplicates.
        if (pick(3) == 0) // enough names for sections of many keys
            return (pick(2) ? "k" : "K") + std::to_string(pick(14));
        return names[pick(std::size(names))];
    }

    std::string blanks()
    {
        // The empty string is listed twice, so two picks in five give no padding.
        static const char *const b[] = {"", "", " ", "\t", "  "};
        return b[pick(5)];
    }

    std::string newline()
    {
        // LF is three times as likely as CR LF or a lone CR, yet every file may mix all three.
        static const char *const n[] = {"\n", "\n", "\n", "\r\n", "\r"};
        return n[pick(5)];
    }

    std::string value()
    {
        // Values cover what number parsing can trip on: signs, leading zeros, exponents, the "$"
        // hex prefix that qtInteger reads, a 20-digit overflow, "0x" text, quotes the reader
        // strips, and characters that look like INI syntax.
        static const char *const v[] = {"",         "1",
                                        "0.25",     "a=b",
                                        "\"q\"",    "x ; y",
                                        "[z]",      "#",
                                        "-7",       "+3",
                                        "007",      "\"5\"",
                                        "1e3",      "$1F",
                                        "-0",       ".5",
                                        "5.",       "-.5",
                                        "1.2.3",    "--1",
                                        "\"-2.5\"", "99999999999999999999",
                                        "0x10",     "\xD9\xA1"};
        return v[pick(int(std::size(v)))];
    }

    std::string line()
    {
        // Five of the nine cases fall to default, so about five lines in nine are key=value. The
        // rest are comments, blank or empty lines, section headers (sometimes with trailing text),
        // orphan values and lines without "=".
        switch (pick(9)) {
        case 0:
            return blanks() + (pick(2) ? ";" : "#") + " note " + std::to_string(pick(5));
        case 1:
            return blanks();
        case 2:
            return blanks() + "[" + blanks() + name() + blanks() + "]" + (pick(4) ? "" : " tail");
        case 3:
            // "=orphan" appears only one time in six; otherwise the line is empty.
            return pick(6) ? "" : "=orphan";
        case 4:
            return "no equals here";
        default:
            return blanks() + name() + blanks() + "=" + blanks() + value() + blanks();
        }
    }

    std::string file()
    {
        std::string out;
        // pick(60) gives 0..59 lines, so an empty file is possible.
        const int lines = pick(60);
        for (int i = 0; i < lines; ++i)
            out += line() + newline();
        if (pick(3) == 0)
            out += line(); // no line end at the end
        return out;
    }

private:
    std::mt19937 m_rng;
};

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Numbers as Qt's own parsers read them, the way the INI layer always read them.
qint64 qtInteger(const QString &text, qint64 def)
{
    // The text is trimmed, and "$" text is read as hex, the rest as base 10. Whatever Qt rejects,
    // overflow included, gives def. So "$ff" gives 255, " 12 " gives 12, and "1.0" gives def.
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    return ok ? v : def;
}

double qtReal(const QString &text, double def)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Results that are not finite count as failures, so "inf" and "nan" give def just as "abc"
    // does.
    return ok && std::isfinite(v) ? v : def;
}

// ASCII letters in the other case: the spelling a lookup must still find.
QString otherCase(QString name)
{
    // Only ASCII letters flip, so "Zi_1" becomes "zI_1", and a non-ASCII letter keeps its case.
    for (QChar &c : name) {
        if (c.unicode() < 0x80 && c.isLetter())
            c = c.isUpper() ? c.toLower() : c.toUpper();
    }
    return name;
}

std::string savedBy(const CSimpleIniA &ref)
{
    std::string out;
    // false leaves out the byte-order mark, giving the exact bytes that the INI layer's toUtf8
    // must match.
    ref.Save(out, false);
    return out;
}

// Compares the INI layer with the reference in every way it can be read: saved bytes, section and
// key order, each value read through the whole file and through a Section, integers, bools, reals,
// and lookups that miss.
void expectSame(const IniFile &ini, const CSimpleIniA &ref, const std::string &input)
{
    SCOPED_TRACE(input);
    EXPECT_EQ(ini.toUtf8().toStdString(), savedBy(ref));
    CSimpleIniA::TNamesDepend sections;
    ref.GetAllSections(sections);
    // GetAllSections promises no order; sorting by LoadOrder gives file order, which sections()
    // and keys() must reproduce.
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList names;
    for (const auto &s : sections) {
        names << QString::fromUtf8(s.pItem);
        CSimpleIniA::TNamesDepend keys;
        ref.GetAllKeys(s.pItem, keys);
        keys.sort(CSimpleIniA::Entry::LoadOrder());
        QStringList keyNames;
        for (const auto &k : keys) {
            keyNames << QString::fromUtf8(k.pItem);
            const QString v = QString::fromUtf8(ref.GetValue(s.pItem, k.pItem));
            // The reference keeps surrounding double quotes, while the INI layer must strip one
            // pair. "\"5\"" reads as "5", and a lone quote, shorter than two characters, stays as
            // it is.
            const QString unquoted = v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')
                                         ? v.mid(1, v.size() - 2)
                                         : v;
            const QString section = QString::fromUtf8(s.pItem);
            const QString key = QString::fromUtf8(k.pItem);
            EXPECT_EQ(ini.readString(section, key), unquoted);
            // A section read key after key reads the same, numbers included.
            const IniFile::Section one = ini.section(otherCase(section));
            ASSERT_TRUE(one.exists());
            EXPECT_EQ(one.readString(k.pItem), unquoted);
            // -99 marks failure: a value Qt cannot read must make both INI reads fall back to -99
            // too.
            const qint64 integer = qtInteger(unquoted, -99);
            EXPECT_EQ(ini.readInt64(section, key, -99), integer) << v.toStdString();
            EXPECT_EQ(one.readInt64(k.pItem, -99), integer) << v.toStdString();
            // Bools have no reference parser here, so only the two read paths are compared, with
            // true as the default.
            EXPECT_EQ(one.readBool(k.pItem, true), ini.readBool(section, key, true));
            const double real = qtReal(unquoted, -99);
            for (const double got : {ini.readReal(section, key, -99), one.readReal(k.pItem, -99)}) {
                EXPECT_EQ(got, real) << v.toStdString();
                // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is checked on its own; "-0"
                // must read as negative zero.
                EXPECT_EQ(std::signbit(got), std::signbit(real)) << v.toStdString();
            }
            EXPECT_EQ(one.readString("no such key", QStringLiteral("d")), QStringLiteral("d"));
        }
        EXPECT_EQ(ini.keys(QString::fromUtf8(s.pItem)), keyNames);
    }
    EXPECT_EQ(ini.sections(), names);
    // A missing section yields a handle that reports absence and returns defaults rather than
    // failing.
    EXPECT_FALSE(ini.section(QStringLiteral("no such section")).exists());
    EXPECT_EQ(ini.section(QStringLiteral("no such section")).readInt64("k", 5), 5);
}
} // namespace

TEST(IniFileFormat, ReadsAndWritesAsSimpleIniDoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.ini"));
    // 400 seeds. Each random file is loaded by both parsers and compared, then given 12 random
    // changes and compared again.
    for (unsigned seed = 1; seed <= 400; ++seed) {
        Generator gen(seed);
        const std::string input = gen.file();
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(input.data(), qint64(input.size()));
        }
        IniFile ini(path);
        // The arguments turn UTF-8 on and multi-key and multi-line off. SetSpaces(false) writes
        // "key=value" with no blanks around "=".
        CSimpleIniA ref(true, false, false);
        ref.SetSpaces(false);
        ref.LoadData(input.data(), input.size());
        expectSame(ini, ref, input);

        // The same changes on both: values set (new and existing keys, other spellings),
        // keys and sections erased, sections made again.
        for (int op = 0; op < 12; ++op) {
            const std::string section = gen.name();
            const std::string key = gen.name();
            // Case 0 erases a key. Case 1 erases a section one time in three and otherwise falls
            // through to a write. Cases 2 and 3 write. So writes make about two changes in three,
            // key erasures one in four, and section erasures one in twelve.
            switch (gen.pick(4)) {
            case 0:
                ini.eraseKey(q(section), q(key));
                ref.Delete(section.c_str(), key.c_str());
                break;
            case 1:
                if (gen.pick(3) == 0) {
                    ini.eraseSection(q(section));
                    // A null key makes SimpleIni delete the whole section.
                    ref.Delete(section.c_str(), nullptr);
                    break;
                }
                [[fallthrough]];
            default: {
                // Values are 0..999 in decimal, always accepted, so the write must succeed.
                const std::string value = std::to_string(gen.pick(1000));
                ASSERT_TRUE(ini.writeString(q(section), q(key), q(value)));
                ref.SetValue(section.c_str(), key.c_str(), value.c_str());
            }
            }
        }
        expectSame(ini, ref, input + "\n(after changes)");
        // Stops at the first failing seed, so the output shows one input rather than hundreds.
        if (HasFailure())
            return;
    }
}

// 300 writes cycle through Key0..Key119 in "S", overwriting each two or three times. Every seventh
// write also erases a name from KEY0..KEY49 spelled in another case, in section "s".
TEST(IniFileFormat, ManyKeysInOneSectionStayFoundAndOrdered)
{
    // Keys written, rewritten in other spellings and erased in one large section.
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("big.ini")));
    CSimpleIniA ref(true, false, false);
    ref.SetSpaces(false);
    for (int i = 0; i < 300; ++i) {
        const std::string key = "Key" + std::to_string(i % 120);
        const std::string value = std::to_string(i);
        ASSERT_TRUE(ini.writeString(QStringLiteral("S"), q(key), q(value)));
        ref.SetValue("S", key.c_str(), value.c_str());
        if (i % 7 == 0) {
            const std::string gone = "KEY" + std::to_string(i % 50);
            ini.eraseKey(QStringLiteral("s"), q(gone));
            ref.Delete("s", gone.c_str());
        }
    }
    expectSame(ini, ref, "300 writes");
    // Key119 is written once and never erased, since erased names stop at 49, so its lower-case
    // spelling must still be found.
    EXPECT_TRUE(ini.hasKey(QStringLiteral("S"), QStringLiteral("key119")));
    // i % 120 never reaches 120, so key120 is never written.
    EXPECT_FALSE(ini.hasKey(QStringLiteral("S"), QStringLiteral("key120")));
}

TEST(IniFileFormat, ReplaceStartsEmptyAndAlwaysWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.ini"));
    {
        IniFile old(path);
        old.writeString(QStringLiteral("Old"), QStringLiteral("k"), QStringLiteral("v"));
        ASSERT_TRUE(old.save());
    }
    // Opening with Replace ignores what the file holds, and save writes even with no change,
    // leaving an empty file.
    IniFile fresh(path, IniFile::Replace{});
    EXPECT_FALSE(fresh.hasSection(QStringLiteral("Old")));
    ASSERT_TRUE(fresh.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray());
}

TEST(IniFileFormat, IntegersReadAsQtReadsThem)
{
    // Plain whole numbers take a quicker way than other spellings; both agree with Qt's parser.
    QStringList texts{QStringLiteral("0"),
                      QStringLiteral("-0"),
                      QStringLiteral("+7"),
                      QStringLiteral("007"),
                      QStringLiteral("-"),
                      QStringLiteral(""),
                      QStringLiteral(" 12 "),
                      QStringLiteral("1 2"),
                      QStringLiteral("--1"),
                      QStringLiteral("1.0"),
                      QStringLiteral("1e3"),
                      QStringLiteral("$ff"),
                      QStringLiteral("$-1"),
                      QStringLiteral("\u0661"),
                      QStringLiteral("9223372036854775807"),
                      QStringLiteral("-9223372036854775808"),
                      QStringLiteral("9223372036854775808"),
                      QStringLiteral("-9223372036854775809"),
                      QStringLiteral("123456789012345678901234567890123456789012345678901234567890"
                                     "1234567890")};
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        // Random 64-bit values shifted right by 0..62 bits span magnitudes from the full range
        // down to 1, 0 or -1.
        const auto v = qint64(rng()) >> std::uniform_int_distribution<int>(0, 62)(rng);
        texts << QString::number(v);
    }
    for (const QString &t : texts) {
        qint64 got = 0;
        const bool parsed = IniFile::parseInt64(t, &got);
        // A failed parse maps to -99, so parseInt64 must fail exactly where Qt fails and otherwise
        // agree on the value.
        EXPECT_EQ(parsed ? got : -99, qtInteger(t, -99)) << t.toStdString();
    }
}

TEST(IniFileFormat, RealsReadAsQtReadsThem)
{
    // Plain decimals take a quicker way than other spellings; both agree with QString::toDouble.
    QStringList texts{QStringLiteral("0"),
                      QStringLiteral("-0"),
                      QStringLiteral("+1.5"),
                      QStringLiteral(".5"),
                      QStringLiteral("5."),
                      QStringLiteral("."),
                      QStringLiteral("-"),
                      QStringLiteral("+"),
                      QStringLiteral("1.2.3"),
                      QStringLiteral("1e3"),
                      QStringLiteral("1,5"),
                      QStringLiteral(" 2.25 "),
                      QStringLiteral("0x10"),
                      QStringLiteral("inf"),
                      QStringLiteral("nan"),
                      QStringLiteral("--1"),
                      QStringLiteral("1-"),
                      QStringLiteral("\u0661"),
                      QStringLiteral("0.000694444444444444"),
                      QStringLiteral("123456789012345678901234567890.123456789012345678901")};
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // A uniform value in ±1e6 divided by 10^0..10^12 spreads over many decades. Writing it
        // with 15 significant digits and in fixed form with 17 decimals gives both short and long
        // digit strings.
        const double v = std::uniform_real_distribution<double>(-1e6, 1e6)(rng) /
                         std::pow(10.0, std::uniform_int_distribution<int>(0, 12)(rng));
        texts << QString::number(v, 'g', 15) << QString::number(v, 'f', 17);
    }
    for (const QString &t : texts) {
        bool ok = false;
        const double expected = t.trimmed().toDouble(&ok);
        double got = 0;
        const bool parsed = IniFile::parseReal(t, &got);
        // parseReal must refuse exactly what Qt refuses or reads as not finite, so "inf" and "nan"
        // fail here.
        EXPECT_EQ(parsed, ok && std::isfinite(expected)) << t.toStdString();
        if (parsed) {
            EXPECT_EQ(got, expected) << t.toStdString();
            EXPECT_EQ(std::signbit(got), std::signbit(expected)) << t.toStdString();
        }
    }
}

// Every name and value goes through a SectionWriter on one file and through writeString on
// another. Each call must give the same acceptance, and the two files must end byte for byte the
// same.
TEST(IniFileFormat, SectionWriterWritesAndRefusesAsWriteStringDoes)
{
    const char *const sections[] = {"S", "s", "", "Zi 1", " lead", "a]b", "t\xC8\x9B"};
    const char *const keys[] = {"k",
                                "K",
                                "Key x",
                                "#k",
                                ";k",
                                "[k",
                                " k",
                                "k ",
                                "a=b",
                                "",
                                "\xC8\x9B"
                                "ara",
                                "\xC2\xA0k",
                                "k\xC2\xA0",
                                "x\ty"};
    const QString values[] = {QString(),
                              QStringLiteral("plain"),
                              QStringLiteral(" lead"),
                              QStringLiteral("trail\t"),
                              QStringLiteral("\"q\""),
                              QStringLiteral("\"half"),
                              QStringLiteral("a\tb"),
                              QStringLiteral("\u021Bar\u0103"),
                              QStringLiteral("a\nb"),
                              QStringLiteral("a\rb"),
                              QString(QChar(0)),
                              QString(QChar(0xD800)),
                              QString(300, QLatin1Char('x'))};
    QTemporaryDir dir;
    IniFile plain(dir.filePath(QStringLiteral("a.ini")));
    IniFile bySection(dir.filePath(QStringLiteral("b.ini")));
    for (const char *section : sections) {
        const QString s = QString::fromUtf8(section);
        IniFile::SectionWriter w = bySection.writeSection(s);
        for (const char *key : keys) {
            const QString k = QString::fromUtf8(key);
            for (const QString &v : values)
                EXPECT_EQ(w.writeString(key, v), plain.writeString(s, k, v))
                    << section << "/" << key << "/" << v.toStdString();
            EXPECT_EQ(w.writeInteger(key, -42), plain.writeInteger(s, k, -42)) << key;
            EXPECT_EQ(w.writeInteger(key, std::numeric_limits<qint64>::min()),
                      plain.writeInteger(s, k, std::numeric_limits<qint64>::min()));
            EXPECT_EQ(w.writeBool(key, true), plain.writeBool(s, k, true));
            // The set includes -0.0, the smallest subnormal and infinity, so both paths must
            // format or refuse them the same way.
            for (const double r : {0.1 + 0.2, -0.0, 1e300, 5e-324, 1.0 / 3.0,
                                   std::numeric_limits<double>::infinity()})
                EXPECT_EQ(w.writeReal(key, r), plain.writeReal(s, k, r)) << r;
        }
    }
    EXPECT_EQ(bySection.toUtf8().toStdString(), plain.toUtf8().toStdString());
    // At least some writes were accepted, so the equality above is not between two empty files.
    EXPECT_FALSE(bySection.toUtf8().isEmpty());
}

TEST(IniFileFormat, RealsWrittenAsQtWritesThem)
{
    // Reals take a quicker way than Qt's formatting where the two agree; the files stay the same.
    std::vector<double> values{0.0,
                               -0.0,
                               1.0 / 3.0,
                               0.1 + 0.2,
                               1e15,
                               123456789012345.0,
                               1e-5,
                               1e-4,
                               5e-324,
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::denorm_min(),
                               33110032036284.25, // halfway between two 15-digit texts
                               -292412377032120.5,
                               1234567890123455.0,
                               0.000694444444444444,
                               std::numeric_limits<double>::infinity(),
                               std::nan("")};
    std::mt19937_64 rng(5);
    for (int i = 0; i < 300000; ++i) {
        double v = 0;
        // One value in three is a random bit pattern, which can be NaN, infinite or subnormal.
        // Another third is uniform in [0,1).
        if (i % 3 == 0) {
            const quint64 bits = rng();
            std::memcpy(&v, &bits, sizeof v);
        } else if (i % 3 == 1) {
            v = std::uniform_real_distribution<double>(0, 1)(rng);
        } else { // few fractional bits: many exact ties
            // The shift leaves 50 to 54 bits, so quarters reach about 4.5e15, past 15 significant
            // digits, where rounding must decide.
            v = double(qint64(rng() >> std::uniform_int_distribution<int>(10, 14)(rng))) / 4;
        }
        values.push_back(v);
    }
    for (const double v : values) {
        // Finite values must match Qt's 'g' format with 15 significant digits, e.g. 1.0/3.0 gives
        // "0.333333333333333". Infinities and NaN must all become "0".
        const QString qt = std::isfinite(v) ? QString::number(v, 'g', 15) : QStringLiteral("0");
        ASSERT_EQ(IniFile::formatReal(v), qt) << v;
    }
}

TEST(IniFileFormat, Utf8FoundWhereverTheLetterStands)
{
    // The check runs eight plain bytes at a time: a letter of two bytes or a byte that is not
    // UTF-8 is found at every place, across the steps too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    // Pads of 0..17 bytes put the odd bytes at every offset within and across at least two
    // eight-byte steps.
    for (int before = 0; before <= 17; ++before) {
        for (const bool utf8 : {true, false}) {
            const QByteArray pad(before, 'a');
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[s]\nk=" + pad + (utf8 ? "\xC8\x9B" : "\xE2") + "bcdefghij\n");
            f.close();
            // With one invalid byte the whole file is decoded another way. Under that decoding the
            // ASCII pad and tail come through unchanged, and only the odd byte maps to a different
            // character.
            const QString expected = QString::fromLatin1(pad) +
                                     (utf8 ? QStringLiteral("\u021B") : QStringLiteral("\u00E2")) +
                                     QStringLiteral("bcdefghij");
            EXPECT_EQ(IniFile(path).readString(QStringLiteral("s"), QStringLiteral("k")), expected)
                << before << " " << utf8;
        }
    }
}
