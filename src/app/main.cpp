#include "charging/charging_windows.h"
#include "charging/schema_charging.h"
#include "core/reportfuncs/amountwords.h"
#include "core/schema/schema_step.h"
#include "core/startup/application.h"
#include "core/startup/startupsequence.h"
#include "platform/data/localzone.h"
#include "customers/customers_windows.h"
#include "customers/schema_customers.h"
#include "reading/reading_windows.h"
#include "reading/schema_reading.h"
#include "reports/reports_windows.h"
#include "reports/schema_reports.h"

#include <QFont>

int main(int argc, char *argv[])
{
    tapbill::keepLocalZoneRead();
    tapbill::TapbillApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("AR PL UMing CN"), 9));

    // Every subsystem declares its tables before the schema step runs on the first connection.
    tapbill::registerCoreTables();
    tapbill::registerCustomerTables();
    tapbill::registerReadingTables();
    tapbill::registerChargingTables();
    tapbill::registerReportTables();

    // The windows the menus open, and the functions the print templates call.
    tapbill::registerCoreWindows();
    tapbill::registerCustomerWindows();
    tapbill::registerReadingWindows();
    tapbill::registerChargingWindows();
    tapbill::registerReportWindows();
    tapbill::registerReportFunctions();

    tapbill::StartupSequence startup;
    if (startup.run() != tapbill::StartupSequence::Result::Running)
        return 0;
    return app.exec();
}
