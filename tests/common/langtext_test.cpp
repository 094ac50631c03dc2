/*
 * Tests how a count picks a plural form in English and Romanian, and how counted texts insert the
 * number into that form. A small table named "LangCountTest" holds texts whose forms are separated
 * by '|'. PluralForm returns the form index for a language and count. LangCount finds the table by
 * name, while counted() is called on the table directly. LanguageGuard changes the process-wide
 * language for one scope, so a Romanian case cannot leave the next case running in Romanian.
 */
#include "common/langtext.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

const LangTable &countTable()
{
    // A function-local static is built on the first call only. The second test calls this before
    // using LangCount, so the table already exists when LangCount looks it up by name.
    static const LangTable t("LangCountTest", {
                                                  {"ID_CONNECTIONS", "%d connection|%d connections",
                                                   "%d conectare|%d conectari|%d de conectari"},
                                                  {"ID_TWO_FORMS", "%d day left|%d days left",
                                                   "%d zi ramasa|%d zile ramase"},
                                                  {"ID_ONE_FORM", "%d MB", "%d MB"},
                                              });
    return t;
}

struct LanguageGuard {
    explicit LanguageGuard(Language l) { LanguageSwitch::set(l); }
    // Restores English, not whatever language was active before, so every case starts from
    // English.
    ~LanguageGuard() { LanguageSwitch::set(Language::English); }
};

} // namespace

TEST(LangCount, FormForEachNumberInBothLanguages)
{
    struct Case {
        qint64 count;
        int english;
        int romanian;
    };
    // Romanian: 1; then 0 and numbers ending in 01-19 (past the first hundred too); then "de".
    const Case cases[] = {
        {0, 1, 1},
        {1, 0, 0},
        {2, 1, 1},
        {19, 1, 1},
        {20, 1, 2},
        {21, 1, 2},
        {99, 1, 2},
        {100, 1, 2},
        {101, 1, 1},
        {102, 1, 1},
        {119, 1, 1},
        {120, 1, 2},
        {200, 1, 2},
        {1000, 1, 2},
        {1001, 1, 1},
        {1019, 1, 1},
        {1020, 1, 2},
        {1000000, 1, 2},
        {-1, 0, 0},
        {-5, 1, 1},
        {-120, 1, 2},
        {std::numeric_limits<qint64>::min(), 1, 1}, // ends in ...08
        {std::numeric_limits<qint64>::max(), 1, 1}, // ends in ...07
    };
    // English uses form 0 only for 1 and -1. The sign is ignored in both languages, so -120 takes
    // the same "de" form as 120.
    for (const Case &c : cases) {
        EXPECT_EQ(PluralForm(Language::English, c.count), c.english) << c.count;
        EXPECT_EQ(PluralForm(Language::Romanian, c.count), c.romanian) << c.count;
    }
}

TEST(LangCount, CountedTextsTakeTheirFormAndTheNumber)
{
    countTable();
    struct Case {
        const char *id;
        qint64 count;
        const char *english;
        const char *romanian;
    };
    const Case cases[] = {
        {"ID_CONNECTIONS", 0, "0 connections", "0 conectari"},
        {"ID_CONNECTIONS", 1, "1 connection", "1 conectare"},
        {"ID_CONNECTIONS", 2, "2 connections", "2 conectari"},
        {"ID_CONNECTIONS", 19, "19 connections", "19 conectari"},
        {"ID_CONNECTIONS", 20, "20 connections", "20 de conectari"},
        {"ID_CONNECTIONS", 101, "101 connections", "101 conectari"},
        {"ID_CONNECTIONS", 120, "120 connections", "120 de conectari"},
        // A text with fewer forms than the language has takes its last one.
        {"ID_TWO_FORMS", 1, "1 day left", "1 zi ramasa"},
        {"ID_TWO_FORMS", 25, "25 days left", "25 zile ramase"},
        {"ID_ONE_FORM", 1, "1 MB", "1 MB"},
        {"ID_ONE_FORM", 20, "20 MB", "20 MB"},
        // Unknown: the identifier shows, as for every text.
        {"ID_UNKNOWN", 3, "ID_UNKNOWN", "ID_UNKNOWN"},
    };
    for (const Case &c : cases) {
        {
            const LanguageGuard english(Language::English);
            EXPECT_EQ(LangCount("LangCountTest", c.id, c.count), QString::fromUtf8(c.english))
                << c.id << " " << c.count;
        }
        const LanguageGuard romanian(Language::Romanian);
        // The Romanian side goes through counted() on the table instead of LangCount, so both ways
        // of asking are checked with the same cases.
        EXPECT_EQ(countTable().counted(c.id, c.count), QString::fromUtf8(c.romanian))
            << c.id << " " << c.count;
    }
    // An unknown table name falls back to the identifier, just as an unknown identifier does.
    EXPECT_EQ(LangCount("NoSuchWindow", "ID_CONNECTIONS", 2), QStringLiteral("ID_CONNECTIONS"));
}
