#pragma once

// The read-only procedures behind the payment notices and the reading-book prints. No widgets here.
//
// N_tzd takes the fifteen parameters of N_tzdmx in the same order and answers one notice per customer:
// the unpaid bills are selected and priced by N_tzdmx itself, so a customer owes the same on both notice
// windows. The customer's latest selected bill gives the main columns (its id, late fee, days and total);
// his other selected bills are summed into the arrears columns: qsfje, qpwje, qwwf (with their fixed
// sanitation amounts), qcnje, qcnjts (their longest late-fee days), qjje (their totals); qqs counts all his
// selected bills and yjhj = zje + qjje. Ordered by the main bill's book, then the customer number.
//
// N_getcbzl and N_getcbzlzb (@cbch1, @cbch2, @year, @month, @lb) answer the customers who are not closed
// of the books (master meters) from @cbch1 to @cbch2, each row carrying the book and master meter it is
// printed under and cnys, his unpaid bills of the month or earlier. @lb is always 1 and not read.

#include <QStringList>

namespace tapbill {

// The columns the reading-book procedures answer, in their order.
const QStringList &readingBookColumns();

// Safe to call more than once.
void registerNoticeProcedures();

} // namespace tapbill
