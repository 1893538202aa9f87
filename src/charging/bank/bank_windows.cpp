/*
 * Registers the bank export and import windows under the names the window registry looks them up
 * by, with a factory that creates a new window per call.
 */
#include "charging/bank/bank_windows.h"

#include "charging/bank/bankexport.h"
#include "charging/bank/bankimport.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerBankWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tyhdkoutfrm"_s, [] { return new Tyhdkoutfrm; });
    registry.add(u"Tyhdkinfrm"_s, [] { return new Tyhdkinfrm; });
}

} // namespace tapbill
