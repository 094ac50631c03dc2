/*
 * Serves the database window's list of connection records as a Qt table model. Each record gets
 * one compact Row (id, moment, costs, duration, traffic and two indexes into a per-read table of
 * currency codes), filled by read() through forEachListKey. Full records are fetched only for
 * cells on screen, in pages of kPageSize rows, and a few pages are kept in a least-recently-used
 * cache. reload() keeps the rows when the filter and the change stamp are unchanged, and reads
 * them otherwise. sort() reorders rows by a key from the Row or from values streamed by the
 * database, and remaps persistent indexes. removeIds() and refreshIds() edit rows in place and
 * clear m_loaded, so the next reload reads again.
 */
#include "database/connectionlistmodel.h"

#include "database/listcolumns.h"

#include <QCollator>
#include <QSet>
#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace {
// The most pages of full records cachedRecord() holds; loading one more drops the page used
// longest ago.
constexpr int kMaxPages = 16;

Qt::Alignment alignmentOf(int column)
{
    // Column -1 is the leading row-number column, which has no entry in DatabaseColumns().
    if (column < 0)
        return Qt::AlignRight | Qt::AlignVCenter;
    switch (DatabaseColumns()[std::size_t(column)].align) {
    case ColumnAlign::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case ColumnAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlign::Center:
        break;
    }
    return Qt::AlignCenter;
}

// The stored field a list column is read from.
int fieldOf(int column)
{
    // "Cost" reads CostMC and "Tarif" reads "Fisier tarif"; any other option is taken as the field
    // name itself. -1 means no stored field matches, and sort() then only handles the column if it
    // has its own key in Row.
    const QByteArray option = DatabaseColumns()[std::size_t(column)].option;
    const QByteArray name = option == "Cost"    ? QByteArray("CostMC")
                            : option == "Tarif" ? QByteArray("Fisier tarif")
                                                : option;
    for (int i = 0; i < kFieldCount; ++i) {
        if (name == kConnectionFields[std::size_t(i)].name)
            return i;
    }
    return -1;
}
} // namespace

ConnectionListModel::ConnectionListModel(QObject *parent) : QAbstractTableModel(parent)
{
}

// The model is not reset here: clearing m_loaded only makes the next reload() read instead of
// keeping the rows.
void ConnectionListModel::setDatabase(const ConnectionDatabase *database)
{
    m_db = database;
    m_loaded = false;
}

// Section 0 of the view is the row number, and section n shows DatabaseColumns()[columns[n-1]].
void ConnectionListModel::setColumns(const QList<int> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// Slot 0 caches the last cost currency code and slot 1 the last display one. Rows that repeat a
// code share its string data, so comparing data pointers finds a repeat without comparing
// characters. The non-empty table check makes sure a cached index still refers to an entry of the
// current table.
quint16 ConnectionListModel::currencyIndex(const QString &code, int slot)
{
    QString &last = m_lastCurrency[slot];
    if (code.constData() == last.constData() && code.size() == last.size() &&
        code.isNull() == last.isNull() && !m_currencies.isEmpty())
        return m_lastCurrencyIndex[slot];
    last = code;
    m_lastCurrencyIndex[slot] = findCurrency(code);
    return m_lastCurrencyIndex[slot];
}

// Returns a code's position in m_currencies, appending the code if it is new. The first eight
// entries are compared directly, and the rest are found through m_currencyIndex, which holds every
// appended code.
quint16 ConnectionListModel::findCurrency(const QString &code)
{
    // A table holds a handful of codes: comparing them is cheaper than hashing each row's.
    constexpr qsizetype kFew = 8;
    for (qsizetype i = 0; i < qMin(kFew, m_currencies.size()); ++i) {
        if (m_currencies[i] == code)
            return quint16(i);
    }
    const auto it = m_currencyIndex.constFind(code);
    if (it != m_currencyIndex.cend())
        return *it;
    // Indexes fit 16 bits. Once 65535 codes are stored, each further new code gets 0xffff and is
    // not stored, so m_currencies.value(0xffff) yields an empty string and addToTotals never
    // matches rows by that index.
    const quint16 index = quint16(qMin<qsizetype>(m_currencies.size(), 0xffff));
    if (m_currencies.size() < 0xffff) {
        m_currencies.append(code);
        m_currencyIndex.insert(code, index);
    }
    return index;
}

ConnectionListModel::Row ConnectionListModel::makeRow(const ListKey &k)
{
    Row r{};
    r.id = k.id;
    r.currencyMC = currencyIndex(k.currencyMC, 0);
    r.currencyMA = currencyIndex(k.currencyMA, 1);
    r.moment = k.moment;
    r.costMC = k.costMC;
    r.costMA = k.costMA;
    r.durata = k.durata;
    r.traffic = k.traffic;
    return r;
}

// Builds a Row from a full record by way of a ListKey, so it goes through the same currency
// indexing as the rows that read() makes.
ConnectionListModel::Row ConnectionListModel::rowOf(const TConnectionRecord &r)
{
    ListKey k;
    k.id = r.id;
    k.moment = r.momentConectare;
    k.costMC = r.costMC;
    k.costMA = r.costMA;
    k.durata = r.durata;
    k.traffic = r.traficTotal;
    k.currencyMC = r.monedaCalcul;
    k.currencyMA = r.monedaAfisare;
    return makeRow(k);
}

void ConnectionListModel::reload(const RecordFilter &filter)
{
    beginResetModel();
    // Period bounds only matter when byPeriod is set. Two unfiltered-by-period filters with
    // different dates count as the same.
    const bool sameFilter =
        filter.user == m_filter.user && filter.connection == m_filter.connection &&
        filter.byPeriod == m_filter.byPeriod &&
        (!filter.byPeriod ||
         (filter.fromDay == m_filter.fromDay && filter.toDay == m_filter.toDay));
    // Rows are kept only if the last read was complete, the database is set, the filter is
    // unchanged and no write or outside commit has changed the change stamp.
    const bool keep = m_db && m_loaded && sameFilter && m_db->changeStamp() == m_stamp;
    m_filter = filter;
    // Every reload clears the sort, so the view starts unsorted.
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    // Cached pages are indexed by row position, which the resort below or a fresh read can change.
    dropPages();
    if (keep) {
        // Back to insertion order, which is "ID" order.
        const auto idLess = [](const Row &a, const Row &b) { return a.id < b.id; };
        // m_inReadOrder is cleared only by sort(), so a list that was never sorted skips the check
        // entirely.
        if (!m_inReadOrder && !std::is_sorted(m_rows.begin(), m_rows.end(), idLess))
            std::sort(m_rows.begin(), m_rows.end(), idLess);
        m_inReadOrder = true;
    } else {
        read();
    }
    endResetModel();
}

void ConnectionListModel::read()
{
    // The currency table is rebuilt from scratch, so indexes restart at 0 and the per-slot caches
    // must be emptied with it.
    m_rows.clear();
    m_currencies.clear();
    m_currencyIndex.clear();
    m_lastCurrency[0] = m_lastCurrency[1] = QString();
    m_readTotals.reset();
    m_inReadOrder = true;
    m_loaded = false;
    if (!m_db)
        return;
    // Taken before reading: a change that comes during the read makes the next reload read.
    m_stamp = m_db->changeStamp();
    // Room for every row at once: growing a vector of a million rows copies it again and again.
    const qint64 bound = qMin<qint64>(m_db->rowsBound(m_filter), std::numeric_limits<int>::max());
    if (bound > qint64(m_rows.capacity()))
        m_rows.reserve(std::size_t(bound));
    ListTotals totals;
    const Row *first = nullptr;
    // The address of the first row is fixed up after each push, because push_back may reallocate.
    // It stays null until addToTotals() sets it on the first row.
    const bool whole = m_db->forEachListKey(m_filter, [&](const ListKey &k) {
        m_rows.push_back(makeRow(k));
        // Taken again: the vector may have moved if it grew past the bound.
        if (first)
            first = &m_rows.front();
        addToTotals(totals, m_rows.back(), first);
    });
    // What was made room for and not used (rows of other users, deleted "ID"s) is given back.
    if (m_rows.capacity() - m_rows.size() > m_rows.size() / 4 + std::size_t(kPageSize))
        m_rows.shrink_to_fit();
    m_readTotals = totals;
    // A read the engine broke off is not kept: the next reload tries again.
    m_loaded = whole;
}

int ConnectionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ConnectionListModel::columnCount(const QModelIndex &parent) const
{
    // The extra column is the row number at section 0.
    return parent.isValid() ? 0 : int(m_columns.size()) + 1;
}

// Const because the page cache is a cache: it is cleared from const members such as
// cachedRecord().
void ConnectionListModel::dropPages() const
{
    m_pages.clear();
    m_pageUse.clear();
}

// Returns the full record of a row, loading the whole page that contains it on a miss. Each record
// of the page is fetched with locate(), and a record deleted meanwhile leaves a default
// TConnectionRecord in its place, not a null. The pointer refers into the cached page.
const TConnectionRecord *ConnectionListModel::cachedRecord(int row) const
{
    if (!m_db || row < 0 || row >= int(m_rows.size()))
        return nullptr;
    const int page = row / kPageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        std::vector<TConnectionRecord> records;
        const int first = page * kPageSize;
        const int last = qMin(int(m_rows.size()), first + kPageSize);
        records.reserve(std::size_t(last - first));
        for (int i = first; i < last; ++i) {
            auto r = m_db->locate(m_rows[std::size_t(i)].id);
            records.push_back(r ? *r : TConnectionRecord{});
        }
        // m_pageUse runs from least to most recently used, so its front is the page to evict.
        if (m_pages.size() >= kMaxPages && !m_pageUse.isEmpty())
            m_pages.remove(m_pageUse.takeFirst());
        it = m_pages.insert(page, std::move(records));
    }
    // Moves the page to the back of the use list, marking it as most recently used.
    m_pageUse.removeOne(page);
    m_pageUse.append(page);
    return &(*it)[std::size_t(row - page * kPageSize)];
}

QVariant ConnectionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    // Maps the view column to a DatabaseColumns index: -1 for the row-number column, and -2 for a
    // section past m_columns, which yields no data.
    const int column = index.column() == 0 ? -1 : m_columns.value(index.column() - 1, -2);
    if (column == -2)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The row number is 1-based and follows the current sort, not the record "ID".
        if (column < 0)
            return index.row() + 1;
        if (const TConnectionRecord *r = cachedRecord(index.row()))
            return ColumnCellText(column, *r);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(column));
    case ReasonRole:
        // Asked for the rows on screen, whose records are read for their texts anyway.
        if (const TConnectionRecord *r = cachedRecord(index.row()))
            return r->motivDeconectare;
        return {};
    default:
        return {};
    }
}

QVariant ConnectionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const int column = section == 0 ? -1 : m_columns.value(section - 1, -2);
    if (column == -2)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnCaption(column);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(column));
    return {};
}

// Sorts by building a permutation of row positions and stable-sorting it by a key. Descending
// order swaps the operands instead of reversing, so rows with equal keys keep their present
// relative order both ways. Section 0 (row numbers) and unknown sections do nothing.
void ConnectionListModel::sort(int section, Qt::SortOrder order)
{
    if (section <= 0 || section > m_columns.size())
        return;
    const int column = m_columns[section - 1];
    const int field = fieldOf(column);
    std::vector<std::size_t> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), std::size_t(0));
    const bool descending = order == Qt::DescendingOrder;

    auto sortBy = [&](auto keyOf) {
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            return descending ? keyOf(b) < keyOf(a) : keyOf(a) < keyOf(b);
        });
    };

    const FieldType type =
        field >= 0 ? kConnectionFields[std::size_t(field)].type : FieldType::Int32;
    const QByteArray option = DatabaseColumns()[std::size_t(column)].option;
    // These four columns sort by values held in Row, without asking the database.
    if (option == "Moment conectare") {
        sortBy([&](std::size_t i) { return m_rows[i].moment; });
    } else if (option == "Durata") {
        sortBy([&](std::size_t i) { return m_rows[i].durata; });
    } else if (option == "Cost") {
        sortBy([&](std::size_t i) { return m_rows[i].costMC; });
    } else if (option == "Trafic total") {
        sortBy([&](std::size_t i) { return m_rows[i].traffic; });
    } else if (m_db && field >= 0) {
        // The values come in "ID" order: walk the rows in the same order beside them, instead
        // of looking each "ID" up.
        std::vector<std::size_t> byId(m_rows.size());
        std::iota(byId.begin(), byId.end(), std::size_t(0));
        const auto idLess = [&](std::size_t a, std::size_t b) {
            return m_rows[a].id < m_rows[b].id;
        };
        if (!std::is_sorted(byId.begin(), byId.end(), idLess))
            std::sort(byId.begin(), byId.end(), idLess);
        std::size_t next = 0;
        // A merge walk: next only moves forward, so this relies on forEachValue giving ids in
        // ascending order. A row whose id never comes keeps the default key: 0, or the empty text
        // at index 0.
        const auto rowOf = [&](int id) -> std::optional<std::size_t> {
            while (next < byId.size() && m_rows[byId[next]].id < id)
                ++next;
            if (next < byId.size() && m_rows[byId[next]].id == id)
                return byId[next];
            return std::nullopt;
        };
        if (type == FieldType::Text) {
            // Rows share few distinct texts: each is collated once, and the rows sort by its
            // rank (texts the collation finds equal share a rank, so the order is the one a
            // comparison of the texts gives).
            QList<QString> texts{QString()};
            QHash<QString, int> textIndex;
            std::vector<int> textOf(m_rows.size(), 0);
            const auto indexOf = [&](const QString &text) {
                // A handful of texts is searched faster than hashed.
                constexpr qsizetype kFew = 8;
                if (texts.size() <= kFew) {
                    for (qsizetype i = 0; i < texts.size(); ++i) {
                        if (texts[i] == text)
                            return int(i);
                    }
                } else if (const auto it = textIndex.constFind(text); it != textIndex.cend()) {
                    return *it;
                }
                const int index = int(texts.size());
                texts.append(text);
                // When the ninth text arrives, all nine are put into the hash at once. From then
                // on each lookup uses the hash, and each new text is added to it.
                if (texts.size() == kFew + 1) {
                    for (qsizetype i = 0; i < texts.size(); ++i)
                        textIndex.insert(texts[i], int(i));
                } else if (texts.size() > kFew + 1) {
                    textIndex.insert(text, index);
                }
                return index;
            };
            m_db->forEachValue(m_filter, field, [&](int id, const QVariant &v) {
                if (const auto row = rowOf(id))
                    textOf[*row] = indexOf(v.toString());
            });
            QCollator collator;
            std::vector<QCollatorSortKey> keys;
            keys.reserve(std::size_t(texts.size()));
            for (const QString &text : texts)
                keys.push_back(collator.sortKey(text));
            std::vector<int> collated(keys.size());
            std::iota(collated.begin(), collated.end(), 0);
            std::stable_sort(collated.begin(), collated.end(), [&](int a, int b) {
                return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0;
            });
            // Ranks follow collation order and rise only on a strict difference. For example,
            // collated keys A < B = C < D get ranks 0, 1, 1, 2.
            std::vector<int> rank(keys.size(), 0);
            for (std::size_t i = 1; i < collated.size(); ++i) {
                const auto prev = std::size_t(collated[i - 1]);
                const auto cur = std::size_t(collated[i]);
                rank[cur] = rank[prev] + (keys[prev].compare(keys[cur]) < 0 ? 1 : 0);
            }
            sortBy([&](std::size_t i) { return rank[std::size_t(textOf[i])]; });
        } else if (type == FieldType::Int32 || type == FieldType::Int64) {
            std::vector<qint64> keys(m_rows.size(), 0);
            m_db->forEachValue(m_filter, field, [&](int id, const QVariant &v) {
                if (const auto row = rowOf(id))
                    keys[*row] = v.toLongLong();
            });
            if (option == "Motiv deconectare") {
                // By the reason's text, compared as text: the few distinct reasons are ranked
                // once, and each row takes its reason's rank.
                QCollator collator;
                // Distinct reason codes are found by linear search, then ordered by their
                // ReasonText with the collator. Each key is then replaced by its position in that
                // order.
                QList<qint64> reasons;
                for (qint64 k : keys) {
                    if (!reasons.contains(k))
                        reasons.append(k);
                }
                std::sort(reasons.begin(), reasons.end(), [&](qint64 a, qint64 b) {
                    return collator.compare(ReasonText(int(a)), ReasonText(int(b))) < 0;
                });
                for (qint64 &k : keys)
                    k = reasons.indexOf(k);
            }
            sortBy([&](std::size_t i) { return keys[i]; });
        } else {
            std::vector<double> keys(m_rows.size(), 0);
            m_db->forEachValue(m_filter, field, [&](int id, const QVariant &v) {
                if (const auto row = rowOf(id))
                    keys[*row] = v.toDouble();
            });
            sortBy([&](std::size_t i) { return keys[i]; });
        }
    } else {
        return;
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // newRowOf is the inverse of the permutation. For example, order_ {2,0,1} puts old row 2
    // first, so newRowOf becomes {1,2,0}.
    std::vector<int> newRowOf(m_rows.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        newRowOf[order_[i]] = int(i);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i : order_)
        sorted.push_back(m_rows[i]);
    m_rows.swap(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(newRowOf[std::size_t(i.row())], i.column()));
    changePersistentIndexList(before, after);
    // Pages are keyed by row position, which has just changed. Clearing m_inReadOrder makes
    // totals() recompute and reload() restore "ID" order.
    dropPages();
    m_inReadOrder = false;
    m_sortColumn = section;
    m_sortOrder = order;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ConnectionListModel::idAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].id : 0;
}

// A linear search that returns -1 when the id is not in the list.
int ConnectionListModel::rowOfId(int id) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return int(i);
    }
    return -1;
}

TDateTime ConnectionListModel::momentAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].moment : 0;
}

// A copy of the cached record. It is nullopt only for a row out of range or when no database is
// set.
std::optional<TConnectionRecord> ConnectionListModel::recordAt(int row) const
{
    if (const TConnectionRecord *r = cachedRecord(row))
        return *r;
    return std::nullopt;
}

// Adds one row to the totals. The fast path covers rows whose currency indexes both match the
// first counted row, with neither being the 0xffff overflow index. Any other row passes its
// currency texts in full. first points at the first row added, so the caller must start it as
// null.
void ConnectionListModel::addToTotals(ListTotals &t, const Row &r, const Row *&first) const
{
    // The same code index is the same text: no need to compare it.
    if (first && r.currencyMC == first->currencyMC && r.currencyMA == first->currencyMA &&
        r.currencyMC != 0xffff && r.currencyMA != 0xffff) {
        t.addInSameCurrencies(r.costMC, r.costMA, r.traffic, r.durata);
        return;
    }
    if (!first)
        first = &r;
    // Only the first row's decimals count.
    const auto [decimalsMC, decimalsMA] = t.count == 0 ? decimalsOf(r) : std::pair<int, int>{};
    t.add(r.costMC, r.costMA, r.traffic, r.durata, m_currencies.value(r.currencyMC),
          m_currencies.value(r.currencyMA), decimalsMC, decimalsMA);
}

std::pair<int, int> ConnectionListModel::decimalsOf(const Row &row) const
{
    if (const auto c = m_db ? m_db->currenciesOf(row.id) : std::nullopt)
        return {c->zecimaleMC, c->zecimaleMA};
    // The record has been deleted since the rows were read.
    return {2, 2}; // gone meanwhile: as money is mostly shown
}

// counts chooses rows by their current position; a null one counts every row. Without it, the
// totals read() summed are reused only while rows are still in read order. Otherwise the sum runs
// over the present order.
ListTotals ConnectionListModel::totals(const std::function<bool(int row)> &counts) const
{
    // Summed in the same order while reading, so the figures are the same to the last bit.
    if (!counts && m_inReadOrder && m_readTotals)
        return *m_readTotals;
    ListTotals t;
    const Row *first = nullptr;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!counts || counts(int(i)))
            addToTotals(t, m_rows[i], first);
    }
    return t;
}

QList<int> ConnectionListModel::rowsIn(const DayRange &range) const
{
    QList<int> out;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (range.contains(m_rows[i].moment))
            out.append(int(i));
    }
    return out;
}

// Consecutive rows to remove are taken out in one beginRemoveRows range. For example, with rows 3
// to 5 marked, row 5 finds first = 3, erases 3 to 5, and the loop goes on at row 2.
void ConnectionListModel::removeIds(const QList<int> &ids)
{
    if (ids.isEmpty())
        return;
    const QSet<int> gone(ids.cbegin(), ids.cend());
    // From the bottom, so the rows above keep their numbers while removing.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (!gone.contains(m_rows[std::size_t(row)].id))
            continue;
        int first = row;
        while (first > 0 && gone.contains(m_rows[std::size_t(first - 1)].id))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
        endRemoveRows();
        row = first;
    }
    // Rows as they were read no more: the next reload reads.
    m_loaded = false;
    m_readTotals.reset();
    dropPages();
}

void ConnectionListModel::refreshIds(const QList<int> &ids)
{
    if (!m_db || ids.isEmpty())
        return;
    // One pass over the rows for the ids, not one per id: a recalculation may cover them all.
    QHash<int, int> wanted;
    wanted.reserve(ids.size());
    for (int id : ids)
        wanted.insert(id, -1);
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (const auto it = wanted.find(m_rows[row].id); it != wanted.end())
            *it = int(row);
    }
    // Read in slices, so a million records are never held at once.
    constexpr qsizetype kSlice = 4096;
    for (qsizetype from = 0; from < ids.size(); from += kSlice) {
        for (const std::optional<TConnectionRecord> &r : m_db->locateAll(ids.mid(from, kSlice))) {
            const int row = r ? wanted.value(r->id, -1) : -1;
            // Rows are updated where they stand, even when a sort is active, so a changed key can
            // leave the list out of order until the next sort or reload.
            if (row >= 0)
                m_rows[std::size_t(row)] = rowOf(*r);
        }
    }
    m_loaded = false;
    m_readTotals.reset();
    dropPages();
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
}

// Returns a callable that visits each row's full record in the current row order, through the page
// cache. It captures this, so the model must outlive it. Records deleted meanwhile are visited as
// default records.
RecordWalk ConnectionListModel::walk() const
{
    return [this](const RecordVisitor &visit) {
        for (int row = 0; row < int(m_rows.size()); ++row) {
            if (const TConnectionRecord *r = cachedRecord(row))
                visit(*r);
        }
    };
}
