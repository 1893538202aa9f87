// The reading-data window's search over the generated office (tools/gendata, 200,000 customers, a
// year of bills): the bills of one reading book and one month, with the window's own statement (the
// archive joined for the reading order). It is opened through the data layer (DataSet::open, every
// column of cb) and, in the same run, as a bare forward-only QSqlQuery of the same statement that
// reads every value; prints the ratio and the absolute times (best of the rounds) and the plan each
// database chose. SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept
// between runs.
//
//   bench_reading_data_search [customers]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/searchtiming.h"

#include "reading/services/reading_data_search.h"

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
    // A book of the office and the latest month of its year of bills.
    const QString book = db.scalar(u"SELECT MIN(cbch) FROM cb WHERE cbch IS NOT NULL AND cbch <> ''"_s).toString();
    const int year = db.scalar(u"SELECT MAX(cyear) FROM cb"_s).toInt();
    const int month = db.scalar(u"SELECT MAX(cmonth) FROM cb WHERE cyear = :y"_s, {{u"y"_s, year}}).toInt();
    std::printf("bills %lld; book %s; month %d/%02d\n", db.scalar(u"SELECT COUNT(*) FROM cb"_s).toLongLong(),
                qUtf8Printable(book), year, month);
    ReadingDataSearch search;
    search.book = book;
    search.cyear = year;
    search.cmonth = month;
    return bench::measureSearch(db, "one book, one month", readingDataStatement(search, db.dialect()));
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
