#pragma once

// The reading task's exchange table with the handheld terminals: its 25 fields in order, the status
// codes of POST_FLAG, and where the files lie beside the program.

#include "platform/data/money.h"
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

// The notes BJ a fetch writes into a record; a staged reading of a meter change is marked with the same
// word.
namespace ReadingNote {
inline const QString Read = QStringLiteral("已抄");
inline const QString MeterChanged = QStringLiteral("换表");
inline const QString NotRead = QStringLiteral("未抄");
inline const QString RolledOver = QStringLiteral("水表回零");
} // namespace ReadingNote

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

// A reading brought back from a terminal that neither upload takes by itself: its volume came from the
// meter rolling over, or the reader marked a meter change, and the volume is not below manual entry's
// "偏大" bound of 1.5 times the last volume (with no last volume, no volume is). A new meter's small
// reading taken for a roll-over would otherwise bill the whole dial. The workstation's switch that
// silences manual entry's questions does not apply: the upload asks nobody. Other readings are not
// held back, however large.
bool uploadNeedsManualEntry(Money volume, Money lastVolume, bool rolledOver, bool meterChanged);
// A reading an upload did not take, and why, as the uploads list them for the office.
struct LeftOutRow
{
    QString code;   // 用户编号
    QString reason; // 原因
};

// Why such a reading was not taken, as the uploads list it: the cause that holds, first the meter change
// the reader marked, then a roll-over with no last volume to compare with, then a roll-over at or above
// the bound (with both volumes, so the office sees how far off it is).
QString manualEntryReason(Money volume, Money lastVolume, bool rolledOver, bool meterChanged);

} // namespace tapbill
