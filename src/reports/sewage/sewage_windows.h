#pragma once

namespace tapbill {

// 应收污处费月报表 and 已收污处费月报表.
void registerSewageReportWindows();

} // namespace tapbill
