#pragma once

#include <QStringList>

namespace tapbill {

// The receivable report procedures, by day of reading (N_ysr…, twelve parameters) and by billing month
// (N_ysy…, fourteen), in ProcedureRegistry. Safe to call more than once.
void registerReceivableProcedures();

// Their parameter names in declaration order: the daily list, and the monthly list with the names the
// period takes in that procedure.
QStringList dailyReportParameters();
QStringList monthlyReportParameters(const QString &procedure);

} // namespace tapbill
