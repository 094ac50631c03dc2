/*
 * WavePlayer keeps one QSoundEffect per file and plays it when it is ready, or parks it in
 * m_pending until statusChanged reports a final state. InstallSoundPlayer hands SetSoundPlayer a
 * callback guarded by QPointer.
 */
#include "common/soundplayer.h"

#include "common/sound.h"

#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

WavePlayer::WavePlayer(QObject *parent) : QObject(parent)
{
}

void WavePlayer::play(const QString &path)
{
    // Keyed by absolute path, so two spellings of one file share an effect.
    const QString key = QFileInfo(path).absoluteFilePath();
    QSoundEffect *effect = m_effects.value(key);
    if (!effect) {
        effect = new QSoundEffect(this);
        connect(effect, &QSoundEffect::statusChanged, this,
                [this, effect] { onStatusChanged(effect); });
        m_effects.insert(key, effect);
        effect->setSource(QUrl::fromLocalFile(key));
    }
    switch (effect->status()) {
    case QSoundEffect::Ready:
        effect->stop(); // a sound asked again starts over
        effect->play();
        break;
    case QSoundEffect::Error:
        // The file may have been replaced since; try it afresh next time.
        m_effects.remove(key);
        effect->deleteLater();
        break;
    default:
        m_pending.insert(effect);
        break;
    }
}

void WavePlayer::onStatusChanged(QSoundEffect *effect)
{
    // Only a request made while loading plays here. Removing it from m_pending means one request
    // plays at most once, and an error just drops it.
    if (effect->status() == QSoundEffect::Loading || !m_pending.remove(effect))
        return;
    if (effect->status() == QSoundEffect::Ready)
        effect->play();
}

void InstallSoundPlayer(QObject *owner)
{
    auto *player = new WavePlayer(owner);
    QPointer<WavePlayer> guard(player);
    SetSoundPlayer([guard](const QString &path) {
        if (guard)
            guard->play(path);
    });
    QObject::connect(player, &QObject::destroyed, [] { SetSoundPlayer({}); });
}
