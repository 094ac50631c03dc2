#include "connections/shortcuts.h"

#include "common/paths.h"
#include "connections/connections.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// A value of a desktop entry: backslash escapes for the characters the format reserves.
QString entryValue(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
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

// One argument of an Exec line, quoted so that blanks and reserved characters pass through.
QString execArgument(const QString &arg)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%'); // field codes are doubled
        quoted += c;
    }
    return entryValue(quoted + QLatin1Char('"'));
}

QString programPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
} // namespace

QString DesktopFolder()
{
    const QString home = QString::fromLocal8Bit(qgetenv("WIREPENNY_HOME"));
    if (!home.isEmpty())
        return QDir::cleanPath(home + QStringLiteral("/Desktop"));
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString DesktopShortcutPath(const QString &entryName)
{
    QString file = entryName;
    file.replace(QLatin1Char('/'), QLatin1Char('_'));
    return DesktopFolder() + QLatin1Char('/') + file + QStringLiteral(".desktop");
}

void CreateDesktopShortcut(const TConnection &c)
{
    TConnections *list = ConnectionList();
    if (c.IsPlaceholder() || !list)
        return;
    const QString program = programPath();
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=") +
                         entryValue(c.EntryName) + QStringLiteral("\nExec=") +
                         execArgument(program) + QLatin1Char(' ') +
                         QString::number(list->IndexOfName(c.EntryName)) +
                         QStringLiteral("\nPath=") + entryValue(QFileInfo(program).absolutePath()) +
                         QStringLiteral("\nIcon=wirepenny\nTerminal=false\n");
    const QString path = DesktopShortcutPath(c.EntryName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8());
    if (file.commit()) // desktops start only launchers marked executable
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

void DeleteDesktopShortcut(const TConnection &c)
{
    if (!c.IsPlaceholder())
        QFile::remove(DesktopShortcutPath(c.EntryName));
}

bool HasDesktopShortcut(const TConnection &c)
{
    return !c.IsPlaceholder() && QFileInfo::exists(DesktopShortcutPath(c.EntryName));
}

void CreateAllDesktopShortcuts(TConnections &list)
{
    for (int i = 0; i < list.Count(); ++i)
        CreateDesktopShortcut(list.Items(i));
}

void DeleteAllDesktopShortcuts(TConnections &list)
{
    for (int i = 0; i < list.Count(); ++i)
        DeleteDesktopShortcut(list.Items(i));
}
