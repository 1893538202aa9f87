// The arrears and annual reports over the generated office (tools/gendata, 200,000 customers, the bills
// of 2012): arrears kind 5 with the default dates (every unpaid bill read up to today, with the late fees
// recomputed through the window) and kind 6, and annual kind 1 over the year 2012. Each is timed as its procedure alone and through the window's run (the
// rows in the kind's data set, its grid and footers), against the bare SELECT of the same figures over
// the same rows through a plain forward-only QSqlQuery in the same run. Prints ratios and the absolute
// times (best of the rounds); the target is the procedure within 1.5 times the bare SELECT. SQLite
// always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_arrears_annual [customers]

#include "benchsupport/baretiming.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/reportwindowtiming.h"

#include "core/datamodule/datamodule.h"
#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reports/annual/annual_procedures.h"
#include "reports/annual/annualreport.h"
#include "reports/arrears/arrears_procedures.h"
#include "reports/arrears/arrearsreport.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

struct Case
{
    const char *label;
    bool annual;
    int xh;
    QString procedure;
    QString bareSql; // the same figures, plainly
};

const QString kOwed = u" FROM cb WHERE yjbz = '0' AND COALESCE(cbrq, cbrq) >= '1900-01-01 00:00:00' "
                      "AND COALESCE(cbrq, cbrq) < '2100-01-01 00:00:00'"_s;

QList<Case> cases()
{
    return {
        {"arrears kind 5 (detail), every unpaid bill", false, 5, u"N_QJmxb"_s,
         u"SELECT code, hm, syxzds, byxzds, sysl, price, sfje, cnje, zje, cbrq, jkrq, cby, sky, yslb, pwlb, pwdj, pwje, "
         "bj, zbxh, yhlb, bz, wwf, cyear, cmonth, cnj, cnjts, qt1, sbxh, (SELECT j.hand FROM jmda j WHERE j.code = cb.code) "
         "AS hand"_s + kOwed + u" ORDER BY code, cyear, cmonth"_s},
        {"arrears kind 6 (per customer), every unpaid bill", false, 6, u"N_QJQS"_s,
         u"SELECT g.*, j.hm, j.dz, j.phone FROM (SELECT code, SUM(sysl) AS sysl, SUM(sfje) AS sfje, SUM(cnje) AS cnje, "
         "SUM(pwje) AS pwje, SUM(zje) AS zje, SUM(qt1) AS qt1, COUNT(*) AS hs, MIN(cbrq) AS mincbrq, MAX(cbrq) AS maxcbrq"_s
             + kOwed + u" GROUP BY code) g LEFT JOIN jmda j ON j.code = g.code ORDER BY g.code"_s},
        {"annual kind 1 (by month), 2012", true, 1, u"N_nb1"_s,
         u"SELECT cmonth, SUM(sysl), SUM(CASE WHEN yjbz = '1' THEN sysl ELSE 0 END), SUM(sfje), "
         "SUM(CASE WHEN yjbz = '1' THEN sfje ELSE 0 END), SUM(pwje), SUM(CASE WHEN yjbz = '1' THEN pwje ELSE 0 END), "
         "SUM(wwf + qt1), SUM(CASE WHEN yjbz = '1' THEN wwf + qt1 ELSE 0 END), SUM(CASE WHEN yjbz = '1' THEN cnje ELSE 0 END), "
         "COUNT(DISTINCT code) FROM cb WHERE cyear = 2012 GROUP BY cmonth ORDER BY cmonth"_s},
    };
}

using bench::bare;
using bench::best;

double alone(Database &db, const Case &c, int *rows)
{
    const QVariant n;
    const QVariantList args = c.annual ? QVariantList{n, n, 2012, 6, n, n, n, n, n, n, n, n}
                                       : QVariantList{n, n, QDate(1900, 1, 1), QDate(2099, 12, 31), n, n, n, n, n, n, n, n};
    QElapsedTimer t;
    t.start();
    ProcResult result;
    if (!ProcedureRegistry::instance().callPositional(db, c.procedure, args, &result)) {
        std::printf("%s failed: %s\n", qUtf8Printable(c.procedure), qUtf8Printable(db.error().text));
        return -1;
    }
    *rows = int(result.rows.size());
    return t.nsecsElapsed() / 1e6;
}

// Through the window: criteria, 计算, the rows in the grid and the footers drawn.
double throughWindow(const Case &c, TGroupedReportForm *w, int *rows)
{
    if (c.annual) {
        w->cyear->setValue(2012);
    } else {
        w->rq1->setDate(QDate(1900, 1, 1));
        w->rq2->setDate(QDate(2099, 12, 31));
    }
    return bench::windowRun(w, c.xh, rows);
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    Database::setCurrent(&db);
    Tdataform module(&db);
    setDataform(&module);
    std::unique_ptr<TGroupedReportForm> arrears(CreateForm<TR_qjtjfrm>());
    std::unique_ptr<TGroupedReportForm> annual(CreateForm<TR_nbfrm>());
    bool ok = true;
    for (const Case &c : cases()) {
        TGroupedReportForm *w = c.annual ? annual.get() : arrears.get();
        std::vector<double> bareMs, aloneMs, windowMs;
        int bareRows = 0, aloneRows = 0, windowRows = 0;
        for (int round = 0; round < kRounds && ok; ++round) {
            bareMs.push_back(bare(db, c.bareSql, &bareRows));
            aloneMs.push_back(alone(db, c, &aloneRows));
            windowMs.push_back(throughWindow(c, w, &windowRows));
            ok = bareMs.back() >= 0 && aloneMs.back() >= 0 && windowMs.back() >= 0;
        }
        if (!ok)
            break;
        const double b = best(bareMs), a = best(aloneMs), win = best(windowMs);
        std::printf("%s: rows %d / %d / %d\n", c.label, bareRows, aloneRows, windowRows);
        std::printf("  bare SELECT:              %8.0f ms\n", b);
        std::printf("  procedure alone:          %8.0f ms   ratio %.2f (target 1.5)\n", a, a / b);
        std::printf("  through the window:       %8.0f ms   ratio %.2f%s\n", win, win / b,
                    c.xh == 5 ? " (with the late-fee recomputation)" : "");
        if (c.xh == 5) {
            auto *form = static_cast<TR_qjtjfrm *>(w);
            QElapsedTimer t;
            t.start();
            form->recomputeLateFees(form->kindDataSet(5));
            std::printf("  the recomputation alone:  %8.0f ms over %d rows\n", t.nsecsElapsed() / 1e6,
                        form->kindDataSet(5)->recordCount());
        }
    }
    arrears.reset();
    annual.reset();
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
    registerArrearsProcedures();
    registerAnnualProcedures();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
