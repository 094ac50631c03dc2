/*
 * Reads and writes desktop entry files. toText builds the "[Desktop Entry]" group, escaping values
 * with escapeValue and each Exec argument with quoteExecArgument. parse reverses this with
 * unescapeValue and splitExec, so Exec arguments written by toText come back as the same list.
 * writeTo puts the text into a QSaveFile after creating the folder. read loads a file and hands
 * its text to parse, which keeps only keys inside the group.
 */
#include "common/desktopentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kGroup = QStringLiteral("[Desktop Entry]");

bool trueValue(const QString &value)
{
    return value.trimmed() == QLatin1String("true");
}
} // namespace

QString DesktopEntry::escapeValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only a blank at the very start or end becomes "\s"; inner blanks stay. For example, " a
        // b " becomes "\sa b\s".
        if (c == QLatin1Char(' ') && (i == 0 || i == text.size() - 1))
            out += QStringLiteral("\\s"); // readers drop blanks at either end
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString DesktopEntry::unescapeValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone backslash at the end of the text has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default: // not an escape of the format: kept as written
            out += c;
            out += next;
        }
    }
    return out;
}

QString DesktopEntry::quoteExecArgument(const QString &arg)
{
    // Characters the format reserves: an argument holding one goes in double quotes.
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    // An empty argument is always quoted, so it comes out as "" rather than vanishing between
    // separators.
    bool needsQuotes = arg.isEmpty();
    QString plain;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        needsQuotes = needsQuotes || reserved.contains(c);
        // Inside quotes these four are backslashed. For example, a"b becomes "a\"b", and
        // escapeValue then doubles the backslash for the file.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // "%" is doubled in both forms, so a literal percent is never read as a field code.
        if (c == QLatin1Char('%')) { // field codes are doubled
            quoted += QLatin1Char('%');
            plain += QLatin1Char('%');
        }
        quoted += c;
        plain += c;
    }
    // Example: "my file" holds a blank and comes out quoted, as "my file" inside double quotes;
    // "app" stays plain.
    return escapeValue(needsQuotes ? quoted + QLatin1Char('"') : plain);
}

QStringList DesktopEntry::splitExec(const QString &value)
{
    // Unescaping comes first, then splitting, which is the reverse of quoteExecArgument's order.
    const QString text = unescapeValue(value);
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                current += text.at(++i);
            } else if (c == QLatin1Char('%') && i + 1 < text.size() &&
                       text.at(i + 1) == QLatin1Char('%')) {
                current += c;
                ++i;
            } else {
                current += c;
            }
            continue;
        }
        // Blanks and tabs separate arguments. A run of them adds no empty argument because inArg
        // is false, while an opening quote sets inArg so that "" still yields an empty one.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inArg = true;
        } else if (c == QLatin1Char('%') && i + 1 < text.size() &&
                   text.at(i + 1) == QLatin1Char('%')) {
            current += c;
            inArg = true;
            ++i;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    return args;
}

QString DesktopEntry::toText() const
{
    // Type, Version and Name are always written, even when empty; Terminal is always written
    // below.
    QString text = kGroup + QStringLiteral("\nType=") + escapeValue(type) +
                   QStringLiteral("\nVersion=1.0\nName=") + escapeValue(name) + QLatin1Char('\n');
    if (!comment.isEmpty())
        text += QStringLiteral("Comment=") + escapeValue(comment) + QLatin1Char('\n');
    if (!exec.isEmpty()) {
        QStringList quoted;
        for (const QString &arg : exec)
            quoted << quoteExecArgument(arg);
        text += QStringLiteral("Exec=") + quoted.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    if (!path.isEmpty())
        text += QStringLiteral("Path=") + escapeValue(path) + QLatin1Char('\n');
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + escapeValue(icon) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=") +
            (terminal ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('\n');
    // Extra keys are written as given, and only their values are escaped.
    for (const auto &[key, value] : extra)
        text += key + QLatin1Char('=') + escapeValue(value) + QLatin1Char('\n');
    return text;
}

bool DesktopEntry::writeTo(const QString &filePath, bool executable) const
{
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves an
    // old file as it was.
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toText().toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // Permissions are set after the commit, so a failure here returns false although the new text
    // is already in place.
    if (executable)
        return QFile::setPermissions(filePath,
                                     QFile::permissions(filePath) | QFileDevice::ExeOwner);
    return true;
}

bool DesktopEntry::remove(const QString &filePath)
{
    // True when the file was removed or was never there.
    return QFile::remove(filePath) || !QFileInfo::exists(filePath);
}

std::optional<DesktopEntry> DesktopEntry::read(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The bytes are read as UTF-8.
    return parse(QString::fromUtf8(file.readAll()));
}

std::optional<DesktopEntry> DesktopEntry::parse(const QString &text)
{
    DesktopEntry entry;
    // Cleared so that a file with no Type key reads back empty instead of the default
    // "Application".
    entry.type.clear();
    bool inGroup = false;
    bool found = false;
    // Each line is trimmed, which also drops a carriage return left by a CRLF line ending.
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the group and a repeated "[Desktop Entry]" resumes it.
            // found becomes true once the header is seen, even if the group holds no keys.
            inGroup = line == kGroup;
            found = found || inGroup;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines outside the group, lines without "=", and lines whose "=" comes first.
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.contains(QLatin1Char('[')))
            continue; // a localised value
        if (key == QLatin1String("Type"))
            entry.type = unescapeValue(value);
        else if (key == QLatin1String("Name"))
            entry.name = unescapeValue(value);
        else if (key == QLatin1String("Comment"))
            entry.comment = unescapeValue(value);
        else if (key == QLatin1String("Exec"))
            entry.exec = splitExec(value);
        else if (key == QLatin1String("Path"))
            entry.path = unescapeValue(value);
        else if (key == QLatin1String("Icon"))
            entry.icon = unescapeValue(value);
        else if (key == QLatin1String("Terminal"))
            entry.terminal = trueValue(value);
        else if (key != QLatin1String("Version"))
            entry.extra.append({key, unescapeValue(value)});
    }
    if (!found)
        return std::nullopt;
    return entry;
}
