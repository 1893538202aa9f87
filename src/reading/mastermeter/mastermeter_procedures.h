#pragma once

// The master-meter procedures in the procedure registry, each one transaction (the registry's):
//
// crea_zbcb(@cyear, @cmonth, @cbrq, @jbr) adds a reading row of the month for every master meter that has
// none yet: dated @cbrq, its previous date and reading the meter's current ones (scbrq, syxzds), this
// reading the same until it is typed (byxzds = syxzds, sysl 0), the reader of the meter's newest reading
// (cby) and the operator's name @jbr (czy). Generating a month twice adds nothing. No rows returned.
//
// N_zbsxtj(@cyear, @cmonth), read only: one row per master meter, by number, with zbbh, zbmc, zb_sysl
// (the volumes of its readings of the month), fb_sysl and hs (the volumes and customers of the month's
// read bill rows that carry its number) and sx, the water loss in percent (0 when it measured nothing).

namespace tapbill {

void registerMasterMeterProcedures();

} // namespace tapbill
