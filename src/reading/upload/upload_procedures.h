#pragma once

// N_readhd carries this workstation's staged readings (cbtmp) into the month's bills, in one
// transaction. The staged rows are taken in turn: a customer who already has a read row of the period
// is not carried; nor one who is neither in the archive nor has a generated row of the period; nor a
// roll-over or a meter change whose volume is not below 1.5 times the archive's last volume (none: never
// below), which the office enters by hand. Otherwise his unread generated row of the period (lowest id)
// is filled, keeping it marked generated, or a new row is inserted. The carried row keeps the staged
// readings, volume, date, prices, tiers and water fee; what the staged row lacks it takes from the
// generated row, else from the archive and tariffs as manual entry fills a new row. The sewage fee, the
// volume-based sanitation fee and the total are computed; the row is marked read from a terminal and
// owes when its total is not 0. The archive moves forward to the reading (unless it holds a later one);
// a row read with a meter change registers an unapproved meter-change record, also when it is held back
// for manual entry (once per customer and day). The staged rows are emptied. No parameters; returns the
// staged rows not carried (code, reason).
//
// The decisions and fees are worked out over three reads of the staged rows and written into them;
// the bills, the meter changes and the archive are then written by one statement each over the staged
// rows.

namespace tapbill {

void registerUploadProcedures();

} // namespace tapbill
