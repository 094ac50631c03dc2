/*
 * Keeps connection records the table could not take, in memory and in a JSON file, each under a
 * numbered slot. load rebuilds the list from the file and sets the next free slot above the
 * highest one read. keep and remove change the list and then rewrite the whole file through save,
 * which deletes the file once nothing waits. forEachField is the one column list that both
 * directions use: Writer turns each member into a JSON value and Reader reads it back, so a column
 * added there is written and read alike.
 */
#include "database/pendingrecords.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <sys/stat.h>

// The file is JSON: {"records": [{"slot": n, "ID": ..., "User": ..., ...}, ...]}, one object per
// record with the table's column names. 64-bit numbers are written as text so no digit is lost.

namespace {

const QLatin1String kRecords("records");
const QLatin1String kSlot("slot");

// Calls f(column name, member) for every column of the record, in table order.
template <typename Record, typename F> void forEachField(Record &r, F &&f)
{
    // These names are also the JSON keys, so renaming one makes files written earlier unreadable:
    // Reader finds no value under the new name and load fails.
    f("ID", r.id);
    f("User", r.user);
    f("Conexiune", r.conexiune);
    f("Viteza conectare", r.vitezaConectare);
    f("Moment conectare", r.momentConectare);
    f("Moment deconectare", r.momentDeconectare);
    f("Durata", r.durata);
    f("Fisier tarif", r.fisierTarif);
    f("Impulsuri", r.impulsuri);
    f("CostMC", r.costMC);
    f("CostMA", r.costMA);
    f("Moneda calcul", r.monedaCalcul);
    f("Moneda afisare", r.monedaAfisare);
    f("ZecimaleMC", r.zecimaleMC);
    f("ZecimaleMA", r.zecimaleMA);
    f("Viteza medie", r.vitezaMedie);
    f("Viteza maxima", r.vitezaMaxima);
    f("Viteza medie send", r.vitezaMedieSend);
    f("Viteza maxima send", r.vitezaMaximaSend);
    f("Viteza medie receive", r.vitezaMedieReceive);
    f("Viteza maxima receive", r.vitezaMaximaReceive);
    f("Bytes primiti", r.bytesPrimiti);
    f("Bytes transmisi", r.bytesTransmisi);
    f("Trafic total", r.traficTotal);
    f("IP client", r.ipClient);
    f("IP server", r.ipServer);
    f("Motiv deconectare", r.motivDeconectare);
    f("Comentarii", r.comentarii);
    f("Tag", r.tag);
    f("Timestamp", r.timestamp);
}

struct Writer {
    QJsonObject &o;
    void operator()(const char *name, const QString &v) { o.insert(QLatin1String(name), v); }
    void operator()(const char *name, int v) { o.insert(QLatin1String(name), v); }
    // A double holds integers exactly only up to 2^53, so a qint64 is written as decimal text;
    // 9007199254740993 stays that instead of becoming 9007199254740992.
    void operator()(const char *name, qint64 v)
    {
        o.insert(QLatin1String(name), QString::number(v));
    }
    void operator()(const char *name, double v) { o.insert(QLatin1String(name), v); }
};

struct Reader {
    const QJsonObject &o;
    bool ok = true;
    void operator()(const char *name, QString &v)
    {
        const QJsonValue j = o.value(QLatin1String(name));
        ok = ok && j.isString();
        v = j.toString();
    }
    void operator()(const char *name, int &v)
    {
        const QJsonValue j = o.value(QLatin1String(name));
        const double d = j.toDouble();
        // Only a JSON number inside the int range passes; 3e9 or a string leaves ok false and v 0
        // instead of an out-of-range conversion.
        ok = ok && j.isDouble() && d >= -2147483648.0 && d <= 2147483647.0;
        v = ok ? int(d) : 0;
    }
    void operator()(const char *name, qint64 &v)
    {
        bool good = false;
        // A missing key, or a value written as a JSON number rather than text, gives toLongLong
        // nothing it can parse, so good stays false.
        v = o.value(QLatin1String(name)).toString().toLongLong(&good);
        ok = ok && good;
    }
    void operator()(const char *name, double &v)
    {
        const QJsonValue j = o.value(QLatin1String(name));
        ok = ok && j.isDouble();
        v = j.toDouble();
    }
};

} // namespace

PendingRecords::PendingRecords(const QString &file) : m_file(file) {}

bool PendingRecords::load()
{
    // Reset first, so a failed load leaves no waiting records instead of a mix of old and new
    // ones.
    m_entries.clear();
    m_nextSlot = 1;
    m_saved = true;
    QFile f(m_file);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // At most 16 MiB is read; a longer file is cut off, does not parse, and load returns false.
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(16 * 1024 * 1024));
    if (!doc.isObject())
        return false;
    // Entries reach m_entries only after every record has been read, so one bad record means none
    // are loaded.
    QList<Entry> entries;
    for (const QJsonValue &v : doc.object().value(kRecords).toArray()) {
        const QJsonObject o = v.toObject();
        Entry e;
        Reader reader{o};
        forEachField(e.record, reader);
        // A missing or non-numeric slot reads as 0 and fails the range check below.
        const double slot = o.value(kSlot).toDouble();
        if (!reader.ok || !(slot >= 1 && slot < 1e15))
            return false;
        e.slot = qint64(slot);
        // Slots read as 3, 7 and 5 leave m_nextSlot at 8, so a new slot never reuses one that
        // still waits.
        m_nextSlot = qMax(m_nextSlot, e.slot + 1);
        entries.append(e);
    }
    m_entries = entries;
    return true;
}

qint64 PendingRecords::keep(const TConnectionRecord &record, qint64 slot)
{
    // Slot 0 matches no entry, so keep(record, 0) always adds a new slot.
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [slot](const Entry &e) { return slot != 0 && e.slot == slot; });
    if (it == m_entries.end()) {
        // The slot is taken before the increment: with m_nextSlot 4 the record goes to slot 4 and
        // the next new one to 5.
        m_entries.append({m_nextSlot++, record});
        it = m_entries.end() - 1;
    } else {
        // A record waiting to be inserted keeps waiting as an insert; one that updates a row
        // keeps its row.
        const int id = it->record.id;
        it->record = record;
        if (id > 0)
            it->record.id = id;
    }
    const qint64 kept = it->slot;
    save();
    return kept;
}

void PendingRecords::remove(qint64 slot)
{
    const auto before = m_entries.size();
    // Removing a slot that does not wait leaves the file untouched.
    m_entries.removeIf([slot](const Entry &e) { return e.slot == slot; });
    if (m_entries.size() != before)
        save();
}

const PendingRecords::Entry *PendingRecords::find(qint64 slot) const
{
    for (const Entry &e : m_entries) {
        if (e.slot == slot)
            return &e;
    }
    return nullptr;
}

bool PendingRecords::save()
{
    if (m_entries.isEmpty()) {
        // m_saved is true when the file is gone or was never there.
        m_saved = !QFile::exists(m_file) || QFile::remove(m_file);
        return m_saved;
    }
    QJsonArray list;
    for (const Entry &e : m_entries) {
        QJsonObject o;
        o.insert(kSlot, double(e.slot));
        TConnectionRecord r = e.record;
        Writer writer{o};
        forEachField(r, writer);
        list.append(o);
    }
    QJsonObject root;
    root.insert(kRecords, list);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // QSaveFile writes to a temporary file and replaces m_file only on commit, so the file is
    // never seen half written.
    QSaveFile f(m_file);
    m_saved = f.open(QIODevice::WriteOnly);
    if (m_saved) {
        // Connection records are the user's own business.
        ::fchmod(f.handle(), S_IRUSR | S_IWUSR);
        // A full disk shows at the flush; the old file then stays as it was.
        m_saved = f.write(bytes) == bytes.size() && f.flush();
        if (m_saved)
            m_saved = f.commit();
        else
            f.cancelWriting();
    }
    return m_saved;
}
