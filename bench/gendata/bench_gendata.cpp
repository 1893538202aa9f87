// The office generator on both databases: the same office (tools/gendata, 200,000 customers with a
// year of bills and the records around them) generated into a new SQLite file in /tmp and into a new
// database of the PostgreSQL server that TAPBILL_TEST_PG names (user from TAPBILL_TEST_PG_USER), in
// the same run and alternately when asked for several rounds. Prints each time, the bills written per
// second and the ratio PostgreSQL / SQLite (goal: at most 1.5). The databases are dropped afterwards.
//
//   bench_gendata [customers] [rounds]

#include "benchsupport/office.h"
#include "benchsupport/postgres.h"
#include "benchsupport/sqlitefile.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

struct Run
{
    double seconds = -1;
    qlonglong bills = 0;
};

Run generate(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    Run r;
    r.seconds = bench::generateOffice(db, bench::officeOptions(customers));
    if (r.seconds >= 0) {
        r.bills = db.scalar(u"SELECT COUNT(*) FROM cb"_s).toLongLong();
        std::printf("%s: %.1f s, %lld bills (%.0f bills/s)\n", label, r.seconds, r.bills, r.bills / r.seconds);
    }
    return r;
}

Run onSqlite(int customers)
{
    const QString file = QDir::tempPath() + u"/bench_gendata_%1.db"_s.arg(QCoreApplication::applicationPid());
    auto removeFile = [&] { bench::removeSqliteFile(file); };
    removeFile();
    Run r;
    {
        Database db;
        ConnectionParams p;
        p.database = file;
        if (db.open(p))
            r = generate("SQLite", db, customers);
        else
            std::printf("SQLite: %s\n", qUtf8Printable(db.error().text));
    }
    removeFile();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows as it happens, also in a log file
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
    const bool postgres = !qEnvironmentVariable("TAPBILL_TEST_PG").isEmpty();

    std::vector<double> sqlite, pg;
    qlonglong bills = 0;
    for (int round = 0; round < rounds; ++round) {
        const Run s = onSqlite(customers);
        if (s.seconds < 0)
            return 1;
        sqlite.push_back(s.seconds);
        bills = s.bills;
        if (!postgres)
            continue;
        Run p;
        const int rc = bench::runOnPostgres(u"bench_gendata_%1"_s.arg(QCoreApplication::applicationPid()), [&](Database &db) {
            p = generate("PostgreSQL", db, customers);
            return p.seconds >= 0;
        });
        if (rc != 0)
            return rc;
        pg.push_back(p.seconds);
    }

    const double s = *std::min_element(sqlite.begin(), sqlite.end());
    std::printf("\n== gendata, %d customers, %lld bills, best of %d round(s)\n", customers, bills, rounds);
    std::printf("SQLite:     %6.1f s (%.0f bills/s)\n", s, bills / s);
    if (pg.empty()) {
        std::printf("PostgreSQL skipped (set TAPBILL_TEST_PG)\n");
        return 0;
    }
    const double p = *std::min_element(pg.begin(), pg.end());
    std::printf("PostgreSQL: %6.1f s (%.0f bills/s)\n", p, bills / p);
    std::printf("ratio PostgreSQL / SQLite: %.2f (goal <= 1.5)\n", p / s);
    return 0;
}
