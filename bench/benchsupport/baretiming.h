#pragma once

// The two measures the report benchmarks share: the best of a run's rounds, and the bare SELECT every
// ratio is taken against, read to its last value through a plain forward-only query.

#include "platform/data/database.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tapbill::bench {

inline double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// Reads every value of every row of an executed query; the milliseconds since `t` started, -1 when
// nothing could be read. `rows` gets the count.
template <typename Count>
double readEveryValue(QSqlQuery &q, const QElapsedTimer &t, Count *rows)
{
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

// Milliseconds for `sql` with every value of every row read, -1 when it fails; `rows` gets the count.
inline double bare(Database &db, const QString &sql, int *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        std::printf("bare query failed: %s\n", qUtf8Printable(q.lastError().text()));
        return -1;
    }
    return readEveryValue(q, t, rows);
}

} // namespace tapbill::bench
