#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QSoundEffect;

// Plays wave files through QSoundEffect. Each file keeps its effect once loaded, so a sound
// heard often (minimize, restore) starts without reading the file again.
class WavePlayer : public QObject {
    Q_OBJECT
public:
    explicit WavePlayer(QObject *parent = nullptr);
    void play(const QString &path);
    int cachedCount() const { return int(m_effects.size()); }

private:
    void onStatusChanged(QSoundEffect *effect);

    QHash<QString, QSoundEffect *> m_effects; // children of this object
    QSet<QSoundEffect *> m_pending;           // asked to play while still loading
};

// Makes PlaySoundFile play through a WavePlayer owned by `owner`; when `owner` goes, sounds
// are silent again.
void InstallSoundPlayer(QObject *owner);
