#pragma once

namespace tapbill {

// The received water-fee report windows (已收水费日报表, 已收水费月报表) and the sanitation-fee received report (已收卫生费月报表).
void registerReceivedReportWindows();

} // namespace tapbill
