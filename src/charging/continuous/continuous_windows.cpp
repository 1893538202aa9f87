/*
 * Registers the continuous-printing list, its two run dialogs and the ledger window. Each run
 * dialog is built on the list window, so its factory fetches that first and returns null when
 * there is none.
 */
#include "charging/continuous/continuous_windows.h"

#include "charging/continuous/continuousledger.h"
#include "charging/continuous/continuousprint.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Asks the registry for the list window; callers must be ready for null.
Tldprnfrm *openPrintWindow()
{
    return WindowRegistry::instance().windowAs<Tldprnfrm>(u"Tldprnfrm"_s);
}

} // namespace

void registerContinuousWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tldprnfrm"_s, [] { return new Tldprnfrm; });
    registry.add(u"Tldprn1frm"_s, []() -> QWidget * {
        Tldprnfrm *list = openPrintWindow();
        return list ? new Tldprn1frm(list) : nullptr;
    });
    registry.add(u"Tldprn2frm"_s, []() -> QWidget * {
        Tldprnfrm *list = openPrintWindow();
        return list ? new Tldprn2frm(list) : nullptr;
    });
    registry.add(u"Tldglfrm"_s, [] { return new Tldglfrm; });
}

} // namespace tapbill
