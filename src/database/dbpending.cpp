// Records the table refused wait beside it and are written with the next write that works.
#include "database/dbimpl.h"

#include <SQLiteCpp/Transaction.h>

namespace {
// A refused key is a fault of the record itself: keeping it would refuse it forever.
bool isWorthKeeping(const std::exception &e)
{
    // Anything that is not an engine error, such as a closed table, counts as worth keeping. For
    // engine errors the low byte is the primary code, so every extended constraint code is caught
    // too.
    const auto *engine = dynamic_cast<const SQLite::Exception *>(&e);
    return !engine || (engine->getErrorCode() & 0xff) != SQLITE_CONSTRAINT;
}
} // namespace

int ConnectionDatabase::Impl::writeNow(const TConnectionRecord &record, bool matchTimestamp)
{
    if (!db)
        throw std::runtime_error("the database is not open");
    // When anything below throws, the transaction is destroyed without commit and rolls back, so a
    // failed write leaves no partial row.
    SQLite::Transaction transaction(*db);
    int id = record.id;
    if (id <= 0 && matchTimestamp) {
        Prepared st = use("SELECT \"ID\" FROM \"WirepennyDB\" WHERE \"Timestamp\" = ? AND "
                          "\"Conexiune\" = ? ORDER BY \"ID\" DESC LIMIT 1");
        st->bind(1, record.timestamp);
        // Cut to 50 characters the way bindRecord stores it, or a longer name would never match
        // its stored row.
        st->bind(2, record.conexiune.left(50).toStdString());
        if (st->executeStep())
            id = st->getColumn(0).getInt();
    }
    if (id > 0) {
        Prepared st = use(dbschema::updateSql());
        dbschema::bindRecord(*st, record, false);
        st->bind(kFieldCount, int32_t(id));
        // No row changed means the row with that "ID" is gone; id becomes 0 so the record is
        // inserted under a new "ID".
        if (st->exec() == 0)
            id = 0;
    }
    if (id <= 0) {
        Prepared st = use(dbschema::insertSql(false));
        dbschema::bindRecord(*st, record, false);
        st->exec();
        id = int(db->getLastInsertRowid());
    }
    transaction.commit();
    return id;
}

std::optional<TConnectionRecord> ConnectionDatabase::Impl::storedRecord(int id)
{
    if (!db)
        return std::nullopt;
    try {
        Prepared st = use(std::string("SELECT ") + dbschema::columnList() +
                          " FROM \"WirepennyDB\" WHERE \"ID\" = ?");
        st->bind(1, int32_t(id));
        if (st->executeStep())
            return dbschema::readRecord(*st);
    } catch (const std::exception &e) {
        // A failed read is noted in error and then looks the same as a missing row.
        error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

QList<std::pair<int, TConnectionRecord>> ConnectionDatabase::Impl::pendingChanges(qint64 skipSlot)
{
    QList<std::pair<int, TConnectionRecord>> changes;
    if (!pending)
        return changes;
    for (const PendingRecords::Entry &e : pending->entries()) {
        if (skipSlot != 0 && e.slot == skipSlot)
            continue;
        // Example: with one entry updating row 7 and one new entry, this gives {-1, stored row 7},
        // {+1, update}, {+1, new}.
        if (e.record.id > 0) {
            if (const auto old = storedRecord(e.record.id))
                changes.append({-1, *old});
        }
        changes.append({+1, e.record});
    }
    return changes;
}

RecordStore ConnectionDatabase::store(const TConnectionRecord &record, qint64 slot)
{
    PendingRecords &waiting = *d->pending;
    if (slot != 0 && !waiting.find(slot)) {
        // Written meanwhile by another write: this one updates that row.
        const auto written = d->writtenSlots.find(slot);
        // A slot that has already been written and no longer waits: later content without an "ID"
        // updates that row instead of inserting a second one.
        if (written != d->writtenSlots.end() && record.id <= 0) {
            TConnectionRecord update = record;
            update.id = written->second;
            return store(update, 0);
        }
    }
    if (slot != 0 && waiting.find(slot)) {
        // Its earlier content still waits: the new one takes its place and they go together.
        waiting.keep(record, slot);
        // The replaced content is tried at once along with everything else waiting. If it goes
        // through, the row's "ID" is returned with slot 0.
        writePending();
        const auto written = d->writtenSlots.find(slot);
        if (written != d->writtenSlots.end())
            return {written->second, 0};
        const PendingRecords::Entry *e = waiting.find(slot);
        return {e ? e->record.id : 0, slot};
    }
    // Earlier refused records are written first, so records reach the table in the order they
    // came.
    if (!waiting.isEmpty())
        writePending();
    try {
        return {d->writeNow(record, false), 0};
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
        // A constraint failure is dropped: the empty result tells the caller nothing was written
        // or kept.
        if (!isWorthKeeping(e))
            return {};
    }
    // Kept to be written later, under the slot keep() returns.
    return {qMax(record.id, 0), waiting.keep(record, 0)};
}

int ConnectionDatabase::writePending()
{
    PendingRecords &waiting = *d->pending;
    while (!waiting.isEmpty()) {
        const PendingRecords::Entry e = waiting.entries().first();
        try {
            // Oldest first, matching by timestamp so a record written just before the program was
            // stopped is not inserted twice. The slot is mapped to its row so store() can still
            // find it.
            d->writtenSlots[e.slot] = d->writeNow(e.record, true);
        } catch (const std::exception &ex) {
            d->error = QString::fromUtf8(ex.what());
            // A failure worth keeping stops the loop and leaves this entry and every later one
            // waiting. A constraint failure falls through, and the entry is removed.
            if (isWorthKeeping(ex))
                break;
        }
        waiting.remove(e.slot);
    }
    return int(waiting.entries().size());
}

QList<TConnectionRecord> ConnectionDatabase::pendingRecords() const
{
    QList<TConnectionRecord> out;
    for (const PendingRecords::Entry &e : d->pending->entries())
        out.append(e.record);
    return out;
}

QString ConnectionDatabase::pendingFileName() const
{
    return d->pending->fileName();
}
