/*
 * Registers a factory under the name Tcboutfrm that makes a new download window each time it is
 * called.
 */
#include "reading/handheld/handheld_windows.h"

#include "core/windows/windowregistry.h"
#include "reading/handheld/taskdownload.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerHandheldWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tcboutfrm"_s, [] { return new Tcboutfrm; });
}

} // namespace tapbill
