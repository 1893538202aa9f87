/*
 * Gives WindowRegistry a factory lambda for each mailing window, so none is built at registration.
 * Tyteditfrm passes the names Tyhinputfrm and Tytbhchfrm to ShowModalFormChecked(), so those
 * strings have to agree in both places.
 */
#include "customers/mailing/mailing_windows.h"

#include "core/windows/windowregistry.h"
#include "customers/mailing/debitregistration.h"
#include "customers/mailing/mailingeditor.h"
#include "customers/mailing/mailinglist.h"
#include "customers/mailing/mailingrenumber.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerMailingWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tytglfrm"_s, [] { return new Tytglfrm; });
    registry.add(u"Tyteditfrm"_s, [] { return new Tyteditfrm; });
    registry.add(u"Tyhinputfrm"_s, [] { return new Tyhinputfrm; });
    registry.add(u"Tytbhchfrm"_s, [] { return new Tytbhchfrm; });
}

} // namespace tapbill
