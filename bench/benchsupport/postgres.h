#pragma once

// The PostgreSQL side of a benchmark: a database of its own on the server the test command names
// (TAPBILL_TEST_PG, user TAPBILL_TEST_PG_USER), made for the run and dropped afterwards unless asked
// to keep it for the next run.

#include "platform/data/database.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

namespace tapbill::bench {

enum class KeepDatabase { No, Yes };

// Runs `body` on the database `name` and answers the process's exit code: 0 when PostgreSQL is not
// configured (said so on stdout) or `body` succeeded, 1 otherwise. With KeepDatabase::Yes an existing
// database of that name is reused and left in place.
inline int runOnPostgres(const QString &name, const std::function<bool(Database &)> &body,
                         KeepDatabase keep = KeepDatabase::No)
{
    const QString server = qEnvironmentVariable("TAPBILL_TEST_PG");
    if (server.isEmpty()) {
        std::printf("\nPostgreSQL skipped (set TAPBILL_TEST_PG)\n");
        return 0;
    }
    ConnectionParams admin;
    admin.server = server;
    admin.user = qEnvironmentVariable("TAPBILL_TEST_PG_USER", QStringLiteral("postgres"));
    admin.password = qEnvironmentVariable("TAPBILL_TEST_PG_PASSWORD");
    admin.database = QStringLiteral("postgres");
    {
        Database a;
        if (!a.open(admin)) {
            std::printf("PostgreSQL: %s\n", qUtf8Printable(a.error().text));
            return 1;
        }
        const bool exists = a.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"),
                                     {{QStringLiteral("n"), name}})
                                .isValid();
        if (exists && keep == KeepDatabase::No)
            a.exec(QStringLiteral("DROP DATABASE ") + name);
        if ((!exists || keep == KeepDatabase::No) && !a.exec(QStringLiteral("CREATE DATABASE ") + name)) {
            std::printf("PostgreSQL: %s\n", qUtf8Printable(a.error().text));
            return 1;
        }
    }
    bool ok = false;
    {
        Database db;
        ConnectionParams p = admin;
        p.database = name;
        if (db.open(p))
            ok = body(db);
        else
            std::printf("PostgreSQL: %s\n", qUtf8Printable(db.error().text));
    }
    if (keep == KeepDatabase::No) {
        Database a;
        if (a.open(admin))
            a.exec(QStringLiteral("DROP DATABASE ") + name);
    }
    return ok ? 0 : 1;
}

} // namespace tapbill::bench
