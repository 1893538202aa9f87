// The sewage-fee reports over the generated office (tools/gendata, 200,000 customers, the bills of 2012):
// the receivable kind by class for the billing month June 2012 and the received kind by collection way
// for the payments of June 2012. Each is timed as its procedure alone and through the window's run (the
// rows in the kind's data set, its grid and footers), against the bare SELECT of the same figures over
// the same rows through a plain forward-only QSqlQuery in the same run. Prints ratios and the absolute
// times (best of the rounds); the target is the procedure within 1.5 times the bare SELECT. SQLite
// always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_sewage_reports [customers]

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
#include "reports/receivable/receivable_procedures.h"
#include "reports/received/received_procedures.h"
#include "reports/sewage/sewage_procedures.h"
#include "reports/sewage/sewagereports.h"

#include <QApplication>
#include <QComboBox>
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
    bool received;
    int xh;
    QString procedure;
    QString bareSql; // the same figures, plainly
};

const QString kMeasures = u"SUM(cb.sysl) AS sysl, SUM(cb.sysl * COALESCE(NULLIF(p.a5, 0), 1)) AS jfsl, SUM(sfje) AS sfje, "
                          "SUM(cnje) AS cnje, SUM(pwje) AS pwje, SUM(wwf + qt1) AS wwf, SUM(zje) AS zje, "
                          "COUNT(DISTINCT code) AS hs"_s;
const QString kPaid = u", SUM(ysds) AS ysds, SUM(jmsy) AS jmsy, SUM(ROUND(jmsy * price, 2)) AS jmje, "
                      "SUM(CASE WHEN jtbj = 1 THEN ROUND(((j2bl - 1) * price * j2sl + (j3bl - 1) * price * j3sl), 1) "
                      "ELSE 0 END) AS jtje, COUNT(DISTINCT code || lsh || CAST(jkrq AS VARCHAR(40)) || sky) AS fszs"_s;
const QString kFrom = u" FROM cb LEFT JOIN pwlb p ON p.a1 = cb.pwlb"_s;

QList<Case> cases()
{
    return {
        {"receivable kind 1 (class), June", false, 1, u"N_ysypwrate"_s,
         u"SELECT yslb, "_s + kMeasures + kFrom
             + u" WHERE cyear = 2012 AND cmonth = 6 AND pwje <> 0 GROUP BY yslb ORDER BY yslb"_s},
        {"received kind 6 (collection way), June", true, 6, u"N_rsypwskfs"_s,
         u"SELECT skfsbh, "_s + kMeasures + kPaid + kFrom
             + u" WHERE yjbz = '1' AND jkrq >= '2012-06-01 00:00:00' AND jkrq < '2012-07-01 00:00:00' AND pwje <> 0 "
               "GROUP BY skfsbh ORDER BY skfsbh"_s},
    };
}

using bench::bare;
using bench::best;

double alone(Database &db, const Case &c, int *rows)
{
    const QVariant n;
    const QVariantList args{n, n, 2012, 6, n, n, n, n, n, n, n, n, n, n, n};
    QElapsedTimer t;
    t.start();
    ProcResult result;
    if (!ProcedureRegistry::instance().callPositional(db, c.procedure, args.mid(0, c.received ? 15 : 14), &result)) {
        std::printf("%s failed: %s\n", qUtf8Printable(c.procedure), qUtf8Printable(db.error().text));
        return -1;
    }
    *rows = int(result.rows.size());
    return t.nsecsElapsed() / 1e6;
}

// Through the window: criteria, 计算, the rows in the grid and the footers drawn.
double throughWindow(const Case &c, TGroupedReportForm *w, int *rows)
{
    w->cyear->setValue(2012);
    w->cmonth->setEditText(u"6"_s);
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
    std::unique_ptr<TGroupedReportForm> receivable(CreateForm<TR_yspwybfrm>());
    std::unique_ptr<TGroupedReportForm> received(CreateForm<TR_rspwybfrm>());
    bool ok = true;
    for (const Case &c : cases()) {
        TGroupedReportForm *w = c.received ? received.get() : receivable.get();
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
        std::printf("  through the window:       %8.0f ms   ratio %.2f\n", win, win / b);
    }
    receivable.reset();
    received.reset();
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
    registerReceivedProcedures();
    registerSewageProcedures();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
