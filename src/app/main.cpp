#include "charging/schema_charging.h"
#include "core/schema/schema_step.h"
#include "customers/schema_customers.h"
#include "reading/schema_reading.h"
#include "reports/schema_reports.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // Every subsystem declares its tables before the schema step runs on the first connection.
    tapbill::registerCoreTables();
    tapbill::registerCustomerTables();
    tapbill::registerReadingTables();
    tapbill::registerChargingTables();
    tapbill::registerReportTables();

    return 0;
}
