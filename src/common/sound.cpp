#include "common/sound.h"

#include "common/paths.h"

#include <QFileInfo>

namespace {
SoundPlayer &player()
{
    static SoundPlayer p;
    return p;
}
} // namespace

void PlaySoundFile(const QString &path)
{
    if (!player() || path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return;
    player()(path);
}

void SetSoundPlayer(SoundPlayer p)
{
    player() = std::move(p);
}

QString EventSoundFile(const QString &file, const QString &defaultName)
{
    const QString shipped = Paths::soundsFolder() + QLatin1Char('/') + defaultName;
    if (file.trimmed().isEmpty())
        return shipped;
    // The defaults are stored with the sounds folder of the first run; after a move or an
    // install that copy is gone, and the event's own sound is found where it ships now.
    const QFileInfo stored(file);
    if (!stored.isFile() && stored.fileName() == defaultName)
        return shipped;
    return file;
}

void PlayEventSound(bool enabled, const QString &file, const QString &defaultName)
{
    if (enabled)
        PlaySoundFile(EventSoundFile(file, defaultName));
}
