#pragma once

#include <QString>

namespace tapbill {

// The counter and its dialogs, registered by their class names: the counter (营业厅收费), the receipt
// dialog (收款开票), 设置收款期数 and 设置滞纳金金额. The dialogs work on the counter window in the
// registry's slot; without one they are not made.
void registerCounterWindows();

inline QString counterWindow() { return QStringLiteral("Tqtsffrm"); }
inline QString receiptDialogWindow() { return QStringLiteral("Tqtsfprtfrm"); }
inline QString periodsDialogWindow() { return QStringLiteral("Tqtqsetfrm"); }
inline QString lateFeeDialogWindow() { return QStringLiteral("Tqtsetcnjfrm"); }
// The customer search of the customer accounts, opened by 查询 once it is registered.
inline QString customerSearchWindow() { return QStringLiteral("Tdncxfrm"); }

} // namespace tapbill
