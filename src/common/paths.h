#pragma once

#include <QString>

#include <functional>

// Where the program finds its files. Shipped read-only data (plans to copy, sounds, documents,
// help, translations) lives in the install's share folder; the user's own plans and database
// live under $XDG_DATA_HOME/wirepenny; settings files under $XDG_CONFIG_HOME/wirepenny.
// WIREPENNY_HOME, when set, roots all of it (tests, portable runs): data under "data/",
// settings under "config/". Folders are returned without a trailing slash.
namespace Paths {

QString shareFolder();
QString userDataFolder();
QString settingsFolder(); // created when missing

QString planFolder();     // user's plans ("Tariffs")
QString shippedPlanFolder();
QString databaseFolder(); // "DB"
QString databaseFile();   // "DB/WirepennyDB.dat"
QString docFolder();
QString soundsFolder();
QString helpFolder();
QString changeLog();
QString tempFolder();
// The user's state that outlives a run but is no document: crash reports. "state" under
// WIREPENNY_HOME, else $XDG_STATE_HOME/wirepenny (~/.local/state/wirepenny). Not created here.
QString stateFolder();
QString programFolder(); // folder of the running executable

// The programs of the suite live in one folder: the install's bin folder, or build/bin in a
// build. `programBeside` gives the full path of the named program in the program folder, or an
// empty text when no executable file of that name is there, so a command that needs it can be
// disabled instead of failing when clicked.
QString programBeside(const QString &fileName);
QString mainProgram();     // "wirepenny"
QString editorProgram();   // "wirepenny-te", the tariff plan editor
QString watchdogProgram(); // "wpshield"
QString stopperProgram();  // "wpkill"
// Tests: the folder taken as the program folder; empty: the running executable's folder.
void setProgramFolder(const QString &folder);

// Login name of the current user; empty when it cannot be read.
QString userName();

} // namespace Paths

// A settings file in the settings folder, with the user's login name in front when multi-user
// settings are on. These read the secure settings file and live in settingsfile.cpp.
QString SettingsFilePath(const QString &fileName);

// The option store installs the live switch here; until then the switch is read from the
// secure settings file.
void SetMultiUserSource(std::function<bool()> source);
bool MultiUserSettingsOn();
// The switch as stored in "WPSec.dat" (default true; an unreadable file counts as true).
bool ReadMultiUserFromSecureFile();
