// The database list's shared pieces: period ranges, totals, escapes, recalculation, deletion.
#include "common/inifile.h"
#include "database/connectionlistmodel.h"
#include "database/dbfixture.h"
#include "database/listexport.h"
#include "database/listtotals.h"
#include "database/periodrange.h"
#include "database/recalc.h"
#include "tariff/planfile.h"

#include <QBuffer>
#include <limits>

namespace {
// Hour to millisecond default to zero, so at(y, m, d) is the start of that day, the form in which
// the period bounds below are compared.
TDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return dt::encodeDateTime(y, m, d, h, mi, s, ms);
}
} // namespace

TEST(PeriodRange, ButtonsCoverTheirDays)
{
    // Noon on 15 March 2024, a leap year, so the previous month ends on the 29th.
    const TDateTime now = at(2024, 3, 15, 12);
    struct Case {
        ListPeriod period;
        TDateTime from;
        TDateTime to;
    };
    // Invoicing day 31: last month is the whole of February, the last invoicing day included.
    const Case cases[] = {
        {ListPeriod::Today, at(2024, 3, 15), at(2024, 3, 15)},
        {ListPeriod::LastWeek, at(2024, 3, 9), at(2024, 3, 15)},
        {ListPeriod::CurrentMonth, at(2024, 3, 1), at(2024, 3, 15)},
        {ListPeriod::LastMonth, at(2024, 2, 1), at(2024, 2, 29)},
    };
    // LastWeek spans seven days counting today (9 to 15 March), and CurrentMonth runs from the 1st
    // up to today rather than to the month's end.
    for (const Case &c : cases) {
        const DayRange r = PeriodRange(c.period, now, 31);
        EXPECT_FALSE(r.all);
        EXPECT_EQ(r.fromDay, c.from) << int(c.period);
        EXPECT_EQ(r.toDay, c.to) << int(c.period);
    }
    EXPECT_TRUE(PeriodRange(ListPeriod::All, now, 31).all);
    // Custom accepts its bounds in either order and keeps only their days: 10 March 18:00 and 2
    // March 07:00 become 2 to 10 March.
    const DayRange custom =
        PeriodRange(ListPeriod::Custom, now, 31, at(2024, 3, 10, 18), at(2024, 3, 2, 7));
    EXPECT_EQ(custom.fromDay, at(2024, 3, 2));
    EXPECT_EQ(custom.toDay, at(2024, 3, 10));
    // toDay is the start of the last day, yet contains reaches that day's final millisecond and
    // stops at the next day's start.
    const DayRange feb = PeriodRange(ListPeriod::LastMonth, now, 31);
    EXPECT_TRUE(feb.contains(at(2024, 2, 29, 23, 59, 59, 999)));
    EXPECT_FALSE(feb.contains(at(2024, 3, 1)));
}

TEST(ListTotals, SecondCurrencyKeepsSummingTrafficAndTime)
{
    ListTotals t;
    TConnectionRecord a = MakeRecord(at(2024, 1, 1), 2, dt::kHour, 1048576);
    TConnectionRecord b = MakeRecord(at(2024, 1, 2), 3, dt::kHour, 1048576);
    b.monedaAfisare = QStringLiteral("USD");
    b.monedaCalcul = QStringLiteral("GBP");
    TConnectionRecord c = MakeRecord(at(2024, 1, 3), 4, dt::kHour, 1048576);
    // a and c share EUR/RON while b has GBP/USD, so both currencies mismatch, yet count, cost,
    // traffic and duration keep adding over all three: cost 2 + 3 + 4 = 9.
    t.add(a);
    t.add(b);
    t.add(c);
    EXPECT_TRUE(t.mismatchMA);
    EXPECT_TRUE(t.mismatchMC);
    EXPECT_EQ(t.count, 3);
    EXPECT_DOUBLE_EQ(t.costMA, 9);
    EXPECT_EQ(t.traffic, 3 * 1048576);
    // NEAR, since three summed hour spans need not add up exactly in floating point.
    EXPECT_NEAR(t.duration, 3 * dt::kHour, 1e-12);
    // A mismatch ends the display text with " (?)", and the calculation text, which closes with a
    // parenthesis, with " (?))".
    EXPECT_TRUE(t.displayText().endsWith(QStringLiteral(" (?)")));
    EXPECT_TRUE(t.calculationText().endsWith(QStringLiteral(" (?))")));
    // Letter case alone is no other currency.
    ListTotals same;
    // Only the display currency differs, and only in letter case, so mismatchMA stays false.
    TConnectionRecord lower = a;
    lower.monedaAfisare = QStringLiteral("ron");
    same.add(a);
    same.add(lower);
    EXPECT_FALSE(same.mismatchMA);
    // A ListTotals that has seen no record shows "(?)" as its currency.
    EXPECT_EQ(ListTotals().currencyMA, QStringLiteral("(?)"));
}

TEST(ListExport, HtmlEscapesAmpersandFirst)
{
    // The & must be escaped before < and >, or the & of each new &lt; would be escaped again; the
    // "&lt;" already in the input becomes "&amp;lt;" and reads back as the literal text.
    EXPECT_EQ(HtmlCellText(QStringLiteral("a<b>&c &lt;")),
              QStringLiteral("a&lt;b&gt;&amp;c &amp;lt;"));
    // An empty text yields &nbsp; rather than nothing.
    EXPECT_EQ(HtmlCellText(QString()), QStringLiteral("&nbsp;"));
}

TEST(ListExport, CsvQuotesOnlyWhatNeedsIt)
{
    // A duration of 61.0005 seconds is expected to appear as 61.001 in the row.
    TConnectionRecord r = MakeRecord(at(2024, 5, 6, 7, 8, 9, 999), 1.5, 61.0005 * dt::kSecond);
    r.id = 7;
    // The user holds quotes and a comma, so the field is quoted with its inner quotes doubled;
    // "plain" needs neither and stays bare.
    r.user = QStringLiteral("say \"hi\", you");
    r.conexiune = QStringLiteral("plain");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // An empty filter and a source that visits r once give exactly one data row.
    ASSERT_TRUE(WriteListExport(buffer, ExportFormat::Csv, {},
                                [&](const RecordVisitor &visit) { visit(r); }));
    const QList<QByteArray> lines = buffer.data().split('\n');
    ASSERT_EQ(lines.size(), 3); // header, row, nothing after the last CR LF
    // The start moment is written as yyyy-MM-dd hh:mm:ss, so its 999 ms do not show.
    EXPECT_TRUE(lines[1].startsWith("7,\"say \"\"hi\"\", you\",plain,0,2024-05-06 07:08:09,"))
        << lines[1].constData();
    EXPECT_TRUE(lines[1].contains(",61.001,")) << lines[1].constData();
    // Rows end in CR LF; splitting on LF leaves the CR at the end of each piece.
    EXPECT_TRUE(lines[1].endsWith("\r"));
}

// Every value as the settings files write it: reals by IniFile::formatReal (also where the
// shortest form and 15 digits part ways, and for what is not a number), integers in full, texts
// outside ASCII as UTF-8, and moments at the ends of the day.
TEST(ListExport, CsvValuesAreWrittenAsEverywhereElse)
{
    // The reals include 0.1 + 0.2, which is not 0.3 in binary, very large and very small
    // magnitudes, negative zero, values around 15 to 16 significant digits, NaN and infinity.
    const double reals[] = {0.1 + 0.2,
                            1e20,
                            1e-5,
                            -0.0,
                            123456789012345.6,
                            608000875791024.5,
                            -2.5e-300,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    QList<TConnectionRecord> records;
    for (double v : reals) {
        // One millisecond before 2000; the written moment stays on 31 December at 23:59:59.
        TConnectionRecord r = MakeRecord(at(1999, 12, 31, 23, 59, 59, 999), v);
        r.id = records.size() + 1;
        // costMC is the negation, so each row also carries the opposite sign, including for NaN
        // and infinity.
        r.costMC = -v;
        // Minus five billion lies outside the 32-bit range, so the expected text only matches if
        // the value is written in full.
        r.bytesPrimiti = -5'000'000'000LL;
        r.user = QString::fromUtf8("Ștefan");
        // The comma forces quoting, and the non-ASCII letters must come out as UTF-8.
        r.ipClient = QString::fromUtf8("Brașov, acasă");
        records.append(r);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteListExport(buffer, ExportFormat::Csv, {}, [&](const RecordVisitor &visit) {
        for (const TConnectionRecord &r : records)
            visit(r);
    }));
    const QList<QByteArray> lines = buffer.data().split('\n');
    // One header line, one line per record, and the empty piece after the final newline.
    ASSERT_EQ(lines.size(), records.size() + 2);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const TConnectionRecord &r = records[i];
        const QByteArray expected =
            QByteArray::number(r.id) + ',' + r.user.toUtf8() + ",Dial,0,1999-12-31 23:59:59,";
        EXPECT_TRUE(lines[i + 1].startsWith(expected)) << lines[i + 1].constData();
        // costMC is expected right before costMA, each exactly as formatReal writes it.
        const QByteArray costs = ',' + IniFile::formatReal(r.costMC).toLatin1() + ',' +
                                 IniFile::formatReal(r.costMA).toLatin1() + ',';
        EXPECT_TRUE(lines[i + 1].contains(costs))
            << lines[i + 1].constData() << " / " << costs.constData();
        EXPECT_TRUE(lines[i + 1].contains(",-5000000000,")) << lines[i + 1].constData();
        EXPECT_TRUE(lines[i + 1].contains(QString::fromUtf8(",\"Brașov, acasă\",").toUtf8()))
            << lines[i + 1].constData();
    }
}

class RecalcTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        EnsureUserPlans();
        db = openDb();
    }
    // Every added record costs 5 in MA, so an untouched record still reads 5 afterwards; returns
    // the new id.
    int add(TDateTime start, TDateTime span, const QString &plan)
    {
        TConnectionRecord r = MakeRecord(start, 5, span);
        r.fisierTarif = plan;
        return db->insert(r);
    }
    std::unique_ptr<ConnectionDatabase> db;
};

TEST_F(RecalcTest, FreeTimeCountsOnlyWhatBeganEarlierInThePeriod)
{
    // Demo-Hours includes 10 hours from the 16th (invoicing day 15).
    const int first = add(at(2024, 3, 16, 8), 9 * dt::kHour + 50 * dt::kMinute, "Demo-Hours");
    const int later = add(at(2024, 3, 17, 10), 30 * dt::kMinute, "Demo-Hours");
    const int earlier = add(at(2024, 3, 17, 9), 5 * dt::kMinute, "Demo-Hours");
    // Records are added out of moment order. Each row's free time is what the 10 hours leave after
    // records that began earlier in the period: first (16th 08:00) has 36000 s; earlier (17th
    // 09:00) follows first's 35400 s and has 600 s; later (17th 10:00) follows those plus
    // earlier's 300 s and has 300 s.
    const RecalcResult r =
        RecalculateSelected(*db, {first, later, earlier}, RecalcPlan{}, 15, false);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.rows.size(), 3);
    // Rows come back in the order of the ids given, not by moment.
    EXPECT_DOUBLE_EQ(r.rows[0].free, 36000);
    EXPECT_DOUBLE_EQ(r.rows[1].free, 300);
    EXPECT_DOUBLE_EQ(r.rows[2].free, 600);
    // A preview writes nothing.
    EXPECT_DOUBLE_EQ(db->locate(later)->costMA, 5);
}

TEST_F(RecalcTest, AMissingPlanChangesNothingAndIsNamed)
{
    const int a = add(at(2024, 3, 16, 8), dt::kHour, "Default");
    const int b = add(at(2024, 3, 17, 8), dt::kHour, "Gone");
    // "Gone" names no plan: the whole call fails and names it, and a keeps its cost of 5 even
    // though writing was asked for.
    const RecalcResult r = RecalculateSelected(*db, {a, b}, RecalcPlan{}, 31, true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedPlan, QStringLiteral("Gone"));
    EXPECT_DOUBLE_EQ(db->locate(a)->costMA, 5);
    // A plan given through RecalcPlan is named in the same way when it is missing.
    const RecalcResult given = RecalculateSelected(*db, {a}, RecalcPlan{"Nope", {}}, 31, true);
    EXPECT_EQ(given.failedPlan, QStringLiteral("Nope"));
}

TEST_F(RecalcTest, WriteSkipsTheLiveRecordAndSetsThePlan)
{
    const int a = add(at(2024, 3, 16, 8), dt::kHour, "Demo-Hours");
    const int live = add(at(2024, 3, 17, 8), dt::kHour, "Demo-Hours");
    // live is passed as the last argument: it is reported in skipped and keeps Demo-Hours, while a
    // is written with Default.
    const RecalcResult r =
        RecalculateSelected(*db, {a, live}, RecalcPlan{"Default", {}}, 31, true, live);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.skipped, QList<int>{live});
    const auto written = db->locate(a);
    EXPECT_EQ(written->fisierTarif, QStringLiteral("Default"));
    // The written record takes the currencies of the row's after state.
    EXPECT_EQ(written->monedaAfisare, r.rows[0].after.monedaAfisare);
    EXPECT_GT(written->impulsuri, 0);
    EXPECT_EQ(db->locate(live)->fisierTarif, QStringLiteral("Demo-Hours"));
}

TEST_F(RecalcTest, DeletionReturnsOnlyWhatWasDeleted)
{
    const int a = add(at(2024, 3, 16, 8), dt::kHour, "Default");
    const int live = add(at(2024, 3, 17, 8), dt::kHour, "Default");
    // 9999 matches no record and live is excluded, so only a is reported deleted.
    EXPECT_EQ(DeleteRecords(*db, {a, 9999, live}, live), QList<int>{a});
    EXPECT_FALSE(db->locate(a));
    EXPECT_TRUE(db->locate(live));
}

class ListModelTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db = openDb();
        // Users in insertion order; costs and moments chosen so each sort differs.
        const struct {
            const char *user;
            double cost;
            int day;
        } rows[] = {{"bogdan", 3, 5}, {"Ana", 1, 7}, {"ștefan", 2, 6}, {"carmen", 4, 4}};
        for (const auto &r : rows)
            ids.append(db->insert(MakeRecord(at(2024, 1, r.day, 10), r.cost, dt::kHour, 1024,
                                             QString::fromUtf8(r.user))));
        model.setDatabase(db.get());
        // Model column 0 is "No.", so the chosen columns become 1 User, 2 Time connected and 3
        // Cost.
        model.setColumns({0, 3, 6}); // User, Time connected, Cost
        model.reload(RecordFilter{});
    }
    QStringList users() const { return usersOf(model); }
    static QStringList usersOf(const ConnectionListModel &m)
    {
        QStringList out;
        // Column 1 is User in the column layout set up above.
        for (int row = 0; row < m.rowCount(); ++row)
            out.append(m.data(m.index(row, 1)).toString());
        return out;
    }
    std::unique_ptr<ConnectionDatabase> db;
    QList<int> ids;
    ConnectionListModel model;
};

TEST_F(ListModelTest, SortsInsideByTextCostAndMoment)
{
    // Each held row stays within 64 bytes.
    EXPECT_LE(ConnectionListModel::bytesPerRow(), 64u);
    EXPECT_EQ(users(), (QStringList{"bogdan", "Ana", "ștefan", "carmen"}));
    // Row 2 is ștefan, third in display order, so "No." reads 3.
    EXPECT_EQ(model.data(model.index(2, 0)).toInt(), 3); // "No." counts in display order
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(users(), (QStringList{"Ana", "bogdan", "carmen", "ștefan"}));
    model.sort(3, Qt::DescendingOrder);
    // Cost descending: carmen 4, bogdan 3, ștefan 2, Ana 1.
    EXPECT_EQ(users(), (QStringList{"carmen", "bogdan", "ștefan", "Ana"}));
    model.sort(2, Qt::AscendingOrder);
    // Time connected sorts by connection moment; days 4, 5, 6 and 7 give the same order as the
    // cost sort.
    EXPECT_EQ(users(), (QStringList{"carmen", "bogdan", "ștefan", "Ana"}));
    model.sort(0, Qt::AscendingOrder); // "No." does not sort
    // Sorting by "No." is ignored, and the previous sort column, 2, stays.
    EXPECT_EQ(model.sortColumn(), 2);
    // The export walks the display order.
    QStringList walked;
    // walk() returns a function that takes a visitor and passes it every row in display order.
    model.walk()([&](const TConnectionRecord &r) { walked.append(r.user); });
    EXPECT_EQ(walked, users());
}

TEST_F(ListModelTest, TotalsRangesAndRemoval)
{
    const ListTotals all = model.totals();
    EXPECT_EQ(all.count, 4);
    EXPECT_DOUBLE_EQ(all.costMA, 10);
    // Days 5 to 6 January hold bogdan (5th) and ștefan (6th), rows 0 and 2 in insertion order.
    EXPECT_EQ(model.rowsIn(DayRange{false, at(2024, 1, 5), at(2024, 1, 6)}), (QList<int>{0, 2}));
    model.removeIds({ids[1], ids[2]});
    EXPECT_EQ(users(), (QStringList{"bogdan", "carmen"}));
    // Removing Ana (1) and ștefan (2) leaves 3 + 4 = 7.
    EXPECT_DOUBLE_EQ(model.totals().costMA, 7);
    RecordFilter byUser;
    // "ȘT" finds ștefan, so matching ignores case beyond ASCII too.
    byUser.user = QStringLiteral("ȘT");
    model.reload(byUser);
    EXPECT_EQ(users(), QStringList{"ștefan"});
}

// The list keeps its rows between reloads only while the table holds what they were read from:
// each kind of change shows on the next reload, with the figures of a list read afresh.
TEST_F(ListModelTest, AReloadShowsEveryChangeOfTheTable)
{
    const QString saved = dir.filePath(QStringLiteral("saved.sav"));
    ASSERT_TRUE(db->backup(saved));
    ConnectionDatabase other(path()); // another program on the same file
    ASSERT_TRUE(other.openExisting()) << qPrintable(other.lastError());
    // changed is bogdan's record, cost 3. The steps expect 10, then +5 = 15, +6 = 21, 21 − 3 + 30
    // = 48, then 49, 48 once Ana's 1 is deleted, 10 after the backup is restored, and 12 after
    // another program adds 2 while this one is closed.
    TConnectionRecord changed = *db->locate(ids[0]);
    const struct {
        const char *what;
        std::function<void()> change;
        int rows;
        double costMA;
    } steps[] = {
        {"nothing", [] {}, 4, 10},
        {"a record of the meter", [&] { db->insert(MakeRecord(at(2024, 1, 8, 10), 5)); }, 5, 15},
        {"a record of another program", [&] { other.insert(MakeRecord(at(2024, 1, 9, 10), 6)); }, 6,
         21},
        {"a recalculation",
         [&] {
             changed.costMA = 30;
             db->updateAll({changed});
         },
         6, 48},
        {"a recalculation by another program",
         [&] {
             changed.costMA = 31;
             other.updateAll({changed});
         },
         6, 49},
        {"a deletion", [&] { db->remove(ids[1]); }, 5, 48},
        {"a restore", [&] { db->restore(saved); }, 4, 10},
        {"a reopen",
         [&] {
             // The file changes only while db is closed, so the change must be picked up on
             // reopening.
             db->close();
             other.insert(MakeRecord(at(2024, 1, 10, 10), 2));
             db->open();
         },
         5, 12},
    };
    for (const auto &step : steps) {
        model.sort(3, Qt::DescendingOrder); // and back to insertion order on reload
        step.change();
        model.reload(RecordFilter{});
        // A model built afresh on the same database is the reference: the same ids row by row and
        // the same totals.
        ConnectionListModel fresh;
        fresh.setDatabase(db.get());
        fresh.setColumns(model.columns());
        fresh.reload(RecordFilter{});
        ASSERT_EQ(model.rowCount(), step.rows) << step.what;
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.idAt(row), fresh.idAt(row)) << step.what;
        // Exact equality: the kept list must sum to the very same double as a list read afresh.
        EXPECT_EQ(model.totals().costMA, fresh.totals().costMA) << step.what;
        EXPECT_DOUBLE_EQ(model.totals().costMA, step.costMA) << step.what;
        EXPECT_EQ(model.totals().count, step.rows) << step.what;
    }
    // Another filter lists what it lets through, and the first one everything again.
    RecordFilter byUser;
    byUser.user = QStringLiteral("bog");
    model.reload(byUser);
    EXPECT_EQ(users(), QStringList{"bogdan"});
    model.reload(RecordFilter{});
    EXPECT_EQ(model.rowCount(), 5);
    // Reading changes nothing the stamp sees.
    const ConnectionDatabase::ChangeStamp before = db->changeStamp();
    (void)db->locate(ids[0]);
    (void)db->SumCostMA(at(2024, 1, 1), at(2024, 1, 31));
    // Reads must leave the stamp equal to what it was before them.
    EXPECT_TRUE(db->changeStamp() == before);
}

// The ids a filter lets through are those of its records, the list shows them in insertion order
// with their totals (also when the engine reads them in the order of moments), and the room
// made before reading them is never less than they need.
TEST_F(ListModelTest, IdsAndRowBoundsOfFilters)
{
    // Newest id but the earliest moment (3 January), so an order by moment and the insertion order
    // differ.
    TConnectionRecord dollars = MakeRecord(at(2024, 1, 3, 9), 7);
    dollars.monedaCalcul = dollars.monedaAfisare = QStringLiteral("USD");
    // A different currency and 3 decimals make the compared totals texts show a mismatch.
    dollars.zecimaleMA = 3;
    ids.append(db->insert(dollars)); // newest "ID", earliest moment
    RecordFilter month;
    month.byPeriod = true;
    month.fromDay = at(2024, 1, 1);
    month.toDay = at(2024, 1, 31);
    RecordFilter all;
    RecordFilter january;
    january.byPeriod = true;
    january.fromDay = at(2024, 1, 5);
    january.toDay = at(2024, 1, 6);
    RecordFilter user;
    // "C" matches only carmen among the users.
    user.user = QStringLiteral("C");
    RecordFilter none;
    none.connection = QStringLiteral("nobody");
    const auto check = [&](const char *when) {
        for (const RecordFilter *f : {&all, &month, &january, &user, &none}) {
            QList<int> expected;
            ListTotals sums;
            // forEachRecord is the reference: its ids and sums are what ids(), rowsBound and a
            // freshly loaded list must agree with.
            db->forEachRecord(*f, [&](const TConnectionRecord &r) {
                expected.append(r.id);
                sums.add(r);
                return true;
            });
            EXPECT_EQ(db->ids(*f), expected) << when;
            // rowsBound may overshoot, but never falls short.
            EXPECT_GE(db->rowsBound(*f), expected.size()) << when;
            ConnectionListModel list;
            list.setDatabase(db.get());
            list.reload(*f);
            QList<int> listed;
            for (int row = 0; row < list.rowCount(); ++row)
                listed.append(list.idAt(row));
            EXPECT_EQ(listed, expected) << when;
            const ListTotals t = list.totals();
            EXPECT_EQ(t.count, sums.count) << when;
            EXPECT_EQ(t.costMA, sums.costMA) << when;
            EXPECT_EQ(t.costMC, sums.costMC) << when;
            EXPECT_EQ(t.displayText(), sums.displayText()) << when;
            EXPECT_EQ(t.calculationText(), sums.calculationText()) << when;
        }
    };
    check("five records");
    EXPECT_EQ(db->ids(month).size(), 5);
    // 5 to 6 January holds bogdan and ștefan; the dollar record of the 3rd falls outside.
    EXPECT_EQ(db->ids(january), (QList<int>{ids[0], ids[2]}));
    db->remove(ids[1]);
    check("one deleted");
    for (int id : ids)
        db->remove(id);
    check("empty");
    // Once the table is empty, the bound is exactly 0.
    EXPECT_EQ(db->rowsBound(all), 0);
}
