#pragma once

namespace tapbill {

// The unpaid-bill ledger, its bill editor and the payment-without-receipt dialog.
void registerUnpaidWindows();

} // namespace tapbill
