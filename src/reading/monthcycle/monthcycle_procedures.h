#pragma once

// The month cycle's two procedures in the procedure registry, each one transaction (the registry's):
//
// crea_cb(@Mcbrq, @cyear, @cmonth, @jbr) registers the month in cbyfzl (rq = @Mcbrq, jbr = @jbr) and adds,
// in one statement, a bill row of the month for every customer who is not closed (xhbz 0, state not
// '05') and has no row of the month yet. Each row carries what manual entry's new-row fill writes
// (archive_fill.h), owes nothing until it is read (yjbz '3', no volume, no fee, no reading date) and is
// marked generated and unread (autoc 1, cbbz 0), with inputfs '1' and jby = @jbr. A month already
// registered is refused with "此月份资料已存在！".
//
// deledb(@year, @month) deletes the month's unread generated rows and its register row, so that the
// month can be generated again; rows made by entry or upload stay. Refused while a generated row of the
// month has been read ("此月份已抄表，不能删除抄表资料！") or when the month is not registered
// ("无此月份资料的抄表资料！").
//
// Neither returns rows.

#include <QString>

namespace tapbill {

class Database;

void registerMonthCycleProcedures();

// The questions the windows ask before calling them, on the same terms.
// The month is registered as generated.
bool monthGenerated(Database &db, int year, int month, bool *generated, QString *error);
// Generated rows of the month that have been read.
bool readGeneratedRows(Database &db, int year, int month, int *count, QString *error);

} // namespace tapbill
