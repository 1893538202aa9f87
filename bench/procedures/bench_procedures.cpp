// Generates the 200,000-customer office with gendata, then runs the two notice and message procedures
// over it: N_tzdmx for one reading book and N_dxcrea for every customer. Each procedure is compared
// with a plain forward-only SELECT that reads the same unpaid bills (the columns the procedure reads)
// in the same run, so the ratios hold on any machine; absolute times are printed beside them.
// SQLite always (a file in /tmp); PostgreSQL when TAPBILL_TEST_PG names a server (user from
// TAPBILL_TEST_PG_USER).
//
//   bench_procedures [customers]

#include "gendata/gendata.h"
#include "benchsupport/postgres.h"
#include "benchsupport/sqlitefile.h"

#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The office's bills run from July of one year to June of the next; notices are printed on the 20th.
const QDate kUntil(2012, 7, 1);
constexpr int kYear = 2012;
constexpr int kMonth = 6;
const QDate kAsOf(2012, 7, 20);
const QString kBook = u"0001"_s;
constexpr int kRounds = 5;

// The unpaid bills up to the period, as both procedures select them.
const QString kUnpaid = u" FROM cb b WHERE b.yjbz = '0' AND (b.cyear < :y OR (b.cyear = :y AND b.cmonth <= :m))"_s;

struct Run
{
    double ms = 0;
    long rows = 0;
};

// Reads every value of every row, as a client that uses the rows would.
Run plainSelect(Database &db, const QString &sql, const QVariantMap &params)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    Run r;
    if (!q.prepare(sql)) {
        std::printf("prepare failed: %s\n", qUtf8Printable(q.lastError().text()));
        return r;
    }
    db.bind(q, params);
    if (!q.exec()) {
        std::printf("select failed: %s\n", qUtf8Printable(q.lastError().text()));
        return r;
    }
    const int n = q.record().count();
    long values = 0;
    while (q.next()) {
        ++r.rows;
        for (int i = 0; i < n; ++i)
            values += q.value(i).isNull() ? 0 : 1;
    }
    r.ms = t.nsecsElapsed() / 1e6;
    if (values < 0) // keeps the reads from being optimised away
        std::printf("?");
    return r;
}

Run procedure(Database &db, const QString &name, const ProcParams &params)
{
    QElapsedTimer t;
    t.start();
    ProcResult result;
    Run r;
    if (!ProcedureRegistry::instance().call(db, name, params, &result)) {
        std::printf("%s failed: %s\n", qUtf8Printable(name), qUtf8Printable(db.error().text));
        return r;
    }
    r.rows = long(result.rows.size());
    r.ms = t.nsecsElapsed() / 1e6;
    return r;
}

// The machine may be busy with other work: the best of several rounds is the figure least disturbed.
double best(const std::vector<Run> &runs)
{
    double b = runs.front().ms;
    for (const Run &r : runs)
        b = std::min(b, r.ms);
    return b;
}

void compare(const char *label, const std::vector<Run> &base, const std::vector<Run> &proc)
{
    const double b = best(base), p = best(proc);
    std::printf("%-28s plain SELECT %8.0f ms (%ld bills)   procedure %8.0f ms (%ld rows)   ratio %.2f\n", label, b,
                base.front().rows, p, proc.front().rows, b > 0 ? p / b : 0.0);
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    gendata::Options options;
    options.customers = customers;
    options.until = kUntil;
    QElapsedTimer fill;
    fill.start();
    QString error;
    if (!gendata::generate(db, options, [](const QString &line) { std::printf("  %s\n", qUtf8Printable(line)); },
                           &error)) {
        std::printf("gendata failed: %s\n", qUtf8Printable(error));
        return false;
    }
    const double generated = fill.elapsed() / 1000.0;
    const qlonglong bills = db.scalar(u"SELECT COUNT(*) FROM cb"_s).toLongLong();
    std::printf("gendata: %.1f s for %d customers and %lld bills (%.0f bills/s)\n", generated, customers, bills,
                bills / std::max(generated, 0.001));

    const QVariantMap period{{u"y"_s, kYear}, {u"m"_s, kMonth}};
    QVariantMap oneBook = period;
    oneBook.insert(u"cbch"_s, kBook);
    const ProcParams common(QVariantMap{{u"cyear"_s, kYear}, {u"cmonth"_s, kMonth}, {u"fkrq"_s, kAsOf}});
    ProcParams book = common;
    book.set(u"cbch"_s, kBook);

    const QString bookSelect = u"SELECT b.*"_s + kUnpaid + u" AND b.cbch = :cbch"_s;
    // N_dxcrea reads only the bills of customers who have a message number, with their names.
    const QString allSelect = u"SELECT b.code, b.sfje, b.pwje, b.wwf, b.qt1, b.cyear, b.cmonth, b.cnj, b.cnjts, b.cnje, "
                              "j.hm, j.dz, j.xtl, j.cbch FROM cb b JOIN jmda j ON j.code = b.code WHERE b.yjbz = '0' "
                              "AND (b.cyear < :y OR (b.cyear = :y AND b.cmonth <= :m)) AND j.xtl IS NOT NULL "
                              "AND TRIM(j.xtl) <> ''"_s;

    std::vector<Run> bookBase, bookProc, allBase, allProc;
    for (int round = 0; round < kRounds; ++round) {
        bookBase.push_back(plainSelect(db, bookSelect, oneBook));
        bookProc.push_back(procedure(db, u"N_tzdmx"_s, book));
        allBase.push_back(plainSelect(db, allSelect, period));
        allProc.push_back(procedure(db, u"N_dxcrea"_s, common));
    }
    std::printf("best of %d rounds\n", kRounds);
    compare("N_tzdmx, book 0001", bookBase, bookProc);
    compare("N_dxcrea, every customer", allBase, allProc);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows as it happens, also in a log file
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;

    {
        const QString file = QDir::tempPath() + u"/bench_procedures.db"_s;
        bench::removeSqliteFile(file);
        Database db;
        ConnectionParams p;
        p.database = file;
        if (!db.open(p)) {
            std::printf("SQLite: %s\n", qUtf8Printable(db.error().text));
            return 1;
        }
        const bool ok = run("SQLite", db, customers);
        db.close();
        bench::removeSqliteFile(file);
        if (!ok)
            return 1;
    }

    return bench::runOnPostgres(u"bench_procedures_%1"_s.arg(QCoreApplication::applicationPid()),
                                [&](Database &db) { return run("PostgreSQL", db, customers); });
}
