/*
 * Stores connection records in the SQLite table "WirepennyDB" and answers lookups, sums, day
 * totals and filtered scans over it. Statements are prepared once per SQL text, cached in the Impl
 * and reset before each use; closing drops them and bumps a generation counter that change stamps
 * carry. Records the file could not take wait in a PendingRecords file beside it. locate,
 * locateAll, the sums, forEachUsage and dayTotals fold those waiting records in, the last three as
 * signed (sign, record) pairs from pendingChanges. Day ranges use bounds placed half a millisecond
 * before midnight.
 */
#include "database/connectiondb.h"

#include "common/filebounds.h"
#include "common/paths.h"
#include "database/dbimpl.h"

#include <QSet>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>

namespace {
// The database other modules reach through SharedDatabase; it is set by SetSharedDatabase and
// cleared by the destructor of the database it points to.
ConnectionDatabase *g_shared = nullptr;

// Each sum selects over a half-open range of "Moment conectare", with its two bounds as parameters
// 1 and 2.
std::string rangeSql(const std::string &what)
{
    return "SELECT " + what +
           " FROM \"WirepennyDB\" WHERE \"Moment conectare\" >= ? AND \"Moment conectare\" < ?";
}

// The same with the record whose "ID" is the third parameter left out. Only added when there is
// one: the test costs a quarter of a long sum.
std::string leavingOut(const std::string &sql, int excludeId)
{
    return excludeId > 0 ? sql + " AND \"ID\" <> ?" : sql;
}
} // namespace

void SetSharedDatabase(ConnectionDatabase *database)
{
    g_shared = database;
}

ConnectionDatabase *SharedDatabase()
{
    return g_shared;
}

// Half a millisecond below each midnight, so a moment belongs to the day it shows after
// rounding to the millisecond: 23:59:59.999 counts, the next 00:00:00.000 does not.
TDateTime DayStartBound(TDateTime day)
{
    // Example: a moment 0.3 ms before midnight displays as 00:00:00.000 of day D+1, and it is at
    // least D+1's bound of midnight minus 0.5 ms, so it falls in D+1.
    return dt::dateOf(day) - dt::kMillisecond / 2;
}

TDateTime DayEndBound(TDateTime day)
{
    // The next midnight less half a millisecond, so one day's end equals the next day's start:
    // consecutive days neither overlap nor leave a gap.
    return dt::dateOf(day) + 1 - dt::kMillisecond / 2;
}

SQLite::Statement &ConnectionDatabase::Impl::statement(const std::string &sql)
{
    // One cached statement per distinct SQL text, created on first use; reset and clearBindings
    // drop the previous run's row position and parameters, so a reused statement starts fresh.
    auto &slot = statements[sql];
    if (!slot)
        slot = std::make_unique<SQLite::Statement>(*db, sql);
    slot->reset();
    slot->clearBindings();
    return *slot;
}

void ConnectionDatabase::Impl::closeDb()
{
    // Bumping the generation makes every stamp taken before the close differ from later ones; the
    // cached statements are destroyed before the database they were prepared on.
    ++generation;
    statements.clear();
    db.reset();
}

ConnectionDatabase::ConnectionDatabase(const QString &file) : d(std::make_unique<Impl>())
{
    // An empty name means the default database file; the waiting records are kept in that name
    // plus ".pending".
    d->file = file.isEmpty() ? Paths::databaseFile() : file;
    d->pending = std::make_unique<PendingRecords>(d->file + QStringLiteral(".pending"));
}

ConnectionDatabase::~ConnectionDatabase()
{
    close();
    // Only clears the shared pointer when that pointer is this database.
    if (g_shared == this)
        g_shared = nullptr;
}

void ConnectionDatabase::close()
{
    // The background check is finished before the statements and the handle are released.
    d->finishBackgroundCheck();
    d->closeDb();
    // Waiting records the file could not take when they came (a full disk) get another try.
    if (!d->pending->saved())
        d->pending->save();
}

ConnectionDatabase::ChangeStamp ConnectionDatabase::changeStamp() const
{
    // Without an open database the stamp holds just the generation.
    ChangeStamp stamp;
    if (d->db) {
        // Rows this connection changed (undone ones too: a stamp may change for nothing, never
        // stay for a change), and the engine's counter of commits by other connections.
        stamp.ownChanges = sqlite3_total_changes64(d->db->getHandle());
        try {
            Prepared st = d->use("PRAGMA data_version");
            if (st->executeStep())
                stamp.dataVersion = st->getColumn(0).getInt64();
        } catch (const std::exception &e) {
            d->error = QString::fromUtf8(e.what());
            ++d->generation; // unknown: never equal to an earlier stamp
        }
    }
    stamp.generation = d->generation;
    return stamp;
}

bool ConnectionDatabase::isOpen() const
{
    return d->db != nullptr;
}

QString ConnectionDatabase::fileName() const
{
    return d->file;
}

QString ConnectionDatabase::lastError() const
{
    return d->error;
}

QString ConnectionDatabase::keptAsideFile() const
{
    return d->keptAside;
}

// Returns the new row's ID, or 0 when the database is closed or anything fails, with the message
// kept for lastError; an exception leaves the transaction uncommitted, so it rolls back.
int ConnectionDatabase::insert(const TConnectionRecord &record)
{
    if (!d->db)
        return 0;
    try {
        SQLite::Transaction transaction(*d->db);
        Prepared st = d->use(dbschema::insertSql(false));
        dbschema::bindRecord(*st, record, false);
        st->exec();
        // Read before the commit, while this insert is still the connection's last one.
        const int id = int(d->db->getLastInsertRowid());
        transaction.commit();
        return id;
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
        return 0;
    }
}

// All rows or none: a failure throws out of the loop and the uncommitted transaction undoes the
// earlier inserts. An empty list commits nothing and returns true.
bool ConnectionDatabase::insertAll(const QList<TConnectionRecord> &records)
{
    if (!d->db)
        return false;
    try {
        SQLite::Transaction transaction(*d->db);
        for (const TConnectionRecord &record : records) {
            // use is called for each row, so the cached statement is reset and its bindings
            // cleared before the next record is bound.
            Prepared st = d->use(dbschema::insertSql(false));
            dbschema::bindRecord(*st, record, false);
            st->exec();
        }
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
        return false;
    }
}

// True only when a row with the record's ID changed; an ID that matches no row commits and returns
// false, and so does any failure.
bool ConnectionDatabase::update(const TConnectionRecord &record)
{
    if (!d->db)
        return false;
    try {
        SQLite::Transaction transaction(*d->db);
        Prepared st = d->use(dbschema::updateSql());
        dbschema::bindRecord(*st, record, false);
        st->bind(kFieldCount, int32_t(record.id));
        const bool found = st->exec() > 0;
        transaction.commit();
        return found;
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
        return false;
    }
}

bool ConnectionDatabase::remove(int id)
{
    if (!d->db)
        return false;
    try {
        SQLite::Transaction transaction(*d->db);
        Prepared st = d->use("DELETE FROM \"WirepennyDB\" WHERE \"ID\" = ?");
        st->bind(1, int32_t(id));
        const bool found = st->exec() > 0;
        transaction.commit();
        return found;
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
        return false;
    }
}

// Unlike update, an ID that matches no row is not reported: the result only tells whether every
// statement ran, and any failure rolls all of them back.
bool ConnectionDatabase::updateAll(const QList<TConnectionRecord> &records)
{
    if (!d->db)
        return false;
    try {
        SQLite::Transaction transaction(*d->db);
        for (const TConnectionRecord &record : records) {
            Prepared st = d->use(dbschema::updateSql());
            dbschema::bindRecord(*st, record, false);
            st->bind(kFieldCount, int32_t(record.id));
            st->exec();
        }
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
        return false;
    }
}

// Each ID gets its own transaction, so an ID that is absent or fails is just left out of the
// answer, while the others stay removed.
QList<int> ConnectionDatabase::removeAll(const QList<int> &ids)
{
    QList<int> removed;
    for (int id : ids) {
        if (remove(id))
            removed.append(id);
    }
    return removed;
}

std::optional<TConnectionRecord> ConnectionDatabase::locate(int id) const
{
    // A row whose new content waits to be written reads as that content.
    for (const PendingRecords::Entry &e : d->pending->entries()) {
        // Only a positive ID can match a waiting record, and the first match in the list wins.
        if (id > 0 && e.record.id == id)
            return e.record;
    }
    return d->storedRecord(id);
}

QList<std::optional<TConnectionRecord>> ConnectionDatabase::locateAll(const QList<int> &ids) const
{
    // Answers follow the order of ids, duplicates included; an ID found nowhere stays nullopt.
    QList<std::optional<TConnectionRecord>> out(ids.size());
    if (ids.isEmpty())
        return out;
    // Each wanted "ID" with its place in the answer, by "ID".
    std::vector<std::pair<int, qsizetype>> wanted;
    wanted.reserve(std::size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i)
        wanted.emplace_back(ids[i], i);
    // Sorted by ID, so one ordered scan of the table can fill them and equal IDs sit side by side.
    std::sort(wanted.begin(), wanted.end());
    // One lookup costs about as much as passing over a few dozen rows without reading them.
    constexpr qint64 kRowsPerLookup = 16;
    const qint64 span = qint64(wanted.back().first) - wanted.front().first + 1;
    // Example: 10 IDs from 1000 to 1099 span 100 rows, and 10 × 16 = 160 is not below 100, so one
    // range scan is used. For 10 IDs spread from 1 to 5000 the span of 5000 exceeds 160, so each
    // ID is looked up alone, as also happens when the database is closed.
    if (!d->db || qint64(wanted.size()) * kRowsPerLookup < span) {
        for (qsizetype i = 0; i < ids.size(); ++i)
            out[i] = locate(ids[i]);
        return out;
    }
    // Every place in the answer that wants one ID, found by binary search on the sorted list.
    const auto placesOf = [&](int id) {
        return std::equal_range(wanted.cbegin(), wanted.cend(), std::pair<int, qsizetype>(id, 0),
                                [](const auto &a, const auto &b) { return a.first < b.first; });
    };
    try {
        dbschema::Scan st(*d->db, std::string("SELECT ") + dbschema::columnList() +
                                      " FROM \"WirepennyDB\" WHERE \"ID\" >= ? AND \"ID\" <= ? "
                                      "ORDER BY \"ID\"");
        st.bind(1, qint64(wanted.front().first));
        st.bind(2, qint64(wanted.back().first));
        auto next = wanted.cbegin();
        // Rows and wanted IDs both ascend, so the cursor only moves forward; the scan stops once
        // every wanted ID has been passed.
        while (next != wanted.cend() && st.step()) {
            const qint64 id = st.row().integer(0);
            while (next != wanted.cend() && next->first < id)
                ++next;
            // A row in the range that nobody asked for is skipped without reading its columns.
            if (next == wanted.cend() || next->first != id)
                continue;
            const TConnectionRecord record = dbschema::readRecord(st.row());
            // A repeated ID gets the same record in each of its places.
            for (; next != wanted.cend() && next->first == id; ++next)
                out[next->second] = record;
        }
    } catch (const std::exception &e) {
        // A failing scan keeps what was filled so far, and the waiting records below are still
        // applied.
        d->error = QString::fromUtf8(e.what());
    }
    // A row whose new content waits to be written reads as that content (the first such).
    QSet<int> replaced;
    for (const PendingRecords::Entry &e : d->pending->entries()) {
        // Only the first waiting entry for an ID counts, matching locate.
        if (e.record.id <= 0 || replaced.contains(e.record.id))
            continue;
        replaced.insert(e.record.id);
        const auto [first, last] = placesOf(e.record.id);
        for (auto it = first; it != last; ++it)
            out[it->second] = e.record;
    }
    return out;
}

// The match is equality on the stored value, so the moment must be exactly the one written;
// returns 0 when there is no match, the database is closed or the query fails.
int ConnectionDatabase::idOfTimestamp(TDateTime timestamp) const
{
    if (!d->db)
        return 0;
    try {
        // Searched from the newest record: the caller has just written it.
        Prepared st = d->use("SELECT \"ID\" FROM \"WirepennyDB\" WHERE "
                             "\"Timestamp\" = ? ORDER BY \"ID\" DESC LIMIT 1");
        st->bind(1, timestamp);
        if (st->executeStep())
            return st->getColumn(0).getInt();
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
    }
    return 0;
}

// The connection's row with the highest ID, which is the one inserted last and not necessarily the
// one that started last; waiting records are not consulted.
std::optional<TConnectionRecord> ConnectionDatabase::newestOf(const QString &connection) const
{
    if (!d->db)
        return std::nullopt;
    try {
        Prepared st = d->use(std::string("SELECT ") + dbschema::columnList() +
                             " FROM \"WirepennyDB\" WHERE \"Conexiune\" = ? ORDER BY \"ID\" DESC "
                             "LIMIT 1");
        st->bind(1, connection.toStdString());
        if (st->executeStep())
            return dbschema::readRecord(*st);
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// Counts table rows only, without waiting records; 0 also means closed or failed.
int ConnectionDatabase::count() const
{
    if (!d->db)
        return 0;
    try {
        Prepared st = d->use("SELECT count(*) FROM \"WirepennyDB\"");
        st->executeStep();
        return st->getColumn(0).getInt();
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
        return 0;
    }
}

// Rows with a start of 0 or less are ignored; an empty result is NULL and is returned as 0.
TDateTime ConnectionDatabase::firstMoment() const
{
    if (!d->db)
        return 0;
    try {
        Prepared st = d->use("SELECT min(\"Moment conectare\") FROM \"WirepennyDB\" "
                             "WHERE \"Moment conectare\" > 0");
        st->executeStep();
        return st->getColumn(0).isNull() ? 0 : st->getColumn(0).getDouble();
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
        return 0;
    }
}

namespace {
// A sum over the records that started from `from` up to, not including, `to` (bounds already
// placed between milliseconds), the record excludeId left out.
template <typename T>
T boundedSum(ConnectionDatabase::Impl &d, const std::string &sql, TDateTime from, TDateTime to,
             int excludeId)
{
    if (!d.db)
        return T(0);
    try {
        Prepared st = d.use(leavingOut(sql, excludeId));
        st->bind(1, from);
        st->bind(2, to);
        // The third parameter exists only when excludeId is positive, matching leavingOut.
        if (excludeId > 0)
            st->bind(3, int32_t(excludeId));
        if (!st->executeStep())
            return T(0);
        // A qint64 sum reads the column as an integer; any other T reads it as a double.
        if constexpr (std::is_same_v<T, qint64>)
            return qint64(st->getColumn(0).getInt64());
        else
            return st->getColumn(0).getDouble();
    } catch (const std::exception &e) {
        d.error = QString::fromUtf8(e.what());
        return T(0);
    }
}

// What the waiting records add to the same sum.
template <typename T, typename Value>
T pendingSum(ConnectionDatabase::Impl &d, TDateTime from, TDateTime to, int excludeId, Value value)
{
    T sum = 0;
    if (d.pending->isEmpty())
        return sum;
    // A negative excludeId reaches pendingChanges as its magnitude (-7 becomes 7); a positive one
    // instead skips the waiting records with that ID just below.
    for (const auto &[sign, r] : d.pendingChanges(excludeId < 0 ? -qint64(excludeId) : 0)) {
        if (excludeId > 0 && r.id == excludeId)
            continue;
        // The same half-open range on the start moment as the SQL, with each value multiplied by
        // its sign.
        if (r.momentConectare >= from && r.momentConectare < to)
            sum += sign * value(r);
    }
    return sum;
}

// Over whole days.
template <typename T, typename Value>
T periodSum(ConnectionDatabase::Impl &d, const std::string &sql, TDateTime fromDay, TDateTime toDay,
            int excludeId, Value value)
{
    // From the start bound of fromDay to the end bound of toDay, so both days are included.
    const TDateTime from = DayStartBound(fromDay);
    const TDateTime to = DayEndBound(toDay);
    return boundedSum<T>(d, sql, from, to, excludeId) +
           pendingSum<T>(d, from, to, excludeId, value);
}
} // namespace

// The columns' types turn numbers written as text into numbers when stored; other text sums
// as 0 (and is larger than any number, so max() keeps it and total() counts it as 0).
double ConnectionDatabase::SumCostMA(TDateTime fromDay, TDateTime toDay, int excludeId) const
{
    // The SQL text is built once; its statement is cached under that text. total() gives 0.0 over
    // no rows, where sum() would give NULL.
    static const std::string sql = rangeSql("total(\"CostMA\")");
    return periodSum<double>(*d, sql, fromDay, toDay, excludeId,
                             [](const TConnectionRecord &r) { return r.costMA; });
}

double ConnectionDatabase::SumDuration(TDateTime fromDay, TDateTime toDay, int excludeId) const
{
    static const std::string sql = rangeSql("total(\"Durata\")");
    return periodSum<double>(*d, sql, fromDay, toDay, excludeId,
                             [](const TConnectionRecord &r) { return r.durata; });
}

qint64 ConnectionDatabase::SumTraffic(TDateTime fromDay, TDateTime toDay, int excludeId) const
{
    // sum() keeps the result an integer; over no rows it is NULL, which the integer read turns
    // into 0.
    static const std::string sql = rangeSql("sum(\"Trafic total\")");
    return periodSum<qint64>(*d, sql, fromDay, toDay, excludeId,
                             [](const TConnectionRecord &r) { return r.traficTotal; });
}

double ConnectionDatabase::SumPositiveDuration(TDateTime fromDay, TDateTime toDay,
                                               int excludeId) const
{
    // max(Durata, 0) counts a negative duration as 0, and the waiting records are clamped the same
    // way with qMax.
    static const std::string sql = rangeSql("total(max(\"Durata\", 0))");
    return periodSum<double>(*d, sql, fromDay, toDay, excludeId,
                             [](const TConnectionRecord &r) { return qMax(r.durata, 0.0); });
}

// Half a millisecond below the moment, so a record that started at the same millisecond is not
// counted.
TDateTime BeforeBound(TDateTime moment)
{
    // Example: before 10:00:00.000, a record that starts at 09:59:59.999 counts and one that
    // starts at 10:00:00.000 does not.
    return dt::fromMsec(dt::toMsec(moment)) - dt::kMillisecond / 2;
}

double ConnectionDatabase::SumPositiveDurationBefore(TDateTime fromDay, TDateTime before) const
{
    static const std::string sql = rangeSql("total(max(\"Durata\", 0))");
    const TDateTime from = DayStartBound(fromDay);
    const TDateTime to = BeforeBound(before);
    const auto value = [](const TConnectionRecord &r) { return qMax(r.durata, 0.0); };
    // excludeId is 0 here, so nothing is left out.
    return boundedSum<double>(*d, sql, from, to, 0) + pendingSum<double>(*d, from, to, 0, value);
}

qint64 ConnectionDatabase::SumTrafficBefore(TDateTime fromDay, TDateTime before) const
{
    static const std::string sql = rangeSql("sum(\"Trafic total\")");
    const TDateTime from = DayStartBound(fromDay);
    const TDateTime to = BeforeBound(before);
    const auto value = [](const TConnectionRecord &r) { return r.traficTotal; };
    return boundedSum<qint64>(*d, sql, from, to, 0) + pendingSum<qint64>(*d, from, to, 0, value);
}

QList<TConnectionRecord> ConnectionDatabase::records(const RecordFilter &filter) const
{
    QList<TConnectionRecord> out;
    // Collects every row the filter lets through; returning true never stops the scan. Waiting
    // records are not included.
    forEachRecord(filter, [&out](const TConnectionRecord &r) {
        out.append(r);
        return true;
    });
    return out;
}

namespace {
// Runs `columns` over the records the filter lets through, in insertion order, on a statement of
// its own (so the visitor may use the table too); the visitor returns false to stop.
bool runFiltered(ConnectionDatabase::Impl &d, const RecordFilter &filter,
                 const std::string &columns,
                 const std::function<bool(dbschema::RowReader &)> &visit)
{
    if (!d.db)
        return true; // a closed table holds nothing
    std::string where;
    // Conditions are added in a fixed order, and the binding below follows the same order so each
    // ? gets its value.
    auto add = [&](const char *condition) {
        where += where.empty() ? " WHERE " : " AND ";
        where += condition;
    };
    // An empty user or connection filter adds no condition at all.
    if (!filter.user.isEmpty())
        add("wp_starts_with(\"User\", ?)");
    if (!filter.connection.isEmpty())
        add("wp_starts_with(\"Conexiune\", ?)");
    // The period is whole days, with the same bounds as the sums.
    if (filter.byPeriod)
        add("\"Moment conectare\" >= ? AND \"Moment conectare\" < ?");
    try {
        dbschema::Scan st(*d.db, "SELECT " + columns + " FROM \"WirepennyDB\"" + where +
                                     " ORDER BY \"ID\"");
        int i = 1;
        if (!filter.user.isEmpty())
            st.bind(i++, filter.user);
        if (!filter.connection.isEmpty())
            st.bind(i++, filter.connection);
        if (filter.byPeriod) {
            st.bind(i++, DayStartBound(filter.fromDay));
            st.bind(i++, DayEndBound(filter.toDay));
        }
        while (st.step()) {
            if (!visit(st.row()))
                break;
        }
    } catch (const std::exception &e) {
        d.error = QString::fromUtf8(e.what());
        // False only on a failure; a visitor that stops early still gives true.
        return false;
    }
    return true;
}
} // namespace

// Visits the start, the duration clamped at 0 and the traffic of each record started from the
// first day's start up to just before the moment. Table rows come in no set order, followed by the
// waiting records with duration and traffic multiplied by their sign, so a visitor that adds
// everything up gets net totals.
void ConnectionDatabase::forEachUsage(
    TDateTime fromDay, TDateTime before,
    const std::function<void(TDateTime, double, qint64)> &visit) const
{
    if (!d->db)
        return;
    const TDateTime from = DayStartBound(fromDay);
    const TDateTime to = BeforeBound(before);
    try {
        dbschema::Scan st(*d->db, "SELECT \"Moment conectare\", \"Durata\", \"Trafic total\" FROM "
                                  "\"WirepennyDB\" WHERE \"Moment conectare\" >= ? AND "
                                  "\"Moment conectare\" < ?");
        st.bind(1, from);
        st.bind(2, to);
        while (st.step()) {
            dbschema::RowReader &row = st.row();
            visit(row.real(0), qMax(row.real(1), 0.0), row.integer(2));
        }
    } catch (const std::exception &e) {
        // A failed scan ends only the table part; the waiting records are still visited.
        d->error = QString::fromUtf8(e.what());
    }
    if (d->pending->isEmpty())
        return;
    for (const auto &[sign, r] : d->pendingChanges()) {
        if (r.momentConectare >= from && r.momentConectare < to)
            visit(r.momentConectare, sign * qMax(r.durata, 0.0), sign * r.traficTotal);
    }
}

void ConnectionDatabase::forEachRecord(
    const RecordFilter &filter, const std::function<bool(const TConnectionRecord &)> &visit) const
{
    // Each row is read into a full record before the visitor sees it.
    runFiltered(*d, filter, dbschema::columnList(),
                [&](dbschema::RowReader &row) { return visit(dbschema::readRecord(row)); });
}

// An upper bound on the rows a filtered scan can visit. By period it is the exact count in range;
// otherwise it is the ID span, which counts gaps and ignores the user and connection filters (IDs
// 5 and 100 alone give 96). An empty table gives NULL, which is read as 0.
qint64 ConnectionDatabase::rowsBound(const RecordFilter &filter) const
{
    if (!d->db)
        return 0;
    try {
        if (filter.byPeriod) {
            Prepared st = d->use("SELECT count(*) FROM \"WirepennyDB\" WHERE \"Moment conectare\" "
                                 ">= ? AND \"Moment conectare\" < ?");
            st->bind(1, DayStartBound(filter.fromDay));
            st->bind(2, DayEndBound(filter.toDay));
            return st->executeStep() ? st->getColumn(0).getInt64() : 0;
        }
        // Each of these reads one end of the "ID" tree.
        Prepared st = d->use("SELECT (SELECT max(\"ID\") FROM \"WirepennyDB\") - "
                             "(SELECT min(\"ID\") FROM \"WirepennyDB\") + 1");
        return st->executeStep() ? st->getColumn(0).getInt64() : 0;
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
    }
    return 0;
}

QList<int> ConnectionDatabase::ids(const RecordFilter &filter) const
{
    QList<int> out;
    // Only the ID column is read, in ID order.
    runFiltered(*d, filter, "\"ID\"", [&out](dbschema::RowReader &row) {
        out.append(int(row.integer(0)));
        return true;
    });
    return out;
}

bool ConnectionDatabase::forEachListKey(const RecordFilter &filter,
                                        const std::function<void(const ListKey &)> &visit) const
{
    dbschema::ListKeySink sink;
    // While the scope lives, the sink is in effect. Each row's only column, the value wp_list_key
    // returns, is handed to sink.take, and a row for which take gives null is skipped. The result
    // is false only on a failure.
    const dbschema::ListKeyScope scope(sink);
    return runFiltered(*d, filter,
                       "wp_list_key(\"ID\", \"Moment conectare\", \"CostMC\", \"CostMA\", "
                       "\"Durata\", \"Trafic total\", \"Moneda calcul\", \"Moneda afisare\")",
                       [&](dbschema::RowReader &row) {
                           if (const ListKey *key = sink.take(row.integer(0)))
                               visit(*key);
                           return true;
                       });
}

void ConnectionDatabase::forEachValue(
    const RecordFilter &filter, int field,
    const std::function<void(int id, const QVariant &value)> &visit) const
{
    // A field index out of range visits nothing.
    if (field < 0 || field >= kFieldCount)
        return;
    const FieldDef &f = kConnectionFields[std::size_t(field)];
    runFiltered(*d, filter, std::string("\"ID\", \"") + f.name + "\"",
                [&](dbschema::RowReader &row) {
                    const int id = int(row.integer(0));
                    // Text stays text, both integer types come as a 64-bit integer, and doubles
                    // and date-times come as a double.
                    switch (f.type) {
                    case FieldType::Text:
                        visit(id, row.text(1));
                        break;
                    case FieldType::Int32:
                    case FieldType::Int64:
                        visit(id, row.integer(1));
                        break;
                    case FieldType::Double:
                    case FieldType::DateTime:
                        visit(id, row.real(1));
                        break;
                    }
                    return true;
                });
}

namespace {
// Adds the waiting records (and takes out the rows they replace) day by day.
void addPendingDays(QList<DayRow> &rows, const QList<std::pair<int, TConnectionRecord>> &changes,
                    TDateTime fromDay, TDateTime toDay, int excludeId)
{
    for (const auto &[sign, r] : changes) {
        if (excludeId > 0 && r.id == excludeId)
            continue;
        // The day whose bounds hold the moment (they sit half a millisecond before midnight).
        const TDateTime day = dt::dateOf(r.momentConectare + dt::kMillisecond / 2);
        if (day < dt::dateOf(fromDay) || day > dt::dateOf(toDay))
            continue;
        // rows stays sorted by day: the day is found by binary search, and a missing day is
        // inserted in its place.
        auto it = std::lower_bound(rows.begin(), rows.end(), day,
                                   [](const DayRow &row, TDateTime d) { return row.day < d; });
        if (it == rows.end() || it->day != day) {
            DayRow fresh;
            fresh.day = day;
            it = rows.insert(it, fresh);
        }
        // Counts and sums are signed, so an entry with a negative sign takes its record back out
        // of the day.
        it->count += sign;
        it->costMC += sign * r.costMC;
        it->costMA += sign * r.costMA;
        it->durata += sign * r.durata;
        it->traficTotal += sign * double(r.traficTotal);
        // firstId becomes the smallest positive ID that is added; entries with a negative sign
        // never change it.
        if (sign > 0 && r.id > 0 && (it->firstId == 0 || r.id < it->firstId))
            it->firstId = r.id;
    }
    // A day left with no records, or fewer than none, is dropped.
    rows.removeIf([](const DayRow &row) { return row.count <= 0; });
}
} // namespace

QList<DayRow> ConnectionDatabase::dayTotals(TDateTime fromDay, TDateTime toDay, int excludeId) const
{
    QList<DayRow> out;
    if (!d->db)
        return out;
    // One aggregate per day over the covering moment index: cheaper than grouping by a computed
    // day, which needs a sort.
    static const std::string sql =
        rangeSql("count(*), min(\"ID\"), total(\"CostMC\"), total(\"CostMA\"), total(\"Durata\"), "
                 "total(\"Trafic total\")");
    try {
        // One query per calendar day from fromDay through toDay, so a 31-day range runs 31
        // queries.
        for (TDateTime day = dt::dateOf(fromDay); day <= dt::dateOf(toDay); day += 1) {
            Prepared st = d->use(leavingOut(sql, excludeId));
            st->bind(1, DayStartBound(day));
            st->bind(2, DayEndBound(day));
            if (excludeId > 0)
                st->bind(3, int32_t(excludeId));
            // Days with no rows add nothing, so only days with records appear, in ascending order.
            if (!st->executeStep() || st->getColumn(0).getInt() == 0)
                continue;
            DayRow row;
            row.day = day;
            row.count = st->getColumn(0).getInt();
            row.firstId = st->getColumn(1).getInt();
            row.costMC = st->getColumn(2).getDouble();
            row.costMA = st->getColumn(3).getDouble();
            row.durata = st->getColumn(4).getDouble();
            row.traficTotal = st->getColumn(5).getDouble();
            out.append(row);
        }
    } catch (const std::exception &e) {
        // A failure keeps the days read so far, and the waiting records are still merged in.
        d->error = QString::fromUtf8(e.what());
    }
    if (!d->pending->isEmpty())
        addPendingDays(out, d->pendingChanges(excludeId < 0 ? -qint64(excludeId) : 0), fromDay,
                       toDay, excludeId);
    return out;
}

std::optional<RecordCurrencies> ConnectionDatabase::currenciesOf(int id) const
{
    if (!d->db)
        return std::nullopt;
    try {
        // Read straight from the table, so new content that waits for this row is not seen;
        // getText with an empty default turns NULL into empty text.
        Prepared st = d->use("SELECT \"Moneda calcul\", \"Moneda afisare\", \"ZecimaleMC\", "
                             "\"ZecimaleMA\" FROM \"WirepennyDB\" WHERE \"ID\" = ?");
        st->bind(1, int32_t(id));
        if (st->executeStep()) {
            RecordCurrencies c;
            c.monedaCalcul = QString::fromUtf8(st->getColumn(0).getText(""));
            c.monedaAfisare = QString::fromUtf8(st->getColumn(1).getText(""));
            c.zecimaleMC = MoneyDecimals(st->getColumn(2).getInt());
            c.zecimaleMA = MoneyDecimals(st->getColumn(3).getInt());
            return c;
        }
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}
