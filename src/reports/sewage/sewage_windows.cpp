/*
 * Enters the two sewage report windows in the window registry by name, each with a factory that
 * makes a new window.
 */
#include "reports/sewage/sewage_windows.h"

#include "core/windows/windowregistry.h"
#include "reports/sewage/sewagereports.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerSewageReportWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"TR_yspwybfrm"_s, [] { return new TR_yspwybfrm; });
    registry.add(u"TR_rspwybfrm"_s, [] { return new TR_rspwybfrm; });
}

} // namespace tapbill
