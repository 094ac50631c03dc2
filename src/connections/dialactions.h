#pragma once

#include <QString>

class TConnection;

// The sound of an event whose switch and file are options: nothing when the switch is off,
// else the file, or `defaultName` from the sounds folder when the file option is blank.
void PlayOptionSound(const QString &enabledOption, const QString &fileOption,
                     const QString &defaultName);

// What happens when a connection comes online (display, balloon, the connect-time tools) and
// when its online period ends.
void ConnectedActions(TConnection &c);
void OfflineActions(TConnection &c);
