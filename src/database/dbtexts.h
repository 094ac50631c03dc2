#pragma once

#include <QString>

// Messages of the connection database, by identifier, in the active language.
QString DbText(const char *id);

// The warning for a record the table refused and that waits to be written: it names the
// connection and the engine's reason.
QString RecordKeptText(const QString &connection, const QString &reason);
// The line added to the repair warning: how many records were kept and where the damaged file
// lies.
QString RecordsSalvagedText(int count, const QString &keptAside);
