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
