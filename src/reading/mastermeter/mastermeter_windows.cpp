/*
 * Gives the window registry a factory for each master-meter window under its name; the same names
 * open these windows elsewhere and find them again, so a name changed here must change there too.
 */
#include "reading/mastermeter/mastermeter_windows.h"

#include "core/windows/windowregistry.h"
#include "reading/mastermeter/mastermeterreadings.h"
#include "reading/mastermeter/statisticwindows.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerMasterMeterWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tzbcbglfrm"_s, [] { return new Tzbcbglfrm; });
    registry.add(u"Tzbcbeditfrm"_s, [] { return new Tzbcbeditfrm; });
    registry.add(u"Tzbcbplfrm"_s, [] { return new Tzbcbplfrm; });
    registry.add(u"Tzbsxtjfrm"_s, [] { return new Tzbsxtjfrm; });
    registry.add(u"Tcb_checkfrm"_s, [] { return new Tcb_checkfrm; });
}

} // namespace tapbill
