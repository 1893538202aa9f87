#pragma once

namespace tapbill {

// The invoice ledger and the invoice-data export.
void registerInvoiceWindows();

} // namespace tapbill
