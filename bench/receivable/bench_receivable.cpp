// The receivable reports over the generated office (tools/gendata, 200,000 customers, the bills of
// 2012): the monthly kinds by class and detail for June 2012, and the daily kind by book over the days
// of June. Each is timed as its procedure or statement alone and through the window's run (the rows in
// the kind's data set, its grid and footers), against the bare SELECT of the same figures over the
// same rows through a plain forward-only QSqlQuery in the same run. Prints ratios and the absolute
// times (best of the rounds); the target is the procedure or statement within 1.5 times the bare
// SELECT. SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_receivable [customers]

#include "benchsupport/baretiming.h"
#include "benchsupport/reportwindowtiming.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"

#include "core/datamodule/datamodule.h"
#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/dbeditors.h"
#include "reports/receivable/receivable_procedures.h"
#include "reports/receivable/receivablereports.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;
const QDate kFirst(2012, 6, 1);
const QDate kLast(2012, 6, 30);

struct Case
{
    const char *label;
    bool monthly;
    int xh;
    QString procedure; // empty: the window's own statement
    QString bareSql;   // the same figures, plainly
};

const QString kMeasures = u"SUM(sysl) AS sysl, SUM(sfje) AS sfje, SUM(cnje) AS cnje, SUM(pwje) AS pwje, "
                          "SUM(wwf + qt1) AS wwf, SUM(zje) AS zje, COUNT(DISTINCT code) AS hs"_s;

QList<Case> cases()
{
    return {
        {"monthly kind 1 (class)", true, 1, u"N_ysyrate"_s,
         u"SELECT yslb, "_s + kMeasures + u" FROM cb WHERE cyear = 2012 AND cmonth = 6 GROUP BY yslb ORDER BY yslb"_s},
        {"monthly kind 5 (detail)", true, 5, QString(),
         u"SELECT zbxh, code, hm, cbrq, syxzds, byxzds, sysl, price, sfje, pwje, wwf + qt1 AS wwf, 0.00 AS cnje, "
         "zje - cnje AS zje, cby, yslb, pwlb, pwdj, bz, bj, sbxh, ROUND(jmsy * price, 2) AS jmje, ysds, jmsy FROM cb "
         "WHERE cyear = 2012 AND cmonth = 6 ORDER BY code, cbrq"_s},
        {"daily kind 4 (book), June", false, 4, u"N_ysrtjcbch"_s,
         u"SELECT cbch, "_s + kMeasures
             + u" FROM cb WHERE cbrq >= '2012-06-01 00:00:00' AND cbrq < '2012-07-01 00:00:00' GROUP BY cbch "
               "ORDER BY cbch"_s},
    };
}

using bench::bare;

QVariantList arguments(bool monthly)
{
    const QVariant n;
    if (monthly)
        return {n, n, 2012, 6, n, n, n, n, n, n, n, n, n, n};
    return {n, n, kFirst, kLast, n, n, n, n, n, n, n, n};
}

// The procedure alone; the window's statement of its detail kind opened in a data set alone.
double alone(Database &db, const Case &c, TGroupedReportForm *w, int *rows)
{
    QElapsedTimer t;
    t.start();
    if (!c.procedure.isEmpty()) {
        ProcResult result;
        if (!ProcedureRegistry::instance().callPositional(db, c.procedure, arguments(c.monthly), &result)) {
            std::printf("%s failed: %s\n", qUtf8Printable(c.procedure), qUtf8Printable(db.error().text));
            return -1;
        }
        *rows = int(result.rows.size());
    } else {
        QString sql;
        QVariantMap params;
        w->cmonth->setEditText(u"6"_s);
        w->cyear->setValue(2012);
        if (!w->buildQuery(c.xh, sql, params))
            return -1;
        DataSet ds(sql);
        ds.setDatabase(&db);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            ds.setParam(it.key(), it.value());
        if (!ds.open()) {
            std::printf("statement failed: %s\n", qUtf8Printable(ds.lastError()));
            return -1;
        }
        *rows = ds.recordCount();
    }
    return t.nsecsElapsed() / 1e6;
}

// Through the window: criteria, 计算, the rows in the grid and the footers drawn.
double throughWindow(const Case &c, TGroupedReportForm *w, int *rows, double *pause)
{
    if (c.monthly) {
        w->cyear->setValue(2012);
        w->cmonth->setEditText(u"6"_s);
    } else {
        w->rq1->setDate(kFirst);
        w->rq2->setDate(kLast);
    }
    return bench::windowRun(w, c.xh, rows, pause);
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    Database::setCurrent(&db);
    Tdataform module(&db);
    setDataform(&module);
    std::unique_ptr<TGroupedReportForm> daily(CreateForm<TR_ysrbfrm>());
    std::unique_ptr<TGroupedReportForm> monthly(CreateForm<TR_ysybfrm>());
    bool ok = true;
    for (const Case &c : cases()) {
        TGroupedReportForm *w = c.monthly ? monthly.get() : daily.get();
        ok = bench::timeReportCase(
            c.label, kRounds, c.procedure.isEmpty(), [&](int *rows) { return bare(db, c.bareSql, rows); },
            [&](int *rows) { return alone(db, c, w, rows); }, [&](int *rows, double *pause) { return throughWindow(c, w, rows, pause); });
        if (!ok)
            break;
    }
    daily.reset();
    monthly.reset();
    setDataform(nullptr);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    bench::registerAllTables();
    registerReceivableProcedures();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
