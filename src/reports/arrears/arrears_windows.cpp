/*
 * Registers the arrears and annual report windows under their class names; each factory call
 * creates a new window without a parent.
 */
#include "reports/arrears/arrears_windows.h"

#include "core/windows/windowregistry.h"
#include "reports/annual/annualreport.h"
#include "reports/arrears/arrearsreport.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerArrearsReportWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"TR_qjtjfrm"_s, [] { return new TR_qjtjfrm; });
    registry.add(u"TR_nbfrm"_s, [] { return new TR_nbfrm; });
}

} // namespace tapbill
