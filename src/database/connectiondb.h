#pragma once

#include "database/connectionrecord.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// How opening the connection table ended.
enum class DbOpenResult {
    Opened,   // sound, or created empty
    Repaired, // damaged; every readable record was saved into a fresh table
    Depleted, // damaged beyond repair; an empty table replaced it (the old file kept aside)
    Failed,   // the table stays closed; the program cannot go on
};

// Where a record handed to ConnectionDatabase::store() ended up.
struct RecordStore {
    int id = 0;             // its row in the table (for a waiting record: the row it will update)
    qint64 pendingSlot = 0; // not 0 while it waits to be written
    bool written() const { return id > 0 && pendingSlot == 0; }
};

// The list filter of the database window. Text conditions are case-insensitive prefixes.
struct RecordFilter {
    QString user;
    QString connection;
    bool byPeriod = false;
    TDateTime fromDay = 0; // from the start of this day
    TDateTime toDay = 0;   // to the end of this day (23:59:59.999)
};

// The totals of the records that started on one day.
struct DayRow {
    TDateTime day = 0;
    int count = 0;
    int firstId = 0; // the lowest "ID" of the day
    double costMC = 0;
    double costMA = 0;
    TDateTime durata = 0;
    double traficTotal = 0; // bytes
};

// What the database list keeps of one record for sorting and totals.
struct ListKey {
    int id = 0;
    TDateTime moment = 0;
    double costMC = 0;
    double costMA = 0;
    TDateTime durata = 0;
    qint64 traffic = 0;
    // Rows that repeat a code share the same string data (the list tells them apart by it).
    QString currencyMC;
    QString currencyMA;
};

// Currencies and decimals as one record stored them.
struct RecordCurrencies {
    QString monedaCalcul;
    QString monedaAfisare;
    int zecimaleMC = 0;
    int zecimaleMA = 0;
};

// The table "WirepennyDB" of every metered connection, in an SQLite file. One object is shared by
// the database window, the statistics, the record writer and the cost engine. Errors of the
// engine are caught here: the operation returns its failure value and lastError() tells why.
class ConnectionDatabase {
public:
    // An empty name means Paths::databaseFile().
    explicit ConnectionDatabase(const QString &file = QString());
    ~ConnectionDatabase();
    ConnectionDatabase(const ConnectionDatabase &) = delete;
    ConnectionDatabase &operator=(const ConnectionDatabase &) = delete;

    // Creates, checks, repairs and opens the table, telling the user about damage with message
    // boxes. After Failed the table is closed and the caller ends the program.
    DbOpenResult open();
    // Opens a table that exists, for tools: never creates, repairs or asks anything. False with
    // lastError() when the file is missing, damaged, foreign or newer; an older schema gets only
    // its index updates.
    bool openExisting();
    void close();
    bool isOpen() const;
    QString fileName() const;
    QString lastError() const;
    // Where the last damaged file was moved to; empty when none was.
    QString keptAsideFile() const;

    // Equal stamps mean the table holds what it held: any write through this object, a commit
    // by another connection (the record writer of another program, a tool), a restore, a close
    // or a reopen gives another one.
    struct ChangeStamp {
        quint64 generation = 0;
        qint64 ownChanges = -1;
        qint64 dataVersion = -1;
        bool operator==(const ChangeStamp &) const = default;
    };
    ChangeStamp changeStamp() const;

    // Each write is one durable transaction.
    int insert(const TConnectionRecord &record);  // the new "ID"; 0 on failure
    bool update(const TConnectionRecord &record); // the record whose "ID" is record.id
    // Many new records in one transaction (imports, generated tables): all or none.
    bool insertAll(const QList<TConnectionRecord> &records);
    bool remove(int id);
    // Several records rewritten in one transaction: all or none.
    bool updateAll(const QList<TConnectionRecord> &records);
    // Deletes each "ID" on its own; returns those that were deleted.
    QList<int> removeAll(const QList<int> &ids);
    std::optional<TConnectionRecord> locate(int id) const;
    // The records of these ids as locate() reads them, in the order given (none where an id is
    // not found). Ids that lie close together are read in one pass, not looked up one by one.
    QList<std::optional<TConnectionRecord>> locateAll(const QList<int> &ids) const;
    int idOfTimestamp(TDateTime timestamp) const; // the newest such record; 0 when none
    // The newest record of a connection (exact entry name).
    std::optional<TConnectionRecord> newestOf(const QString &connection) const;
    int count() const;
    // The earliest "Moment conectare" of the table; 0 when it holds none.
    TDateTime firstMoment() const;

    // The record writer's write: a new row (record.id 0) or the row record.id (a new row when
    // that one is gone). Records that wait are written first. When the table refuses the write
    // (full disk, read-only file, I/O error) the record is kept in `slot` (0: a new slot), in
    // memory and in a file beside the table, and written by a later store() or the next open();
    // lastError() tells why. Until then it counts in the period sums, the day totals and locate().
    RecordStore store(const TConnectionRecord &record, qint64 slot = 0);
    // Writes the waiting records now; returns how many still wait.
    int writePending();
    QList<TConnectionRecord> pendingRecords() const;
    QString pendingFileName() const;

    // Period sums over the records whose "Moment conectare" lies from the start of fromDay to the
    // end of toDay; values that are not numbers count as 0. The record excludeId is left out
    // (the one an online connection keeps up to date, which it counts itself): its "ID" when
    // > 0, minus the slot it waits in when < 0 (not written yet), 0 for none.
    double SumCostMA(TDateTime fromDay, TDateTime toDay, int excludeId = 0) const;
    double SumDuration(TDateTime fromDay, TDateTime toDay, int excludeId = 0) const;
    qint64 SumTraffic(TDateTime fromDay, TDateTime toDay, int excludeId = 0) const;
    double SumPositiveDuration(TDateTime fromDay, TDateTime toDay, int excludeId = 0) const;
    // The same over the records that started from the start of fromDay up to, not including,
    // the moment `before` (to the millisecond): what was used before a connection began.
    double SumPositiveDurationBefore(TDateTime fromDay, TDateTime before) const;
    qint64 SumTrafficBefore(TDateTime fromDay, TDateTime before) const;
    // What each of those records used, for many bounded sums over one period at once: its
    // moment, its positive "Durata" and its traffic, in no particular order.
    void forEachUsage(TDateTime fromDay, TDateTime before,
                      const std::function<void(TDateTime moment, double positiveDuration,
                                               qint64 traffic)> &visit) const;

    // Records in insertion order.
    QList<TConnectionRecord> records(const RecordFilter &filter) const;
    // The same one by one, without holding them all; the visitor returns false to stop.
    void forEachRecord(const RecordFilter &filter,
                       const std::function<bool(const TConnectionRecord &)> &visit) const;
    // At least as many rows as the filter lets through, found without reading them: the rows
    // of its period by the moment index, else the span of "ID"s. For making room before a scan.
    qint64 rowsBound(const RecordFilter &filter) const;
    // The "ID"s of the same records, read from nothing else.
    QList<int> ids(const RecordFilter &filter) const;
    // The list's keys of the same records, and one field (index into kConnectionFields) of
    // them by "ID": text as QString, integers as qint64, the rest as double.
    // False when the engine failed on the way (lastError() tells why): not every row was seen.
    bool forEachListKey(const RecordFilter &filter,
                        const std::function<void(const ListKey &)> &visit) const;
    void forEachValue(const RecordFilter &filter, int field,
                      const std::function<void(int id, const QVariant &value)> &visit) const;
    // Per-day totals of the period, one row for each day with records, in date order; the
    // record excludeId (as for the sums) left out.
    QList<DayRow> dayTotals(TDateTime fromDay, TDateTime toDay, int excludeId = 0) const;
    std::optional<RecordCurrencies> currenciesOf(int id) const;

    // One compressed file holding the table; the result is told with a message box.
    bool backup(const QString &file);
    // Checks the file first; a bad or foreign file leaves the current table as it was.
    bool restore(const QString &file);

    // The full integrity check runs after open() in the background; this waits for it and tells
    // whether it found damage (the next open() repairs it).
    bool backgroundCheckFoundDamage();

    struct Impl; // internal state, defined in dbimpl.h

private:
    std::unique_ptr<Impl> d;
};

// The process-wide table, owned by whoever opened it (the database window); null until then.
void SetSharedDatabase(ConnectionDatabase *database);
ConnectionDatabase *SharedDatabase();

// The moments that bound a day for the period queries: the start of the day and the first
// moment after 23:59:59.999 (both taken to the millisecond).
TDateTime DayStartBound(TDateTime day);
TDateTime DayEndBound(TDateTime day);
// The bound below which a moment lies "before" another: half a millisecond below it, so a record
// that started at the same millisecond is not before it.
TDateTime BeforeBound(TDateTime moment);
