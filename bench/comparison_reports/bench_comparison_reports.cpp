// The consumption comparisons and the value-added-tax details over the generated office (tools/gendata,
// 200,000 customers, the bills of 2012): N_yfxrate for June 2012, N_nfxrate, N_tqnfx (2012 against
// 2011) and N_yfxsbkj over the year, N_zjsmxb over the payments of 2012. Each procedure is timed against
// the bare aggregate SELECT of the same figures over the same rows through a plain forward-only
// QSqlQuery in the same run; a procedure with a statement form (N_zjsmxb) also as its window opens it,
// in a data set that reads the statement's rows straight into its store. The office marks no
// value-added-tax customer: every tenth customer is marked inside a transaction that is rolled back at
// the end, so the kept office stays as it was.
// Prints ratios and absolute times (best of the rounds); the target is within 1.5 times the bare
// SELECT. SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server.
//
//   bench_comparison_reports [customers]

#include "benchsupport/baretiming.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"

#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "reports/comparison/comparison_procedures.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;
using tapbill::bench::bare;
using tapbill::bench::best;

namespace {

constexpr int kRounds = 3;

struct Case
{
    const char *label;
    QString procedure;
    QVariantList args;
    QString bareSql;
};

const QString kSums = u"SUM(sysl), SUM(sfje), SUM(cnje), SUM(pwje), SUM(zje), COUNT(DISTINCT code)"_s;

QList<Case> cases()
{
    const QVariant n;
    return {
        {"N_yfxrate, June by class", u"N_yfxrate"_s, {n, n, 2012, 6},
         u"SELECT yslb, "_s + kSums + u" FROM cb WHERE cyear = 2012 AND cmonth = 6 GROUP BY yslb"_s},
        {"N_nfxrate, the year by month", u"N_nfxrate"_s, {n, n, 2012, 6},
         u"SELECT cmonth, "_s + kSums + u" FROM cb WHERE cyear = 2012 GROUP BY cmonth"_s},
        {"N_tqnfx, 2012 against 2011", u"N_tqnfx"_s, {n, n, 2012, 2011},
         u"SELECT cyear, cmonth, "_s + kSums + u" FROM cb WHERE cyear IN (2011, 2012) GROUP BY cyear, cmonth"_s},
        {"N_yfxsbkj, the year by calibre", u"N_yfxsbkj"_s, {n, n, 2012, n},
         u"SELECT sbxh, "_s + kSums + u" FROM cb WHERE cyear = 2012 GROUP BY sbxh"_s},
        {"N_zjsmxb, the payments of the year", u"N_zjsmxb"_s, {n, n, QDate(2012, 1, 1), QDate(2012, 12, 31)},
         u"SELECT b.*, j.zjsh FROM cb b JOIN jmda j ON j.code = b.code AND j.zjsbj = 1 WHERE b.yjbz = '1' "
         "AND COALESCE(b.jkrq, b.jkrq) >= '2012-01-01 00:00:00' AND COALESCE(b.jkrq, b.jkrq) < '2013-01-01 00:00:00' "
         "ORDER BY b.code, b.jkrq, b.id"_s},
    };
}

double alone(Database &db, const Case &c, int *rows)
{
    QElapsedTimer t;
    t.start();
    ProcResult result;
    if (!ProcedureRegistry::instance().callPositional(db, c.procedure, c.args, &result)) {
        std::printf("%s failed: %s\n", qUtf8Printable(c.procedure), qUtf8Printable(db.error().text));
        return -1;
    }
    *rows = int(result.rows.size());
    return t.nsecsElapsed() / 1e6;
}

// A procedure with a statement form opened in a data set, as its window opens it: the rows read
// straight from the statement into the data set's store.
double inDataSet(Database &db, const Case &c, int *rows)
{
    const ProcParams params = ProcedureRegistry::instance().positionalParams(c.procedure, c.args);
    QElapsedTimer t;
    t.start();
    DataSet ds;
    ds.setDatabase(&db);
    if (!ds.openProcedure(c.procedure, params)) {
        std::printf("%s failed in a data set: %s\n", qUtf8Printable(c.procedure), qUtf8Printable(ds.lastError()));
        return -1;
    }
    *rows = ds.recordCount();
    return t.nsecsElapsed() / 1e6;
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    if (!db.begin())
        return false;
    bool ok = db.exec(u"UPDATE jmda SET zjsbj = 1, zjsh = 'T' || code WHERE MOD(CAST(code AS BIGINT), 10) = 0"_s);
    for (const Case &c : cases()) {
        if (!ok)
            break;
        std::vector<double> bareMs, aloneMs, dataSetMs;
        int bareRows = 0, aloneRows = 0, dataSetRows = 0;
        const bool statement = bool(ProcedureRegistry::instance().statementOf(c.procedure));
        for (int round = 0; round < kRounds && ok; ++round) {
            bareMs.push_back(bare(db, c.bareSql, &bareRows));
            aloneMs.push_back(alone(db, c, &aloneRows));
            ok = bareMs.back() >= 0 && aloneMs.back() >= 0;
            if (ok && statement) {
                dataSetMs.push_back(inDataSet(db, c, &dataSetRows));
                ok = dataSetMs.back() >= 0 && dataSetRows == aloneRows;
            }
        }
        if (!ok)
            break;
        const double b = best(bareMs), a = best(aloneMs);
        std::printf("%s: rows %d / %d\n", c.label, bareRows, aloneRows);
        std::printf("  bare SELECT:     %8.0f ms\n", b);
        std::printf("  procedure:       %8.0f ms   ratio %.2f (target 1.5)\n", a, a / b);
        if (statement) {
            const double d = best(dataSetMs);
            std::printf("  in a data set:   %8.0f ms   ratio %.2f (target 1.5; the window's way, its statement)\n", d,
                        d / b);
        }
    }
    db.rollback();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    bench::registerAllTables();
    registerComparisonProcedures();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
