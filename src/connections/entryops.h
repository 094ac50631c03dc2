#pragma once

#include <QList>
#include <QString>

// Changes to the phone book that the connection windows make, through the dial-up service and
// kept in step with the connection list, its plan assignments and desktop launchers.

enum class EntryChange {
    Done,
    InvalidName, // the service refuses the name (malformed or taken)
    InUse,       // the entry is online or being dialed
    Refused,     // the service refused the change
    Unsupported, // the backend cannot do this at all
};

// Online or being dialed, by this program or another.
bool EntryInUse(const QString &name);

// Renames an entry. Its connection keeps its plan, saved at once so that no later Cancel loses
// it, and its desktop launcher, which moves to the new name.
EntryChange RenameEntry(const QString &oldName, const QString &newName);

// Deletes an entry; the list follows (its launcher removed, the "Connection lost" notice).
EntryChange DeleteEntry(const QString &name);

// One row of the connection manager: the connection, the plan to give it and whether it wants
// a desktop launcher.
struct TManagerConexiuniObj {
    QString name;
    QString plan;
    bool shortcut = false;
};

// The rows of the current connection list, in its order.
QList<TManagerConexiuniObj> ManagerRows();

// The manager's OK: every row's plan and launcher applied to the connection of that name (a
// row whose entry has gone meanwhile is skipped), the assignments saved, the display statistics
// and allowances recomputed. Returns the number of rows applied.
int ApplyManagerRows(const QList<TManagerConexiuniObj> &rows);
