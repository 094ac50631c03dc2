/*
 * Tests the sound dispatch functions against a recording player installed with SetSoundPlayer, so
 * each play request lands in `played` instead of being heard. The last test reads the header of
 * each shipped default wave file. The fixture clears the player in TearDown, so no later test
 * inherits one.
 */
#include "common/paths.h"
#include "common/sound.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures the fixture, so it has to be cleared before the fixture goes away,
        // which TearDown does.
        SetSoundPlayer([this](const QString &path) { played.append(path); });
    }
    void TearDown() override { SetSoundPlayer({}); }

    QStringList played;
};

// Each of these names must exist in Paths::soundsFolder() for the header test to pass.
const char *const kDefaultSounds[] = {"restore.wav",    "minimize.wav", "connect.wav",
                                      "disconnect.wav", "online.wav",   "offline.wav",
                                      "notify.wav",     "pop.wav"};
} // namespace

TEST_F(SoundTest, MissingOrBlankFilesAreSkipped)
{
    QTemporaryDir dir;
    const QString wave = dir.filePath(QStringLiteral("ding.wav"));
    QFile f(wave);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    PlaySoundFile(wave);
    PlaySoundFile(dir.filePath(QStringLiteral("gone.wav")));
    PlaySoundFile(QStringLiteral("  "));
    PlaySoundFile(dir.path()); // a folder is not a sound
    // Only the empty but existing file reaches the player; the missing file, the blank name and
    // the folder are all dropped before it.
    EXPECT_EQ(played, QStringList{wave});

    SetSoundPlayer({});
    // Once the player has been cleared, a valid file is simply not played.
    PlaySoundFile(wave); // no player: silence, no crash
}

TEST_F(SoundTest, EventSoundsFallBackToTheDefaultFile)
{
    const QString notify = Paths::soundsFolder() + QStringLiteral("/notify.wav");
    const QString online = Paths::soundsFolder() + QStringLiteral("/online.wav");
    PlayEventSound(false, online, QStringLiteral("notify.wav"));
    PlayEventSound(true, QString(), QStringLiteral("notify.wav"));
    PlayEventSound(true, online, QStringLiteral("notify.wav"));
    PlayEventSound(true, QStringLiteral("/nowhere/x.wav"), QStringLiteral("notify.wav"));
    // Traced: the call with false records nothing; the empty path falls back to notify.wav in the
    // sounds folder; the existing online.wav is played as given; the missing file records nothing
    // and does not fall back either.
    EXPECT_EQ(played, (QStringList{notify, online}));
}

// The shipped defaults: present under their exact names, short 16-bit mono PCM waves.
TEST(DefaultSounds, AreShortMonoWaves)
{
    for (const char *name : kDefaultSounds) {
        SCOPED_TRACE(name);
        QFile f(Paths::soundsFolder() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The standard 44-byte wave header is a RIFF chunk, then a "WAVE" "fmt " chunk and the
        // "data" chunk header, so the fixed offsets below read the format fields straight from it.
        const QByteArray head = f.read(44);
        ASSERT_EQ(head.size(), 44);
        EXPECT_EQ(head.left(4), QByteArray("RIFF"));
        EXPECT_EQ(head.mid(8, 8), QByteArray("WAVEfmt "));
        const auto *p = reinterpret_cast<const uchar *>(head.constData());
        EXPECT_EQ(qFromLittleEndian<quint16>(p + 20), 1);     // PCM
        EXPECT_EQ(qFromLittleEndian<quint16>(p + 22), 1);     // mono
        EXPECT_EQ(qFromLittleEndian<quint32>(p + 24), 22050); // sample rate
        EXPECT_EQ(qFromLittleEndian<quint16>(p + 34), 16);    // bits
        EXPECT_EQ(head.mid(36, 4), QByteArray("data"));
        const quint32 dataBytes = qFromLittleEndian<quint32>(p + 40);
        EXPECT_GT(dataBytes, 0u);
        // 22050 samples a second at 2 bytes each is 44100 bytes, so less data than that is under
        // one second.
        EXPECT_LT(dataBytes, 22050u * 2u); // under one second
        // The file size equals the header plus the data, so no other chunk follows the data.
        EXPECT_EQ(f.size(), qint64(44 + dataBytes));
    }
}
