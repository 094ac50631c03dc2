#pragma once

#include <QString>

class TConnection;
class TConnections;

// Desktop launchers that dial one connection: "<entry name>.desktop" in the desktop folder,
// starting this program with the connection's index. Written by DesktopEntry (common/).
// WIREPENNY_HOME keeps its own desktop folder ("Desktop" inside it) so tests and portable runs
// leave the user's desktop alone.
QString DesktopFolder();
QString DesktopShortcutPath(const QString &entryName);

void CreateDesktopShortcut(const TConnection &c);
void DeleteDesktopShortcut(const TConnection &c);
bool HasDesktopShortcut(const TConnection &c);

// "/deska" and "/deskr": the shortcuts of every connection.
void CreateAllDesktopShortcuts(TConnections &list);
void DeleteAllDesktopShortcuts(TConnections &list);
// Rewrites every existing shortcut whose index is not its connection's index in the list any
// more (an entry before it was removed, or the phone book changed while the program was not
// running), so each one keeps dialing its own connection. `TConnections::Reload` runs it.
void RefreshDesktopShortcuts(TConnections &list);
