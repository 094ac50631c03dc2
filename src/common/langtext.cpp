/*
 * Keeps a process-wide registry from window name to LangTable, filled as each table is built, and
 * answers lookups by identifier in the language that LanguageSwitch holds. Each table sorts an
 * index of its entries once, so text() can search it by halves. counted() builds on text(): it
 * splits the forms and picks one through PluralForm. LangText and LangCount find the table by
 * window name and fall back to the identifier; the active language is a singleton value that set()
 * changes and announces.
 */
#include "common/langtext.h"

#include <QHash>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
// A function-local static, so the registry exists before the first table registers itself,
// whatever order static objects are built in.
QHash<QByteArray, const LangTable *> &tables()
{
    static QHash<QByteArray, const LangTable *> t;
    return t;
}
} // namespace

LangTable::LangTable(const char *window, std::initializer_list<LangEntry> entries)
    : m_window(window), m_entries(entries)
{
    // Indices 0..n-1 are sorted by identifier; stable_sort keeps repeated identifiers in entry
    // order, so lower_bound in text() reaches the first of them.
    m_byId.resize(m_entries.size());
    std::iota(m_byId.begin(), m_byId.end(), 0u);
    std::stable_sort(m_byId.begin(), m_byId.end(), [this](quint32 a, quint32 b) {
        return std::strcmp(m_entries[a].id, m_entries[b].id) < 0;
    });
    // QHash::insert replaces an earlier table of the same window name, and only a raw pointer is
    // kept, so the table must outlive every lookup; a table is found only once its constructor has
    // run.
    tables().insert(QByteArray(window), this);
}

QString LangText(const char *window, const char *id)
{
    if (const LangTable *t = tables().value(QByteArray(window)))
        return t->text(id);
    return QString::fromUtf8(id);
}

QString LangCount(const char *window, const char *id, qint64 count)
{
    if (const LangTable *t = tables().value(QByteArray(window)))
        return t->counted(id, count);
    return QString::fromUtf8(id);
}

int PluralForm(Language language, qint64 count)
{
    // The magnitude decides; computed without negating, which overflows at the lowest value.
    const qint64 lastTwo = count % 100 < 0 ? -(count % 100) : count % 100;
    if (count == 1 || count == -1)
        return 0;
    if (language == Language::English)
        return 1;
    // Example: 0, 5 and 101 (last two digits 1) give 1; 20 and 120 give 2.
    return count == 0 || (lastTwo >= 1 && lastTwo <= 19) ? 1 : 2;
}

QString LangTable::counted(const char *id, qint64 count) const
{
    // A text without "|" is a single form, so the clamp below picks it for every count; with "%d
    // zi|%d zile|%d de zile" in Romanian, 20 takes form 2 and gives "20 de zile".
    const QStringList forms = text(id).split(QLatin1Char('|'));
    const qsizetype form =
        std::min<qsizetype>(PluralForm(LanguageSwitch::current(), count), forms.size() - 1);
    return QString(forms[form]).replace(QLatin1String("%d"), QString::number(count));
}

QString LangTable::text(const char *id) const
{
    const auto found =
        std::lower_bound(m_byId.begin(), m_byId.end(), id, [this](quint32 i, const char *key) {
            return std::strcmp(m_entries[i].id, key) < 0;
        });
    if (found == m_byId.end() || std::strcmp(m_entries[*found].id, id) != 0)
        return QString::fromUtf8(id);
    const LangEntry &e = m_entries[*found];
    // An entry whose Romanian text is null shows the English one.
    const char *raw =
        LanguageSwitch::current() == Language::Romanian && e.romanian ? e.romanian : e.english;
    QString text = QString::fromUtf8(raw);
    // The scan skips replace() for the usual text that holds no escaped break.
    if (std::strstr(raw, "\\n") != nullptr)
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

LanguageSwitch &LanguageSwitch::instance()
{
    static LanguageSwitch s;
    return s;
}

Language LanguageSwitch::current()
{
    return instance().m_current;
}

void LanguageSwitch::set(Language language)
{
    // No signal when the language is unchanged, so connected windows re-translate only on a real
    // switch.
    if (instance().m_current == language)
        return;
    instance().m_current = language;
    emit instance().changed(language);
}

QString LanguageSwitch::name(Language language)
{
    return language == Language::Romanian ? QStringLiteral("Romana") : QStringLiteral("English");
}

Language LanguageSwitch::fromName(const QString &name)
{
    // Only "Romana", in any letter case, maps to Romanian; an empty or unknown name, such as a
    // setting never stored, gives English.
    return name.compare(QLatin1String("Romana"), Qt::CaseInsensitive) == 0 ? Language::Romanian
                                                                           : Language::English;
}

namespace {
// Builds a fresh QSettings for each read or write; without WIREPENNY_HOME it is the native
// per-user store for the organization and application names.
QSettings userSettings()
{
    // Under WIREPENNY_HOME the language lives with the other settings, so tests stay apart.
    const QByteArray home = qgetenv("WIREPENNY_HOME");
    if (!home.isEmpty())
        return QSettings(QString::fromLocal8Bit(home) + QStringLiteral("/config/language.conf"),
                         QSettings::IniFormat);
    return QSettings(QStringLiteral("Quorvane"), QStringLiteral("Wirepenny"));
}
} // namespace

Language LanguageSwitch::stored()
{
    return fromName(userSettings().value(QStringLiteral("Language")).toString());
}

void LanguageSwitch::store(Language language)
{
    userSettings().setValue(QStringLiteral("Language"), name(language));
}
