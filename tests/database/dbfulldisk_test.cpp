#include "dbfixture.h"
#include "support/smalldisk.h"

#include <QFileInfo>

// A table that refuses a record (here: its disk is full) keeps it waiting beside the table, counts
// it meanwhile, and writes it once when it can.

namespace {

class DbFullDiskTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        disk = std::make_unique<SmallDisk>(dir.filePath(QStringLiteral("disk")), 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "full-disk case skipped: " << qPrintable(disk->whyNot());
        // A few records, written while there is room; the journal is folded in at close so the
        // next write needs fresh space.
        auto db = std::make_unique<ConnectionDatabase>(file());
        ASSERT_EQ(db->open(), DbOpenResult::Opened);
        for (int i = 0; i < 3; ++i)
            ASSERT_GT(db->insert(MakeRecord(kDay + i * dt::kHour, 1)), 0);
    }
    void TearDown() override
    {
        disk.reset();
        DbFixture::TearDown();
    }

    QString file() const { return disk->folder() + QStringLiteral("/DB/WirepennyDB.dat"); }

    static constexpr TDateTime kDay = 46100;
    std::unique_ptr<SmallDisk> disk;
};

TEST_F(DbFullDiskTest, RefusedRecordWaitsCountsOnceAndIsWrittenWithTheNextWrite)
{
    ConnectionDatabase db(file());
    ASSERT_EQ(db.open(), DbOpenResult::Opened);
    disk->fill();

    TConnectionRecord live = MakeRecord(kDay + 5 * dt::kHour, 5, dt::kHour, 1000);
    const RecordStore first = db.store(live);
    ASSERT_FALSE(first.written()) << "the disk did not fill up";
    ASSERT_NE(first.pendingSlot, 0);
    EXPECT_TRUE(db.lastError().contains(QStringLiteral("full"), Qt::CaseInsensitive))
        << qPrintable(db.lastError());
    EXPECT_EQ(db.count(), 3);

    // Rewritten while it waits (a later impulse of the same connection): still one record.
    live.costMA = 7;
    live.timestamp += dt::kMinute;
    const RecordStore again = db.store(live, first.pendingSlot);
    EXPECT_EQ(again.pendingSlot, first.pendingSlot);
    ASSERT_EQ(db.pendingRecords().size(), 1);

    // The period's figures count it, once, at its latest value.
    EXPECT_DOUBLE_EQ(db.SumCostMA(kDay, kDay), 3 + 7);
    EXPECT_DOUBLE_EQ(db.SumDuration(kDay, kDay), dt::kHour);
    EXPECT_DOUBLE_EQ(db.SumPositiveDuration(kDay, kDay), dt::kHour);
    EXPECT_EQ(db.SumTraffic(kDay, kDay), 1000);
    const QList<DayRow> days = db.dayTotals(kDay - 1, kDay + 1);
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].count, 4);
    EXPECT_DOUBLE_EQ(days[0].costMA, 10);

    // Space comes back: the next write puts the waiting record in first, then its own.
    disk->release();
    const RecordStore next = db.store(MakeRecord(kDay + 8 * dt::kHour, 2));
    ASSERT_TRUE(next.written()) << qPrintable(db.lastError());
    EXPECT_TRUE(db.pendingRecords().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(db.pendingFileName()));
    const QList<TConnectionRecord> all = db.records({});
    ASSERT_EQ(all.size(), 5);
    EXPECT_DOUBLE_EQ(all[3].costMA, 7);
    EXPECT_EQ(all[4].id, next.id);
    EXPECT_DOUBLE_EQ(db.SumCostMA(kDay, kDay), 3 + 7 + 2);

    // The connection's next write finds its record in the table.
    live.costMA = 8;
    const RecordStore last = db.store(live, first.pendingSlot);
    ASSERT_TRUE(last.written());
    EXPECT_EQ(last.id, all[3].id);
    EXPECT_EQ(db.count(), 5);
    EXPECT_DOUBLE_EQ(db.SumCostMA(kDay, kDay), 3 + 8 + 2);
}

TEST_F(DbFullDiskTest, UpdateRefusedWhileOnlineReplacesItsRowOnce)
{
    ConnectionDatabase db(file());
    ASSERT_EQ(db.open(), DbOpenResult::Opened);
    TConnectionRecord live = MakeRecord(kDay + 5 * dt::kHour, 1);
    live.id = db.insert(live);
    ASSERT_GT(live.id, 0);
    disk->fill();

    live.costMA = 4;
    live.timestamp += dt::kMinute;
    const RecordStore refused = db.store(live);
    ASSERT_NE(refused.pendingSlot, 0);
    EXPECT_EQ(refused.id, live.id);
    // The row reads, and counts, as its waiting content; the old content no longer counts.
    ASSERT_TRUE(db.locate(live.id).has_value());
    EXPECT_DOUBLE_EQ(db.locate(live.id)->costMA, 4);
    const QList<int> all = {live.id, 1, 2, 3, live.id};
    const auto many = db.locateAll(all);
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(many[i], db.locate(all[i])) << "id " << all[i];
    EXPECT_DOUBLE_EQ(db.SumCostMA(kDay, kDay), 3 + 4);
    ASSERT_EQ(db.dayTotals(kDay, kDay).size(), 1);
    EXPECT_EQ(db.dayTotals(kDay, kDay)[0].count, 4);

    disk->release();
    EXPECT_EQ(db.writePending(), 0);
    EXPECT_EQ(db.count(), 4);
    EXPECT_DOUBLE_EQ(db.locate(live.id)->costMA, 4);
}

TEST_F(DbFullDiskTest, WaitingRecordIsWrittenAtTheNextStartAndOnlyOnce)
{
    QByteArray pendingFile;
    {
        ConnectionDatabase db(file());
        ASSERT_EQ(db.open(), DbOpenResult::Opened);
        disk->fill();
        ASSERT_NE(db.store(MakeRecord(kDay + 5 * dt::kHour, 5)).pendingSlot, 0);
        // The program ends once the disk has room again (or the record found room beside the
        // table at once): the waiting record is in its file.
        disk->release();
        db.close();
        QFile f(db.pendingFileName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        pendingFile = f.readAll();
        EXPECT_FALSE(f.permissions().testAnyFlags(QFile::ReadGroup | QFile::ReadOther));
    }
    {
        ConnectionDatabase db(file());
        ASSERT_EQ(db.open(), DbOpenResult::Opened);
        EXPECT_TRUE(MessageSeam::shown().isEmpty());
        EXPECT_EQ(db.count(), 4);
        EXPECT_TRUE(db.pendingRecords().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(db.pendingFileName()));
        EXPECT_DOUBLE_EQ(db.SumCostMA(kDay, kDay), 3 + 5);
    }
    // Stopped after the record went in but before its file was removed: the next start finds
    // the record already there and does not add it again.
    {
        QFile f(file() + QStringLiteral(".pending"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pendingFile);
    }
    ConnectionDatabase db(file());
    ASSERT_EQ(db.open(), DbOpenResult::Opened);
    EXPECT_EQ(db.count(), 4);
    EXPECT_DOUBLE_EQ(db.SumCostMA(kDay, kDay), 3 + 5);
}

} // namespace
