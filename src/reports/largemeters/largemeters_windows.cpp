/*
 * Registers a factory for each trend window under its class name; a window is built, without a
 * parent, when its factory is called.
 */
#include "reports/largemeters/largemeters_windows.h"

#include "core/windows/windowregistry.h"
#include "reports/largemeters/largemetertrendforms.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerLargeMeterTrendWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"TFX_dbslfrm"_s, [] { return new TFX_dbslfrm; });
    registry.add(u"TFX_dbllfrm"_s, [] { return new TFX_dbllfrm; });
}

} // namespace tapbill
