#pragma once

#include <QString>

namespace tapbill {

// The arrears report procedures, in ProcedureRegistry with the twelve parameters of the daily reports:
// the unpaid bills read in the days, grouped by class, calibre, area and book (N_QJrate, N_QJsbkj,
// N_QJqh, N_QJcbch), bill by bill with the customer's mobile number (N_QJmxb), and per customer with
// the number of bills owed (N_QJQS). Safe to call more than once.
void registerArrearsProcedures();

} // namespace tapbill
