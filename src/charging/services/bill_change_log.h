#pragma once

// The two logs of what the charging windows do to bills: `sfxg` records each move of a bill between
// unpaid, paid and written off and each deletion of a bill; `sfgz` records each correction of a
// bill's readings or amounts ('E') and each drop from the printed-bill lists ('D'). Both are insert
// only. Every action has its own function here, so the action texts and state codes live in one
// place. Call them inside the transaction of the change they record: a change that is not stored
// leaves no log row.

#include "platform/data/money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tapbill {

class Database;
class DataSet;

// The bill's values a log row carries, as the window listed them.
struct LoggedBill
{
    QString code;
    QDateTime cbrq;
    QVariant syxzds; // previous reading
    QVariant byxzds; // current reading
    QVariant sysl;   // billed volume
    QVariant sfje;
    QVariant pwje;
    QVariant zje;
    QString yslb;

    // The current row of a bill list (`cb` columns).
    static LoggedBill fromRow(const DataSet &bills);
};

// --- `sfxg`: state moves and deletions. Each answers false with db.error() set when the insert fails.
bool logPaidWithoutReceipt(Database &db, const LoggedBill &bill, const QString &operatorCode); // 结转已交
bool logUnpaidWrittenOff(Database &db, const LoggedBill &bill, const QString &operatorCode);   // 未交结转呆帐
bool logUnpaidDeleted(Database &db, const LoggedBill &bill, const QString &operatorCode);      // 删除未交资料
bool logBadDebtReturned(Database &db, const LoggedBill &bill, const QString &operatorCode);    // 呆帐结转未交
bool logContinuousReturned(Database &db, const LoggedBill &bill, const QString &operatorCode); // 结转未交
bool logPaidDeleted(Database &db, const LoggedBill &bill, const QString &operatorCode);        // 删除已交资料
bool logVoidReturned(Database &db, const LoggedBill &bill, const QString &operatorCode);       // 结转未交
bool logInvoiceReturned(Database &db, const LoggedBill &bill, const QString &operatorCode);    // 结转未交

// --- `sfgz`: corrections and drops.

// A bill as it was stored when the edit began and as it is saved.
struct BillCorrection
{
    LoggedBill stored;
    LoggedBill saved; // its `yslb` is the one logged
};

// Whether a correction is logged: the readings or the billed volume differ as numbers, or the total,
// the water fee or the sewage fee differ as their shortest decimal text (12.5 is 12.50).
bool correctionChangesLoggedValues(const BillCorrection &correction);

bool logUnpaidCorrection(Database &db, const BillCorrection &correction, const QString &operatorCode); // 'E' '0'
bool logPaidCorrection(Database &db, const BillCorrection &correction, const QString &operatorCode);   // 'E' '1'
// A bill dropped from a printed-bill list ('D' '1'): the new values stay empty.
bool logPrintedBillDropped(Database &db, const LoggedBill &bill, const QString &operatorCode);

} // namespace tapbill
