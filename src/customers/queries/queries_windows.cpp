/*
 * Registers a factory for each of the four query windows under its class name; a window is built,
 * without a parent, only when its factory is called, not at registration.
 */
#include "customers/queries/queries_windows.h"

#include "core/windows/windowregistry.h"
#include "customers/queries/contactedit.h"
#include "customers/queries/countersearch.h"
#include "customers/queries/customerquery.h"
#include "customers/queries/surveyform.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerQueryWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tdncxfrm"_s, [] { return new Tdncxfrm; });
    registry.add(u"Tdncx1frm"_s, [] { return new Tdncx1frm; });
    registry.add(u"Tdcdjbfrm"_s, [] { return new Tdcdjbfrm; });
    registry.add(u"Ttcdjbfrm"_s, [] { return new Ttcdjbfrm; });
}

} // namespace tapbill
