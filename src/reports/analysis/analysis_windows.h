#pragma once

namespace tapbill {

// The analysis windows of the comparison, tier and meter statistics.
void registerAnalysisWindows();

} // namespace tapbill
