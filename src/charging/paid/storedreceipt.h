#pragma once

// A stored receipt as the reprint and the void read it: the receipt of the opening ledger's current
// bill, its group record and what its documents print beside it.

#include "charging/rules/receipt_documents.h"
#include "charging/rules/receipt_group.h"
#include "charging/services/receipt_void_service.h"

namespace tapbill {

class BillLedger;
class Database;

// The receipt of `ledger`'s current bill (`code`, `lsh`, `jkrq` as read, `sky`); empty without a ledger
// or a current bill.
ReceiptKey currentReceiptKey(BillLedger *ledger);

// How a window reads a stored receipt.
struct StoredReceiptReading
{
    MonthLabelStyle labels;
    bool withCustomerNote = true;    // the customer's `qtsf1bz` (卫生费单位2)
    bool withCollectionWay = true;   // the name of the collection way `skfsbh` (收款方式)
};

struct StoredReceipt
{
    ReceiptGroup group;              // empty when no paid bill carries the receipt (or on failure)
    StoredReceiptContext documents;  // all but `operatorName`, which the window fills
    bool debitForm = false;          // the customer's `lb` is 1
    bool townCustomer = false;       // the customer's `jtdtbj`
    bool isEmpty() const { return group.isEmpty(); }
};

// The paid bills of the receipt by billing month and reading date, added up into one group record, with
// the customer's, the bank's and the mailing row's values its documents print.
StoredReceipt readStoredReceipt(Database &db, const ReceiptKey &key, const StoredReceiptReading &how);

} // namespace tapbill
