#pragma once

#include <QString>
#include <functional>

// Plays a wave file without waiting for it. A blank path or a file that does not exist is
// skipped silently, as is every sound while no player is installed (command-line programs,
// domain tests). The window layer installs the real player (InstallSoundPlayer).
void PlaySoundFile(const QString &path);

using SoundPlayer = std::function<void(const QString &path)>;
void SetSoundPlayer(SoundPlayer player);

// The sound of an event: nothing when `enabled` is false; otherwise `file` (the event's file
// option), or `defaultName` in the sounds folder when `file` is blank, or when it is missing and
// names the default file (a default stored from another sounds folder).
void PlayEventSound(bool enabled, const QString &file, const QString &defaultName);
// The file PlayEventSound would play for an enabled event.
QString EventSoundFile(const QString &file, const QString &defaultName);
