/*
 * Works out every folder and program path from environment variables, the running executable's
 * location and folders fixed at build time. WIREPENNY_HOME moves the user data, state and settings
 * roots together, WIREPENNY_DATA_DIR moves the shipped data, and a test override replaces the
 * program folder. The per-kind folders and programs are plain appends to these few roots, so an
 * override of a root reaches all of them.
 */
#include "common/paths.h"

#include "common/privatefolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

namespace {
// An unset and an empty variable both give an empty text, which every caller treats as not set.
QString envPath(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QString homeRoot()
{
    return envPath("WIREPENNY_HOME");
}

// Empty until setProgramFolder is called; setting it back to empty restores the real folder.
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

namespace Paths {

void setProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    // Before a QCoreApplication exists, the executable's folder comes from the /proc/self/exe
    // link.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString shareFolder()
{
    const QString over = envPath("WIREPENNY_DATA_DIR");
    if (!over.isEmpty())
        return over;
    // An installed program finds ../share/wirepenny beside its bin folder; a program run from
    // the build tree uses the source tree's data folder.
    const QString beside = QDir::cleanPath(programFolder() + QStringLiteral("/../share/wirepenny"));
    if (QFileInfo::exists(beside))
        return beside;
    // Build-time folders: the install target first, then the source tree's data folder, which is
    // returned even when it does not exist.
    const QString installed = QStringLiteral(WIREPENNY_SHARE_DIR);
    if (QFileInfo::exists(installed))
        return installed;
    return QStringLiteral(WIREPENNY_SOURCE_DATA_DIR);
}

QString userDataFolder()
{
    const QString root = homeRoot();
    if (!root.isEmpty())
        return QDir::cleanPath(root + QStringLiteral("/data"));
    // An unset or empty XDG variable falls back to the usual folder under the home folder; the
    // same rule holds for state and settings below.
    QString base = envPath("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/wirepenny"));
}

QString stateFolder()
{
    const QString root = homeRoot();
    if (!root.isEmpty())
        return QDir::cleanPath(root + QStringLiteral("/state"));
    QString base = envPath("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/wirepenny"));
}

QString settingsFolder()
{
    const QString root = homeRoot();
    QString folder;
    if (!root.isEmpty()) {
        folder = QDir::cleanPath(root + QStringLiteral("/config"));
    } else {
        QString base = envPath("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.config");
        folder = QDir::cleanPath(base + QStringLiteral("/wirepenny"));
    }
    // Every call, not only the first, passes the folder to MakePrivatePath before its path is
    // returned.
    MakePrivatePath(folder);
    return folder;
}

QString planFolder()
{
    // Like the other derived paths, a plain append to its root, so WIREPENNY_HOME or
    // WIREPENNY_DATA_DIR reaches it too.
    return userDataFolder() + QStringLiteral("/Tariffs");
}

QString shippedPlanFolder()
{
    return shareFolder() + QStringLiteral("/Tariffs");
}

QString databaseFolder()
{
    return userDataFolder() + QStringLiteral("/DB");
}

QString databaseFile()
{
    return databaseFolder() + QStringLiteral("/WirepennyDB.dat");
}

QString docFolder()
{
    return shareFolder() + QStringLiteral("/Doc");
}

QString soundsFolder()
{
    return shareFolder() + QStringLiteral("/Sounds");
}

QString helpFolder()
{
    return shareFolder() + QStringLiteral("/Help");
}

QString changeLog()
{
    return docFolder() + QStringLiteral("/changelog.html");
}

QString tempFolder()
{
    return QDir::tempPath();
}

QString programBeside(const QString &fileName)
{
    const QFileInfo info(programFolder() + QLatin1Char('/') + fileName);
    // A folder, or a file of that name that is not executable, also gives an empty text.
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

QString mainProgram()
{
    return programBeside(QStringLiteral("wirepenny"));
}

QString editorProgram()
{
    return programBeside(QStringLiteral("wirepenny-te"));
}

QString watchdogProgram()
{
    return programBeside(QStringLiteral("wpshield"));
}

QString stopperProgram()
{
    return programBeside(QStringLiteral("wpkill"));
}

QString userName()
{
    // The password entry of the effective user comes first; USER is read only when there is no
    // entry or it has no name.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return envPath("USER");
}

} // namespace Paths
