/*
 * Registers a factory for both arrears-message windows under their class names, so that the
 * registry can create a window from its name.
 */
#include "charging/messages/messages_windows.h"

#include "charging/messages/arrearslist.h"
#include "charging/messages/messagesending.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerMessageWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tdxcreafrm"_s, [] { return new Tdxcreafrm; });
    registry.add(u"Tdxdfqjfrm"_s, [] { return new Tdxdfqjfrm; });
}

} // namespace tapbill
