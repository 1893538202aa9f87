/*
 * Registers under each window's class name a function that creates it, so the four comparison and
 * tax windows are built, without a parent, when the registry calls that function and not here.
 */
#include "reports/comparison/comparison_windows.h"

#include "core/windows/windowregistry.h"
#include "reports/comparison/comparisonwindows.h"
#include "reports/comparison/taxdetailreport.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerComparisonReportWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"TR_yfxfrm"_s, [] { return new TR_yfxfrm; });
    registry.add(u"TR_nfxfrm"_s, [] { return new TR_nfxfrm; });
    registry.add(u"TR_tqnfxfrm"_s, [] { return new TR_tqnfxfrm; });
    registry.add(u"TR_zjsmxfrm"_s, [] { return new TR_zjsmxfrm; });
}

} // namespace tapbill
