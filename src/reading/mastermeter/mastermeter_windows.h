#pragma once

namespace tapbill {

// The master-meter readings (list, editor, batch entry), the water-loss statistic and the missed-reading
// check.
void registerMasterMeterWindows();

} // namespace tapbill
