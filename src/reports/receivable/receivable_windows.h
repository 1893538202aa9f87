#pragma once

namespace tapbill {

// The receivable water-fee report windows (应收水费日报表, 应收水费月报表).
void registerReceivableReportWindows();

} // namespace tapbill
