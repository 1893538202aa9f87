/*
 * The registrations take no database, so they come first; the schema step then works on `db`, and
 * its result is what the installer returns.
 */
#include "support/fullschema.h"

#include "charging/schema_charging.h"
#include "core/schema/schema_step.h"
#include "customers/schema_customers.h"
#include "reading/schema_reading.h"
#include "reports/schema_reports.h"

namespace tapbill::test {

void registerAllTables()
{
    registerCoreTables();
    registerCustomerTables();
    registerReadingTables();
    registerChargingTables();
    registerReportTables();
}

bool installFullSchema(Database &db)
{
    registerAllTables();
    return RunSchemaStep(db);
}

} // namespace tapbill::test
