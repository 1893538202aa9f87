/*
 * Enters two windows in the shared registry under their class names, each with a lambda that
 * builds a parentless window when called.
 */
#include "charging/invoices/invoices_windows.h"

#include "charging/invoices/invoiceexport.h"
#include "charging/invoices/invoiceledger.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerInvoiceWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tyjglgsfrm"_s, [] { return new Tyjglgsfrm; });
    registry.add(u"Tfpoutfrm"_s, [] { return new Tfpoutfrm; });
}

} // namespace tapbill
