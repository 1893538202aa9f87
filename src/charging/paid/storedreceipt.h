#pragma once

// The receipt group record of a receipt's stored bills, as the reprint and the void print it.

#include "charging/rules/receipt_group.h"
#include "charging/services/receipt_void_service.h"

namespace tapbill {

class Database;

// The paid bills of the receipt, by billing month and reading date; empty when none (or on failure).
ReceiptGroup readStoredReceiptGroup(Database &db, const ReceiptKey &key, const MonthLabelStyle &style);

} // namespace tapbill
