#pragma once

// The procedures of the handheld reading task.
//
// N_dcbsele empties this workstation's rows of cbsele (the ticked books of a task being built).
//
// N_getcbzl2(@cbch1, @cbch2, @year, @month, @lb, @pxlb) returns, reading only, one row per customer to
// be visited: the customers not closed (xhbz 0, state not '05') of the books this workstation ticked
// into cbsele (@lb 1) or with numbers from @cbch1 to @cbch2 (@lb 2). Per customer: the archive's
// number, name, address, telephone, readings, last volume, codes and note; the calibre's roll-over
// reading kdjxz; the category's name yhlb and price; the sewage price V_pwdj; cnys, his unpaid bills
// of @year/@month or earlier; post_Flag '3' for a suspended meter (tbbz 1 or state '02'), '4' for a
// meter removed, sealed or absent (state '03', '04', '07', cbbz or fbbz 1), ' ' otherwise; xcrq empty.
// Ordered by book, position and number (@pxlb 1) or by number (@pxlb 2).

#include <QString>

namespace tapbill {

class Database;

void registerHandheldProcedures();

// What marks this workstation's rows in the handheld work tables. A worker connection opened for the
// same window carries the same mark, so a procedure run behind the busy window sees the rows the
// window wrote.
QString workstationKey(const Database &db);

} // namespace tapbill
