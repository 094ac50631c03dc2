#include "settings/autostart.h"

#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "settings/settings.h"
#include "shell/instancechannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

QString envFolder(const char *name)
{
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

// The entry's lines that matter to us, from a regular file; empty when there is none.
struct EntryLines {
    bool exists = false;
    QString type, exec;
    bool hidden = false;
};

EntryLines readEntry(const QString &path)
{
    EntryLines e;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return e;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return e;
    e.exists = true;
    bool inMain = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Type"))
            e.type = value;
        else if (key == QLatin1String("Exec"))
            e.exec = value;
        else if (key == QLatin1String("Hidden"))
            e.hidden = value == QLatin1String("true");
    }
    return e;
}

bool writeEntry(const QString &path, const QByteArray &content, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A link or anything else in the way goes first: the entry becomes our own regular file.
    const QFileInfo info(path);
    if ((info.isSymLink() || (info.exists() && !info.isFile())) && !QFile::remove(path)) {
        if (error)
            *error = path;
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit()) {
        if (error)
            *error = path;
        return false;
    }
    return true;
}

bool removeEntry(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (QFile::remove(path))
        return true;
    if (error)
        *error = path;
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
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg/autostart");
    return dirs;
}

QString execValue(const QString &program)
{
    // Inside the quotes `"`, `` ` ``, `$` and `\` take a backslash; then the value's own
    // escape rule doubles every backslash. A "%" is written "%%".
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool apply(const QString &fileName, const QString &program, bool on, QString *error)
{
    const QString path = folder() + QLatin1Char('/') + fileName;
    const EntryLines current = readEntry(path);
    bool system = false;
    for (const QString &d : systemFolders())
        system = system || QFileInfo::exists(d + QLatin1Char('/') + fileName);

    if (on) {
        const QString exec = execValue(QFileInfo(program).absoluteFilePath());
        if (current.exists && current.type == QLatin1String("Application") &&
            current.exec == exec && !current.hidden)
            return true;
        const QString content = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n"
                                               "Exec=%2\nTerminal=false\nNoDisplay=true\n")
                                    .arg(displayName(fileName), exec);
        return writeEntry(path, content.toUtf8(), error);
    }
    if (!system)
        return removeEntry(path, error);
    if (current.exists && current.hidden)
        return true;
    const QString content =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nHidden=true\n")
            .arg(displayName(fileName));
    return writeEntry(path, content.toUtf8(), error);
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
    if (!Autostart::apply(QStringLiteral("wirepenny.desktop"), main,
                          s.getBool(QStringLiteral("AutoStart")), &error))
        failed << error;
    const bool forceRun = s.getBool(QStringLiteral("ForceRun"));
    if (!Autostart::apply(QStringLiteral("wpshield.desktop"), shield, forceRun, &error))
        failed << error;
    const QString shieldClass = QStringLiteral("TWPShieldForm");
    if (forceRun) {
        if (QFileInfo(shield).isExecutable() && !InstanceChannel::isRunning(shieldClass, 300))
            QProcess::startDetached(shield, {}, folder);
    } else {
        InstanceChannel::send(shieldClass, {WM_CLOSE_REQUEST, 0}, 300);
    }
    if (!failed.isEmpty())
        MsgWarning(texts("ID_AUTOSTART_FAILED")
                       .replace(QLatin1String("%s"), failed.join(QLatin1Char('\n'))));
}

void InstallStartupEntriesWriter()
{
    SetStartupEntriesWriter(&WriteStartupEntries);
}
