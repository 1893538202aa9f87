/*
 * Registers a factory under each received report window's class name, so that a window is built,
 * without a parent, when its factory is run.
 */
#include "reports/received/received_windows.h"

#include "core/windows/windowregistry.h"
#include "reports/received/receivedreports.h"
#include "reports/received/sanitationreport.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerReceivedReportWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"TR_rsrbfrm"_s, [] { return new TR_rsrbfrm; });
    registry.add(u"TR_rsybfrm"_s, [] { return new TR_rsybfrm; });
    registry.add(u"TR_rswwffrm"_s, [] { return new TR_rswwffrm; });
}

} // namespace tapbill
