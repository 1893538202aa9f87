#pragma once

// The procedures of the large meters' handheld exchange.
//
// N_getdbcbzl returns, reading only, one task row per register row (jmda_db) whose customer is in the
// archive and not closed (xhbz 0, state not '05'), ordered by number: the register's latest reading as
// byxzds, its previous reading syxzds, its date cbrq and its last volume sysl; the archive's name,
// address, telephone, codes, flags and note; the calibre's roll-over reading kdjxz; the category's name
// yhlb and price; the sewage price V_pwdj; post_Flag '3' for a suspended meter (tbbz 1 or state '02'),
// '4' for a meter removed, sealed or absent (state '03', '04', '07', cbbz or fbbz 1), ' ' otherwise.
//
// N_dbreadhd records this workstation's staged rows of cb_dbtmp as large-meter readings (cb_db), in
// file order, and moves the register forward with them as manual entry does. A staged row is not
// recorded when its number is not in the register, its reading date is empty, or the customer already
// has a reading of that day (one recorded earlier in the same run included), nor when its volume came
// from a roll-over or its row is marked "换表" (zt) and the volume is not below 1.5 times the register's
// last volume (none: never below): such a reading is entered by hand. The staged rows are emptied; the
// rows not recorded come back as (code, reason).

namespace tapbill {

void registerLargeExchangeProcedures();

} // namespace tapbill
