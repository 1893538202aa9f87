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

#include "reading/services/reading_data_search.h"
#include "platform/data/dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 3;

double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

double bare(Database &db, const ReadingDataStatement &st, long *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    q.prepare(st.sql);
    db.bind(q, st.params);
    if (!q.exec()) {
        std::printf("bare query failed: %s\n", qUtf8Printable(q.lastError().text()));
        return -1;
    }
    const int columns = q.record().count();
    long values = 0;
    *rows = 0;
    while (q.next()) {
        ++*rows;
        for (int i = 0; i < columns; ++i)
            values += q.value(i).isNull() ? 0 : 1;
    }
    return values < 0 ? -1 : t.nsecsElapsed() / 1e6;
}

double opened(Database &db, const ReadingDataStatement &st, long *rows)
{
    QElapsedTimer t;
    t.start();
    DataSet ds(st.sql);
    ds.setDatabase(&db);
    for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
        ds.setParam(it.key(), it.value());
    if (!ds.open()) {
        std::printf("DataSet::open failed: %s\n", qUtf8Printable(ds.lastError()));
        return -1;
    }
    *rows = ds.recordCount();
    return t.nsecsElapsed() / 1e6;
}

void printPlan(Database &db, const ReadingDataStatement &st)
{
    QString text = st.sql;
    for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
        text.replace(u':' + it.key(), u'\'' + it.value().toString().replace(u"'"_s, u"''"_s) + u'\'');
    QSqlQuery q = db.newQuery();
    if (!q.exec((db.kind() == Database::Kind::SQLite ? u"EXPLAIN QUERY PLAN "_s : u"EXPLAIN "_s) + text)) {
        std::printf("  (no plan: %s)\n", qUtf8Printable(q.lastError().text()));
        return;
    }
    const int column = db.kind() == Database::Kind::SQLite ? q.record().indexOf(u"detail"_s) : 0;
    while (q.next())
        std::printf("  %s\n", qUtf8Printable(q.value(column).toString()));
}

bool measure(Database &db, const char *what, const ReadingDataStatement &st)
{
    std::printf("-- %s\nplan:\n", what);
    printPlan(db, st);
    std::vector<double> bareMs, openMs;
    long bareRows = 0, openRows = 0;
    for (int round = 0; round < kRounds; ++round) {
        bareMs.push_back(bare(db, st, &bareRows));
        openMs.push_back(opened(db, st, &openRows));
        if (bareMs.back() < 0 || openMs.back() < 0)
            return false;
    }
    const double b = best(bareMs), o = best(openMs);
    std::printf("rows %ld (data set %ld), best of %d rounds\n", bareRows, openRows, kRounds);
    std::printf("bare forward-only QSqlQuery: %7.1f ms\n", b);
    std::printf("DataSet::open (查找数据):     %7.1f ms   ratio %.2f\n", o, o / b);
    return bareRows == openRows;
}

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
    return measure(db, "one book, one month", readingDataStatement(search, db.dialect()));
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
