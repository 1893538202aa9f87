/*
 * Gives the window registry a factory for each of three names, building a new parentless window
 * per call; the names must match those callers use, such as kEditor and kPayDialog.
 */
#include "charging/unpaid/unpaid_windows.h"

#include "charging/unpaid/paywithoutreceipt.h"
#include "charging/unpaid/unpaideditor.h"
#include "charging/unpaid/unpaidledger.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerUnpaidWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Twjglfrm"_s, [] { return new Twjglfrm; });
    registry.add(u"Twjeditfrm"_s, [] { return new Twjeditfrm; });
    registry.add(u"Twjjzfrm"_s, [] { return new Twjjzfrm; });
}

} // namespace tapbill
