/*
 * Tests OptionValue conversions, lenient parsing of reals, name lookup in the two option stores,
 * type conversion on Set, and how ResetAll and ResetToDefaults treat kept options. TOptions finds
 * names in any letter case. TOptionsOptions needs the exact spelling. Each test builds its own
 * store and adds options. Where a test reads defaults it calls ResetAll first, because values stay
 * empty until a reset or load.
 */
#include "settings/settingsstore.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Each row pairs a value with what the integer, real and boolean conversions must give. Reals
// round to the nearest integer: 2.6, "2.5" and the date-time 45000.75 give 3, 3 and 45001.
// Unparsable or empty text gives 0 and false. 1e300 gives 0 as an integer because it lies outside
// qint64.
TEST(OptionValue, ConversionsNeverThrowAndGiveZeroOnFailure)
{
    struct Case {
        OptionValue value;
        qint64 asInt;
        double asReal;
        bool asBool;
    };
    const Case cases[] = {
        {OptionValue(42), 42, 42.0, true},
        {OptionValue(2.6), 3, 2.6, true},
        {OptionValue(true), 1, 1.0, true},
        {OptionValue(false), 0, 0.0, false},
        {OptionValue(QStringLiteral("17")), 17, 17.0, true},
        {OptionValue(QStringLiteral("2.5")), 3, 2.5, true},
        {OptionValue(QStringLiteral("abc")), 0, 0.0, false},
        {OptionValue(QStringLiteral("")), 0, 0.0, false},
        {OptionValue(1e300), 0, 1e300, true},
        {OptionValue(), 0, 0.0, false},
        {OptionValue::dateTime(45000.75), 45001, 45000.75, true},
    };
    for (const Case &c : cases) {
        // Labels any failure inside the loop with the value's text, so the failing row can be told
        // apart from the others.
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(VariantToInt64(c.value), c.asInt);
        EXPECT_DOUBLE_EQ(VariantToReal(c.value), c.asReal);
        EXPECT_EQ(c.value.toBool(), c.asBool);
    }
    // 2^40 fits qint64 but not int, so the narrower conversion must give 0 rather than a cut-down
    // value.
    EXPECT_EQ(VariantToInt(OptionValue(qint64(1) << 40)), 0);
}

TEST(OptionValue, RealsReadWithDotOrTheLocaleComma)
{
    // German writes reals with a decimal comma, so the next two reads check that both the dot and
    // the locale's comma are accepted.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    double v = 0;
    EXPECT_TRUE(ParseRealLenient(QStringLiteral("0.5"), &v));
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_TRUE(ParseRealLenient(QStringLiteral("-12,25"), &v));
    EXPECT_DOUBLE_EQ(v, -12.25);
    // The default locale is process-wide, so switching to C here also keeps later tests from
    // reading under German.
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(ParseRealLenient(QStringLiteral("0,75"), &v)); // written under another locale
    EXPECT_DOUBLE_EQ(v, 0.75);
    // Text holding both a comma and a dot is refused rather than read with one of them as a group
    // separator.
    EXPECT_FALSE(ParseRealLenient(QStringLiteral("1,000.5"), &v));
    EXPECT_FALSE(ParseRealLenient(QStringLiteral("x"), &v));
}

TEST(PlainStore, FindsNamesInAnyLetterCaseAndRaisesForUnknownOnes)
{
    TOptions columns;
    columns.Add(QStringLiteral("Coloane"), QStringLiteral("Viteza medie"), OptType::Boolean, true);
    columns.ResetAll();
    // Lookup ignores letter case: the all-capitals spelling finds the option added as "Viteza
    // medie".
    EXPECT_TRUE(columns.Get(QStringLiteral("VITEZA MEDIE")).toBool());
    columns.Set(QStringLiteral("viteza medie"), false);
    EXPECT_FALSE(columns.Get(QStringLiteral("Viteza medie")).toBool());

    // The failed lookup must throw OptionNotFound carrying both the message text and the name
    // exactly as asked.
    try {
        columns.Get(QStringLiteral("Durata"));
        FAIL() << "no error raised";
    } catch (const OptionNotFound &e) {
        EXPECT_STREQ(e.what(), "Optiune negasita: Durata");
        EXPECT_EQ(e.name(), QStringLiteral("Durata"));
    }
    columns.Set(QStringLiteral("Durata"), true); // ignored
    EXPECT_EQ(columns.Count(), 1);
    // With a single option, both 1 and -1 lie outside the index range and give nullptr instead of
    // throwing.
    EXPECT_EQ(columns.Item(1), nullptr);
    EXPECT_EQ(columns.Item(-1), nullptr);
}

// Two names that differ only in letter case: the plain store answers with the first for either
// spelling, the settings store with the one spelled so.
TEST(PlainStore, NamesDifferingInCaseFindTheRightOption)
{
    TOptions plain;
    TOptionsOptions exact;
    // Each option's default is its own index, so the value read back tells which of the three was
    // found: 0 for "Sunet", 1 for "Durata", 2 for "SUNET".
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringList{QStringLiteral("Sunet"), QStringLiteral("Durata"),
                                         QStringLiteral("SUNET")}[i];
        plain.Add(QStringLiteral("S"), name, OptType::Integer, i);
        exact.Add(QStringLiteral("S"), name, OptType::Integer, i, QString(), QString(), false,
                  false);
    }
    plain.ResetAll();
    exact.ResetAll();
    EXPECT_EQ(plain.Get(QStringLiteral("Sunet")).toInt(), 0);
    EXPECT_EQ(plain.Get(QStringLiteral("SUNET")).toInt(), 0);
    EXPECT_EQ(plain.Get(QStringLiteral("sunet")).toInt(), 0);
    EXPECT_EQ(plain.Get(QStringLiteral("durata")).toInt(), 1);
    EXPECT_EQ(exact.Get(QStringLiteral("Sunet")).toInt(), 0);
    EXPECT_EQ(exact.Get(QStringLiteral("SUNET")).toInt(), 2);
    EXPECT_THROW(exact.Get(QStringLiteral("sunet")), OptionNotFound);
    EXPECT_EQ(exact.Get(QStringLiteral("Durata")).toInt(), 1);
}

TEST(SettingsStore, ComparesNamesExactly)
{
    TOptionsOptions s;
    s.Add(QStringLiteral("Optiuni generale"), QStringLiteral("Ping"), OptType::Boolean, true,
          QStringLiteral("cbPing"), QStringLiteral("tabOptiuniGenerale"), false, false);
    s.ResetAll();
    EXPECT_TRUE(s.getBool(QStringLiteral("Ping")));
    EXPECT_THROW(s.Get(QStringLiteral("ping")), OptionNotFound);
    EXPECT_THROW(s.Find(QStringLiteral("PING")), OptionNotFound);
    s.Set(QStringLiteral("ping"), false); // no such option: ignored
    EXPECT_TRUE(s.getBool(QStringLiteral("Ping")));
    EXPECT_EQ(s.IndexOf(s.Find(QStringLiteral("Ping"))), 0);
    EXPECT_EQ(s.IndexOf(nullptr), -1);
    EXPECT_EQ(s.TabPage(0), QStringLiteral("tabOptiuniGenerale"));
}

TEST(SettingsStore, GetReadsTheFirstOfTwoNamesakesAndSetWritesBoth)
{
    TOptionsOptions s;
    s.Add(QStringLiteral("A"), QStringLiteral("Twice"), OptType::Integer, 1, {}, {}, false, false);
    s.Add(QStringLiteral("B"), QStringLiteral("Twice"), OptType::Integer, 2, {}, {}, false, false);
    s.ResetAll();
    // Get stops at the first match and gives 1, from section A, while setInt writes 9 into both
    // options named "Twice".
    EXPECT_EQ(s.getInt(QStringLiteral("Twice")), 1);
    s.setInt(QStringLiteral("Twice"), 9);
    EXPECT_EQ(s.Item(0)->value.toInt(), 9);
    EXPECT_EQ(s.Item(1)->value.toInt(), 9);
    EXPECT_EQ(s.Find(QStringLiteral("Twice")), s.Item(0));
}

TEST(SettingsStore, SetStoresTheOptionsOwnType)
{
    TOptionsOptions s;
    s.Add(QStringLiteral("S"), QStringLiteral("N"), OptType::Integer, 5, {}, {}, false, false);
    s.Add(QStringLiteral("S"), QStringLiteral("T"), OptType::Text, "x", {}, {}, false, false);
    s.Add(QStringLiteral("S"), QStringLiteral("D"), OptType::DateTime, 0.0, {}, {}, false, false);
    // Set converts to the option's declared type: the text "12" becomes the integer 12, the
    // integer 7 becomes the text "7", and a plain real becomes a date-time; no ResetAll is needed
    // for these to be read back.
    s.Set(QStringLiteral("N"), QStringLiteral("12"));
    s.Set(QStringLiteral("T"), 7);
    s.Set(QStringLiteral("D"), 45000.5);
    EXPECT_EQ(s.Get(QStringLiteral("N")), OptionValue(12));
    EXPECT_EQ(s.Get(QStringLiteral("T")), OptionValue(QStringLiteral("7")));
    EXPECT_EQ(s.Get(QStringLiteral("D")), OptionValue::dateTime(45000.5));
}

TEST(Stores, ResetAllAndResetToDefaultsDifferOnlyInKeptOptions)
{
    TOptions s;
    // The last argument marks the option as kept: ResetToDefaults leaves it alone, ResetAll does
    // not.
    s.Add(QStringLiteral("S"), QStringLiteral("Kept"), OptType::Integer, 1, true);
    s.Add(QStringLiteral("S"), QStringLiteral("Free"), OptType::Integer, 2, false);
    EXPECT_TRUE(s.Get(QStringLiteral("Kept")).isEmpty()); // empty until loaded or reset
    s.Set(QStringLiteral("Kept"), 10);
    s.Set(QStringLiteral("Free"), 20);
    // After this call Kept still holds 10, while Free goes back from 20 to its default 2.
    s.ResetToDefaults();
    EXPECT_EQ(s.Get(QStringLiteral("Kept")).toInt(), 10);
    EXPECT_EQ(s.Get(QStringLiteral("Free")).toInt(), 2);
    s.ResetAll();
    EXPECT_EQ(s.Get(QStringLiteral("Kept")).toInt(), 1);
}

} // namespace
