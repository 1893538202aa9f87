/*
 * Registers the customer archive's three windows under their class names, each with a factory that
 * builds a new window without a parent; the customer list passes two of these names to
 * ShowModalForm.
 */
#include "customers/archive/archive_windows.h"

#include "core/windows/windowregistry.h"
#include "customers/archive/customereditor.h"
#include "customers/archive/customerlist.h"
#include "customers/archive/renumberdialog.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerArchiveWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tdnglfrm"_s, [] { return new Tdnglfrm; });
    registry.add(u"Tdneditfrm"_s, [] { return new Tdneditfrm; });
    registry.add(u"Tdnchgbhfrm"_s, [] { return new Tdnchgbhfrm; });
}

} // namespace tapbill
