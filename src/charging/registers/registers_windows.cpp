/*
 * Ties the class names of the four register windows to factories in the shared WindowRegistry, so
 * that each can be created by its name.
 */
#include "charging/registers/registers_windows.h"

#include "charging/registers/baddebtledger.h"
#include "charging/registers/billquery.h"
#include "charging/registers/correctionlog.h"
#include "charging/registers/voidedreceipts.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

using namespace Qt::StringLiterals;

void registerBillRegisterWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    // Each call of a factory makes a new window without a parent, so its caller decides who owns
    // it.
    registry.add(u"Tsearchfrm"_s, [] { return new Tsearchfrm; });
    registry.add(u"Tsfxgfrm"_s, [] { return new Tsfxgfrm; });
    registry.add(u"Tdzglfrm"_s, [] { return new Tdzglfrm; });
    registry.add(u"Tzfglfrm"_s, [] { return new Tzfglfrm; });
}

} // namespace tapbill
