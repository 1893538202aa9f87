#pragma once

// The reading task's exchange table with the handheld terminals: its 25 fields in order, the status
// codes of POST_FLAG, and where the files lie beside the program.

#include "platform/dbase/dbftable.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace tapbill {

enum class ExchangeKind {
    Ordinary,   // the monthly task of ordinary customers
    LargeMeter, // the large meters' task: shorter number and name
};

// The fields as the delivered templates declare them.
QList<DbfField> exchangeFields(ExchangeKind kind);

// Status codes of POST_FLAG.
namespace PostFlag {
inline const QString ToRead = QStringLiteral(" ");
inline const QString Read = QStringLiteral("1");
inline const QString MeterChanged = QStringLiteral("2");
inline const QString MeterStopped = QStringLiteral("3");
inline const QString ReadingStopped = QStringLiteral("4");
} // namespace PostFlag

// The table's name on the terminal.
inline const QString kTerminalTableName = QStringLiteral("cbdata.dbf");

// Below the program folder.
QString exchangeFolder();            // cbdata
QString ordinaryTemplatePath();      // cbdata/cbtmp.dbf
QString ordinaryTaskPath();          // cbdata/cbdata.dbf
QString largeMeterTaskPath();        // cbdata/down/cbdata.dbf
QString fetchedTablePath();          // cbdata/up/cbdata.dbf

// One task row of the download procedure (column names as it returns them, without regard to case)
// as the record of the ordinary exchange file: the latest reading becomes the previous one, this
// reading starts at 0, the reader is the one chosen in the window. Fields the terminal fills or nobody
// reads stay blank.
QVariantMap ordinaryTaskRecord(const QVariantMap &taskRow, const QString &readerCode);

} // namespace tapbill
