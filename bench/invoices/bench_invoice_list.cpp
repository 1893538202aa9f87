// The invoice list (fazl) for the month of the latest payments in the generated office (tools/gendata,
// 200,000 customers, a year of bills), against the bare grouped SELECT of the same receipts read with a
// forward-only QSqlQuery in the same run: the ratio, the absolute times (best of the rounds) and the
// plan each database chose for the bare statement. SQLite always, PostgreSQL when TAPBILL_TEST_PG
// names a server. The office is kept between runs.
//
//   bench_invoice_list [customers]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/searchtiming.h"

#include "charging/invoices/invoice_procedures.h"
#include "platform/data/procedure_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

// One row comes back for each distinct code, lsh, jkrq, sky and sf_no, with the bills of that
// receipt summed. The day range is half open: :d1 is included and :d2 is not.
const QString Bare =
    u"SELECT code, lsh, jkrq, sky, sf_no, MAX(wf_no), SUM(sfje), SUM(pwje), SUM(wwf + qt1), SUM(cnje) FROM cb "
    "WHERE sf_no <> '' AND jkrq >= :d1 AND jkrq < :d2 GROUP BY code, lsh, jkrq, sky, sf_no"_s;

// Returns milliseconds, or -1 on failure with *rows left as it was. The time covers building the
// parameters as well as the call that fills the result.
double procedure(Database &db, const QDate &from, const QDate &to, long *rows)
{
    QElapsedTimer t;
    t.start();
    ProcResult result;
    if (!ProcedureRegistry::instance().call(db, u"fazl"_s,
                                            ProcParams({{u"rq1"_s, from.startOfDay()},
                                                        {u"rq2"_s, to.startOfDay()},
                                                        {u"Mzf"_s, true}}),
                                            &result)) {
        std::printf("fazl failed: %s\n", qUtf8Printable(db.error().text));
        return -1;
    }
    *rows = long(result.rows.size());
    return t.nsecsElapsed() / 1e6;
}

void printPlan(Database &db, const QVariantMap &params)
{
    QString text = Bare;
    // The plan statement is executed without binding, so each value is written in as a quoted
    // literal: for June 2012 :d1 becomes '2012-06-01 00:00:00'. Plain text replacement works
    // because neither key is the beginning of the other.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        text.replace(u':' + it.key(), u'\'' + it.value().toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u'\'');
    QSqlQuery q = db.newQuery();
    // A statement that can't be explained costs only the plan; the timings still run.
    if (!q.exec((db.kind() == Database::Kind::SQLite ? u"EXPLAIN QUERY PLAN "_s : u"EXPLAIN "_s) + text)) {
        std::printf("  (no plan: %s)\n", qUtf8Printable(q.lastError().text()));
        return;
    }
    // SQLite spreads its plan over several columns with the wording in detail, while PostgreSQL
    // returns a single text column.
    const int column = db.kind() == Database::Kind::SQLite ? q.record().indexOf(u"detail"_s) : 0;
    while (q.next())
        std::printf("  %s\n", qUtf8Printable(q.value(column).toString()));
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    registerInvoiceProcedures();
    const QDate last = Database::readDate(db.scalar(u"SELECT MAX(jkrq) FROM cb WHERE yjbz = '1'"_s));
    if (!last.isValid()) {
        std::printf("no paid bills\n");
        return false;
    }
    const QDate from(last.year(), last.month(), 1);
    // With a latest payment on 2012-12-15, from is 2012-12-01 and to is 2012-12-31. The procedure
    // is handed that last day itself, the bare statement the midnight after it, 2013-01-01.
    const QDate to = from.addMonths(1).addDays(-1);
    const QVariantMap params{{u"d1"_s, from.startOfDay()}, {u"d2"_s, to.addDays(1).startOfDay()}};
    // This count has no sf_no condition and no grouping, so it may well exceed the row count
    // printed at the end.
    std::printf("month %d-%02d; bills paid in it %lld\nplan of the bare statement:\n", from.year(), from.month(),
                db.scalar(u"SELECT COUNT(*) FROM cb WHERE jkrq >= :d1 AND jkrq < :d2"_s, params).toLongLong());
    printPlan(db, params);
    std::vector<double> bareMs, procMs;
    long bareRows = 0, procRows = 0;
    for (int round = 0; round < kRounds; ++round) {
        bareMs.push_back(bench::bareBound(db, Bare, params, &bareRows));
        procMs.push_back(procedure(db, from, to, &procRows));
        // Checked before the best is taken, because a -1 would otherwise win as the smallest time.
        if (bareMs.back() < 0 || procMs.back() < 0)
            return false;
    }
    const double b = bench::best(bareMs), p = bench::best(procMs);
    std::printf("rows %ld (fazl %ld, with voided invoices), best of %d rounds\n", bareRows, procRows, kRounds);
    std::printf("bare grouped SELECT:  %7.1f ms\n", b);
    std::printf("fazl:                 %7.1f ms   ratio %.2f\n", p, p / b);
    // Extra rows are expected from the procedure, but fewer than the bare statement found makes
    // the run fail.
    return procRows >= bareRows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Text that is not a number reads as 0 and is raised to 1.
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
