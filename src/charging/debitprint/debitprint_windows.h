#pragma once

namespace tapbill {

// 银行代扣发票打印 with its three run dialogs, and 银行代扣未缴清现金用户清单.
void registerDebitPrintWindows();

} // namespace tapbill
