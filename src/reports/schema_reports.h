#pragma once

namespace tapbill {

// The table of report kinds with every kind the report windows offer. Safe to call more than once.
void registerReportTables();

} // namespace tapbill
