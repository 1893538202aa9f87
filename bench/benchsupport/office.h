#pragma once

// The generated office a benchmark runs on: tools/gendata's customers with the twelve bill months of
// 2012, paid up to the last day of 2012. Kept between runs on both databases (a file under /tmp, a
// database of the test server), since making it takes far longer than most measurements.

#include "gendata/gendata.h"
#include "platform/data/database.h"
#include "platform/data/schema.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace tapbill::bench {

inline gendata::Options officeOptions(int customers)
{
    gendata::Options options;
    options.customers = customers;
    options.months = 12;
    options.until = QDate(2013, 1, 1);
    return options;
}

inline void printLine(const QString &line)
{
    std::printf("  %s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// Generates the office into an empty database; answers the seconds it took, or a negative number on
// failure (said on stdout).
inline double generateOffice(Database &db, const gendata::Options &options)
{
    QElapsedTimer t;
    t.start();
    QString error;
    if (!gendata::generate(db, options, printLine, &error)) {
        std::printf("gendata: %s\n", qUtf8Printable(error));
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

// Uses the office the database holds, or generates it into an empty database. An office made by an
// older generator (without the rows it now makes) is refused: remove it and run again.
inline bool ensureOffice(Database &db, const gendata::Options &options)
{
    if (db.tableExists(QStringLiteral("jmda")) && db.scalar(QStringLiteral("SELECT COUNT(*) FROM jmda")).toInt() > 0) {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM jmda")).toInt() < options.customers
            || db.scalar(QStringLiteral("SELECT COUNT(*) FROM hbjl")).toInt() == 0) {
            std::printf("the kept office is older or smaller than asked: remove it (%s) and run again\n",
                        qUtf8Printable(db.params().database));
            return false;
        }
        std::printf("using the kept office %s\n", qUtf8Printable(db.params().database));
        // An office kept from an earlier build lacks the tables, columns and indexes declared since;
        // without them a benchmark would measure a database the program never runs on.
        if (!ddl::applyTables(db, SchemaRegistry::instance())) {
            std::printf("bringing the kept office up to date: %s\n", qUtf8Printable(db.error().text));
            return false;
        }
        return true;
    }
    const double seconds = generateOffice(db, options);
    if (seconds >= 0)
        std::printf("office generated in %.0f s\n", seconds);
    return seconds >= 0;
}

} // namespace tapbill::bench
