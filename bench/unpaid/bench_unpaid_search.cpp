// The unpaid ledger's search over the generated office (tools/gendata, 200,000 customers, a year of
// bills): the unpaid bills of one reading book, and those whose name holds a two-character fragment,
// with the ledger's own statement. Each is opened through the data layer (DataSet::open, every column
// of cb) and, in the same run, as a bare forward-only QSqlQuery of the same statement that reads every
// value; prints the ratio and the absolute times (best of the rounds) and the plan each database chose.
// SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept between runs.
//
//   bench_unpaid_search [customers]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"
#include "benchsupport/searchtiming.h"

#include "charging/services/unpaid_ledger_service.h"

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
    // A book with unpaid bills, and a fragment of an unpaid bill's name.
    const QString book =
        db.scalar(u"SELECT MIN(cbch) FROM cb WHERE yjbz = '0' AND cbch IS NOT NULL AND cbch <> ''"_s).toString();
    const QString name = db.scalar(u"SELECT MIN(hm) FROM cb WHERE yjbz = '0' AND hm IS NOT NULL AND hm <> ''"_s).toString();
    std::printf("unpaid bills %lld; book %s; name fragment from %s\n",
                db.scalar(u"SELECT COUNT(*) FROM cb WHERE yjbz = '0'"_s).toLongLong(), qUtf8Printable(book),
                qUtf8Printable(name));
    UnpaidSearch byBook;
    byBook.book = book;
    UnpaidSearch byName;
    byName.hm = name.mid(std::max<qsizetype>(0, name.size() / 2 - 1), 2);
    return bench::measureSearch(db, "one reading book", unpaidSearchStatement(byBook, db.dialect()))
        && bench::measureSearch(db, "a name fragment", unpaidSearchStatement(byName, db.dialect()));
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
