// The payment notices of one month over the generated office (tools/gendata, 200,000 customers, the
// bills of 2012): N_tzd (one notice per customer) against N_tzdmx (one per unpaid bill) over the same
// bills in the same run. N_tzd prices through N_tzdmx and then groups, so the ratio shows what the
// grouping costs on top. Prints the best of the rounds of each, the ratio, the rows and the amount due
// (equal in both). SQLite always, PostgreSQL when TAPBILL_TEST_PG names a server. The office is kept
// between runs.
//
//   bench_notices [customers]

#include "benchsupport/keptoffice.h"
#include "benchsupport/office.h"

#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

QVariantList arguments(int year, int month)
{
    return {year, month, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), QString(), QDateTime(QDate(year, month, 1).addMonths(2), QTime())};
}

// Milliseconds of one call; the rows and the amount due through the pointers.
double timed(Database &db, const QString &procedure, const QVariantList &args, qsizetype *rows, Money *due)
{
    QElapsedTimer t;
    t.start();
    ProcResult result;
    if (!ProcedureRegistry::instance().callPositional(db, procedure, args, &result)) {
        std::printf("%s failed: %s\n", qUtf8Printable(procedure), qUtf8Printable(db.error().text));
        return -1;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    const int column = result.columnIndex(procedure == u"N_tzd"_s ? u"yjhj"_s : u"zje"_s);
    Money sum;
    for (const QVariantList &row : std::as_const(result.rows))
        sum += Money::fromVariant(row.at(column));
    *rows = result.rows.size();
    *due = sum;
    return ms;
}

bool run(Database &db, int customers)
{
    std::printf("\n== %s, %d customers\n", bench::dialectName(db), customers);
    if (!bench::ensureOffice(db, bench::officeOptions(customers)))
        return false;
    const int year = db.scalar(u"SELECT MAX(cyear) FROM cb"_s).toInt();
    const int month = db.scalar(u"SELECT MAX(cmonth) FROM cb WHERE cyear = :y"_s, {{u"y"_s, year}}).toInt();
    const QVariantList args = arguments(year, month);
    std::printf("month %d-%02d, unpaid bills up to it: %lld\n", year, month,
                db.scalar(u"SELECT COUNT(*) FROM cb WHERE yjbz = '0' AND (cyear < :y OR (cyear = :y AND cmonth <= :m))"_s,
                          {{u"y"_s, year}, {u"m"_s, month}})
                    .toLongLong());
    std::vector<double> perBill, perCustomer;
    qsizetype billRows = 0, customerRows = 0;
    Money billDue, customerDue;
    for (int round = 0; round < kRounds; ++round) {
        perBill.push_back(timed(db, u"N_tzdmx"_s, args, &billRows, &billDue));
        perCustomer.push_back(timed(db, u"N_tzd"_s, args, &customerRows, &customerDue));
        if (perBill.back() < 0 || perCustomer.back() < 0)
            return false;
    }
    const double b = *std::min_element(perBill.begin(), perBill.end());
    const double c = *std::min_element(perCustomer.begin(), perCustomer.end());
    std::printf("best of %d rounds\n", kRounds);
    std::printf("N_tzdmx: %7.0f ms  %lld rows  due %s\n", b, qlonglong(billRows), qUtf8Printable(billDue.toString(2)));
    std::printf("N_tzd:   %7.0f ms  %lld rows  due %s   ratio %.2f\n", c, qlonglong(customerRows),
                qUtf8Printable(customerDue.toString(2)), c / b);
    if (billDue != customerDue)
        std::printf("amounts due differ!\n");
    return billDue == customerDue;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int customers = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    bench::registerAllTables();
    return bench::runOnKeptOffices(u"tapbill_bench_office_%1"_s.arg(customers),
                                   [&](Database &db) { return run(db, customers); });
}
