// The unsettled bank-debit list over the generated office (tools/gendata, 200,000 customers): the
// procedure N_yhxqjmxb with the window's default criteria (read from 1900-01-01 to the end of 2012, no
// other condition), against the bare grouped SELECT of the same bills read value by value in the same
// run. Prints the best of the rounds, the ratio and the plan, on SQLite and on PostgreSQL when
// TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_unsettled [customers]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/postgres.h"

#include "charging/debitprint/unsettled_debit_procedures.h"
#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Each round times the bare SELECT and then the procedure, and only the fastest time of each is
// reported, so a slow first round on a cold cache does not count.
constexpr int kRounds = 3;

// The position of SUM(cb.zje) matters: bare() reads the total from column 6, so a column added
// before it must move that index too. printPlan() also relies on the exact spelling of :rq1 and
// :rq2.
const QString kBare =
    u"SELECT j.code, j.zbxh, j.hm, j.dz, j.phone, j.xtl, SUM(cb.zje) FROM cb JOIN jmda j ON j.code = cb.code "
    "WHERE cb.yjbz = '0' AND cb.jffs = '3' AND cb.cbrq >= :rq1 AND cb.cbrq < :rq2 "
    "GROUP BY j.code, j.zbxh, j.hm, j.dz, j.phone, j.xtl ORDER BY j.zbxh, j.code"_s;

// The upper bound is exclusive, so a bill stamped 2012-12-31 15:00 still falls inside; procedure()
// passes 2012-12-31 itself as its end date.
QVariantMap range()
{
    return {{u"rq1"_s, QDateTime(QDate(1900, 1, 1), QTime(0, 0))}, {u"rq2"_s, QDateTime(QDate(2013, 1, 1), QTime(0, 0))}};
}

// Returns milliseconds covering prepare, bind, execution and the reading of all rows, or -1 when
// execution fails, in which case rows and total keep their earlier values.
double bare(Database &db, const QString &sql, int *rows, Money *total)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.newQuery();
    // Has to be set before the query runs; it lets the driver stream rows instead of caching them
    // for backward moves.
    q.setForwardOnly(true);
    q.prepare(sql);
    db.bind(q, range());
    if (!q.exec()) {
        std::printf("bare query failed: %s\n", qUtf8Printable(q.lastError().text()));
        return -1;
    }
    const int columns = q.record().count();
    long values = 0;
    Money sum;
    *rows = 0;
    while (q.next()) {
        // Every cell is fetched, not just the sum, so the time includes turning each value into a
        // QVariant.
        for (int i = 0; i < columns; ++i)
            values += q.value(i).isNull() ? 0 : 1;
        sum += Money::fromVariant(q.value(6));
        ++*rows;
    }
    *total = sum;
    // The count of non-null cells starts at zero and only grows, so a -1 from here does not occur;
    // testing it gives the count a use.
    return values < 0 ? -1 : t.nsecsElapsed() / 1e6;
}

double procedure(Database &db, int *rows, Money *total)
{
    QElapsedTimer t;
    t.start();
    ProcResult r;
    if (!ProcedureRegistry::instance().callPositional(db, u"N_yhxqjmxb"_s, {QDate(1900, 1, 1), QDate(2012, 12, 31)},
                                                       &r)) {
        std::printf("N_yhxqjmxb failed: %s\n", qUtf8Printable(db.error().text));
        return -1;
    }
    // The clock is read before the total is added up, so the summing below is not charged to the
    // procedure.
    const double ms = t.nsecsElapsed() / 1e6;
    *rows = int(r.rows.size());
    Money sum;
    for (const QVariantList &row : std::as_const(r.rows))
        sum += row.at(6).value<Money>();
    *total = sum;
    return ms;
}

void printPlan(Database &db, const QString &sql)
{
    QString text = sql;
    // The plan is asked for without bound values, so the dates of range() are written in as
    // literals and must be changed together with it.
    text.replace(u":rq1"_s, u"'1900-01-01 00:00:00'"_s).replace(u":rq2"_s, u"'2013-01-01 00:00:00'"_s);
    QSqlQuery q = db.newQuery();
    if (!q.exec(((db.kind() == Database::Kind::SQLite) ? u"EXPLAIN QUERY PLAN "_s : u"EXPLAIN "_s) + text)) {
        std::printf("  (no plan: %s)\n", qUtf8Printable(q.lastError().text()));
        return;
    }
    // SQLite returns several columns per plan step with the text in "detail"; PostgreSQL returns
    // one text column.
    const int column = db.kind() == Database::Kind::SQLite ? q.record().indexOf(u"detail"_s) : 0;
    while (q.next())
        std::printf("  %s\n", qUtf8Printable(q.value(column).toString()));
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    std::printf("unpaid bank-debit bills: %lld\n",
                db.scalar(u"SELECT COUNT(*) FROM cb WHERE yjbz = '0' AND jffs = '3'"_s).toLongLong());
    std::printf("plan of the bare statement:\n");
    printPlan(db, kBare);
    std::vector<double> bareMs, procMs;
    int bareRows = 0, procRows = 0;
    Money bareTotal, procTotal;
    for (int round = 0; round < kRounds; ++round) {
        bareMs.push_back(bare(db, kBare, &bareRows, &bareTotal));
        procMs.push_back(procedure(db, &procRows, &procTotal));
        // A negative time marks a failed call, and stopping here keeps it from winning the minimum
        // below.
        if (bareMs.back() < 0 || procMs.back() < 0)
            return false;
    }
    const double b = *std::min_element(bareMs.begin(), bareMs.end());
    const double p = *std::min_element(procMs.begin(), procMs.end());
    std::printf("best of %d rounds; customers listed %d (bare %d), owed %s (bare %s)\n", kRounds, procRows, bareRows,
                qUtf8Printable(procTotal.toString(2)), qUtf8Printable(bareTotal.toString(2)));
    std::printf("bare grouped SELECT: %7.0f ms\n", b);
    // A ratio above 1 means the procedure is slower: 1700 ms against 850 ms prints 2.00.
    std::printf("N_yhxqjmxb:          %7.0f ms   ratio %.2f\n", p, p / b);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // atoi gives 0 for text that is not a number, which becomes 1 customer.
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    bench::registerAllTables();
    // Must come before the run, since procedure() finds N_yhxqjmxb by name in the registry.
    registerUnsettledDebitProcedures();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
