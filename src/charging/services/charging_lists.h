#pragma once

class QString;

namespace tapbill {

class DataSet;
class DataSource;

// The data module's lists over the tables of charging: the voided-receipt and card-issue templates and the
// other receivables. They live in the data module of the run (dataform()), found there by name; this
// accessor follows the module when it is replaced.
struct ChargingLists
{
    DataSet *cbzf = nullptr; // voided-receipt rows (empty template)
    DataSet *qtsf = nullptr; // other receivables
    DataSet *fkjl = nullptr; // card-issue rows (empty template)
};

// The lists of the data module of the run (registering them first when nobody has yet).
ChargingLists &chargingLists();

// Declares these lists with their look-ups, formats, new-row defaults and field handlers to the data
// module's registry. Safe to call more than once.
void registerChargingLists();

} // namespace tapbill
