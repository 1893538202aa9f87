#pragma once

namespace tapbill {

// The large-meter trend procedures over the readings of `cb_db`, called by position with
// (@rq1, @rq2, @cys, @code1, @code2, @zbxh1, @zbxh2, @zbxh, @hm):
//   FX_dbsl  customers whose daily average changed between readings by at least @cys, with the largest
//            change `maxsl`, ordered by it (largest first), then by number: the row number is the rank.
//   FX_dbLL  customers with a reading whose daily average exceeds the rated daily flow of that
//            reading's calibre (none counting as 0), with the largest such average `rysl`, by number.
// Both answer code, hm, zbxh, the figure, sbxh and dz from the customer archive. An empty text is no
// condition; the reading dates cover both days whole.
void registerLargeMeterTrendProcedures();

} // namespace tapbill
