#pragma once

// A benchmark over the generated office kept between runs on both databases: the file
// /tmp/<name>.db first, then the database <name> of the test server.

#include "benchsupport/postgres.h"
#include "charging/schema_charging.h"
#include "core/schema/schema_step.h"
#include "platform/data/localzone.h"
#include "customers/schema_customers.h"
#include "reading/schema_reading.h"
#include "reports/schema_reports.h"

namespace tapbill::bench {

// Field types of the data sets come from the declarations, also when the office was made earlier.
inline void registerAllTables()
{
    registerCoreTables();
    registerCustomerTables();
    registerReadingTables();
    registerChargingTables();
    registerReportTables();
}

inline const char *dialectName(const Database &db)
{
    return db.kind() == Database::Kind::SQLite ? "SQLite" : "PostgreSQL";
}

// Runs `body` on the kept office of each database in turn and answers the process's exit code.
// The process reads its local zone once, as the program does. TAPBILL_BENCH_DIALECT=sqlite or
// postgresql runs on that database alone (to look at one side while the other is busy).
inline int runOnKeptOffices(const QString &name, const std::function<bool(Database &)> &body)
{
    keepLocalZoneRead();
    const QString only = qEnvironmentVariable("TAPBILL_BENCH_DIALECT").toLower();
    if (only != QStringLiteral("postgresql")) {
        Database db;
        ConnectionParams p;
        p.database = QStringLiteral("/tmp/%1.db").arg(name);
        if (!db.open(p)) {
            std::printf("SQLite: %s\n", qUtf8Printable(db.error().text));
            return 1;
        }
        if (!body(db))
            return 1;
    }
    if (only == QStringLiteral("sqlite"))
        return 0;
    return runOnPostgres(name, body, KeepDatabase::Yes);
}

} // namespace tapbill::bench
