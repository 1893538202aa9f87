// Uploading 5,000 read records of a handheld terminal over the generated office (tools/gendata,
// 200,000 customers): staged in this workstation's rows (completed from the archive, tiers split) and
// carried into the bills by N_readhd, against bare inserts of 5,000 bill rows in one transaction, in
// the same run. Every round is rolled back, so the kept office stays as it was. Prints the best of the
// rounds and the ratios. SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server.
//
//   bench_upload [customers] [records]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"

#include "platform/data/procedure_registry.h"
#include "reading/upload/rules/upload_rules.h"
#include "reading/upload/upload_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;
// A period no generated office holds: every carried reading makes a new bill row.
constexpr int kYear = 2031;
constexpr int kMonth = 1;

double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// The terminal's records of `size` customers: read, one in ten with a meter change.
bool readRecords(Database &db, int size, QList<QVariantMap> *records)
{
    QSqlQuery q = db.newQuery();
    if (!db.exec(u"SELECT a.code, a.byxzds, r.price FROM jmda a LEFT JOIN rate r ON r.yslb = a.yslb "
                 "WHERE a.xhbz = 0 AND COALESCE(a.sbztbh, '') <> '05' ORDER BY a.code LIMIT :n"_s,
                 {{u"n"_s, size}}, &q))
        return false;
    int i = 0;
    while (q.next()) {
        const qint64 previous = Money::fromVariant(q.value(1)).raw() / Money::Scale;
        records->append({{u"BH"_s, q.value(0).toString()},
                         {u"POST_FLAG"_s, i % 10 == 9 ? u"2"_s : u"1"_s},
                         {u"SYXZDS"_s, previous},
                         {u"BYXZDS"_s, previous + 5 + i % 30},
                         {u"KDJXZ"_s, 99999},
                         {u"JBYS"_s, 0},
                         {u"PRICE"_s, Money::fromVariant(q.value(2)).toDouble()},
                         {u"PWDJ"_s, 0.80}});
        ++i;
    }
    return true;
}

double bareInserts(Database &db, const QList<QVariantMap> &rows)
{
    QElapsedTimer t;
    t.start();
    if (!db.begin())
        return -1;
    for (const QVariantMap &r : rows) {
        if (!db.exec(u"INSERT INTO cb (code, hm, syxzds, byxzds, sysl, price, pwdj, sfje, cbrq, cyear, cmonth, cby, jby, "
                     "cbbz, autoc, inputfs, yjbz, zje) VALUES (:code, :hm, :syxzds, :byxzds, :sysl, :price, :pwdj, :sfje, "
                     ":cbrq, :cyear, :cmonth, :cby, :jby, 1, 0, 'C', '0', :sfje)"_s,
                     r)) {
            db.rollback();
            return -1;
        }
    }
    const double ms = t.nsecsElapsed() / 1e6;
    db.rollback();
    return ms;
}

bool run(const char *label, Database &db, int customers, int size)
{
    std::printf("\n== %s, %d customers, %d read records\n", label, customers, size);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    QList<QVariantMap> records;
    if (!readRecords(db, size, &records))
        return false;
    const StagingContext context{kYear, kMonth, QDate(kYear, kMonth, 20).startOfDay(), QString(), u"01"_s, u"bench"_s};
    QList<QVariantMap> rows;
    for (const QVariantMap &r : records)
        rows.append(stagedRow(r, context));
    QList<QVariantMap> bare;
    for (const QVariantMap &r : rows) {
        QVariantMap b;
        for (const QString &c : {u"code"_s, u"hm"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"price"_s, u"pwdj"_s,
                                 u"sfje"_s, u"cbrq"_s, u"cyear"_s, u"cmonth"_s, u"cby"_s, u"jby"_s})
            b.insert(c, r.value(c));
        bare.append(b);
    }

    std::vector<double> bareMs, stageMs, carryMs;
    int notCarried = 0;
    for (int round = 0; round < kRounds; ++round) {
        bareMs.push_back(bareInserts(db, bare));
        if (bareMs.back() < 0) {
            std::printf("bare inserts failed: %s\n", qUtf8Printable(db.error().text));
            return false;
        }
        // One outer transaction, rolled back: the office keeps no trace of the round.
        if (!db.begin())
            return false;
        QElapsedTimer t;
        t.start();
        const StagingResult s = stageReadings(db, rows, std::nullopt);
        stageMs.push_back(t.nsecsElapsed() / 1e6);
        if (s.step != StagingStep::Staged) {
            std::printf("staging failed: %s\n", qUtf8Printable(s.detail));
            db.rollback();
            return false;
        }
        t.restart();
        ProcResult result;
        const bool ok = ProcedureRegistry::instance().call(db, u"N_readhd"_s, ProcParams(), &result);
        carryMs.push_back(t.nsecsElapsed() / 1e6);
        db.rollback();
        if (!ok) {
            std::printf("N_readhd failed: %s\n", qUtf8Printable(db.error().text));
            return false;
        }
        notCarried = int(result.rows.size());
    }
    const double b = best(bareMs), s = best(stageMs), c = best(carryMs);
    std::printf("best of %d rounds; %d records, %d not carried\n", kRounds, int(rows.size()), notCarried);
    std::printf("bare inserts of the bill rows:  %8.1f ms\n", b);
    std::printf("staging (cbtmp, archive, tiers):%8.1f ms   ratio %.2f\n", s, s / b);
    std::printf("carrying (N_readhd):            %8.1f ms   ratio %.2f\n", c, c / b);
    std::printf("the whole upload:               %8.1f ms   ratio %.2f\n", s + c, (s + c) / b);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const int size = argc > 2 ? std::max(1, atoi(argv[2])) : 5000;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers, size); });
}
