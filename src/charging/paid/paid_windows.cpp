/*
 * Registers a factory for each paid-bill window under a fixed name. The names must equal kEditor,
 * kVoid and kReprint in paidledger.cpp, which asks for three of the windows by these strings.
 */
#include "charging/paid/paid_windows.h"

#include "charging/paid/paideditor.h"
#include "charging/paid/paidledger.h"
#include "charging/paid/receiptreprint.h"
#include "charging/paid/receiptvoid.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerPaidWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tyjglfrm"_s, [] { return new Tyjglfrm; });
    registry.add(u"Tyjeditfrm"_s, [] { return new Tyjeditfrm; });
    registry.add(u"Tyjfpzf1frm"_s, [] { return new Tyjfpzf1frm; });
    registry.add(u"Tfpzdprtfrm"_s, [] { return new Tfpzdprtfrm; });
}

} // namespace tapbill
