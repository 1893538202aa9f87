/*
 * Registers the factories that create the debit printing windows by name. The three run dialogs
 * work on an already open printing window, which their factories look up first.
 */
#include "charging/debitprint/debitprint_windows.h"

#include "charging/debitprint/debitprint.h"
#include "charging/debitprint/debitprintdialogs.h"
#include "charging/debitprint/unsettleddebits.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

Tyhdkprnfrm *openPrintingWindow()
{
    return WindowRegistry::instance().windowAs<Tyhdkprnfrm>(u"Tyhdkprnfrm"_s);
}

// Yields null when the printing window is not open, because a dialog has no list or run state to
// work on without it.
template<class Dialog>
QWidget *runDialog()
{
    Tyhdkprnfrm *window = openPrintingWindow();
    return window ? new Dialog(window) : nullptr;
}

} // namespace

void registerDebitPrintWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(u"Tyhdkprnfrm"_s, [] { return new Tyhdkprnfrm; });
    registry.add(u"Tyhdprt1frm"_s, [] { return runDialog<Tyhdprt1frm>(); });
    registry.add(u"Tyhdprt2frm"_s, [] { return runDialog<Tyhdprt2frm>(); });
    registry.add(u"Tyhdprt3frm"_s, [] { return runDialog<Tyhdprt3frm>(); });
    registry.add(u"Tyhxjqmxfrm"_s, [] { return new Tyhxjqmxfrm; });
}

} // namespace tapbill
