#pragma once

namespace tapbill {

// The payment-notice and reading-book print windows.
void registerNoticeWindows();

} // namespace tapbill
