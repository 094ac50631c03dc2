/*
 * Writes, removes and repairs desktop launchers that start this program with a connection's index
 * as their last argument. Each launcher's file is named from the entry name, with '/' turned into
 * '_', inside the desktop folder, which WIREPENNY_HOME overrides. The index written is the list's
 * IndexOfName of the entry, so RefreshDesktopShortcuts reads each existing launcher back and
 * rewrites only those whose carried index differs. Placeholder connections never get a launcher.
 */
#include "connections/shortcuts.h"

#include "common/desktopentry.h"
#include "connections/connections.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString programPath()
{
    // Without an application object, the running executable's path is resolved through the /proc
    // link.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// The connection index a launcher passes; -1 when the file holds none.
int carriedIndex(const QString &path)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    // The exec line needs the program and at least one argument; the index is its last word, so a
    // non-numeric last word also gives -1.
    if (!entry || entry->exec.size() < 2)
        return -1;
    bool ok = false;
    const int index = entry->exec.last().toInt(&ok);
    return ok ? index : -1;
}

void writeLauncher(const TConnection &c, int index)
{
    const QString program = programPath();
    DesktopEntry entry;
    entry.name = c.EntryName;
    entry.exec = {program, QString::number(index)};
    entry.path = QFileInfo(program).absolutePath();
    entry.icon = QStringLiteral("wirepenny");
    entry.writeTo(DesktopShortcutPath(c.EntryName), true); // desktops start only executables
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
    // A slash would make a subfolder; as a result, entries named "a/b" and "a_b" share one file.
    file.replace(QLatin1Char('/'), QLatin1Char('_'));
    return DesktopFolder() + QLatin1Char('/') + file + QStringLiteral(".desktop");
}

void CreateDesktopShortcut(const TConnection &c)
{
    TConnections *list = ConnectionList();
    if (c.IsPlaceholder() || !list)
        return;
    writeLauncher(c, list->IndexOfName(c.EntryName));
}

void DeleteDesktopShortcut(const TConnection &c)
{
    if (!c.IsPlaceholder())
        DesktopEntry::remove(DesktopShortcutPath(c.EntryName));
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

void RefreshDesktopShortcuts(TConnections &list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const TConnection &c = list.Items(i);
        const int index = list.IndexOfName(c.EntryName); // the last of namesakes, as dialing does
        const QString path = DesktopShortcutPath(c.EntryName);
        // Launchers the user deleted are not recreated; only existing ones whose index is stale
        // get rewritten.
        if (QFileInfo::exists(path) && carriedIndex(path) != index)
            writeLauncher(c, index);
    }
}
