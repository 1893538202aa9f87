/*
 * Registers the five meter list windows under their class names, each with a factory that makes a
 * new window without a parent when called, so registering builds no window.
 */
#include "reports/meterlists/meterlists_windows.h"

#include "core/windows/windowregistry.h"
#include "reports/meterlists/meterlistwindows.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerMeterListWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Ttjafrm"_s, [] { return new Ttjafrm; });
    registry.add(u"Ttjbfrm"_s, [] { return new Ttjbfrm; });
    registry.add(u"Ttjcfrm"_s, [] { return new Ttjcfrm; });
    registry.add(u"Ttjdfrm"_s, [] { return new Ttjdfrm; });
    registry.add(u"Ttjefrm"_s, [] { return new Ttjefrm; });
}

} // namespace tapbill
