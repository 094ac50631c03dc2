/*
 * Qt Test checks of WavePlayer and InstallSoundPlayer. A player keeps one QSoundEffect child for
 * each file it has played. The installed player lives under its owner, so PlaySoundFile stops
 * reaching it once the owner is destroyed.
 */
#include "common/paths.h"
#include "common/sound.h"
#include "common/soundplayer.h"

#include <QSignalSpy>
#include <QSoundEffect>
#include <QtTest>
#include <memory>

class SoundPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void playsAndKeepsOneEffectPerFile();
    void installedPlayerLivesWithItsOwner();

private:
    static QString sound(const char *name)
    {
        return Paths::soundsFolder() + QLatin1Char('/') + QLatin1String(name);
    }
};

void SoundPlayerTest::playsAndKeepsOneEffectPerFile()
{
    WavePlayer player;
    player.play(sound("online.wav"));
    const auto effects = player.findChildren<QSoundEffect *>();
    QCOMPARE(effects.size(), 1);
    QSignalSpy started(effects[0], &QSoundEffect::playingChanged);
    // The spy is attached only after play(), so this passes only if the effect starts by itself
    // once it has loaded.
    QTRY_VERIFY(started.count() > 0); // loaded, then played without being asked again

    player.play(sound("online.wav"));
    player.play(sound("offline.wav"));
    // A second play of online.wav reuses its effect, so only offline.wav adds a new one.
    QCOMPARE(player.cachedCount(), 2);
}

void SoundPlayerTest::installedPlayerLivesWithItsOwner()
{
    auto owner = std::make_unique<QObject>();
    InstallSoundPlayer(owner.get());
    PlaySoundFile(sound("notify.wav"));
    PlaySoundFile(sound("missing.wav"));
    // A missing file gets no effect, so the count stays at 1.
    QCOMPARE(owner->findChildren<QSoundEffect *>().size(), 1);
    owner.reset();
    // The player went away with its owner, so this call must not reach a destroyed object.
    PlaySoundFile(sound("notify.wav")); // silent, and no dangling player
}

QTEST_MAIN(SoundPlayerTest)
#include "soundplayer_test.moc"
