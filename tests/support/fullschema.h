#pragma once

#include "platform/data/database.h"

namespace tapbill::test {

// Declares the tables of all five subsystems (once per process) and runs the schema step on `db`:
// a complete new office database with its first rows. Use it as a template installer:
//   TAPBILL_OPEN_TEST_DB(t, "full", tapbill::test::installFullSchema);
bool installFullSchema(Database &db);

// Only the declarations, for tests that run the schema step themselves.
void registerAllTables();

} // namespace tapbill::test
