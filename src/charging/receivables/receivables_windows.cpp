/*
 * Registers the list and the entry dialog under their class names, each with a factory that makes
 * a new window on every call.
 */
#include "charging/receivables/receivables_windows.h"

#include "charging/receivables/receivableeditor.h"
#include "charging/receivables/receivablelist.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerReceivableWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tqtysglfrm"_s, [] { return new Tqtysglfrm; });
    registry.add(u"Tqtyseditfrm"_s, [] { return new Tqtyseditfrm; });
}

} // namespace tapbill
