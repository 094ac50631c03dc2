/*
 * Keeps the per-user autostart entries in line with the settings. folder() and systemFolders()
 * work out from environment variables where per-user and system-wide entries live, and apply()
 * reads the current per-user entry and writes, removes or hides it as needed. WriteStartupEntries
 * runs apply for both entries, starts the watchdog or asks it to close, and gathers every failed
 * path into one warning.
 */
#include "settings/autostart.h"

#include "common/desktopentry.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "settings/settings.h"
#include "shell/instancechannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

QString envFolder(const char *name)
{
    // An unset variable gives an empty text, which the callers treat as not set.
    return QString::fromLocal8Bit(qgetenv(name));
}

QString texts(const char *id)
{
    static const LangTable table(
        "TAutostart", {
                          {"ID_AUTOSTART_FAILED", "The start-up entry could not be written:\\n%s",
                           "Intrarea de pornire nu a putut fi scrisa:\\n%s"},
                      });
    return table.text(id);
}

// The entry as it stands: only a regular file counts (a link or a folder is replaced).
std::optional<DesktopEntry> readEntry(const QString &path)
{
    const QFileInfo info(path);
    // A missing file, a folder or a link yields no entry, so apply() treats the entry as absent
    // and writes a new one.
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    return DesktopEntry::read(path);
}

bool writeEntry(const QString &path, const DesktopEntry &entry, QString *error)
{
    // A link or anything else in the way goes first: the entry becomes our own regular file.
    const QFileInfo info(path);
    const bool inTheWay = info.isSymLink() || (info.exists() && !info.isFile());
    // Removal happens only when something other than a regular file is in the way; either a failed
    // removal or a failed write reports the path.
    if ((inTheWay && !QFile::remove(path)) || !entry.writeTo(path)) {
        if (error)
            *error = path;
        return false;
    }
    return true;
}

bool removeEntry(const QString &path, QString *error)
{
    // Also succeeds when nothing is left. A dangling link counts as present, because exists() is
    // false for it but isSymLink() is true.
    if (DesktopEntry::remove(path) || (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path)))
        return true;
    if (error)
        *error = path;
    return false;
}

bool hidden(const DesktopEntry &entry)
{
    // The first Hidden key decides, and only the exact value true counts.
    for (const auto &[key, value] : entry.extra)
        if (key == QLatin1String("Hidden"))
            return value == QLatin1String("true");
    return false;
}

QString displayName(const QString &fileName)
{
    return fileName == QLatin1String("wpshield.desktop") ? QStringLiteral("Wirepenny watchdog")
                                                         : QStringLiteral("Wirepenny");
}

} // namespace

namespace Autostart {

QString folder()
{
    const QString home = envFolder("WIREPENNY_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home) + QStringLiteral("/autostart");
    QString config = envFolder("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config) + QStringLiteral("/autostart");
}

QStringList systemFolders()
{
    QStringList dirs;
    const QString env = envFolder("XDG_CONFIG_DIRS");
    for (const QString &d : env.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            dirs << QDir::cleanPath(d) + QStringLiteral("/autostart");
    // Used when the variable is unset, empty or lists only relative paths.
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg/autostart");
    return dirs;
}

bool apply(const QString &fileName, const QString &program, bool on, QString *error)
{
    const QString path = folder() + QLatin1Char('/') + fileName;
    const std::optional<DesktopEntry> current = readEntry(path);
    bool system = false;
    // True when any system folder holds a file of the same name.
    for (const QString &d : systemFolders())
        system = system || QFileInfo::exists(d + QLatin1Char('/') + fileName);

    DesktopEntry entry;
    entry.name = displayName(fileName);
    if (on) {
        entry.exec = {QFileInfo(program).absoluteFilePath()};
        entry.extra = {{QStringLiteral("NoDisplay"), QStringLiteral("true")}};
        // An entry that is already an Application with the same command and is not hidden is left
        // untouched.
        if (current && current->type == QLatin1String("Application") &&
            current->exec == entry.exec && !hidden(*current))
            return true;
        return writeEntry(path, entry, error);
    }
    // Off with no system entry of that name: the per-user file is deleted.
    if (!system)
        return removeEntry(path, error);
    // Off with a system entry: a per-user Hidden=true file overrides it, and is written only when
    // the entry is not already hidden.
    if (current && hidden(*current))
        return true;
    entry.extra = {{QStringLiteral("Hidden"), QStringLiteral("true")}};
    return writeEntry(path, entry, error);
}

} // namespace Autostart

void WriteStartupEntries()
{
    const TOptionsOptions &s = Settings();
    const QString folder = Paths::programFolder();
    const QString main = folder + QStringLiteral("/wirepenny");
    const QString shield = folder + QStringLiteral("/wpshield");
    QStringList failed;
    QString error;
    // error is reused across both calls; each failed apply appends the path it names.
    if (!Autostart::apply(QStringLiteral("wirepenny.desktop"), main,
                          s.getBool(QStringLiteral("AutoStart")), &error))
        failed << error;
    const bool forceRun = s.getBool(QStringLiteral("ForceRun"));
    if (!Autostart::apply(QStringLiteral("wpshield.desktop"), shield, forceRun, &error))
        failed << error;
    const QString shieldClass = QStringLiteral("TWPShieldForm");
    if (forceRun) {
        // The watchdog is started only when its file is executable and no instance answers within
        // the wait of 300 passed to isRunning.
        if (QFileInfo(shield).isExecutable() && !InstanceChannel::isRunning(shieldClass, 300))
            QProcess::startDetached(shield, {}, folder);
    } else {
        // With ForceRun off, a running watchdog is asked to close.
        InstanceChannel::send(shieldClass, {WM_CLOSE_REQUEST, 0}, 300);
    }
    // One warning lists every failed path, one per line, in place of %s.
    if (!failed.isEmpty())
        MsgWarning(texts("ID_AUTOSTART_FAILED")
                       .replace(QLatin1String("%s"), failed.join(QLatin1Char('\n'))));
}

void InstallStartupEntriesWriter()
{
    SetStartupEntriesWriter(&WriteStartupEntries);
}
