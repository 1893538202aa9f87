#pragma once

namespace tapbill {

// The other-receivables list and its entry dialog.
void registerReceivableWindows();

} // namespace tapbill
