// Saving an arrears batch of 20,000 notices in the generated office (tools/gendata), against bare
// prepared INSERTs of the same rows in one transaction in the same run: the ratio and the absolute
// times (best of the rounds). SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The
// office is kept between runs; the rows each round writes are removed again.
//
//   bench_arrears_batch [customers] [notices]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"

#include "charging/messages/arrears_batch_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

// The list must not be empty, since the result of min_element is dereferenced at once. run() gets
// here only after kRounds entries were added.
double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// Returns at most `notices` rows in customer number order. A failed query gives an empty list, and
// an archive with fewer customers gives a shorter one.
QList<ArrearsListRow> readRows(Database &db, int notices)
{
    QList<ArrearsListRow> rows;
    QSqlQuery q = db.newQuery();
    // Forward-only reading spares the driver from keeping rows already passed.
    q.setForwardOnly(true);
    if (!q.exec(u"SELECT code, hm FROM jmda ORDER BY code"_s))
        return rows;
    while (q.next() && rows.size() < notices) {
        ArrearsListRow r;
        r.code = q.value(0).toString();
        r.hm = q.value(1).toString();
        // The row index padded to eight digits keeps the numbers distinct: row 0 gets 13900000000
        // and row 41 gets 13900000041.
        r.mobile = u"139%1"_s.arg(rows.size(), 8, 10, QChar(u'0'));
        r.qs = 2;
        // The amounts are the same for every notice and add up: 4200 + 630 + 300 + 17 = 5147
        // cents, the total in zje. A change to one part has to be carried into the total.
        r.sfje = Money::fromCents(4200);
        r.pwje = Money::fromCents(630);
        r.wwf = Money::fromCents(300);
        r.cnje = Money::fromCents(17);
        r.zje = Money::fromCents(5147);
        rows.append(r);
    }
    return rows;
}

// Removes the batches a round wrote, and nothing else of the kept office.
bool clearBatch(Database &db, const QString &dh)
{
    // The detail rows go first, and the batch row is left alone if deleting them fails.
    return db.exec(u"DELETE FROM dxtzmx WHERE dh = :dh"_s, {{u"dh"_s, dh}})
        && db.exec(u"DELETE FROM dxjl WHERE dh = :dh"_s, {{u"dh"_s, dh}});
}

// Returns milliseconds, or -1 on failure. The time includes preparing the statement, the batch row
// and the commit.
double bare(Database &db, const QList<ArrearsListRow> &rows, int round)
{
    QElapsedTimer t;
    t.start();
    Transaction tx(&db);
    QSqlQuery q = db.newQuery();
    // Prepared once; the loop below only binds new values and executes.
    q.prepare(u"INSERT INTO dxtzmx (dh, code, phone, qs, sfje, wwf, pwje, cnje, zje, hm) "
              "VALUES (:dh, :code, :phone, :qs, :sfje, :wwf, :pwje, :cnje, :zje, :hm)"_s);
    // Rounds give B0, B1 and B2. run() builds the same text again to remove the rows, so both
    // places must change together.
    const QString dh = u"B%1"_s.arg(round);
    for (const ArrearsListRow &r : rows) {
        db.bind(q, {{u"dh"_s, dh}, {u"code"_s, r.code}, {u"phone"_s, r.mobile}, {u"qs"_s, r.qs},
                    {u"sfje"_s, QVariant::fromValue(r.sfje)}, {u"wwf"_s, QVariant::fromValue(r.wwf)},
                    {u"pwje"_s, QVariant::fromValue(r.pwje)}, {u"cnje"_s, QVariant::fromValue(r.cnje)},
                    {u"zje"_s, QVariant::fromValue(r.zje)}, {u"hm"_s, r.hm}});
        if (!q.exec()) {
            std::printf("bare insert failed: %s\n", qUtf8Printable(q.lastError().text()));
            return -1;
        }
    }
    // One dxjl row stands for the whole batch, written in the same transaction as its notices.
    if (!db.exec(u"INSERT INTO dxjl (dh, rq, cyear, cmonth) VALUES (:dh, :rq, 2024, 6)"_s,
                 {{u"dh"_s, dh}, {u"rq"_s, QDate(2000, 1, 1).startOfDay()}})
        || !tx.commit())
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// The batch number is chosen by the service and handed back through *number only when saving
// succeeded, because run() needs it to remove the batch.
double service(Database &db, const QList<ArrearsListRow> &rows, QString *number)
{
    QElapsedTimer t;
    t.start();
    const ArrearsBatchOutcome outcome = saveArrearsBatch(db, rows, 2024, 6);
    if (!outcome.saved) {
        std::printf("saving failed: %s\n", qUtf8Printable(outcome.error));
        return -1;
    }
    // The clock is read before the number is copied out.
    const double ms = t.nsecsElapsed() / 1e6;
    *number = outcome.number;
    return ms;
}

bool run(const char *label, Database &db, int customers, int notices)
{
    std::printf("\n== %s, %d customers, %d notices\n", label, customers, notices);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    const QList<ArrearsListRow> rows = readRows(db, notices);
    // A shortage is only reported: both sides then write the same smaller list, so the ratio still
    // compares equal work.
    if (rows.size() < notices)
        std::printf("only %lld customers\n", qlonglong(rows.size()));
    std::vector<double> bareMs, saveMs;
    for (int round = 0; round < kRounds; ++round) {
        QString number;
        bareMs.push_back(bare(db, rows, round));
        saveMs.push_back(service(db, rows, &number));
        // Both removals come before the times are judged, so a round whose saving failed still has
        // its bare rows cleared. If a removal itself fails, the run ends there.
        if (!clearBatch(db, u"B%1"_s.arg(round)) || !clearBatch(db, number) || bareMs.back() < 0
            || saveMs.back() < 0)
            return false;
    }
    const double b = best(bareMs), s = best(saveMs);
    std::printf("best of %d rounds\n", kRounds);
    std::printf("bare INSERTs in one transaction: %7.1f ms\n", b);
    std::printf("saving the batch:                %7.1f ms   ratio %.2f\n", s, s / b);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    // The number of notices is at least 1; text that is not a number reads as 0 and is raised.
    const int notices = argc > 2 ? std::max(1, atoi(argv[2])) : 20000;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers, notices); });
}
