/*
 * Makes the large-meter windows known to the shared WindowRegistry, each under its class name.
 */
#include "reading/largemeters/largemeters_windows.h"

#include "core/windows/windowregistry.h"
#include "reading/largemeters/largemeterentry.h"
#include "reading/largemeters/largemeterwindows.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerLargeMeterWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    // Each entry holds a function, so registering builds no window; every call of it returns a new
    // one without a parent.
    registry.add(u"Tdbglfrm"_s, [] { return new Tdbglfrm; });
    registry.add(u"Tdbeditfrm"_s, [] { return new Tdbeditfrm; });
    registry.add(u"Tdbcbglfrm"_s, [] { return new Tdbcbglfrm; });
    registry.add(u"Tdbcbeditfrm"_s, [] { return new Tdbcbeditfrm; });
    registry.add(u"Thanddbfrm"_s, [] { return new Thanddbfrm; });
}

} // namespace tapbill
