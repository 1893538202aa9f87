/*
 * Enters the operator windows in the registry under their class names, each with a factory that
 * makes a new window per call; menu items find them by these names.
 */
#include "core/operators/operatorwindows.h"

#include "core/operators/operatorwindow.h"
#include "core/operators/passworddialog.h"
#include "core/operators/rightswindow.h"
#include "core/windows/windowregistry.h"

using namespace Qt::StringLiterals;

namespace tapbill {

void registerOperatorWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tczyfrm"_s, [] { return new Tczyfrm; });
    registry.add(u"Trightfrm"_s, [] { return new Trightfrm; });
    registry.add(u"Tchangepwfrm"_s, [] { return new Tchangepwfrm; });
}

} // namespace tapbill
