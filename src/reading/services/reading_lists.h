#pragma once

class QString;

namespace tapbill {

class DataSet;
class DataSource;

// The data module's lists over the tables of meter reading: reading days per month and the large-meter
// customers. They live in the data module of the run (dataform()), found there by name; this accessor
// follows the module when it is replaced.
struct ReadingLists
{
    DataSet *cbts = nullptr;    // reading days per month
    DataSet *jmda_db = nullptr; // the large-meter register, with each customer's archive columns
};

// The lists of the data module of the run (registering them first when nobody has yet).
ReadingLists &readingLists();

// Declares these lists with their look-ups, formats, new-row defaults and field handlers to the data
// module's registry. Safe to call more than once.
void registerReadingLists();

} // namespace tapbill
