// The paid ledger's search over the generated office (tools/gendata, 200,000 customers, a year of
// bills): the bills paid in one calendar month with 抄表册号查询 unticked (every book), and those of one
// reading book in that month, with the ledger's own statement. Each is opened through the data layer
// (DataSet::open, every column of cb) and, in the same run, as a bare forward-only QSqlQuery of the same
// statement that reads every value; prints the ratio, the absolute times (best of the rounds) and the
// plan each database chose. SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The office
// is kept between runs.
//
//   bench_paid_search [customers]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/searchtiming.h"

#include "charging/services/paid_ledger_service.h"

#include <QCoreApplication>

#include <algorithm>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

bool run(const char *label, Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", label, customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    // The month of the latest payment, and a book with bills paid in it.
    const QDate last = Database::readDate(db.scalar(u"SELECT MAX(jkrq) FROM cb WHERE yjbz = '1'"_s));
    if (!last.isValid()) {
        std::printf("no paid bills\n");
        return false;
    }
    PaidSearch month;
    month.year = last.year();
    month.month = last.month();
    const QDate first(month.year, month.month, 1);
    const QString book = db.scalar(u"SELECT MIN(cbch) FROM cb WHERE yjbz = '1' AND jkrq >= :a AND jkrq < :b "
                                   "AND cbch IS NOT NULL AND cbch <> ''"_s,
                                   {{u"a"_s, first.startOfDay()}, {u"b"_s, first.addMonths(1).startOfDay()}})
                             .toString();
    std::printf("paid bills %lld; month %d-%02d; book %s\n",
                db.scalar(u"SELECT COUNT(*) FROM cb WHERE yjbz = '1'"_s).toLongLong(), month.year, month.month,
                qUtf8Printable(book));
    PaidSearch byBook = month;
    byBook.book = book;
    return bench::measureSearch(db, "one month, every book", paidSearchStatement(month, db.dialect()))
        && bench::measureSearch(db, "one month, one book", paidSearchStatement(byBook, db.dialect()));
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
