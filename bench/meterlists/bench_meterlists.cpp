// The meter list prints over the generated office (tools/gendata, 200,000 customers, a year of meter
// changes): the years-in-use list over every customer and the meter changes of 2012, each run as the
// window runs it (the statement opened into a data set) against the bare forward-only QSqlQuery of the
// same statement that reads every value, in the same run; the ratio aims at 1.5 or less. Beside it, the
// time to render the whole years-in-use list to PDF through its template. SQLite always, PostgreSQL
// when TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_meterlists [customers]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/searchtiming.h"

#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "reports/meterlists/meterlist_service.h"
#include "support/testpaths.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

double opened(Database &db, const SqlStatement &st, DataSet &ds)
{
    QElapsedTimer t;
    t.start();
    ds.close();
    ds.setDatabase(&db);
    ds.setSql(st.sql);
    for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
        ds.setParam(it.key(), it.value());
    if (!ds.open()) {
        std::printf("DataSet::open failed: %s\n", qUtf8Printable(ds.lastError()));
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

bool measure(const char *what, Database &db, const SqlStatement &st, DataSet &ds)
{
    std::vector<double> bareMs, openMs;
    long rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        bareMs.push_back(bench::bareBound(db, st.sql, st.params, &rows));
        openMs.push_back(opened(db, st, ds));
        if (bareMs.back() < 0 || openMs.back() < 0)
            return false;
    }
    const double b = bench::best(bareMs), o = bench::best(openMs);
    std::printf("%-26s %8ld rows  bare %7.0f ms  run %7.0f ms  ratio %.2f (aim 1.5)\n", what, rows, b, o, o / b);
    return true;
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    MeterListCriteria inUse;
    inUse.rq1 = QDate(2013, 6, 30);
    MeterListCriteria changes;
    changes.rq1 = QDate(2012, 1, 1);
    changes.rq2 = QDate(2012, 12, 31);
    DataSet years;
    DataSet changed;
    if (!measure("years in use", db, meterListStatement(MeterListKind::YearsInUse, inUse, db.dialect()), years)
        || !measure("meter changes of 2012", db, meterListStatement(MeterListKind::Changes, changes, db.dialect()),
                    changed))
        return false;
    Report report;
    if (!report.loadTemplate(u"tjd.apt"_s)) {
        std::printf("template: %s\n", qUtf8Printable(report.errorString()));
        return false;
    }
    report.setVariable(u"日期1"_s, inUse.rq1);
    report.setDataSet(&years);
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    if (!report.exportPdf(dir.filePath(u"tjd.pdf"_s))) {
        std::printf("PDF: %s\n", qUtf8Printable(report.errorString()));
        return false;
    }
    std::printf("years-in-use list to PDF:  %7.0f ms (%lld bytes)\n", t.nsecsElapsed() / 1e6,
                QFileInfo(dir.filePath(u"tjd.pdf"_s)).size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    Database::setProgramFolder(tapbill::test::sourceDataDir());
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
