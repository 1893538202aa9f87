#pragma once

namespace tapbill {

// 连续打印收费单 with its two run dialogs, and 连续开票数据管理.
void registerContinuousWindows();

} // namespace tapbill
