#pragma once

namespace tapbill {

// The bank direct-debit windows: 输出银行代收盘 and 读入银行代扣盘.
void registerBankWindows();

} // namespace tapbill
