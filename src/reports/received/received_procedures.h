#pragma once

#include <QStringList>

namespace tapbill {

// The received report procedures, by payment day (N_rsr…) and by payment month (N_rsy…), fifteen
// parameters each, in ProcedureRegistry. Safe to call more than once.
void registerReceivedProcedures();

// Their parameter names in declaration order (the period is rq1/rq2 in both: days, or year and month).
QStringList receivedReportParameters();

namespace receivedmeasures {
// What makes a receipt: the bills sharing code, lsh, jkrq and sky make one; the number of receipts is
// the number of its different values.
QString receiptKeyExpression();
// One tiered bill's over-limit amount in fen: (j2bl − 1) × price × j2sl + (j3bl − 1) × price × j3sl rounded
// half away from zero to the dime, computed on whole numbers so both databases agree; 0 for a bill
// that is not tiered.
QString overLimitFenExpression();
} // namespace receivedmeasures

} // namespace tapbill
