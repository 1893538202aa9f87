#pragma once

namespace tapbill {

// 欠收统计表 and 水费年报表.
void registerArrearsReportWindows();

} // namespace tapbill
