#pragma once

#include <QString>

namespace tapbill {

class DataSet;

// Writes a data set as the minimal spreadsheet the banks take (no header row, no formatting): one row
// per record, one column per field in field order. 32-bit whole-number fields give number cells
// (compact when they fit, real numbers beyond), money and real fields real-number cells, every other
// field (64-bit whole numbers included) a text cell with its display text trimmed of blanks. Null
// numbers are written as 0, as the banks' files have always had them.
//
// A field list such as ";code;yhzh;kfmc;" limits the fields written; a name is listed only as spelled
// there, case included (";code;" does not select "Code"). An unlisted field leaves its column empty.
//
// A data set with more rows than the format addresses is refused before anything is written, and a
// failed export leaves no partial file. The data set's current record and its views are not
// disturbed. On failure ExportDataSet answers false and lastError() holds the message for the
// operator; the caller shows it.
class TExports
{
public:
    bool ExportDataSet(const QString &fileName, const QString &fieldList, DataSet *dataSet);
    QString lastError() const { return m_error; }

private:
    QString m_error;
};

// The program's one instance.
extern TExports GlobalExports;

} // namespace tapbill
