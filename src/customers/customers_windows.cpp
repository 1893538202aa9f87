#include "customers/customers_windows.h"

#include "customers/archive/archive_windows.h"
#include "customers/changes/changes_windows.h"
#include "customers/installations/installations_windows.h"
#include "customers/mailing/mailing_windows.h"
#include "customers/queries/queries_windows.h"
#include "customers/refdata/refdata_windows.h"
#include "customers/tiers/tiers_windows.h"

namespace tapbill {

void registerCustomerWindows()
{
    // Each window of this subsystem is added here with WindowRegistry::instance().add(class name,
    // factory) as it is built; a menu item becomes live as soon as its window is registered.
    registerReferenceWindows();
    registerArchiveWindows();
    registerTierWindows();
    registerInstallationWindows();
    registerQueryWindows();
    registerMailingWindows();
    registerChangeWindows();
}

} // namespace tapbill
