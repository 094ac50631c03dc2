#pragma once

#include <QString>
#include <QStringList>

// Starting with the user's session: XDG autostart entries, per user only.
//
// The folder is $XDG_CONFIG_HOME/autostart (~/.config/autostart), or $WIREPENNY_HOME/autostart
// when WIREPENNY_HOME is set. An entry switched on is a regular file with Type=Application and
// Exec = the program's quoted absolute path, rewritten only when it differs. Switched off, the
// entry is removed; when a system-wide entry of that name exists ($XDG_CONFIG_DIRS/autostart,
// /etc/xdg by default) a per-user override with Hidden=true takes its place instead.
namespace Autostart {

QString folder();
QStringList systemFolders();

// Brings the entry `fileName` in line with `on`. False with `error` naming the file when it
// could not be written or removed.
bool apply(const QString &fileName, const QString &program, bool on, QString *error = nullptr);

} // namespace Autostart

// The settings' start-up entries writer: "wirepenny.desktop" follows "AutoStart",
// "wpshield.desktop" follows "ForceRun"; "ForceRun" on also starts the watchdog when it does
// not answer, off asks a running one to quit. A failure is shown once, naming the file; the
// caller's save goes on.
void WriteStartupEntries();
// Installs WriteStartupEntries as the settings' writer (wirepenny and wirepenny-cli do it
// before anything saves).
void InstallStartupEntriesWriter();
