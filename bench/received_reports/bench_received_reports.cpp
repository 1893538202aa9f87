// The received reports over the generated office (tools/gendata, 200,000 customers, the bills of 2012):
// the monthly kinds by class and by collection way for June 2012, the daily kind by class over the
// whole year, the daily detail over the days of June, and the sanitation report by class for June.
// Each is timed as its procedure or statement opened in a data set alone and through the window's run
// (the rows in the kind's data set, its grid and footers), against the bare SELECT of the same figures over the same
// rows through a plain forward-only QSqlQuery in the same run. Prints ratios and the absolute times
// (best of the rounds); the target is the procedure or statement within 1.5 times the bare SELECT.
// SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_received_reports [customers]     (TAPBILL_BENCH_ONLY=<part of a label> runs only the cases it names)

#include "benchsupport/baretiming.h"
#include "benchsupport/reportwindowtiming.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/searchtiming.h"

#include "core/datamodule/datamodule.h"
#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/dbeditors.h"
#include "reports/received/received_procedures.h"
#include "reports/received/receivedreports.h"
#include "reports/received/sanitationreport.h"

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
    int window; // 0 daily, 1 monthly, 2 sanitation
    int xh;
    QString procedure; // empty: the window's own statement
    QString bareSql;   // the same figures, plainly
    bool wholeYear = false;
};

const QString kMeasures = u"SUM(sysl) AS sysl, SUM(sfje) AS sfje, SUM(cnje) AS cnje, SUM(pwje) AS pwje, "
                          "SUM(wwf + qt1) AS wwf, SUM(zje) AS zje, COUNT(DISTINCT code) AS hs, "
                          "SUM(CASE WHEN jtbj = 1 THEN ROUND(((j2bl - 1) * price * j2sl + (j3bl - 1) * price * j3sl), 1) "
                          "ELSE 0 END) AS jtje"_s;
const QString kMonthly = u", SUM(ysds) AS ysds, SUM(jmsy) AS jmsy, SUM(ROUND(jmsy * price, 2)) AS jmje"_s;
const QString kJune = u" WHERE yjbz = '1' AND jkrq >= '2012-06-01 00:00:00' AND jkrq < '2012-07-01 00:00:00'"_s;

QList<Case> cases()
{
    return {
        {"monthly kind 1 (class)", 1, 1, u"N_rsytjrate"_s,
         u"SELECT yslb, "_s + kMeasures + kMonthly + u" FROM cb"_s + kJune + u" GROUP BY yslb ORDER BY yslb"_s},
        {"monthly kind 6 (collection way)", 1, 6, u"N_rsyskfs"_s,
         u"SELECT skfsbh, "_s + kMeasures + kMonthly
             + u", COUNT(DISTINCT code || lsh || CAST(jkrq AS VARCHAR(40)) || sky) AS fszs FROM cb"_s + kJune
             + u" GROUP BY skfsbh ORDER BY skfsbh"_s},
        // A plain range over the year would walk the payment-date index on SQLite (three times slower
        // than reading the table), which the procedure avoids: the baseline is the procedure's own
        // set-based statement, read bare.
        {"daily kind 1 (class), the year", 0, 1, u"N_rsrate"_s, QString(), true},
        {"daily kind 5 (detail), June", 0, 5, u"N_rsrmxb"_s,
         u"SELECT code, hm, syxzds, byxzds, sysl, price, sfje, cnje, zje, cbrq, jkrq, sky, yslb, pwlb, pwdj, pwje, "
         "bj, zbxh, yhlb, bz, lsh, sf_no, wf_no, wwf + qt1 AS wwf1 FROM cb"_s
             + kJune + u" ORDER BY jkrq, code, cbrq"_s},
        {"sanitation kind 1 (class), June", 2, 1, QString(),
         u"SELECT wwflb, SUM(wwf) AS wwf, SUM(qt1) AS qt1, SUM(wwf + qt1) AS hj, COUNT(*) AS hs FROM cb"_s + kJune
             + u" AND (wwf <> 0 OR qt1 <> 0) GROUP BY wwflb ORDER BY wwflb"_s},
    };
}

using bench::bare;

QVariantList arguments(const Case &c)
{
    const QVariant n;
    if (c.window == 1)
        return {n, n, 2012, 6, n, n, n, n, n, n, n, n, n, n, n};
    return {n, n, c.wholeYear ? QDate(2012, 1, 1) : kFirst, c.wholeYear ? QDate(2012, 12, 31) : kLast,
            n, n, n, n, n, n, n, n, n, n, n};
}

// The procedure alone, or the window's own statement, opened in a data set without the window.
double alone(Database &db, const Case &c, TGroupedReportForm *w, int *rows)
{
    QElapsedTimer t;
    t.start();
    if (!c.procedure.isEmpty()) {
        // Opened in a data set, as the windows and every other caller open it.
        const ProcParams params = ProcedureRegistry::instance().positionalParams(c.procedure, arguments(c));
        DataSet ds;
        ds.setDatabase(&db);
        if (!ds.openProcedure(c.procedure, params)) {
            std::printf("%s failed: %s\n", qUtf8Printable(c.procedure), qUtf8Printable(ds.lastError()));
            return -1;
        }
        *rows = ds.recordCount();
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
    if (c.window != 0) {
        w->cyear->setValue(2012);
        w->cmonth->setEditText(u"6"_s);
    } else {
        w->rq1->setDate(c.wholeYear ? QDate(2012, 1, 1) : kFirst);
        w->rq2->setDate(c.wholeYear ? QDate(2012, 12, 31) : kLast);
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
    std::unique_ptr<TGroupedReportForm> daily(CreateForm<TR_rsrbfrm>());
    std::unique_ptr<TGroupedReportForm> monthly(CreateForm<TR_rsybfrm>());
    std::unique_ptr<TGroupedReportForm> sanitation(CreateForm<TR_rswwffrm>());
    bool ok = true;
    const QString only = qEnvironmentVariable("TAPBILL_BENCH_ONLY");
    for (const Case &c : cases()) {
        if (!only.isEmpty() && !QString::fromLatin1(c.label).contains(only))
            continue;
        TGroupedReportForm *w = c.window == 0 ? daily.get() : c.window == 1 ? monthly.get() : sanitation.get();
        QString bareSql = c.bareSql;
        QVariantMap bareParams;
        if (bareSql.isEmpty() && !bench::procedureStatement(c.procedure, arguments(c), db.kind(), &bareSql, &bareParams)) {
            std::printf("%s has no statement form\n", qUtf8Printable(c.procedure));
            return false;
        }
        std::printf("-- %s, plan of the bare SELECT:\n", c.label);
        bench::printPlan(db, bareSql, bareParams);
        ok = bench::timeReportCase(
            c.label, kRounds, c.procedure.isEmpty(),
            [&](int *rows) {
                long n = 0;
                const double ms = bench::bareBound(db, bareSql, bareParams, &n);
                *rows = int(n);
                return ms;
            },
            [&](int *rows) { return alone(db, c, w, rows); },
            [&](int *rows, double *pause) { return throughWindow(c, w, rows, pause); });
        if (!ok)
            break;
    }
    daily.reset();
    monthly.reset();
    sanitation.reset();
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
    registerReceivedProcedures();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
