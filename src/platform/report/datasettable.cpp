/*
 * Reads a data set live as report rows: the row and field readers test active() first, so a closed
 * or destroyed set looks like an empty table. Report::setDataSet is defined here too and binds
 * such a table.
 */
#include "platform/report/datasettable.h"

#include "platform/data/dataset.h"
#include "platform/report/report.h"

namespace tapbill {

DataSetReportTable::DataSetReportTable(DataSet *dataSet)
    : m_dataSet(dataSet)
{
}

bool DataSetReportTable::active() const
{
    return m_dataSet && m_dataSet->isActive();
}

int DataSetReportTable::fieldCount() const
{
    return active() ? m_dataSet->fieldCount() : 0;
}

QString DataSetReportTable::fieldName(int field) const
{
    if (!active() || field < 0 || field >= m_dataSet->fieldCount())
        return {};
    return m_dataSet->field(field)->name();
}

int DataSetReportTable::rowCount() const
{
    return active() ? m_dataSet->recordCount() : 0;
}

QVariant DataSetReportTable::value(int row, int field) const
{
    if (!active())
        return {};
    // Row and field go on unchecked; valueAt decides what an out-of-range pair gives.
    return m_dataSet->valueAt(row, field);
}

int DataSetReportTable::fieldIndex(const QString &name) const
{
    return active() ? m_dataSet->fieldIndex(name) : -1;
}

void Report::setDataSet(DataSet *dataSet)
{
    if (!dataSet) {
        clearTable();
        return;
    }
    setTable(std::make_shared<DataSetReportTable>(dataSet));
}

} // namespace tapbill
