#pragma once

namespace tapbill {

// The consumption comparisons and the value-added-tax customers' paid details.
void registerComparisonReportWindows();

} // namespace tapbill
