/*
 * Checks ConnectionDatabase::backup and restore on files in the fixture folder. A back-up is an
 * eight-byte header followed by qCompress data whose plain form starts with the 18-byte
 * description and then carries the database file, the layout the foreign case rebuilds by hand.
 * Restore must give back exactly the backed-up rows and numbering, while a bad, foreign or missing
 * file must fail with one message and leave the open table untouched.
 */
#include "dbfixture.h"

#include <QFile>
#include <SQLiteCpp/Database.h>

namespace {

using DbBackupTest = DbFixture;

const QString kRestoreFailed = QStringLiteral("Restore failed!");

// Makes n records at consecutive TDateTime values from 45000, costing base, base + 1 and so on,
// each one minute long with traffic i.
QList<TConnectionRecord> sample(int n, double base)
{
    QList<TConnectionRecord> out;
    for (int i = 0; i < n; ++i)
        out.append(MakeRecord(45000 + i, base + i, dt::kMinute, i));
    return out;
}

void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(DbBackupTest, RestoreBringsBackTheTableAsBackedUp)
{
    auto db = openDb();
    ASSERT_TRUE(db->insertAll(sample(50, 100)));
    const QList<TConnectionRecord> before = db->records({});
    const QString file = dir.filePath(QStringLiteral("WirepennyDB.sav"));
    ASSERT_TRUE(db->backup(file));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Back-up succeded!")});
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::Info);

    // One compressed file, carrying the description text.
    const QByteArray packed = readBytes(file);
    ASSERT_TRUE(packed.startsWith("WPDBBAK1"));
    const QByteArray payload = qUncompress(packed.mid(8));
    // Seventeen characters plus the terminating NUL make up the 18 bytes.
    EXPECT_TRUE(payload.startsWith(QByteArray("Wirepenny Back-up", 18)));
    // The packed file must be smaller than its content.
    EXPECT_LT(packed.size(), payload.size());

    // Changes after the back-up are undone by the restore.
    db->remove(before[3].id);
    db->insertAll(sample(5, 900));
    MessageSeam::clear();
    ASSERT_TRUE(db->restore(file)) << qPrintable(db->lastError());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Restore succeded!")});
    EXPECT_EQ(db->records({}), before);
    // The table goes on: numbering continues after the restored records.
    EXPECT_EQ(db->insert(MakeRecord(46000)), before.last().id + 1);

    // And the restored table is what the next start finds.
    db->close();
    MessageSeam::clear();
    auto reopened = openDb();
    // The 50 restored records plus the one just inserted.
    EXPECT_EQ(reopened->count(), 51);
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
}

TEST_F(DbBackupTest, BadOrForeignFilesLeaveTheTableUntouched)
{
    auto db = openDb();
    ASSERT_TRUE(db->insertAll(sample(20, 1)));
    const QString good = dir.filePath(QStringLiteral("good.sav"));
    ASSERT_TRUE(db->backup(good));
    const QByteArray goodBytes = readBytes(good);
    const QList<TConnectionRecord> current = db->records({});

    // A database of another program, packed the same way.
    const QString foreignDb = dir.filePath(QStringLiteral("foreign.db"));
    {
        SQLite::Database other(foreignDb.toStdString(),
                               SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE songs (title TEXT)");
    }
    const QByteArray foreignPayload = QByteArray("Wirepenny Back-up", 18) + readBytes(foreignDb);
    const QByteArray foreignPacked = QByteArray("WPDBBAK1") + qCompress(foreignPayload, 9);

    QByteArray flipped = goodBytes;
    // XOR with 0x55 changes the middle byte, which lies inside the compressed data.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);

    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"text file", QByteArray("hello\n")},
        {"cut short", goodBytes.left(goodBytes.size() / 2)},
        {"a flipped byte", flipped},
        {"raw database without packing", readBytes(foreignDb)},
        {"foreign database", foreignPacked},
        {"not a database inside", QByteArray("WPDBBAK1") + qCompress(QByteArray("x\0junk", 6), 9)},
    };
    const QString bad = dir.filePath(QStringLiteral("bad.sav"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(bad, c.bytes);
        MessageSeam::clear();
        EXPECT_FALSE(db->restore(bad));
        EXPECT_EQ(shownTexts(), QStringList{kRestoreFailed});
        EXPECT_TRUE(db->isOpen());
        // After each failure the table stays open with its rows unchanged.
        EXPECT_EQ(db->records({}), current);
    }
    MessageSeam::clear();
    EXPECT_FALSE(db->restore(dir.filePath(QStringLiteral("missing.sav"))));
    EXPECT_EQ(shownTexts(), QStringList{kRestoreFailed});
    // The table still accepts writes after the failed restores.
    EXPECT_GT(db->insert(MakeRecord(47000)), 0);
}

TEST_F(DbBackupTest, BackupIntoAnUnwritablePlaceFails)
{
    auto db = openDb();
    EXPECT_FALSE(db->backup(dir.filePath(QStringLiteral("no/such/folder/WirepennyDB.sav"))));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Back-up failed!")});
    // Failure is shown as an error, whereas the success message above was info.
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::Error);
}

} // namespace
