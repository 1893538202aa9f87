#include "charging/charging_windows.h"

#include "charging/bank/bank_windows.h"
#include "charging/cards/card_windows.h"
#include "charging/continuous/continuous_windows.h"
#include "charging/counter/counter_windows.h"
#include "charging/debitprint/debitprint_windows.h"
#include "charging/invoices/invoices_windows.h"
#include "charging/messages/messages_windows.h"
#include "charging/paid/paid_windows.h"
#include "charging/receivables/receivables_windows.h"
#include "charging/registers/registers_windows.h"
#include "charging/unpaid/unpaid_windows.h"

namespace tapbill {

void registerChargingWindows()
{
    // Each window of this subsystem is added here with WindowRegistry::instance().add(class name,
    // factory) as it is built; a menu item becomes live as soon as its window is registered.
    registerCounterWindows();
    registerCardWindows();
    registerReceivableWindows();
    registerUnpaidWindows();
    registerBankWindows();
    registerPaidWindows();
    registerDebitPrintWindows();
    registerInvoiceWindows();
    registerContinuousWindows();
    registerMessageWindows();
    registerBillRegisterWindows();
}

} // namespace tapbill
