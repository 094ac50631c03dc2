#include "database/connectionplans.h"
#include "database/stats.h"
#include "dialfixture.h"
#include "support/smalldisk.h"

// The record writer on a table whose disk is full: the record waits, the user is told once which
// connection it is, the figures count it, and it reaches the table once there is room.

namespace {

const QString kDemo = QStringLiteral("Demo ISP");

class RecordKept : public DialFixture {
protected:
    void SetUp() override
    {
        DialFixture::SetUp();
        disk = std::make_unique<SmallDisk>(dir.filePath(QStringLiteral("disk")), 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "full-disk case skipped: " << qPrintable(disk->whyNot());
        {
            // Created and closed, so the next write needs fresh space.
            ConnectionDatabase fresh(file());
            ASSERT_EQ(fresh.open(), DbOpenResult::Opened);
        }
        small = std::make_unique<ConnectionDatabase>(file());
        ASSERT_EQ(small->open(), DbOpenResult::Opened);
        Hooks().database = small.get();
        SetSharedDatabase(small.get());
    }
    void TearDown() override
    {
        SetSharedDatabase(nullptr);
        DialFixture::TearDown();
        small.reset();
        disk.reset();
    }

    QString file() const { return disk->folder() + QStringLiteral("/WirepennyDB.dat"); }

    TConnection &online()
    {
        select(kDemo);
        dialer->ConnectCommand();
        seconds(7);
        dialer->SetWindowVisible(false);
        TConnection &c = conn(kDemo);
        EXPECT_TRUE(c.Online);
        return c;
    }

    QStringList keptWarnings() const
    {
        QStringList out;
        for (const auto &m : MessageSeam::shown()) {
            if (m.kind == MsgKind::Warning && m.text.contains(QStringLiteral("kept")))
                out.append(m.text);
        }
        return out;
    }
    bool errorShown() const
    {
        for (const auto &m : MessageSeam::shown()) {
            if (m.kind == MsgKind::Error)
                return true;
        }
        return false;
    }

    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<ConnectionDatabase> small;
};

TEST_F(RecordKept, RecordRefusedAtHangUpWaitsAndIsWrittenWithTheNextOne)
{
    TConnection &c = online();
    seconds(90);
    disk->fill();
    dialer->HangUp(c, false);

    // Told once, naming the connection and that the record comes later; no error box.
    const QStringList warnings = keptWarnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("\"Demo ISP\""))) << qPrintable(warnings[0]);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("later")));
    EXPECT_FALSE(errorShown());
    ASSERT_EQ(small->pendingRecords().size(), 1);
    const TConnectionRecord waiting = small->pendingRecords()[0];
    EXPECT_GT(waiting.costMA, 0);
    EXPECT_EQ(small->records({}).size(), 0);

    // The period's cost counts it meanwhile.
    TStats stats;
    stats.Compute(small.get(), CurrentConnectionPlans(), false, Clock::now());
    EXPECT_EQ(stats.PeriodCount, 1);
    EXPECT_DOUBLE_EQ(stats.PeriodCostMA, waiting.costMA);

    // Room again: the next connection's record brings it along, once.
    disk->release();
    TConnection &again = online();
    seconds(30);
    dialer->HangUp(again, false);
    const auto recs = small->records({});
    ASSERT_EQ(recs.size(), 2);
    EXPECT_DOUBLE_EQ(recs[0].costMA, waiting.costMA);
    EXPECT_EQ(recs[0].timestamp, waiting.timestamp);
    EXPECT_TRUE(small->pendingRecords().isEmpty());
    EXPECT_EQ(keptWarnings().size(), 1);
    stats.Compute(small.get(), CurrentConnectionPlans(), false, Clock::now());
    EXPECT_EQ(stats.PeriodCount, 2);
}

TEST_F(RecordKept, SafeRecordingOnAFullDiskKeepsOneRecordAndCountsItOnce)
{
    Settings().setBool(QStringLiteral("ContorizareDBSigura"), true);
    disk->fill();
    TConnection &c = online();
    seconds(150); // impulses every minute, each one rewrites the waiting record
    EXPECT_EQ(keptWarnings().size(), 1);
    EXPECT_FALSE(errorShown());
    ASSERT_EQ(small->pendingRecords().size(), 1);
    EXPECT_GT(small->pendingRecords()[0].impulsuri, 1);

    // The live connection is the waiting record: counted once.
    TStats stats;
    stats.Compute(small.get(), CurrentConnectionPlans(), false, Clock::now());
    EXPECT_EQ(stats.PeriodCount, 1);
    EXPECT_DOUBLE_EQ(stats.PeriodCostMA, small->pendingRecords()[0].costMA);

    // Room again: the next impulse writes it, and the hang-up updates that same record.
    disk->release();
    seconds(61);
    ASSERT_EQ(small->records({}).size(), 1);
    EXPECT_TRUE(small->pendingRecords().isEmpty());
    const int id = small->records({})[0].id;
    EXPECT_EQ(RememberedRecordId(), id);
    dialer->HangUp(c, false);
    const auto recs = small->records({});
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].id, id);
    EXPECT_EQ(recs[0].motivDeconectare, 2);
    EXPECT_EQ(keptWarnings().size(), 1);
}

} // namespace
