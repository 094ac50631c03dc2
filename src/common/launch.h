#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Opens a document, a program or a URL (http:, mailto:, file:, ...) the way the desktop does.
// An executable file is started directly with `arguments`; any other existing file, folder or
// URL goes to the desktop's opener (xdg-open). Returns whether the start succeeded. On failure,
// when `reportErrors`, a warning box shows `errorText`, or when that is empty "Error launching
// program!" with the reason.
bool OpenDocument(const QString &target, bool reportErrors, const QString &errorText = {},
                  const QStringList &arguments = {});

// Starts `program` with `arguments` detached from us; on failure fills `error` and returns
// false. Tests replace it to see what would be started; an empty function restores the real one.
using ProcessLauncher =
    std::function<bool(const QString &program, const QStringList &arguments, QString *error)>;
void SetProcessLauncher(ProcessLauncher launcher);
