#pragma once

// The reading order of a book (jmda.cbid, 1..n within jmda.cbch): renumbering a book as a whole. Moving
// one customer is the archive's changecbid (customers/archive/archive_service.h). No widgets here.

#include <QString>
#include <QStringList>

namespace tapbill {

class Database;

// The highest reading position of `book`: 0 for an empty book, -1 when the query failed (`error` set).
int highestPosition(Database &db, const QString &book, QString *error = nullptr);

// Renumbers `book`: the customers `listed` take positions 1, 2, 3, ... in the order given, and the
// book's other customers the positions after them in their present order, so that no two customers of
// the book share a position and none is left out. Listed codes not (or no longer) in the book are
// passed over. One transaction, with the book's row locked, so a book renumbered at two workstations at
// once is numbered by one after the other; a failure leaves every position as it was and says why.
bool renumberBook(Database &db, const QString &book, const QStringList &listed, QString *error);

// Registers the procedure cbid_renumber (@Book, @Codes: a list of customer codes), which runs
// renumberBook, so that windows can run it off the interface thread behind the busy window. Safe to
// call more than once.
void registerReadingOrderProcedures();

} // namespace tapbill
