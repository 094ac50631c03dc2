/*
 * Exercises ConnectionDatabase against a real SQLite file in the folder DbFixture provides, from
 * first creation through reads, writes, sums, filtering, reopening and migration. Most tests take
 * a ready table from openDb() and build rows with MakeRecord, whose leading arguments are the
 * start moment, costMA, durata and traffic, followed by user and connection where given. To see or
 * alter what is actually stored, a test opens its own SQLiteCpp connection on path(), either after
 * close() or inside a block of its own, so it is gone before the class reads again.
 * MessageSeam::shown() tells whether any step put up a message.
 */
#include "dbfixture.h"

#include <QFileInfo>
#include <SQLiteCpp/Database.h>

namespace {

using ConnectionDbTest = DbFixture;

// Shorthand for dt::encodeDateTime with the time fields defaulting to zero, so At(2024, 3, 10) is
// midnight at the start of 10 March.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return dt::encodeDateTime(y, mo, d, h, mi, s, ms);
}

TEST_F(ConnectionDbTest, FirstOpenCreatesFolderAndEmptyTableSilently)
{
    // The fixture's path must not exist yet, so open() has to create both the folder and the file,
    // and must do so without showing a message.
    ASSERT_FALSE(QFileInfo::exists(path()));
    ConnectionDatabase db(path());
    EXPECT_EQ(db.open(), DbOpenResult::Opened);
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_EQ(db.count(), 0);
    EXPECT_TRUE(MessageSeam::shown().isEmpty());

    // The schema as stored: exact column names and order, version row, index, WAL.
    db.close();
    SQLite::Database raw(path().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement cols(raw, "SELECT name, type FROM pragma_table_info('WirepennyDB')");
    int i = 0;
    while (cols.executeStep()) {
        // Stops before kConnectionFields would be indexed past its end if the stored table had
        // more columns than the field list.
        ASSERT_LT(i, kFieldCount);
        EXPECT_STREQ(cols.getColumn(0).getText(), kConnectionFields[i].name);
        ++i;
    }
    // The stored table must have exactly 30 columns.
    EXPECT_EQ(i, 30);
    // The meta table must hold a SchemaVersion row whose value is 1.
    EXPECT_EQ(raw.execAndGet("SELECT \"Value\" FROM \"WirepennyMeta\" WHERE \"Name\" = "
                             "'SchemaVersion'")
                  .getInt(),
              1);
    // Exactly one index may be defined whose SQL names the "Moment conectare" column.
    EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                             "sql LIKE '%Moment conectare%'")
                  .getInt(),
              1);
    // The journal mode is kept in the file itself, so a raw connection sees WAL even after the
    // class has closed.
    EXPECT_EQ(raw.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST_F(ConnectionDbTest, InsertLocateUpdateDeleteKeepEveryField)
{
    auto db = openDb();
    // Five billion bytes of traffic do not fit in 32 bits, so this round trip checks 64-bit
    // storage; bytesPrimiti at four billion likewise exceeds the signed 32-bit range.
    TConnectionRecord r = MakeRecord(At(2024, 5, 1, 10), 12.5, dt::kHour, 5'000'000'000LL);
    r.vitezaConectare = 56000;
    r.fisierTarif = QStringLiteral("Default");
    r.impulsuri = 7;
    r.vitezaMedie = 1;
    r.vitezaMaxima = 2;
    r.vitezaMedieSend = 3;
    r.vitezaMaximaSend = 4;
    r.vitezaMedieReceive = 5;
    r.vitezaMaximaReceive = 6;
    r.bytesPrimiti = 4'000'000'000LL;
    r.bytesTransmisi = 1'000'000'000LL;
    r.ipClient = QStringLiteral("10.0.0.2");
    r.ipServer = QStringLiteral("10.0.0.1");
    r.motivDeconectare = ReasonConnectionLost;
    // Non-ASCII letters must come back unchanged.
    r.comentarii = QStringLiteral("ș and ț");
    r.tag = 9;
    // Milliseconds are part of the timestamp: idOfTimestamp matches this exact value and gives 0
    // for a moment one millisecond later.
    r.timestamp = At(2024, 5, 1, 11, 0, 0, 123);

    const int id = db->insert(r);
    ASSERT_GT(id, 0);
    r.id = id;
    // The whole record is compared, so every field set above must survive insert and locate.
    EXPECT_EQ(db->locate(id), r);
    EXPECT_EQ(db->idOfTimestamp(r.timestamp), id);
    EXPECT_EQ(db->idOfTimestamp(r.timestamp + dt::kMillisecond), 0);

    r.costMA = 20;
    r.durata = 2 * dt::kHour;
    EXPECT_TRUE(db->update(r));
    EXPECT_EQ(db->locate(id), r);

    const int second = db->insert(MakeRecord(At(2024, 5, 2)));
    // Ids are handed out consecutively while nothing has been deleted.
    EXPECT_EQ(second, id + 1);
    EXPECT_TRUE(db->remove(id));
    EXPECT_FALSE(db->locate(id).has_value());
    // A second remove of the same id finds nothing and returns false.
    EXPECT_FALSE(db->remove(id));
    r.id = id;
    EXPECT_FALSE(db->update(r)) << "a deleted record cannot be updated";
    // A deleted "ID" is never given again; natural order stays insertion order.
    const int third = db->insert(MakeRecord(At(2024, 4, 1)));
    EXPECT_GT(third, second);
    // An empty filter lists every row in id order, so the third record, dated 1 April and thus
    // earlier than the others, still comes last.
    const QList<TConnectionRecord> all = db->records({});
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, second);
    EXPECT_EQ(all[1].id, third);
}

TEST_F(ConnectionDbTest, TextsAreCutToTheFieldWidths)
{
    auto db = openDb();
    TConnectionRecord r = MakeRecord(At(2024, 5, 1));
    r.user = QString(60, QLatin1Char('u'));
    r.ipClient = QString(30, QLatin1Char('1'));
    const int id = db->insert(r);
    const auto back = db->locate(id);
    ASSERT_TRUE(back.has_value());
    // A 60-character user is kept as its first 50 characters and a 30-character ipClient as its
    // first 25.
    EXPECT_EQ(back->user.size(), 50);
    EXPECT_EQ(back->ipClient.size(), 25);
}

TEST_F(ConnectionDbTest, NullAndUnreadableValuesReadAsZeroOrEmpty)
{
    auto db = openDb();
    // The only normal row: cost 3, one hour and 1000 bytes, at 08:00 on 1 May.
    const int good = db->insert(MakeRecord(At(2024, 5, 1, 8), 3, dt::kHour, 1000));
    {
        SQLite::Database raw(path().toStdString(), SQLite::OPEN_READWRITE);
        // A row with nothing but its start moment, every other column left NULL.
        raw.exec("INSERT INTO \"WirepennyDB\" (\"Moment conectare\") VALUES (" +
                 std::to_string(At(2024, 5, 1, 9)) + ")");
        // Text where numbers belong and a number where text belongs; the reads below must turn the
        // text into 0 and the number into "42".
        raw.exec("INSERT INTO \"WirepennyDB\" (\"Moment conectare\", \"CostMA\", \"Durata\", "
                 "\"Trafic total\", \"Impulsuri\", \"User\") VALUES (" +
                 std::to_string(At(2024, 5, 1, 10)) + ", 'abc', 'x', 'lots', 'n', 42)");
    }
    const QList<TConnectionRecord> all = db->records({});
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id, good);
    // NULL cells read as an empty string and zeros, the timestamp included.
    EXPECT_EQ(all[1].user, QString());
    EXPECT_EQ(all[1].costMA, 0);
    EXPECT_EQ(all[1].timestamp, 0);
    EXPECT_EQ(all[2].costMA, 0);
    EXPECT_EQ(all[2].durata, 0);
    EXPECT_EQ(all[2].traficTotal, 0);
    EXPECT_EQ(all[2].impulsuri, 0);
    EXPECT_EQ(all[2].user, QStringLiteral("42"));
    // The sums count them as 0.
    const TDateTime day = At(2024, 5, 1);
    // Both raw rows start on 1 May yet add 0, so each sum equals the good row alone: 3, one hour
    // and 1000.
    EXPECT_DOUBLE_EQ(db->SumCostMA(day, day), 3);
    EXPECT_DOUBLE_EQ(db->SumDuration(day, day), dt::kHour);
    EXPECT_EQ(db->SumTraffic(day, day), 1000);
}

// Each period sum over a table of moments around the bounds of 10 March 2024.
TEST_F(ConnectionDbTest, PeriodSumsCoverWholeDaysBothInclusive)
{
    auto db = openDb();
    struct Row {
        TDateTime start;
        bool inside; // within 10 March .. 10 March
    };
    // Costs double per row, 1, 2, 4, 8 and 16, so each sum shows exactly which rows it took: the
    // three inside rows give 2 + 4 + 8 = 14.
    const Row rows[] = {
        {At(2024, 3, 9, 23, 59, 59, 999), false}, {At(2024, 3, 10, 0, 0, 0, 0), true},
        {At(2024, 3, 10, 12, 0, 0, 0), true},     {At(2024, 3, 10, 23, 59, 59, 999), true},
        {At(2024, 3, 11, 0, 0, 0, 0), false},
    };
    double cost = 1;
    double expectedCost = 0;
    qint64 expectedTraffic = 0;
    for (const Row &row : rows) {
        // Traffic is the cost shifted left by 33, so the expected 14 << 33 lies far above 32 bits.
        db->insert(MakeRecord(row.start, cost, cost * dt::kMinute, qint64(cost) << 33));
        if (row.inside) {
            expectedCost += cost;
            expectedTraffic += qint64(cost) << 33;
        }
        cost *= 2;
    }
    const TDateTime day = At(2024, 3, 10, 15, 30); // the time of the arguments does not matter
    // From and to both name 10 March; its first and last millisecond are inside, while the
    // neighbours one millisecond away are not.
    EXPECT_DOUBLE_EQ(db->SumCostMA(day, day), expectedCost);
    EXPECT_DOUBLE_EQ(db->SumDuration(day, day), expectedCost * dt::kMinute);
    EXPECT_EQ(db->SumTraffic(day, day), expectedTraffic) << "64-bit byte sums";
    EXPECT_DOUBLE_EQ(db->SumPositiveDuration(day, day), expectedCost * dt::kMinute);
    // Two days: both ends inclusive.
    EXPECT_DOUBLE_EQ(db->SumCostMA(At(2024, 3, 9), At(2024, 3, 11)), cost - 1);
    // A range whose start lies after its end matches nothing and sums to 0.
    EXPECT_DOUBLE_EQ(db->SumCostMA(At(2024, 3, 11), At(2024, 3, 10)), 0) << "reversed range";
}

TEST_F(ConnectionDbTest, ConnectionOverMidnightBelongsToItsStartDay)
{
    auto db = openDb();
    // Starts at 23:30 on 10 March and lasts an hour into the 11th; all its cost, time and traffic
    // go to the 10th, so a day is chosen by the start moment alone.
    db->insert(MakeRecord(At(2024, 3, 10, 23, 30), 5, dt::kHour, 700));
    const TDateTime tenth = At(2024, 3, 10);
    const TDateTime eleventh = At(2024, 3, 11);
    EXPECT_DOUBLE_EQ(db->SumCostMA(tenth, tenth), 5);
    EXPECT_DOUBLE_EQ(db->SumDuration(tenth, tenth), dt::kHour);
    EXPECT_DOUBLE_EQ(db->SumPositiveDuration(tenth, tenth), dt::kHour);
    EXPECT_EQ(db->SumTraffic(tenth, tenth), 700);
    EXPECT_DOUBLE_EQ(db->SumCostMA(eleventh, eleventh), 0);
    EXPECT_DOUBLE_EQ(db->SumDuration(eleventh, eleventh), 0);
    EXPECT_EQ(db->SumTraffic(eleventh, eleventh), 0);
}

TEST_F(ConnectionDbTest, PositiveDurationSkipsNegativeSpans)
{
    auto db = openDb();
    const TDateTime day = At(2024, 3, 10);
    // Two hours from 01:00 and minus five hours from 02:00: the plain sum gives 2 - 5 = -3 hours,
    // while the positive sum keeps only the 2.
    db->insert(MakeRecord(day + dt::kHour, 1, 2 * dt::kHour));
    db->insert(MakeRecord(day + 2 * dt::kHour, 1, -5 * dt::kHour)); // clock moved back
    EXPECT_DOUBLE_EQ(db->SumDuration(day, day), -3 * dt::kHour);
    EXPECT_DOUBLE_EQ(db->SumPositiveDuration(day, day), 2 * dt::kHour);
}

TEST_F(ConnectionDbTest, ListFilterTakesTypedTextLiterally)
{
    auto db = openDb();
    const TDateTime day = At(2024, 3, 10, 9);
    struct Row {
        const char *user;
        const char *connection;
    };
    // Names and connections with a quote, the LIKE and GLOB wildcard characters, mixed case and a
    // non-ASCII capital, plus one Andrei row on 12 March.
    const Row rows[] = {
        {"Andrei", "Dial Home"}, {"ANA", "dial work"}, {"Mana", "Dial Home"},
        {"O'Brien", "Star*Net"}, {"50%off", "Dial_X"}, {"Ștefan", "DialX"},
    };
    for (const Row &r : rows)
        db->insert(
            MakeRecord(day, 1, 0, 0, QString::fromUtf8(r.user), QString::fromUtf8(r.connection)));
    db->insert(MakeRecord(At(2024, 3, 12), 1, 0, 0, QStringLiteral("Andrei"),
                          QStringLiteral("Dial Home")));

    // Lists the user of each row the filter returns, in list order.
    auto users = [&](RecordFilter f) {
        QStringList out;
        for (const TConnectionRecord &r : db->records(f))
            out.append(r.user);
        return out;
    };
    struct Case {
        const char *user;
        const char *connection;
        QStringList expected;
    };
    // "an" takes Andrei and ANA but not Mana, so the match is a case-insensitive prefix; "*", "%"
    // and "_" match only themselves, so "Dial_" finds Dial_X but not DialX; the injection text is
    // searched for as a plain name.
    const Case cases[] = {
        {"an", "", {"Andrei", "ANA", "Andrei"}},
        {"", "DIAL h", {"Andrei", "Mana", "Andrei"}},
        {"an", "dial w", {"ANA"}},
        {"o'", "", {"O'Brien"}},
        {"", "star*", {"O'Brien"}},
        {"", "*", {}},
        {"%", "", {}},
        {"50%", "", {"50%off"}},
        {"", "Dial_", {"50%off"}},
        {"ș", "", {"Ștefan"}},
        {"'; DROP TABLE \"WirepennyDB\"; --", "", {}},
    };
    for (const Case &c : cases) {
        RecordFilter f;
        f.user = QString::fromUtf8(c.user);
        f.connection = QString::fromUtf8(c.connection);
        EXPECT_EQ(users(f), c.expected) << c.user << " / " << c.connection;
    }
    // With byPeriod set, only rows from 11 to 12 March are searched, which leaves the later
    // Andrei.
    RecordFilter period;
    period.user = QStringLiteral("andr");
    period.byPeriod = true;
    period.fromDay = At(2024, 3, 11);
    period.toDay = At(2024, 3, 12);
    EXPECT_EQ(users(period), QStringList{QStringLiteral("Andrei")});
    // Six rows plus the one on 12 March.
    EXPECT_EQ(db->count(), 7) << "the table survived the typed texts";
}

// The filter compares plain ASCII byte by byte and the rest by Unicode case folding; both must
// give what a case-insensitive prefix test of the texts gives, also where the two meet (a
// letter outside ASCII that folds to an ASCII one, a value shorter than the prefix).
TEST_F(ConnectionDbTest, ListFilterPrefixAgreesWithCaseFolding)
{
    auto db = openDb();
    // The Kelvin sign and long s fold to ASCII letters; "ke" and "ana" are shorter than some
    // prefixes; '{' and '`' differ from '[' and '@' by the same 32 as lower and upper case
    // letters, so "[z]" and "@Z" check that only letters are folded.
    const QStringList users = {
        QStringLiteral("Kelvin"),
        QString::fromUtf8("\u212Aelvin"), // Kelvin sign
        QStringLiteral("kel"),
        QStringLiteral("ke"),
        QString::fromUtf8("\u017Fam"), // long s
        QStringLiteral("Sam"),
        QString::fromUtf8("anaș"),
        QString::fromUtf8("ANAȘ-2"),
        QStringLiteral("ana"),
        QString(),
        QStringLiteral("[z]"),
        QStringLiteral("@Z"),
    };
    for (const QString &u : users)
        db->insert(MakeRecord(At(2024, 3, 10), 1, 0, 0, u, QStringLiteral("Dial Home")));
    const QStringList prefixes = {
        QStringLiteral("ke"),      QStringLiteral("KEL"), QString::fromUtf8("\u212A"),
        QStringLiteral("kelvin!"), QStringLiteral("s"),   QString::fromUtf8("\u017F"),
        QString::fromUtf8("ANAș"), QStringLiteral("ana"), QStringLiteral("anaX"),
        QStringLiteral("{"),       QStringLiteral("`"),   QStringLiteral("["),
        QStringLiteral("@z"),
    };
    for (const QString &prefix : prefixes) {
        QStringList expected;
        for (const QString &u : users) {
            // The expected list comes from QString::startsWith with Qt::CaseInsensitive, in
            // insertion order, so the filter must agree with Qt's case folding row for row.
            if (u.startsWith(prefix, Qt::CaseInsensitive))
                expected.append(u);
        }
        RecordFilter f;
        f.user = prefix;
        QStringList got;
        for (const TConnectionRecord &r : db->records(f))
            got.append(r.user);
        EXPECT_EQ(got, expected) << prefix.toStdString();
    }
}

// Many ids are read in one pass, scattered ones one by one: either way each answer is what
// locate() gives, in the order asked, repeats and unknown ids included.
TEST_F(ConnectionDbTest, LocateAllAnswersAsLocateInTheOrderAsked)
{
    auto db = openDb();
    QList<int> ids;
    // 200 records an hour apart, one user in three non-ASCII and each with its own comment, so the
    // second request below is dense.
    for (int i = 0; i < 200; ++i) {
        TConnectionRecord r = MakeRecord(At(2024, 3, 1) + i * dt::kHour, i);
        r.user = i % 3 ? QStringLiteral("ana") : QString::fromUtf8("Ștefan");
        r.comentarii = QStringLiteral("note %1").arg(i);
        ids.append(db->insert(r));
    }
    // For the removed id, both locate and locateAll must report the record as absent.
    db->remove(ids[50]);
    const QList<QList<int>> asked = {
        {ids[7], ids[3], ids[3], ids[50], 99999, ids[199], ids[0]},          // scattered: lookups
        QList<int>(ids.crbegin(), ids.crend()) + QList<int>{ids[10], 0, -4}, // dense: one pass
    };
    for (const QList<int> &wanted : asked) {
        // The answer is as long as the request and matches locate() position by position, so a
        // repeat is answered twice and an unknown, zero or negative id as empty.
        const QList<std::optional<TConnectionRecord>> got = db->locateAll(wanted);
        ASSERT_EQ(got.size(), wanted.size());
        for (qsizetype i = 0; i < wanted.size(); ++i)
            EXPECT_EQ(got[i], db->locate(wanted[i])) << "id " << wanted[i];
    }
    // An empty request gives an empty answer.
    EXPECT_TRUE(db->locateAll({}).isEmpty());
}

TEST_F(ConnectionDbTest, ReopeningKeepsRecordsAndSchema)
{
    {
        // The first connection ends with this block, so the second open reads what was written to
        // disk.
        auto db = openDb();
        for (int i = 0; i < 5; ++i)
            db->insert(MakeRecord(At(2024, 1, 1 + i)));
    }
    auto db = openDb();
    EXPECT_EQ(db->count(), 5);
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    // A clean reopen must neither show a message nor report damage from the background check.
    EXPECT_FALSE(db->backgroundCheckFoundDamage());
}

// A table from before the version row: its records stay, the index and version are added.
TEST_F(ConnectionDbTest, UnversionedTableIsMigrated)
{
    {
        auto db = openDb();
        db->insert(MakeRecord(At(2024, 1, 1), 5));
    }
    {
        SQLite::Database raw(path().toStdString(), SQLite::OPEN_READWRITE);
        // Dropping the meta table and the index leaves a file without the version row or the
        // index.
        raw.exec("DROP TABLE \"WirepennyMeta\"");
        raw.exec("DROP INDEX \"WirepennyDB_Moment_conectare\"");
    }
    auto db = openDb();
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    EXPECT_EQ(db->count(), 1);
    EXPECT_DOUBLE_EQ(db->SumCostMA(At(2024, 1, 1), At(2024, 1, 1)), 5);
    db->close();
    SQLite::Database raw(path().toStdString(), SQLite::OPEN_READONLY);
    // The version row is added back as 1 and the index is created again under the same name.
    EXPECT_EQ(raw.execAndGet("SELECT \"Value\" FROM \"WirepennyMeta\"").getInt(), 1);
    EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = "
                             "'WirepennyDB_Moment_conectare'")
                  .getInt(),
              1);
}

TEST_F(ConnectionDbTest, ClosedTableFailsQuietly)
{
    // Never opened: each call returns its failure value, 0, an empty optional or an empty list.
    ConnectionDatabase db(path());
    EXPECT_EQ(db.insert(MakeRecord(At(2024, 1, 1))), 0);
    EXPECT_FALSE(db.locate(1).has_value());
    EXPECT_EQ(db.SumCostMA(At(2024, 1, 1), At(2024, 1, 1)), 0);
    EXPECT_TRUE(db.records({}).isEmpty());
}

} // namespace
