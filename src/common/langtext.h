#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>
#include <vector>

// Two-language texts. Every window (and the domain code that speaks for it) owns a table of
// its captions and messages by identifier; LangText fetches one in the active language and
// turns each two-character "\n" into a line break.
enum class Language { English, Romanian };

struct LangEntry {
    const char *id;
    const char *english;
    const char *romanian;
};

class LangTable {
public:
    // Registers the table under the window's name; keep it alive as a function-local static.
    LangTable(const char *window, std::initializer_list<LangEntry> entries);
    QString text(const char *id) const;
    // A text that goes with a number: its forms are separated by "|" in the order PluralForm
    // gives them, and "%d" in the chosen form becomes the number.
    QString counted(const char *id, qint64 count) const;
    const char *window() const { return m_window; }

private:
    const char *m_window;
    std::vector<LangEntry> m_entries;
    // Entries in identifier order (a repeated identifier keeps its first entry first), searched
    // by halves: the live display asks for its texts every second.
    std::vector<quint32> m_byId;
};

// The text of `id` in the table of `window`; the identifier itself when the table or entry is
// unknown, so a missing translation is visible rather than blank.
QString LangText(const char *window, const char *id);

// Which form of a counted text fits `count`. English has two: 1, then every other number.
// Romanian has three: 1; then 0 and numbers whose last two digits are 01-19 ("2 zile",
// "101 zile"); then the rest, which put "de" before the noun ("20 de zile", "120 de zile").
// A text with fewer forms uses its last one.
int PluralForm(Language language, qint64 count);

// The counted text `id` of `window` for `count` in the active language (see LangTable::counted).
QString LangCount(const char *window, const char *id, qint64 count);

// The active language, switchable at run time. Windows connect to changed() to re-translate.
class LanguageSwitch : public QObject {
    Q_OBJECT
public:
    static LanguageSwitch &instance();
    static Language current();
    static void set(Language language);
    // Names as stored in the user's settings: "English", "Romana".
    static QString name(Language language);
    static Language fromName(const QString &name);
    // The language stored per user (QSettings "Quorvane"/"Wirepenny", value "Language").
    static Language stored();
    static void store(Language language);

signals:
    void changed(Language language);

private:
    Language m_current = Language::English;
};
