/*
 * Looks up report fields by name without regard to case and keeps rows in memory. The base class
 * scans the names in order, while MemoryReportTable uses a hash that setFields() rebuilds; its
 * rows may be shorter than the field list.
 */
#include "platform/report/reporttable.h"

namespace tapbill {

int ReportTable::fieldIndex(const QString &name) const
{
    const int n = fieldCount();
    for (int i = 0; i < n; ++i) {
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList ReportTable::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i)
        names.append(fieldName(i));
    return names;
}

MemoryReportTable::MemoryReportTable(const QStringList &fields)
{
    setFields(fields);
}

void MemoryReportTable::setFields(const QStringList &fields)
{
    m_fields = fields;
    m_index.clear();
    // Keys are folded just as fieldIndex() folds its argument. Of two names that differ only in
    // case, the later one is found.
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toCaseFolded(), i);
}

void MemoryReportTable::addRow(const QVariantList &values)
{
    m_rows.append(values);
}

void MemoryReportTable::setValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return;
    QVariantList &r = m_rows[row];
    // A row shorter than the field list is filled up with null values first.
    while (r.size() <= field)
        r.append(QVariant());
    r[field] = value;
}

QVariant MemoryReportTable::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // A field beyond the end of a short row also gives a null value.
    return m_rows[row].value(field);
}

int MemoryReportTable::fieldIndex(const QString &name) const
{
    return m_index.value(name.toCaseFolded(), -1);
}

} // namespace tapbill
