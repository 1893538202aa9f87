// The large-meter trend procedures and one history reload over the generated office (tools/gendata,
// 200,000 customers, a year of daily large-meter readings in 2012). FX_dbsl and FX_dbLL over the whole
// year are timed against the bare aggregate SELECT of the same figures over the same rows; one
// history reload of the window (the statement, the grid's rows and the chart's data) against the bare
// history SELECT of that customer, through a plain forward-only QSqlQuery in the same run. The chart
// lays itself out in the event loop before it paints, so the reload is also timed up to the window
// painted on the screen, beside a paint of the unchanged window. Prints ratios and absolute times
// (best of the rounds); the target is within 1.5 times the bare SELECT.
// SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_largemeter_trends [customers]

#include "benchsupport/baretiming.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"

#include "core/datamodule/datamodule.h"
#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/dbeditors.h"
#include "reports/largemeters/largemeter_procedures.h"
#include "reports/largemeters/largemetertrendforms.h"

#include <QApplication>
#include <QChart>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QPushButton>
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
// A reload takes about a millisecond: its best is taken over many more rounds than the procedures'.
constexpr int kReloadRounds = 60;
const QDate kFirst(2012, 1, 1);
const QDate kLast(2012, 12, 31);
const QString kYear = u" r.cbrq >= '2012-01-01 00:00:00' AND r.cbrq < '2013-01-01 00:00:00'"_s;

double procedure(Database &db, const QString &name, int *rows)
{
    const QVariantList args{kFirst, kLast, u"0"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"%%"_s};
    QElapsedTimer t;
    t.start();
    ProcResult result;
    if (!ProcedureRegistry::instance().callPositional(db, name, args, &result)) {
        std::printf("%s failed: %s\n", qUtf8Printable(name), qUtf8Printable(db.error().text));
        return -1;
    }
    *rows = int(result.rows.size());
    return t.nsecsElapsed() / 1e6;
}

// What follows a change before the operator sees it: the work posted to the event loop (the chart's
// layout, items put away) and a paint of the whole window.
void settle(QWidget *w)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    w->repaint();
}

void report(const char *label, int bareRows, int rows, double b, double a)
{
    std::printf("%s: rows %d / %d\n", label, bareRows, rows);
    std::printf("  bare SELECT:        %8.1f ms\n", b);
    std::printf("  measured:           %8.1f ms   ratio %.2f (target 1.5)\n", a, a / b);
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    Database::setCurrent(&db);
    Tdataform module(&db);
    setDataform(&module);

    struct Case
    {
        const char *label;
        QString name;
        QString bareSql;
    };
    const QList<Case> cases{
        {"FX_dbsl, the year", u"FX_dbsl"_s,
         u"SELECT j.code, j.hm, j.zbxh, MAX(ABS(r.rysl - r.srysl)) AS maxsl, j.sbxh, j.dz FROM cb_db r "
         u"JOIN jmda j ON j.code = r.code WHERE"_s
             + kYear
             + u" AND r.rysl IS NOT NULL AND r.srysl IS NOT NULL GROUP BY j.code, j.hm, j.zbxh, j.sbxh, j.dz"_s},
        {"FX_dbLL, the year", u"FX_dbLL"_s,
         u"SELECT j.code, j.hm, j.zbxh, MAX(r.rysl) AS rysl, j.sbxh, j.dz FROM cb_db r "
         u"JOIN jmda j ON j.code = r.code LEFT JOIN ratesb b ON b.sbxh = r.sbxh WHERE"_s
             + kYear + u" AND r.rysl > COALESCE(b.rysl, 0) GROUP BY j.code, j.hm, j.zbxh, j.sbxh, j.dz"_s},
    };
    bool ok = true;
    for (const Case &c : cases) {
        std::vector<double> bareMs, procMs;
        int bareRows = 0, rows = 0;
        for (int round = 0; round < kRounds && ok; ++round) {
            bareMs.push_back(bare(db, c.bareSql, &bareRows));
            procMs.push_back(procedure(db, c.name, &rows));
            ok = bareMs.back() >= 0 && procMs.back() >= 0;
        }
        if (!ok)
            return false;
        report(c.label, bareRows, rows, best(bareMs), best(procMs));
    }

    // One history reload: the window stands on the first customer and moves to the second and back.
    std::unique_ptr<TFX_dbslfrm> w(CreateForm<TFX_dbslfrm>());
    w->rq1->setDate(kFirst);
    w->rq2->setDate(kLast);
    w->cmd_run->click();
    if (!w->tmp->isActive() || w->tmp->recordCount() < 2) {
        std::printf("the window found too few customers: %s\n", qUtf8Printable(w->tmp->lastError()));
        return false;
    }
    // Shown, as the operator has it, so that the chart lays itself out and paints.
    w->show();
    settle(w.get());
    std::vector<double> bareMs, reloadMs, statementMs, shownMs, paintMs;
    int bareRows = 0, rows = 0;
    for (int round = 0; round < kReloadRounds; ++round) {
        const int recNo = round % 2 == 0 ? 2 : 1;
        const QString code = w->tmp->valueAt(recNo - 1, u"code"_s).toString().trimmed();
        bareMs.push_back(bare(db,
                              u"SELECT a.*, b.rysl AS trysl FROM cb_db a LEFT OUTER JOIN ratesb b ON a.sbxh = b.sbxh "
                              u"WHERE a.code = '"_s
                                  + code + u"' AND a.cbrq >= '2012-01-01 00:00:00' AND a.cbrq < '2013-01-01 00:00:00' "
                                           u"ORDER BY a.cbrq, a.id"_s,
                              &bareRows));
        {
            // The window's history statement alone, in a data set.
            const TrendHistoryStatement st = trendHistoryStatement(code, kFirst, kLast);
            DataSet ds(st.sql);
            ds.setDatabase(&db);
            for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
                ds.setParam(it.key(), it.value());
            QElapsedTimer s;
            s.start();
            if (!ds.open())
                return false;
            statementMs.push_back(s.nsecsElapsed() / 1e6);
        }
        QElapsedTimer t;
        t.start();
        w->tmp->setRecNo(recNo);
        rows = int(w->Series1->count());
        reloadMs.push_back(t.nsecsElapsed() / 1e6);
        settle(w.get());
        shownMs.push_back(t.nsecsElapsed() / 1e6);
        if (bareMs.back() < 0 || rows != w->tmpcb->recordCount() || w->chart->series().isEmpty())
            return false;
        t.start();
        w->repaint();
        paintMs.push_back(t.nsecsElapsed() / 1e6);
    }
    report("one history reload (statement, grid and chart)", bareRows, rows, best(bareMs), best(reloadMs));
    std::printf("  history statement alone: %5.1f ms   ratio %.2f\n", best(statementMs), best(statementMs) / best(bareMs));
    std::printf("  reload until painted:     %5.1f ms   ratio %.2f\n", best(shownMs), best(shownMs) / best(bareMs));
    std::printf("  paint of the unchanged window: %5.1f ms\n", best(paintMs));
    w.reset();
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
    registerLargeMeterTrendProcedures();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
