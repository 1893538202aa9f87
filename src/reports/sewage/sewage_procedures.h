#pragma once

#include <QString>

namespace tapbill {

// The sewage-fee report procedures of their own: N_ysypwrate and N_ysypwmxb over the bills of a billing
// month (the fourteen parameters of the monthly receivable report), N_rsypwlb, N_rsypwmxb and N_rsypwskfs
// over the bills paid in a month (the fifteen of the monthly received report, the receipt range over the
// sewage voucher number wf_no). Each counts only the bills that carry a sewage fee. Safe to call more
// than once.
void registerSewageProcedures();

} // namespace tapbill
