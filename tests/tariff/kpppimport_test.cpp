/*
 * Checks how a kppp rule file becomes a plan document. ImportKpppText takes the text, a file name
 * used in its messages, and a year, and returns the document, a plan name, and two lists: refused
 * lines (errors) and lines that were read but not imported (leftOut). The first test loads the
 * result into a TTarif through chargeAt and prices chosen moments against the rules in kRules. The
 * others check the message for each line and the reading of text that is not UTF-8.
 */
#include "common/datetime.h"
#include "tariff/kpppimport.h"
#include "tariff/plancheck.h"
#include "tariff/plandocument.h"
#include "tariff/tarif.h"

#include <gtest/gtest.h>

namespace {
// The impulse value and period the imported plan charges at a moment; -1 when no band covers it.
std::pair<double, int> chargeAt(const KpppImport &imported, int y, int m, int d, int h, int min,
                                int s = 0)
{
    // A fresh TTarif for each call, so no case can depend on a band found for an earlier one.
    TTarif tarif;
    tarif.SetQuiet(true);
    tarif.LoadPlan(ToPlanData(imported.doc), QStringLiteral("kppp"));
    const TPalier &band = tarif.FindBand(dt::encodeDateTime(y, m, d, h, min, s));
    // Loading is checked after the lookup. A plan that did not load gives {-1, -1}, which no case
    // expects, so that case fails with its why text.
    if (!tarif.Loaded())
        return {-1, -1};
    return {band.ValoareImpuls, band.PerTaxare};
}

// Each use pair ends up in a band as (ValoareImpuls, PerTaxare). The rules overlap on purpose, so
// later-rule-wins, day ranges that wrap, date ranges that wrap and Easter-relative dates are all
// reached.
const char kRules[] = R"(# Test tariff
name=Test/ISP \
  Night
currency_symbol=EUR
currency_digits=3
per_connection=0.0
minimum_costs=0.0

default=(0.10, 60)
# weekends, from Saturday round to Monday morning
on (saturday..monday) between (0:00..7:59) use (0.02, 120)
on (monday..friday) between (22:00..5:59) use (0.03, 90)
# a later rule wins where both match
on (friday) between (23:00..23:59) use (0.04, 30)
on (12/25, 12/31..1/1) between () use (0.01, 300)
on (easter+1) between () use (0.05, 60)
on (5/1) between (8:00..11:59) use (0.06, 60)
)";
} // namespace

TEST(KpppImport, PricesEveryMomentAsTheRulesSay)
{
    // Cases in later years than the one given here show that fixed and Easter-based dates still
    // price right.
    const KpppImport imported = ImportKpppText(QByteArray(kRules), QStringLiteral("t.rst"), 2027);
    ASSERT_TRUE(imported.ok) << qPrintable(imported.errors.join('\n'));
    EXPECT_TRUE(imported.leftOut.isEmpty());
    // The continued name line is joined with one blank. The plan name has the slash replaced by an
    // underscore, while the description keeps it.
    EXPECT_EQ(imported.planName, QStringLiteral("Test_ISP Night"));
    EXPECT_EQ(imported.doc.description, QStringLiteral("Test/ISP Night"));
    EXPECT_EQ(imported.doc.displayCurrency, QStringLiteral("EUR"));
    EXPECT_EQ(imported.doc.displayDecimals, 3);
    EXPECT_FALSE(imported.doc.includeVat);
    EXPECT_TRUE(ValidatePlanDocument(imported.doc).isEmpty());
    // Bands that neither overlap nor leave gaps.
    EXPECT_TRUE(CheckPlan(ToPlanData(imported.doc)).isEmpty())
        << qPrintable(CheckPlan(ToPlanData(imported.doc)).join('\n'));

    using C = std::pair<double, int>;
    // Worked case: Friday 2027-03-05 at 23:30 lies in the Monday..Friday night rule (0.03, 90) and
    // in the Friday 23:00..23:59 rule (0.04, 30). The later rule wins, giving {0.04, 30}.
    struct Case {
        int y, m, d, h, min, s;
        C expected;
        const char *why;
    };
    // 2027-03-01 is a Monday.
    const Case cases[] = {
        {2027, 3, 1, 12, 0, 0, C{0.10, 60}, "default on a weekday"},
        {2027, 3, 1, 7, 59, 59, C{0.02, 120}, "weekend range wraps past Sunday to Monday"},
        {2027, 3, 1, 8, 0, 0, C{0.10, 60}, "8:00 is after 0:00..7:59"},
        {2027, 3, 2, 3, 0, 0, C{0.03, 90}, "night past midnight, same weekday"},
        {2027, 3, 2, 5, 59, 59, C{0.03, 90}, "t2:59 is still inside"},
        {2027, 3, 2, 6, 0, 0, C{0.10, 60}, "then default"},
        {2027, 3, 1, 3, 0, 0, C{0.03, 90}, "Monday: the later night rule wins"},
        {2027, 3, 5, 23, 30, 0, C{0.04, 30}, "Friday 23:00 the last matching rule"},
        {2027, 3, 5, 22, 30, 0, C{0.03, 90}, "Friday 22:30 the night rule"},
        {2027, 3, 6, 12, 0, 0, C{0.10, 60}, "Saturday afternoon: default"},
        {2027, 12, 25, 12, 0, 0, C{0.01, 300}, "fixed date, every year"},
        {2031, 12, 25, 12, 0, 0, C{0.01, 300}, "fixed date in a later year"},
        {2027, 12, 31, 23, 59, 59, C{0.01, 300}, "date range wraps past the year end"},
        {2028, 1, 1, 0, 0, 0, C{0.01, 300}, "... into January"},
        {2027, 3, 29, 12, 0, 0, C{0.05, 60}, "Easter Monday 2027"},
        {2036, 4, 14, 12, 0, 0, C{0.05, 60}, "Easter Monday nine years on"},
        {2027, 5, 1, 9, 0, 0, C{0.06, 60}, "weekday-dependent date, its own hours"},
        {2027, 5, 1, 3, 0, 0, C{0.02, 120}, "... and the Saturday rules elsewhere"},
        {2028, 5, 1, 3, 0, 0, C{0.03, 90}, "... a Monday night the next year"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chargeAt(imported, c.y, c.m, c.d, c.h, c.min, c.s), c.expected) << c.why;

    // 12/25 does not depend on the weekday: one yearly special day; 5/1 does: ten dated ones.
    int yearly = 0;
    // The weights let one count prove both the number and the kind of entries. A 12/25 entry adds
    // 1 when yearly and 100 when not, so 1 means exactly one entry and it is yearly. For 5/1 the
    // weights are swapped, so 10 means ten entries and none of them yearly.
    int mayFirst = 0;
    for (const TZiSpeciala &day : imported.doc.specialDays) {
        if (day.Descriere == QLatin1String("12/25"))
            yearly += day.FiecareAn ? 1 : 100;
        if (day.Descriere == QLatin1String("5/1"))
            mayFirst += day.FiecareAn ? 100 : 1;
    }
    EXPECT_EQ(yearly, 1);
    EXPECT_EQ(mayFirst, 10);
}

TEST(KpppImport, LeftOutAndRefusedLines)
{
    const QByteArray leftOut = "default=(0.1,60)\n"
                               "per_connection=0.5\n"
                               "minimum_costs=0\n"
                               "flat_init_costs=(0.2,60)\n"
                               "on () between () use (0.1, 60, 30)\n";
    const KpppImport a = ImportKpppText(leftOut, QStringLiteral("a.rst"), 2027);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.leftOut,
              (QStringList{QStringLiteral("a.rst:2: not imported: per_connection=0.5"),
                           QStringLiteral("a.rst:4: not imported: flat_init_costs=(0.2,60)"),
                           QStringLiteral("a.rst:5: not imported: the third value of "
                                          "use (30)")}));
    // A left-out line is also kept in the document's comments, with its file and line prefix.
    EXPECT_TRUE(a.doc.comments.contains(a.leftOut[0]));

    struct Case {
        const char *line;
        const char *reason;
    };
    const Case cases[] = {
        {"on (monday) between (8:00..9:00) use (0.1, 0)", "the length 0 is not a whole number"},
        {"on (monday) between (8:00..9:00) use (0.1, 1.5)", "the length 1.5"},
        {"on (monday) between (8:00..9:00) use (-0.1, 60)", "the price -0.1 is negative"},
        {"on (funday) between () use (0.1, 60)", "cannot read the days"},
        {"on () between (25:00..26:00) use (0.1, 60)", "cannot read the times"},
        {"on () between ()", "cannot read this rule"},
        {"whatever", "cannot read this line"},
    };
    for (const Case &c : cases) {
        // The bad line always sits third, after the default and a comment line. The comment line
        // still counts in the numbering, so every error must start with r.rst:3:, and startsWith
        // lets the message go on after the reason.
        const QByteArray text = QByteArray("default=(0.1,60)\n# comment\n") + c.line + "\n";
        const KpppImport r = ImportKpppText(text, QStringLiteral("r.rst"), 2027);
        EXPECT_FALSE(r.ok) << c.line;
        // Exactly one error, so the default and comment lines add none of their own.
        ASSERT_EQ(r.errors.size(), 1) << c.line;
        EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("r.rst:3: ") + QLatin1String(c.reason)))
            << qPrintable(r.errors[0]);
    }
    // With no default line the import fails with a single message for the whole file, with no line
    // number.
    const KpppImport none =
        ImportKpppText("on () between () use (0.1,60)\n", QStringLiteral("n.rst"), 2027);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.errors, QStringList{QStringLiteral("n.rst: no default=(price, seconds) line")});
}

TEST(KpppImport, ReadsLatin9WhenNotUtf8)
{
    // These bytes are not valid UTF-8, so the import falls back to Latin-9 and each byte becomes
    // one character. The expected texts are given in UTF-8.
    QByteArray text = "name=Tarif \xe9t\xe9 \xa4\ncurrency_symbol=\xa4\ndefault=(0.1,60)\n";
    const KpppImport r = ImportKpppText(text, QStringLiteral("l.rst"), 2027);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.doc.description, QString::fromUtf8("Tarif \xc3\xa9t\xc3\xa9 \xe2\x82\xac"));
    EXPECT_EQ(r.doc.displayCurrency, QString::fromUtf8("\xe2\x82\xac"));
}
