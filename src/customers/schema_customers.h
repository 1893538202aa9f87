#pragma once

namespace tapbill {

// The tables of the customer accounts and reference data (archive, tariffs and code lists, areas and
// books, master meters, late-fee parameters, account-change records, debit mailing records, tier
// schemes) with their indexes and the rows a new database needs. Safe to call more than once.
void registerCustomerTables();

} // namespace tapbill
