#pragma once

// The invoice ledger's changes to a listed paid bill: deleting it with its 'D' correction row, and
// carrying it alone back to unpaid with its status-change row and its row in the voided-receipt
// register. Each runs in one transaction and only while the bill is still paid on the receipt the
// list showed; a bill moved at another workstation meanwhile is left alone and the caller told so.
// No widgets: the invoice ledger window calls it.

#include "charging/services/bill_change_log.h"
#include "charging/services/unpaid_ledger_service.h"

#include <QString>
#include <QVariantMap>

namespace tapbill {

class Database;
class DataSet;

// A paid bill as the invoice ledger listed it: its row, receipt serial and every value its register
// row takes over.
struct ListedInvoiceBill
{
    qint64 id = 0;
    QString lsh;
    LoggedBill logged;
    QVariantMap values; // lower-case `cb` column names

    static ListedInvoiceBill fromRow(const DataSet &bills);
};

// 删除: the 'D' '1' correction row (the new values empty) and the deletion, together.
LedgerOutcome deleteInvoiceBill(Database &db, const ListedInvoiceBill &bill, const QString &operatorCode);

// 结转未交: the bill alone returns to unpaid (its receipt stamp cleared; a late fee that was computed,
// `cnj` 0, leaves its total), with the "结转未交" row in `sfxg` and its register row in `cbzf` from the
// listed values (`wwf` alone, `cnj` and `ccbzq` empty, `zfrq` today, `jbr` the operator). The other
// bills of the receipt and the operator's counters stay as they are.
LedgerOutcome carryInvoiceBillBack(Database &db, const ListedInvoiceBill &bill, const QString &operatorCode);

} // namespace tapbill
