#pragma once

#include <QStringList>

namespace tapbill {

// The consumption comparisons and the value-added-tax customers' paid details, in ProcedureRegistry:
// - N_yfxrate: the bills of one billing month (@rq1 the year, @rq2 the month) by water-use class;
// - N_nfxrate: the bills of the billing year @rq1 by month, twelve rows "1月" to "12月", months without
//   bills as zeros (the month is not read);
// - N_yfxsbkj: the bills of the billing month by meter calibre, or of the whole year when @rq2 is Null;
// - N_tqnfx: twelve month rows, the b… columns from the year @cyear1 and the s… columns from @cyear2;
// every state counted, hs the number of different customers, the shares slbl and sfbl fractions of the
// whole result rounded half away from zero to six decimals (0 when the whole is 0); the criteria of the
// grouped reports in positions 1, 2 and 5 to 12.
// - N_zjsmxb: the paid bills of the customers marked as value-added-tax customers whose payment date is
//   in the whole days @rq3..@rq4 (a Null bound leaves that side open), with the customer's tax number
//   zjsh and the cashier's name skyname, by number and payment date; @qhbh compares the customer's tsdm,
//   @cbch the bill's book or area.
// Safe to call more than once.
void registerComparisonProcedures();

// Parameter names in declaration order.
QStringList comparisonParameters();     // N_yfxrate, N_nfxrate, N_yfxsbkj
QStringList sameMonthsParameters();     // N_tqnfx
QStringList taxDetailParameters();      // N_zjsmxb

} // namespace tapbill
