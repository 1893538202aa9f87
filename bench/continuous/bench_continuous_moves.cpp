// 全部结转已收款 of the continuous-bill ledger over 10,000 listed bills of the generated office
// (tools/gendata): the ledger's move (one guarded statement per bill, each bill's outcome told apart)
// against the bare guarded UPDATEs of the same bills through one prepared QSqlQuery, in the same run.
// Everything runs inside one transaction that is rolled back, so the kept office stays as it was (and
// neither side pays a commit per bill). SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server.
//
//   bench_continuous_moves [customers] [bills]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"

#include "charging/services/continuous_ledger_service.h"
#include "platform/data/database.h"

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

// Puts the listed bills back into the state the search listed them in.
bool relist(Database &db, const QList<ListedContinuousBill> &bills)
{
    return db.exec(u"UPDATE cb SET yjbz = '0' WHERE skbj = 'C' AND lsh = 'B0000001' AND id >= :a AND id <= :b"_s,
                   {{u"a"_s, bills.first().id}, {u"b"_s, bills.last().id}});
}

double bare(Database &db, const QList<ListedContinuousBill> &bills, long *moved)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.newQuery();
    q.prepare(u"update cb set yjbz = '1' where id = ? and code = ? and skbj = 'C' and COALESCE(lsh, '') = ? "
              "and yjbz = '0'"_s);
    *moved = 0;
    for (const ListedContinuousBill &b : bills) {
        q.bindValue(0, b.id);
        q.bindValue(1, b.code);
        q.bindValue(2, b.lsh);
        if (!q.exec()) {
            std::printf("bare update failed: %s\n", qUtf8Printable(q.lastError().text()));
            return -1;
        }
        *moved += q.numRowsAffected();
    }
    return t.nsecsElapsed() / 1e6;
}

double ledger(Database &db, const QList<ListedContinuousBill> &bills, long *moved)
{
    QElapsedTimer t;
    t.start();
    const BulkMoveOutcome o = moveContinuousBills(db, bills, true);
    if (o.failed()) {
        std::printf("move failed: %s\n", qUtf8Printable(o.error));
        return -1;
    }
    *moved = o.moved.size();
    return t.nsecsElapsed() / 1e6;
}

bool run(const char *label, Database &db, int customers, int count)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    Transaction tx(&db); // never committed: the office stays as it was
    if (!tx.isActive())
        return false;
    QList<ListedContinuousBill> bills;
    {
        QSqlQuery q = db.newQuery();
        if (!db.exec(u"SELECT id, code FROM cb WHERE yjbz = '0' ORDER BY id LIMIT :n"_s, {{u"n"_s, count}}, &q))
            return false;
        while (q.next())
            bills.append({q.value(0).toLongLong(), q.value(1).toString().trimmed(), u"B0000001"_s});
    }
    if (bills.isEmpty()) {
        std::printf("no unpaid bills\n");
        return false;
    }
    // The bills as continuous printing leaves them: stamped, not collected.
    if (!db.exec(u"UPDATE cb SET skbj = 'C', lsh = 'B0000001' WHERE yjbz = '0' AND id >= :a AND id <= :b"_s,
                 {{u"a"_s, bills.first().id}, {u"b"_s, bills.last().id}}))
        return false;
    std::vector<double> bareMs, ledgerMs;
    long bareMoved = 0, ledgerMoved = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (!relist(db, bills))
            return false;
        bareMs.push_back(bare(db, bills, &bareMoved));
        if (!relist(db, bills))
            return false;
        ledgerMs.push_back(ledger(db, bills, &ledgerMoved));
        if (bareMs.back() < 0 || ledgerMs.back() < 0)
            return false;
    }
    const double b = *std::min_element(bareMs.begin(), bareMs.end());
    const double l = *std::min_element(ledgerMs.begin(), ledgerMs.end());
    std::printf("bills %lld, moved %ld (bare %ld), best of %d rounds\n", qint64(bills.size()), ledgerMoved,
                bareMoved, kRounds);
    std::printf("bare guarded UPDATEs:        %8.1f ms\n", b);
    std::printf("全部结转已收款 (the ledger):  %8.1f ms   ratio %.2f\n", l, l / b);
    return bareMoved == ledgerMoved;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 10000;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(bench::dialectName(db), db, customers, count); });
}
