#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

namespace tapbill {

class DbfTable;

// The visible records of a dBase table as rows, its fields as columns (header: the field names).
// A filter keeps only the records it accepts; refresh() reads the table again after it changed.
class DbfTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Filter = std::function<bool(const DbfTable &table, int record)>;

    explicit DbfTableModel(DbfTable *table, QObject *parent = nullptr);

    void setFilter(Filter filter);
    // Keeps the records whose field (trimmed) is one of `values`; an empty list removes the filter.
    void setFieldFilter(const QString &field, const QStringList &values);
    void refresh();

    // The table's record number of a row.
    int recordAt(int row) const { return m_records.value(row, -1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DbfTable *m_table;
    Filter m_filter;
    QList<int> m_records;
};

} // namespace tapbill
