/*
 * Hands WindowRegistry one factory lambda for the list and one for its editor; registering builds
 * no window, since a constructor runs when its lambda is called.
 */
#include "customers/installations/installations_windows.h"

#include "core/windows/windowregistry.h"
#include "customers/installations/installationeditor.h"
#include "customers/installations/installationlist.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerInstallationWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tdnaddglfrm"_s, [] { return new Tdnaddglfrm; });
    registry.add(u"Tdnaddeditfrm"_s, [] { return new Tdnaddeditfrm; });
}

} // namespace tapbill
