#pragma once

#include "database/connectiondb.h"
#include "database/listexport.h"
#include "database/listtotals.h"
#include "database/periodrange.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The database window's list over the connection table. Per row it keeps only what sorting and
// totals need; the records themselves are read by "ID" in cached pages when a
// cell is shown. Sorting happens inside the model. Column 0 is "No.", then the chosen columns
// (indexes into DatabaseColumns()).
class ConnectionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 256;
    // The record's "Motiv deconectare", for the row colours.
    static constexpr int ReasonRole = Qt::UserRole + 1;

    explicit ConnectionListModel(QObject *parent = nullptr);

    void setDatabase(const ConnectionDatabase *database);
    void setColumns(const QList<int> &columns);
    const QList<int> &columns() const { return m_columns; }
    // Lists the rows the filter lets through, in insertion order; forgets the sort column. The
    // rows already listed are kept when the filter is the same and the table has not changed
    // since they were read (see ConnectionDatabase::changeStamp).
    void reload(const RecordFilter &filter);
    const RecordFilter &filter() const { return m_filter; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Texts with the locale's collation, numbers and moments by value, cost by "CostMC". The
    // "No." column does not sort.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int idAt(int row) const;
    int rowOfId(int id) const; // -1 when not listed
    TDateTime momentAt(int row) const;
    std::optional<TConnectionRecord> recordAt(int row) const;
    // The totals of the rows for which `counts` is true (all rows without it).
    ListTotals totals(const std::function<bool(int row)> &counts = {}) const;
    QList<int> rowsIn(const DayRange &range) const;
    // Drops the rows of these ids (after a deletion).
    void removeIds(const QList<int> &ids);
    // Reads the rows of these ids again (after a recalculation).
    void refreshIds(const QList<int> &ids);
    // The listed records in display order, for the export.
    RecordWalk walk() const;

    // What one row costs in memory, the cell cache aside.
    static constexpr std::size_t bytesPerRow();

    // Visible for the benchmark: pages currently cached.
    int cachedPages() const { return int(m_pages.size()); }

private:
    struct Row {
        qint32 id;
        quint16 currencyMC;
        quint16 currencyMA;
        double moment;
        double costMC;
        double costMA;
        double durata;
        qint64 traffic;
    };
    Row makeRow(const ListKey &key);
    Row rowOf(const TConnectionRecord &record);
    // `slot` 0 for the calculation currency, 1 for the display currency.
    quint16 currencyIndex(const QString &code, int slot);
    quint16 findCurrency(const QString &code);
    // Of the row's record as the table holds it now; kept out of the rows, which would have to
    // read them for every record when only the first row's count.
    std::pair<int, int> decimalsOf(const Row &row) const;
    void read();
    void addToTotals(ListTotals &t, const Row &r, const Row *&first) const;
    const TConnectionRecord *cachedRecord(int row) const;
    void dropPages() const;

    const ConnectionDatabase *m_db = nullptr;
    QList<int> m_columns;
    RecordFilter m_filter;
    std::vector<Row> m_rows;
    // What the rows were read from: a reload with the same filter and stamp keeps them.
    bool m_loaded = false;
    ConnectionDatabase::ChangeStamp m_stamp;
    // The totals of every row in insertion order, summed while reading.
    std::optional<ListTotals> m_readTotals;
    bool m_inReadOrder = true;
    QStringList m_currencies;
    // The last code of each slot and its index: rows mostly repeat it, sharing its string data.
    QString m_lastCurrency[2];
    quint16 m_lastCurrencyIndex[2] = {0, 0};
    QHash<QString, quint16> m_currencyIndex;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable QHash<int, std::vector<TConnectionRecord>> m_pages;
    mutable QList<int> m_pageUse; // most recent last
};

constexpr std::size_t ConnectionListModel::bytesPerRow()
{
    return sizeof(Row);
}
