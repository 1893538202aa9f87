#include "customers/changes/changes_windows.h"

#include "core/windows/windowregistry.h"
#include "customers/changes/meterchange.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerChangeWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Thbglfrm"_s, [] { return new Thbglfrm; });
    registry.add(u"Thbeditfrm"_s, [] { return new Thbeditfrm; });
}

} // namespace tapbill
