/*
 * Gives the window registry one factory for each counter window. The counter is built on its own,
 * while the dialog factories first ask the registry for it and pass it to the constructor, so they
 * work on the same model.
 */
#include "charging/counter/counter_windows.h"

#include "charging/counter/counter.h"
#include "charging/counter/counterdialogs.h"
#include "charging/counter/receiptdialog.h"
#include "core/windows/windowregistry.h"

namespace tapbill {

namespace {

Tqtsffrm *openCounterWindow()
{
    return WindowRegistry::instance().windowAs<Tqtsffrm>(counterWindow());
}

} // namespace

void registerCounterWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.add(counterWindow(), [] { return new Tqtsffrm; });
    // The lookup runs when the dialog is requested, not at registration, so registering needs no
    // counter yet.
    registry.add(receiptDialogWindow(), []() -> QWidget * {
        Tqtsffrm *counter = openCounterWindow();
        return counter ? new Tqtsfprtfrm(counter) : nullptr;
    });
    registry.add(periodsDialogWindow(), []() -> QWidget * {
        Tqtsffrm *counter = openCounterWindow();
        return counter ? new Tqtqsetfrm(counter) : nullptr;
    });
    registry.add(lateFeeDialogWindow(), []() -> QWidget * {
        Tqtsffrm *counter = openCounterWindow();
        return counter ? new Tqtsetcnjfrm(counter) : nullptr;
    });
}

} // namespace tapbill
