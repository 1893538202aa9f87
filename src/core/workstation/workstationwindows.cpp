/*
 * Puts factories for the two workstation dialogs into the shared window registry under their class
 * names; a dialog is constructed only when its factory runs.
 */
#include "core/workstation/workstationwindows.h"

#include "core/windows/windowregistry.h"
#include "core/workstation/personaldialog.h"
#include "core/workstation/settingsdialog.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerWorkstationWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tsetcomfrm"_s, [] { return new Tsetcomfrm; });
    registry.add(u"Tgxhfrm"_s, [] { return new Tgxhfrm; });
}

} // namespace tapbill
