/*
 * Registers a factory for each of the three tier windows under its class name, so the scheme list
 * can open the editor by that name without including its header.
 */
#include "customers/tiers/tiers_windows.h"

#include "core/windows/windowregistry.h"
#include "customers/tiers/tierregistration.h"
#include "customers/tiers/tierschemeeditor.h"
#include "customers/tiers/tierschemelist.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerTierWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tjtjjfrm"_s, [] { return new Tjtjjfrm; });
    registry.add(u"Tjtjjeditfrm"_s, [] { return new Tjtjjeditfrm; });
    registry.add(u"Tjttcbfrm"_s, [] { return new Tjttcbfrm; });
}

} // namespace tapbill
