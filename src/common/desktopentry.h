#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// A desktop entry file (".desktop"): the launchers that dial one connection and the autostart
// entries. Values are escaped and Exec arguments quoted as the desktop entry format wants, so
// names and paths with blanks, quotes, "$", "%" or line breaks pass through unchanged.
struct DesktopEntry {
    QString type = QStringLiteral("Application");
    QString name;
    QString comment;
    QStringList exec; // the program, then its arguments
    QString path;     // working folder; empty: none
    QString icon;
    bool terminal = false;
    // Further keys, written in this order after the ones above (for example "Hidden",
    // "X-GNOME-Autostart-enabled"); on reading, every key not named above.
    QList<std::pair<QString, QString>> extra;

    // The file's text: the "[Desktop Entry]" group with "Version=1.0".
    QString toText() const;
    // Writes the file through a temporary file and a rename, creating the folder; `executable`
    // marks it executable for its owner, as desktops want of launchers. False on failure, and
    // then an old file is untouched.
    bool writeTo(const QString &filePath, bool executable = false) const;
    // Removes the file; true when it is gone afterwards (also when it never existed).
    static bool remove(const QString &filePath);
    // The "[Desktop Entry]" group of a file; nothing when the file is missing, unreadable or
    // has no such group. Localised keys ("Name[ro]") are skipped.
    static std::optional<DesktopEntry> read(const QString &filePath);
    static std::optional<DesktopEntry> parse(const QString &text);

    // A value with "\\", line feed, tab, carriage return and blanks at either end escaped;
    // `unescapeValue` reverses it.
    static QString escapeValue(const QString &text);
    static QString unescapeValue(const QString &text);
    // One Exec argument: "%" doubled; when it holds a character the format reserves (a blank,
    // a quote, "$", "`", "\\" and the like) in double quotes with "\"", "`", "$" and "\\"
    // escaped; then escaped as a value. `splitExec` turns a whole Exec value back into its
    // arguments.
    static QString quoteExecArgument(const QString &arg);
    static QStringList splitExec(const QString &value);
};
