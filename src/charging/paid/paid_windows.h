#pragma once

namespace tapbill {

// The paid-bill ledger, its bill editor, and the receipt void and reprint windows.
void registerPaidWindows();

} // namespace tapbill
