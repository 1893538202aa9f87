/*
 * Presents the undeleted records of a DbfTable as rows of a flat Qt table. refresh() stores the
 * numbers of the records that pass the filter, and rows are looked up through that list while cell
 * values are read from the table on demand. Run refresh() again after records are appended, marked
 * deleted or packed, or the rows keep the old record numbers.
 */
#include "platform/dbase/dbftablemodel.h"

#include "platform/dbase/dbftable.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace tapbill {

DbfTableModel::DbfTableModel(DbfTable *table, QObject *parent) : QAbstractTableModel(parent), m_table(table)
{
    refresh();
}

void DbfTableModel::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    refresh();
}

void DbfTableModel::setFieldFilter(const QString &field, const QStringList &values)
{
    if (values.isEmpty()) {
        setFilter({});
        return;
    }
    setFilter([field, values](const DbfTable &table, int record) {
        // Compared as text: the whole number 5 matches "5", a date matches "2024-01-05", and a
        // blank field matches only an empty string in the list.
        return values.contains(table.value(record, field).toString().trimmed());
    });
}

void DbfTableModel::refresh()
{
    beginResetModel();
    m_records.clear();
    if (m_table && m_table->isOpen()) {
        for (int r : m_table->visibleRecords())
            if (!m_filter || m_filter(*m_table, r))
                m_records.append(r);
    }
    endResetModel();
}

int DbfTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int DbfTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table || !m_table->isOpen() ? 0 : int(m_table->fields().size());
}

QVariant DbfTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // With record 1 of 0 to 2 deleted and no filter, row 1 reads record 2.
    const QVariant v = m_table->value(m_records.at(index.row()), index.column());
    if (role == Qt::DisplayRole && v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(u"yyyy-MM-dd"_s);
    return v;
}

QVariant DbfTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A closed table has no fields, so every section falls back to Qt's default header.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_table || section < 0
        || section >= m_table->fields().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_table->fields().at(section).name;
}

} // namespace tapbill
