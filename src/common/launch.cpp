/*
 * Decides how a target is opened: an existing executable file is started directly, while any other
 * existing path or a URL is handed to xdg-open. Every start goes through a replaceable launcher
 * that defaults to a detached QProcess. OpenDocument wraps the attempt and turns the failure
 * reason into a warning box when asked.
 */
#include "common/launch.h"

#include "common/langtext.h"
#include "common/messagebox.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <cstring>

namespace {
const LangTable &texts()
{
    static const LangTable table(
        "OpenDocument",
        {
            {"ID_ERROR_LAUNCHING_PROGRAM", "Error launching program!\\n\\nReason: %s",
             "Eroare la lansarea programului!\\n\\nMotiv: %s"},
            {"ID_NO_OPENER", "no program to open documents (xdg-open) is installed",
             "nu este instalat niciun program pentru deschiderea documentelor (xdg-open)"},
        });
    return table;
}

// On failure `error` gets QProcess's error text; on success it is left untouched.
bool startDetached(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Children get no stdin from us; their output goes where ours goes.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    *error = process.errorString();
    return false;
}

ProcessLauncher &launcher()
{
    static ProcessLauncher l;
    return l;
}

// An installed test launcher takes every start, the xdg-open one included.
bool launch(const QString &program, const QStringList &arguments, QString *error)
{
    return launcher() ? launcher()(program, arguments, error)
                      : startDetached(program, arguments, error);
}

// An existing path is a path; otherwise a scheme of two letters or more makes a URL.
bool isUrl(const QString &target)
{
    // A one-letter scheme does not make a URL, and an empty target has no scheme at all.
    const QUrl url(target);
    return url.isValid() && url.scheme().size() > 1;
}

bool tryOpen(const QString &target, const QStringList &arguments, QString *error)
{
    const QFileInfo info(target);
    QString what = target;
    // An empty target skips the file check and, having no scheme, ends with the ENOENT reason.
    if (!target.isEmpty() && info.exists()) {
        // Only an executable file gets `arguments`; for other paths and for URLs they are dropped.
        if (info.isFile() && info.isExecutable())
            return launch(info.absoluteFilePath(), arguments, error);
        // A relative path is handed to the opener as an absolute one.
        what = info.absoluteFilePath();
    } else if (!isUrl(target)) {
        *error = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    // With a test launcher installed the opener's presence is not checked, so tests run where
    // xdg-open is missing.
    if (!launcher() && QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        *error = texts().text("ID_NO_OPENER");
        return false;
    }
    return launch(QStringLiteral("xdg-open"), {what}, error);
}
} // namespace

bool OpenDocument(const QString &target, bool reportErrors, const QString &errorText,
                  const QStringList &arguments)
{
    QString reason;
    if (tryOpen(target, arguments, &reason))
        return true;
    if (reportErrors) {
        // In the default message text() has already turned each "\\n" into a line break, and "%s"
        // takes the reason.
        MsgWarning(
            errorText.isEmpty()
                ? texts().text("ID_ERROR_LAUNCHING_PROGRAM").replace(QLatin1String("%s"), reason)
                : errorText);
    }
    return false;
}

void SetProcessLauncher(ProcessLauncher l)
{
    launcher() = std::move(l);
}
