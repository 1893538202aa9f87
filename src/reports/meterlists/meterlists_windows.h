#pragma once

namespace tapbill {

// The meter list prints of 水表统计报表.
void registerMeterListWindows();

} // namespace tapbill
