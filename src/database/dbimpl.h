#pragma once

// Internal to the connection database: the state behind ConnectionDatabase.

#include "database/connectiondb.h"
#include "database/dbschema.h"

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

    // The prepared statement for `sql`, made once and reset for each use.
    SQLite::Statement &statement(const std::string &sql);
    Prepared use(const std::string &sql) { return Prepared(statement(sql)); }
    // The full integrity check on a connection of its own; damage it finds is marked for the
    // next open().
    void startBackgroundCheck();
    void finishBackgroundCheck(bool interrupt = true);
    QString repairMarker() const { return file + QStringLiteral(".needs-repair"); }
    void closeDb();
};
