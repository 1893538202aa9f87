#pragma once

#include <QString>

namespace tapbill {

// The sewage-fee report procedures of their own: N_ysypwrate and N_ysypwmxb over the bills of a billing
// month (the fourteen parameters of the monthly receivable report), N_rsypwlb, N_rsypwmxb and N_rsypwskfs
// over the bills paid in a month (the fifteen of the monthly received report, the receipt range over the
// sewage voucher number wf_no). Each counts only the bills that carry a sewage fee. Safe to call more
// than once.
void registerSewageProcedures();

namespace sewagemeasures {
// The volume that bears the sewage fee, in thousandths of a cubic metre: the sum of sysl × the bill's
// sewage-class share pwlb.a5, a share of 0 or a class missing from the list counting as 1.
QString chargedVolumeMilliExpression();
} // namespace sewagemeasures

} // namespace tapbill
