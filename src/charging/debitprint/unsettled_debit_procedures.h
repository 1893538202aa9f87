#pragma once

// N_yhxqjmxb(@rq1, @rq2, @bh1, @bh2, @qhbh, @cbch, @yslb, @sbxh): the bank-debit customers whose debit
// failed. One row per customer with unpaid (`yjbz` '0') bank-debit bills (`jffs` '3') read on a day from
// @rq1 to @rq2, with customer number from @bh1 to @bh2, the customer's master-meter code `jmda.tsdm`
// @qhbh, and the bill's book @cbch, water-use class @yslb and meter size @sbxh; a null (or empty)
// parameter is no condition. Columns code, zbxh, hm, dz, phone, xtl from the archive and je, the sum of
// the bills' totals (null as 0); by reading sequence and customer number. Nothing is written.

#include <QStringList>

namespace tapbill {

void registerUnsettledDebitProcedures();

// The columns of N_yhxqjmxb, in order.
QStringList unsettledDebitColumns();

} // namespace tapbill
