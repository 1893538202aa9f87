#pragma once

// N_readhd carries this workstation's staged readings (cbtmp) into the month's bills, in one
// transaction. For each staged row in turn: a customer who already has a read row of the period is not
// carried; otherwise his unread generated row of the period (lowest id) is filled, keeping it marked
// generated, or a new row is inserted. The carried row keeps the staged readings, volume, date, prices,
// tiers and water fee; what the staged row lacks it takes from the generated row, else from the archive
// and tariffs as manual entry fills a new row. The sewage fee, the volume-based sanitation fee and the
// total are computed; the row is marked read from a terminal and owes when its total is not 0. The
// archive moves forward to the reading (unless it holds a later one); a row read with a meter change
// registers an unapproved meter-change record. The staged rows are emptied. No parameters; returns the
// staged rows not carried (code, reason).

namespace tapbill {

void registerUploadProcedures();

} // namespace tapbill
