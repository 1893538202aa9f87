#pragma once

#include "platform/data/procedure_registry.h"

#include <QStringList>
#include <QVariantMap>

namespace tapbill {

// The annual report procedures N_nb1 to N_nb4, in ProcedureRegistry with the twelve parameters of the
// daily reports (@cyear and @cmonth in the places of the dates; the month is not read): the bills of the
// billing year in every state as receivable, the paid ones as received, the difference as outstanding,
// by month (twelve rows, months without bills as zeros) or by water-use class; with money and volume
// (1, 2) or volume only (3, 4). Safe to call more than once.
void registerAnnualProcedures();

// Their parameter names in declaration order.
QStringList annualReportParameters();

// The one statement the procedures hand the database of that kind, grouped by month or by class (the
// money measures only when asked), and its bound values; false with `error` when the parameters make no
// year.
bool annualReportStatement(const ProcParams &params, bool byClass, bool withMoney, Database::Kind kind, QString *sql,
                           QVariantMap *bound, QString *error);

} // namespace tapbill
