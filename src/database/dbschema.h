#pragma once

// Internal to the connection database: schema, migrations and the record codec.

#include "database/connectiondb.h"
#include "database/connectionrecord.h"

#include <QByteArray>
#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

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
// The texts one column gave in the last few rows: a text equal to one of them is shared instead
// of decoded again (users, connections, plans and currencies repeat).
class TextCache {
public:
    // Empty for a blob or null. `into` is left alone when it already shares the text, so a scan
    // whose rows repeat a text does no work on it.
    void read(sqlite3_value *value, QString &into);

private:
    struct LastText {
        QByteArray bytes;
        QString text;
    };
    static constexpr int kRemembered = 4;
    LastText m_texts[kRemembered];
    int m_next = 0; // the one to replace
};

// The current row of a statement read straight from the engine, for scans over many rows: no
// wrapper object per value, and texts shared through a TextCache per column.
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
    sqlite3_stmt *m_st;
    std::vector<TextCache> m_columns;
};

// The list's keys, handed over by the function wp_list_key("ID", "Moment conectare", "CostMC",
// "CostMA", "Durata", "Trafic total", "Moneda calcul", "Moneda afisare") of a scan: one call per
// row takes all its values at once, where reading them from the statement one by one costs the
// engine a fifth more. The function returns the row's number here; the engine may make the
// rows before putting them in order (a sort by "ID" after the moment index), so the scan takes
// each row by the number its result column holds.
class ListKeySink {
public:
    // The key for the next row, and its number.
    ListKey &next(qint64 &number);
    // The row of that number; null when there is none.
    const ListKey *take(qint64 number);
    TextCache currencyMC;
    TextCache currencyMA;

private:
    std::vector<ListKey> m_keys;
    qint64 m_first = 0;   // the number of m_keys[0]
    bool m_spent = false; // m_keys[0], the only one, was taken: the next row may write over it
};

// While it lives, wp_list_key of this thread's connections writes into `sink` (a connection
// serves one thread).
class ListKeyScope {
public:
    explicit ListKeyScope(ListKeySink &sink);
    ~ListKeyScope();
    ListKeyScope(const ListKeyScope &) = delete;
    ListKeyScope &operator=(const ListKeyScope &) = delete;

private:
    ListKeySink *m_previous;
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
