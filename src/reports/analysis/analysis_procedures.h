#pragma once

#include <QStringList>

namespace tapbill {

// FX_SLDB (each customer's volume of one billing month against a comparison month) and N_hbhstj (meter
// changes per calibre of the removed meter) in ProcedureRegistry. Safe to call more than once.
void registerAnalysisProcedures();

// Their parameter names in declaration order.
QStringList customerComparisonParameters();
QStringList meterChangeParameters();

} // namespace tapbill
