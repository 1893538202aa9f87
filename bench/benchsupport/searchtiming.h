#pragma once

// What the list-search benchmarks share: a list's own statement opened through the data layer
// (DataSet::open, every column) against, in the same run, a bare forward-only QSqlQuery of the same
// statement that reads every value, best of the rounds, with the plan each database chose.

#include "benchsupport/baretiming.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

#include <cstdio>
#include <vector>

namespace tapbill::bench {

constexpr int kSearchRounds = 3;

// Milliseconds for the bound statement with every value of every row read, -1 when it fails; `rows`
// gets the count.
inline double bareBound(Database &db, const QString &sql, const QVariantMap &params, long *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    q.prepare(sql);
    db.bind(q, params);
    if (!q.exec()) {
        std::printf("bare query failed: %s\n", qUtf8Printable(q.lastError().text()));
        return -1;
    }
    return readEveryValue(q, t, rows);
}

// Milliseconds for DataSet::open of the statement, -1 when it fails; `rows` gets the record count.
inline double opened(Database &db, const QString &sql, const QVariantMap &params, long *rows)
{
    QElapsedTimer t;
    t.start();
    DataSet ds(sql);
    ds.setDatabase(&db);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        ds.setParam(it.key(), it.value());
    if (!ds.open()) {
        std::printf("DataSet::open failed: %s\n", qUtf8Printable(ds.lastError()));
        return -1;
    }
    *rows = ds.recordCount();
    return t.nsecsElapsed() / 1e6;
}

// Prints the plan of the statement with its values written in.
inline void printPlan(Database &db, const QString &sql, const QVariantMap &params)
{
    QString text = sql;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        text.replace(u':' + it.key(),
                     u'\'' + it.value().toString().replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'');
    if (qEnvironmentVariableIsSet("TAPBILL_BENCH_SQL"))
        std::printf("  statement: %s\n", qUtf8Printable(text));
    QSqlQuery q = db.newQuery();
    if (!q.exec((db.kind() == Database::Kind::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ")
                                                      : QStringLiteral("EXPLAIN "))
                + text)) {
        std::printf("  (no plan: %s)\n", qUtf8Printable(q.lastError().text()));
        return;
    }
    const int column = db.kind() == Database::Kind::SQLite ? q.record().indexOf(QStringLiteral("detail")) : 0;
    while (q.next())
        std::printf("  %s\n", qUtf8Printable(q.value(column).toString()));
}

// Prints the plan and the two timings of `what`; false when a run fails or the two row counts differ.
inline bool measureSearch(Database &db, const char *what, const QString &sql, const QVariantMap &params)
{
    std::printf("-- %s\nplan:\n", what);
    printPlan(db, sql, params);
    std::vector<double> bareMs, openMs;
    long bareRows = 0, openRows = 0;
    for (int round = 0; round < kSearchRounds; ++round) {
        bareMs.push_back(bareBound(db, sql, params, &bareRows));
        openMs.push_back(opened(db, sql, params, &openRows));
        if (bareMs.back() < 0 || openMs.back() < 0)
            return false;
    }
    const double b = best(bareMs), o = best(openMs);
    std::printf("rows %ld (data set %ld), best of %d rounds\n", bareRows, openRows, kSearchRounds);
    std::printf("bare forward-only QSqlQuery: %7.1f ms\n", b);
    std::printf("DataSet::open (查找数据):     %7.1f ms   ratio %.2f\n", o, o / b);
    return bareRows == openRows;
}

// The same for a list's statement (anything with `sql` and `params`).
template <class Statement>
bool measureSearch(Database &db, const char *what, const Statement &st)
{
    return measureSearch(db, what, st.sql, st.params);
}

} // namespace tapbill::bench
