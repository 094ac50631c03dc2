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
    if (!file.trimmed().isEmpty())
        return file;
    return Paths::soundsFolder() + QLatin1Char('/') + defaultName;
}

void PlayEventSound(bool enabled, const QString &file, const QString &defaultName)
{
    if (enabled)
        PlaySoundFile(EventSoundFile(file, defaultName));
}
