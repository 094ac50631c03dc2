#pragma once

#include "database/connectionrecord.h"
#include "database/listtotals.h"

#include <QList>
#include <QString>

class ConnectionDatabase;

// The plan a recalculation prices with: a plan of the plan folder by name, a plan file by path
// (previews only), or neither: each record's own plan.
struct RecalcPlan {
    QString name;
    QString file;
    bool own() const { return name.isEmpty() && file.isEmpty(); }
};

// What a recalculation changes in a record.
struct RecalcFigures {
    int id = 0;
    int impulsuri = 0;
    double costMC = 0;
    double costMA = 0;
    QString monedaCalcul;
    QString monedaAfisare;
};

struct RecalcRow {
    RecalcFigures before;
    RecalcFigures after;
    bool trafficPlan = false;
    double free = 0; // included time (seconds) or kilobytes still free when the record began
};

struct RecalcResult {
    bool ok = false;
    QString failedPlan;    // the plan that could not be loaded; nothing was changed
    QString error;         // the table's complaint when the write failed; nothing was changed
    QList<RecalcRow> rows; // in the order of the ids given
    QList<int> skipped;    // ids not found, or the record still being written while online
    ListTotals before;
    ListTotals after;
};

// Prices the records again with a plan, in the order given. Every plan needed is loaded first;
// when one cannot be, nothing changes. What was included at each record's start counts the
// records of the whole table that began in its invoicing period before it. `write` false is a
// preview; otherwise every record is rewritten in one transaction. `liveId` (the record of the
// connection online now) is skipped.
RecalcResult RecalculateSelected(ConnectionDatabase &db, const QList<int> &ids,
                                 const RecalcPlan &plan, int invoicingDay, bool write,
                                 int liveId = -1);

// Deletes the records, skipping `liveId`; returns the ids that were deleted.
QList<int> DeleteRecords(ConnectionDatabase &db, const QList<int> &ids, int liveId = -1);
