// The comparison and statistics analyses over the generated office (tools/gendata, 200,000 customers,
// the bills and meter changes of 2012): each customer's June against May, the meter changes of the
// year per calibre, the customers per calibre and state, and the over-limit bills of June. Each is
// timed as its procedure or the window's statement against the bare aggregate SELECT of the same
// figures through a plain forward-only QSqlQuery in the same run. Prints ratios and absolute times
// (best of the rounds); the target is within 1.5 times the bare SELECT. SQLite always, PostgreSQL when
// TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_analysis [customers]

#include "benchsupport/baretiming.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/searchtiming.h"
#include "benchsupport/office.h"

#include "core/datamodule/datamodule.h"
#include "core/windows/windowregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/procedure_registry.h"
#include "reports/analysis/analysis_procedures.h"
#include "reports/analysis/statisticsreports.h"
#include "reports/analysis/tierreports.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

using bench::bare;
using bench::best;

double procedure(Database &db, const QString &name, const QVariantList &args, int *rows)
{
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

double statement(Database &db, const QString &sql, const QVariantMap &params, int *rows)
{
    long read = 0;
    const double ms = bench::opened(db, sql, params, &read);
    *rows = int(read);
    return ms;
}

struct Case
{
    const char *label;
    QString bareSql;
    std::function<double(Database &, int *)> measured;
};

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    Database::setCurrent(&db);
    Tdataform module(&db);
    setDataform(&module);
    std::unique_ptr<Tjtcbmxfrm> overLimit(CreateForm<Tjtcbmxfrm>());
    std::unique_ptr<Tsbtjfrm> calibres(CreateForm<Tsbtjfrm>());
    overLimit->Cyear->setValue(2012);
    overLimit->Cmonth->setEditText(u"6"_s);
    const QVariant n;
    const QString daysOfUse = db.kind() == Database::Kind::PostgreSQL
        ? u"CAST(cbrq AS DATE) - CAST(scbrq AS DATE)"_s
        : u"CAST(julianday(substr(cbrq, 1, 10)) - julianday(substr(scbrq, 1, 10)) AS INTEGER)"_s;
    const QList<Case> cases{
        // The customer's name and the month's readings (the lowest previous and the highest current as
        // the plain aggregate of them) belong to the figures as much as the volumes.
        {"FX_SLDB, June 2012 against May",
         u"SELECT b.code, a.hm, b.syxzds, b.byxzds, b.sysl, COALESCE(s.syxzds, 0), COALESCE(s.byxzds, 0), "
         "COALESCE(s.sysl, 0), b.sysl - COALESCE(s.sysl, 0) FROM "
         "(SELECT code, SUM(sysl) AS sysl, MIN(syxzds) AS syxzds, MAX(byxzds) AS byxzds FROM cb "
         "WHERE cyear = 2012 AND cmonth = 6 GROUP BY code) b LEFT JOIN "
         "(SELECT code, SUM(sysl) AS sysl, MIN(syxzds) AS syxzds, MAX(byxzds) AS byxzds FROM cb "
         "WHERE cyear = 2012 AND cmonth = 5 GROUP BY code) s ON s.code = b.code "
         "LEFT JOIN jmda a ON a.code = b.code WHERE ABS(b.sysl - COALESCE(s.sysl, 0)) >= 0 ORDER BY b.code"_s,
         [&](Database &d, int *rows) {
             return procedure(d, u"FX_SLDB"_s, {2012, 6, 2012, 5, n, n, n, n, n, n, qint64(0), n}, rows);
         }},
        {"N_hbhstj, the year 2012",
         u"SELECT osbxh, COUNT(DISTINCT code) FROM hbjl WHERE hbrq >= '2012-01-01 00:00:00' "
         "AND hbrq < '2013-01-01 00:00:00' GROUP BY osbxh ORDER BY osbxh"_s,
         [&](Database &d, int *rows) {
             return procedure(d, u"N_hbhstj"_s, {QDate(2012, 1, 1), QDate(2012, 12, 31)}, rows);
         }},
        {"calibre count, every customer",
         u"SELECT sbxh, sbztbh, COUNT(code) AS hs FROM jmda GROUP BY sbxh, sbztbh ORDER BY sbxh, sbztbh"_s,
         [&](Database &d, int *rows) {
             QString sql;
             QVariantMap params;
             calibres->statement(sql, params);
             return statement(d, sql, params, rows);
         }},
        // The fields the list reads, with the over-limit volume, amount and days of use computed plainly.
        {"over-limit bills, June 2012",
         u"SELECT code, hm, syxzds, byxzds, sysl, jtbh, rs, j1sl, j2sl, j3sl, j1bl, j2bl, j3bl, scbrq, cbrq, "
         "ROUND(((j2bl - 1) * COALESCE(j2sl, 0) + (j3bl - 1) * COALESCE(j3sl, 0)) * price, 1), "
         "COALESCE(j2sl, 0) + COALESCE(j3sl, 0), "_s
             + daysOfUse + u" FROM cb WHERE jtbj = 1 AND j2sl > 0 AND cyear = 2012 AND cmonth = 6 ORDER BY code, cbrq"_s,
         [&](Database &d, int *rows) {
             QString sql;
             QVariantMap params;
             overLimit->statement(sql, params);
             return statement(d, sql, params, rows);
         }},
    };
    bool ok = true;
    for (const Case &c : cases) {
        std::vector<double> bareMs, measuredMs;
        int bareRows = 0, rows = 0;
        for (int round = 0; round < kRounds && ok; ++round) {
            bareMs.push_back(bare(db, c.bareSql, &bareRows));
            measuredMs.push_back(c.measured(db, &rows));
            ok = bareMs.back() >= 0 && measuredMs.back() >= 0;
        }
        if (!ok)
            break;
        const double b = best(bareMs), m = best(measuredMs);
        std::printf("%s: rows %d / %d\n", c.label, bareRows, rows);
        std::printf("  bare SELECT:   %8.0f ms\n", b);
        std::printf("  as built:      %8.0f ms   ratio %.2f (target 1.5)\n", m, m / b);
    }
    overLimit.reset();
    calibres.reset();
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
    registerAnalysisProcedures();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
