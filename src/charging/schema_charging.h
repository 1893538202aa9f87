#pragma once

namespace tapbill {

// The tables of charging and receivables (bill change logs, voided-receipt register, the continuous-
// printing serial, the bank result stage, other receivables, the card register) with their indexes
// and the one yhlsh row. Safe to call more than once.
void registerChargingTables();

} // namespace tapbill
