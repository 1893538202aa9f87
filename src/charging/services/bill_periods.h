#pragma once

#include "charging/rules/bill_period.h"
#include "charging/rules/sewage_split.h"

#include <QString>

#include <optional>

class QSqlQuery;

// Reading bills into BillPeriod values: one statement text that selects every column a receipt needs
// from `cb` with the bill's sewage class, sanitation class and payment-method name joined in, and the
// reader of one row of it. The counter selects a customer's unpaid bills with it; the reprint, the void
// and the printing runs select stored bills with their own condition.

namespace tapbill {

// "SELECT <columns> FROM cb LEFT JOIN pwlb ... LEFT JOIN wwflb ... LEFT JOIN jffs ..." without a WHERE
// clause; `cb` keeps its name, so conditions and orders name cb's columns as `cb.code`.
QString billPeriodSelect();

// The bill of the query's current row. Money that is null reads 0. The customer's texts (`dz`, `qt1bz`)
// are left for the caller; the late fee, total and split carry the stored values (cnjts, cnje, zje; no
// split), for the caller to replace.
BillPeriod readBillPeriod(const QSqlQuery &query);

// The bill's sewage class as the split reads it, from the same row (empty when the class is missing).
std::optional<SewageClassSplit> readSewageClass(const QSqlQuery &query);

} // namespace tapbill
