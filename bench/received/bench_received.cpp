// A year's received fees over the generated office (tools/gendata, 200,000 customers, the bills of
// 2012): the paid bills whose payment date falls in 2012, summed by water-use class with the number of
// households, as the received reports group them. The statement is opened through the data layer
// (DataSet::open) and, in the same run, as a bare forward-only QSqlQuery that reads every value; prints
// the ratio, the absolute times (best of the rounds; the reports aim at 2 s) and the plan each
// database chose. For comparison it also times the plain payment-date range, which SQLite answers by
// walking the payment-date index (see the index's declaration for the form a wide range takes).
// SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server (user from TAPBILL_TEST_PG_USER). The
// office is kept between runs.
//
//   bench_received [customers]

#include "benchsupport/office.h"
#include "benchsupport/keptoffice.h"
#include "benchsupport/postgres.h"
#include "benchsupport/searchtiming.h"

#include "charging/schema_charging.h"
#include "core/schema/schema_step.h"
#include "customers/schema_customers.h"
#include "platform/data/dataset.h"
#include "platform/data/money.h"
#include "reading/schema_reading.h"
#include "reports/schema_reports.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

// The payment-date range written so that no index serves it: over a year a scan is the fast way.
const QString kYearByClass =
    u"SELECT yslb, MAX(yhlb) AS yhlb, SUM(ysds) AS ysds, SUM(jmsy) AS jmsy, SUM(sysl) AS sysl, SUM(sfje) AS sfje, "
    "SUM(pwje) AS pwje, SUM(wwf) AS wwf, SUM(cnje) AS cnje, SUM(zje) AS zje, COUNT(DISTINCT code) AS hs "
    "FROM cb WHERE yjbz = '1' AND COALESCE(jkrq, jkrq) >= :rq1 AND COALESCE(jkrq, jkrq) < :rq2 "
    "GROUP BY yslb ORDER BY yslb"_s;
// The same with the plain range.
const QString kPlainRange = QString(kYearByClass).replace(u"COALESCE(jkrq, jkrq)"_s, u"jkrq"_s);

QVariantMap year()
{
    return {{u"rq1"_s, QDateTime(QDate(2012, 1, 1), QTime(0, 0))}, {u"rq2"_s, QDateTime(QDate(2013, 1, 1), QTime(0, 0))}};
}

double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// Runs the statement bare and reads every value; answers milliseconds, the total received through `total`.
double bare(Database &db, const QString &sql, Money *total)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    q.prepare(sql);
    db.bind(q, year());
    if (!q.exec()) {
        std::printf("bare query failed: %s\n", qUtf8Printable(q.lastError().text()));
        return -1;
    }
    const int columns = q.record().count();
    const int zje = q.record().indexOf(u"zje"_s);
    long values = 0;
    Money sum;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            values += q.value(i).isNull() ? 0 : 1;
        sum = sum + Money::fromVariant(q.value(zje));
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (total)
        *total = sum;
    return values < 0 ? -1 : ms;
}

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    std::printf("bills %lld, paid with a payment date in 2012: %lld\n", db.scalar(u"SELECT COUNT(*) FROM cb"_s).toLongLong(),
                db.scalar(u"SELECT COUNT(*) FROM cb WHERE yjbz = '1' AND jkrq >= :a AND jkrq < :b"_s,
                          {{u"a"_s, year().value(u"rq1"_s)}, {u"b"_s, year().value(u"rq2"_s)}})
                    .toLongLong());
    std::printf("plan:\n");
    bench::printPlan(db, kYearByClass, year());
    std::printf("plan of the plain range:\n");
    bench::printPlan(db, kPlainRange, year());

    std::vector<double> bareMs, openMs, plainMs;
    Money total, plainTotal;
    long rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        bareMs.push_back(bare(db, kYearByClass, &total));
        openMs.push_back(bench::opened(db, kYearByClass, year(), &rows));
        plainMs.push_back(bare(db, kPlainRange, &plainTotal));
        if (bareMs.back() < 0 || openMs.back() < 0 || plainMs.back() < 0)
            return false;
    }
    const double b = best(bareMs), o = best(openMs), p = best(plainMs);
    std::printf("best of %d rounds; %ld classes, received %s (plain range: %s)\n", kRounds, rows,
                qUtf8Printable(total.toString(2)), qUtf8Printable(plainTotal.toString(2)));
    std::printf("bare forward-only QSqlQuery: %7.0f ms\n", b);
    std::printf("DataSet::open:               %7.0f ms   ratio %.2f (reports aim at 2000 ms)\n", o, o / b);
    std::printf("plain range, bare:           %7.0f ms   ratio %.2f to the scan\n", p, p / b);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers); });
}
