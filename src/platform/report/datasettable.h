#pragma once

#include "platform/report/reporttable.h"

#include <QPointer>

namespace tapbill {

class DataSet;

// A DataSet seen as report rows: its visible rows (after the window's filter and sort) in order, its
// fields by name, values in their typed form. Read when the report is output, so a window may filter
// the data set to one notice and print. A closed or destroyed data set has no rows.
class DataSetReportTable : public ReportTable
{
public:
    explicit DataSetReportTable(DataSet *dataSet);

    DataSet *dataSet() const { return m_dataSet; }
    int fieldCount() const override;
    QString fieldName(int field) const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    int fieldIndex(const QString &name) const override;

private:
    bool active() const;
    QPointer<DataSet> m_dataSet;
};

} // namespace tapbill
