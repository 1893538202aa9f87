#pragma once

namespace tapbill {

// The reading-data window.
void registerReadingDataWindows();

} // namespace tapbill
