#pragma once

#include "database/connectionrecord.h"

#include <QList>
#include <QString>

// Records the table refused (a full disk, a file that became read-only, an I/O error), kept until
// the table takes them: in memory and in a small file beside the table, so that a restart loses
// none. Each waits in a numbered slot; a later write of the same connection replaces the slot's
// record instead of adding another, so a connection is counted once however often it was
// refused.
class PendingRecords {
public:
    struct Entry {
        qint64 slot = 0;
        // "ID" > 0: the new content of that table row; 0: a record the table does not hold yet.
        TConnectionRecord record;
    };

    // `file` is where the records wait on disk.
    explicit PendingRecords(const QString &file);

    const QString &fileName() const { return m_file; }
    // Reads the file (a missing one is no records). False when it exists but cannot be read as
    // ours; it is then left as it is and nothing is loaded from it.
    bool load();

    // Keeps `record` in `slot`, or in a new slot when `slot` is 0 or no longer waits; returns the
    // slot. The file is rewritten at once; whether that worked is saved().
    qint64 keep(const TConnectionRecord &record, qint64 slot);
    void remove(qint64 slot);
    const Entry *find(qint64 slot) const;

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // False when the last change could not be written to the file (it is then kept in memory
    // only, and written with the next change that can be).
    bool saved() const { return m_saved; }

    // Writes the file, or removes it when nothing waits. Owner-only, replaced atomically.
    bool save();

private:
    QString m_file;
    QList<Entry> m_entries;
    qint64 m_nextSlot = 1;
    bool m_saved = true;
};
