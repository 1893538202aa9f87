/*
 * Registers the daily and monthly receivable windows by class name, each with a factory that makes
 * a new window when called.
 */
#include "reports/receivable/receivable_windows.h"

#include "core/windows/windowregistry.h"
#include "reports/receivable/receivablereports.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerReceivableReportWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"TR_ysrbfrm"_s, [] { return new TR_ysrbfrm; });
    registry.add(u"TR_ysybfrm"_s, [] { return new TR_ysybfrm; });
}

} // namespace tapbill
