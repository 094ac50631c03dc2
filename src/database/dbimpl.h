#pragma once

// Internal to the connection database: the state behind ConnectionDatabase.

#include "database/connectiondb.h"
#include "database/dbschema.h"
#include "database/pendingrecords.h"

#include <future>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>

// A cached statement in use; reset when done so no read stays open on the connection.
class Prepared {
public:
    explicit Prepared(SQLite::Statement &st) : m_st(st) {}
    ~Prepared()
    {
        try {
            m_st.reset();
        } catch (const SQLite::Exception &) {
        }
    }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;
    SQLite::Statement *operator->() { return &m_st; }
    SQLite::Statement &operator*() { return m_st; }

private:
    SQLite::Statement &m_st;
};

struct ConnectionDatabase::Impl {
    QString file;
    std::unique_ptr<SQLite::Database> db;
    QString error;
    QString keptAside;
    std::map<std::string, std::unique_ptr<SQLite::Statement>> statements;
    std::future<bool> backgroundCheck;
    // Lets close() interrupt a check that is still running.
    struct CheckControl {
        std::mutex mutex;
        sqlite3 *handle = nullptr;
        bool cancelled = false;
    };
    std::shared_ptr<CheckControl> checkControl;
    // Records the table refused, waiting to be written.
    std::unique_ptr<PendingRecords> pending;
    // Slots written since the table was opened, with the rows they went to.
    std::map<qint64, int> writtenSlots;
    // Counts closes and restores, which the engine's own change counters do not see.
    quint64 generation = 0;

    // The prepared statement for `sql`, made once and reset for each use.
    SQLite::Statement &statement(const std::string &sql);
    Prepared use(const std::string &sql) { return Prepared(statement(sql)); }
    // The full integrity check on a connection of its own; damage it finds is marked for the
    // next open().
    void startBackgroundCheck();
    void finishBackgroundCheck(bool interrupt = true);
    QString repairMarker() const { return file + QStringLiteral(".needs-repair"); }
    void closeDb();

    // Writes one record in its own transaction and returns its "ID"; throws what the engine
    // throws. An "ID" > 0 updates that row, or inserts when it is gone. With `matchTimestamp`
    // a record without "ID" that is already in the table (same "Timestamp" and "Conexiune":
    // written just before the program was stopped) is updated instead of inserted again.
    int writeNow(const TConnectionRecord &record, bool matchTimestamp);
    // The row as the table holds it, without the waiting records.
    std::optional<TConnectionRecord> storedRecord(int id);
    // What the waiting records change in the table's figures: each waiting record counts +1,
    // the row it will replace -1. Empty (and free) when nothing waits.
    // The waiting records as changes to the stored rows (-1 takes out the row a record replaces,
    // +1 adds the record); the record waiting in skipSlot, if not 0, is left out.
    QList<std::pair<int, TConnectionRecord>> pendingChanges(qint64 skipSlot = 0);
};
