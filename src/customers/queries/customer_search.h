#pragma once

// How the counter's customer search hands chosen customers back to the counter. The counter window
// implements CounterCustomerSink; the search (Tdncxfrm) finds it in the window registry under the
// counter's class name while the counter is open. No widgets here.

#include <QString>

namespace tapbill {

// The class name under which the counter window is registered, and where the search looks for it.
inline QString counterWindowClass()
{
    return QStringLiteral("Tqtsffrm");
}

// What the counter offers the customer search.
class CounterCustomerSink
{
public:
    virtual ~CounterCustomerSink() = default;
    // Called once for each customer the operator ticked who owes bills, in the order of the search's
    // list. The counter takes `code` exactly as listed (the stored customer number) as if the cashier
    // had typed it into its number box and runs its own look-up on it (its hidden button cmd_sf),
    // which adds the customer with his unpaid bills to the counter's list or tells the cashier why not
    // ("此编号已输入！", "此编号无欠交水费！", ...). Whatever the outcome, the search drops the customer
    // from its own list.
    virtual void takeCustomerFromSearch(const QString &code) = 0;
};

// The counter window of the run when it is open and implements CounterCustomerSink, else nullptr.
CounterCustomerSink *openCounter();

} // namespace tapbill
