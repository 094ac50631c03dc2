#pragma once

// Internal to the connection database: schema, migrations and the record codec.

#include "database/connectionrecord.h"

#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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
// Reads the 30 columns of columnList() from column `first` on; null or unreadable gives 0/"".
TConnectionRecord readRecord(SQLite::Statement &st, int first = 0);

// True for the engine's codes that mean a damaged or foreign file.
bool isDamage(int errorCode);

} // namespace dbschema
