#pragma once

// Internal to the connection database: schema, migrations and the record codec.

#include "database/connectionrecord.h"

#include <QByteArray>
#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <vector>

struct sqlite3_stmt;

namespace dbschema {

inline constexpr int kSchemaVersion = 1;

// What a database file holds, as far as this program is concerned.
enum class Shape {
    Empty,   // no tables: a new file
    Ours,    // the connection table with all its columns
    Foreign, // tables, but not ours (or ours without some columns)
    Newer,   // ours, written by a later schema version
};

// Opens a connection with the settings every connection of ours uses.
SQLite::Database openFile(const QString &file, int flags);
// WAL journal, full sync, and the case-insensitive prefix function of the list filter.
void configure(SQLite::Database &db);
Shape inspect(SQLite::Database &db);
int storedVersion(SQLite::Database &db);
// Brings the schema to kSchemaVersion in one transaction; throws (and rolls back) on failure.
void migrate(SQLite::Database &db);

// Integrity check: empty when the file is sound, otherwise the engine's first complaint.
QString checkIntegrity(SQLite::Database &db, bool quick);

// "ID", "User", ... each in double quotes, comma separated, in table order.
const char *columnList();
// INSERT of every column but "ID" (withId false) or of all 30.
std::string insertSql(bool withId);
// UPDATE of every column but "ID" of the row whose "ID" is the last parameter.
std::string updateSql();
// Binds the record's fields from parameter `first` on; "ID" only when withId.
void bindRecord(SQLite::Statement &st, const TConnectionRecord &r, bool withId);
// The current row of a statement read straight from the engine, for scans over many rows: no
// wrapper object per value, and a text equal to one its column held in the last few rows is
// shared instead of decoded again (users, connections, plans and currencies repeat).
class RowReader {
public:
    explicit RowReader(sqlite3_stmt *st) : m_st(st) {}
    bool isNumber(int column) const;
    bool isBlob(int column) const;
    double real(int column) const;    // 0 when not a number
    qint64 integer(int column) const; // 0 when not a number
    QString text(int column);         // empty for a blob or null
    // The same into `into`, which is left alone when it already shares the text: a scan whose
    // rows repeat a text then does no work on it.
    void text(int column, QString &into);

private:
    struct LastText {
        QByteArray bytes;
        QString text;
    };
    static constexpr int kRemembered = 4; // texts per column
    struct Column {
        LastText texts[kRemembered];
        int next = 0; // the one to replace
    };
    sqlite3_stmt *m_st;
    std::vector<Column> m_columns;
};

// A query over many rows on a statement of its own, read through RowReader. Failures throw
// SQLite::Exception with the engine's code, as the wrapper's statements do.
class Scan {
public:
    Scan(SQLite::Database &db, const std::string &sql);
    ~Scan();
    Scan(const Scan &) = delete;
    Scan &operator=(const Scan &) = delete;
    void bind(int index, double value);
    void bind(int index, qint64 value);
    void bind(int index, const QString &text);
    bool step(); // false at the end
    RowReader &row() { return m_row; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
    RowReader m_row{nullptr};
};

// Reads the 30 columns of columnList() from column `first` on; null or unreadable gives 0/"".
TConnectionRecord readRecord(SQLite::Statement &st, int first = 0);
TConnectionRecord readRecord(RowReader &row, int first = 0);

// True for the engine's codes that mean a damaged or foreign file.
bool isDamage(int errorCode);

} // namespace dbschema
