#pragma once

// The tier schemes the tier tests start from, and how they read what is stored.

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QSqlQuery>
#include <QStringList>

namespace tapbill::tiertest {

using namespace Qt::StringLiterals;

// Scheme 01 居民阶梯 (set for 3 persons, 5 more per further person): 0-10 x1, 10-20 x1.5, 20-open x2.
// Scheme 02 单位 (per person): one step 0-open x1.
inline bool seedSchemes(Database &db)
{
    const QStringList statements{
        u"INSERT INTO jtlb (bh, name, rs, sl, meno) VALUES ('01', '居民阶梯', 3, 5, '居民')"_s,
        u"INSERT INTO jtlb (bh, name, rs, sl) VALUES ('02', '单位', 0, 0)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, rs, sl) VALUES ('01', 1, '一级', 0, 10, 1, 3, 5)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, rs, sl) VALUES ('01', 2, '二级', 10, 20, 1.5, 3, 5)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, rs, sl) VALUES ('01', 3, '三级', 20, 9999999999999, 2, 3, 5)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, rs, sl) VALUES ('02', 1, '一级', 0, 9999999999999, 1, 0, 0)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    return true;
}

// Schemes as "bh name rs sl", in number order.
inline QStringList storedSchemes(Database &db)
{
    QSqlQuery q;
    QStringList out;
    if (!db.exec(u"SELECT bh, name, rs, sl FROM jtlb ORDER BY bh"_s, {}, &q))
        return {u"<failed>"_s};
    while (q.next())
        out << u"%1 %2 %3 %4"_s.arg(q.value(0).toString(), q.value(1).toString(),
                                    QString::number(q.value(2).toLongLong()), QString::number(q.value(3).toLongLong()));
    return out;
}

// Steps as "bh jb name st-ed xbl rs sl", by scheme and level.
inline QStringList storedSteps(Database &db)
{
    QSqlQuery q;
    QStringList out;
    if (!db.exec(u"SELECT bh, jb, name, st, ed, bl, rs, sl FROM jtbhs ORDER BY bh, jb"_s, {}, &q))
        return {u"<failed>"_s};
    while (q.next())
        out << u"%1 %2 %3 %4-%5 x%6 %7 %8"_s.arg(q.value(0).toString(), QString::number(q.value(1).toLongLong()),
                                                 q.value(2).toString(), QString::number(q.value(3).toLongLong()),
                                                 QString::number(q.value(4).toLongLong()),
                                                 Money::fromVariant(q.value(5)).toString(3),
                                                 QString::number(q.value(6).toLongLong()),
                                                 QString::number(q.value(7).toLongLong()));
    return out;
}

} // namespace tapbill::tiertest
