#pragma once

class QString;

namespace tapbill {

class DataSet;
class DataSource;

// The data module's lists over the tables of the reports: the report kinds. They live in the data module of
// the run (dataform()), found there by name; this accessor follows the module when it is replaced.
struct ReportLists
{
    DataSet *report = nullptr; // report kinds

    // the data sources, each on the data set of the same name without "_s"
    DataSource *report_s = nullptr;
};

// The lists of the data module of the run (registering them first when nobody has yet).
ReportLists &reportLists();

// Declares these lists with their look-ups, formats, new-row defaults and field handlers to the data
// module's registry. Safe to call more than once.
void registerReportLists();

} // namespace tapbill
