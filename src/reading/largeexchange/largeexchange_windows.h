#pragma once

namespace tapbill {

// The windows of the large meters' handheld exchange.
void registerLargeExchangeWindows();

} // namespace tapbill
