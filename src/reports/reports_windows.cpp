#include "reports/reports_windows.h"

#include "reports/largemeters/largemeters_windows.h"
#include "reports/analysis/analysis_windows.h"
#include "reports/receivable/receivable_windows.h"
#include "reports/meterlists/meterlists_windows.h"
#include "reports/received/received_windows.h"
#include "reports/sewage/sewage_windows.h"
#include "reports/arrears/arrears_windows.h"
#include "reports/comparison/comparison_windows.h"

namespace tapbill {

void registerReportWindows()
{
    // Each window of this subsystem is added here with WindowRegistry::instance().add(class name,
    // factory) as it is built; a menu item becomes live as soon as its window is registered.
    registerReceivableReportWindows();
    registerReceivedReportWindows();
    registerMeterListWindows();
    registerSewageReportWindows();
    registerArrearsReportWindows();
    registerLargeMeterTrendWindows();
    registerAnalysisWindows();
    registerComparisonReportWindows();
}

} // namespace tapbill
