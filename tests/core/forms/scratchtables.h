#pragma once

// The scratch tables the base-window tests work on: a code table with Chinese rows and a customer
// table. Rights, typing and the like are in support/windowtest.h.

#include "platform/data/database.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace tapbill::formstest {

using namespace Qt::StringLiterals;

// The water-use kinds of a small office.
inline QList<QPair<QString, QString>> waterUseRows()
{
    return {{u"01"_s, u"居民生活用水"_s}, {u"02"_s, u"行政事业用水"_s}, {u"03"_s, u"工业用水"_s},
            {u"04"_s, u"经营服务用水"_s}, {u"05"_s, u"特种行业用水"_s}};
}

// A code table fmdm (dm key, mc name that the database refuses to be "坏") with the first `count`
// water-use rows.
inline bool createCodeTable(Database &db, int count)
{
    if (!db.exec(u"CREATE TABLE fmdm (dm VARCHAR(8) NOT NULL PRIMARY KEY, mc VARCHAR(20) NOT NULL, "
                 u"bz VARCHAR(20), CHECK (mc <> '坏'))"_s))
        return false;
    const auto rows = waterUseRows();
    for (int i = 0; i < count && i < rows.size(); ++i)
        if (!db.exec(u"INSERT INTO fmdm (dm, mc) VALUES (:dm, :mc)"_s,
                     {{u"dm"_s, rows.at(i).first}, {u"mc"_s, rows.at(i).second}}))
            return false;
    return true;
}

// A customer table fmyh (code key, hm name required, dz address) with `count` customers numbered
// 00000001, 00000002, ...
inline bool createCustomerTable(Database &db, int count)
{
    static const QStringList names{u"张三"_s, u"李四"_s, u"王五"_s, u"赵六"_s, u"钱七"_s, u"孙八"_s, u"周九"_s,
                                   u"吴十"_s, u"郑大明"_s, u"冯小红"_s, u"陈建国"_s, u"褚秀英"_s};
    if (!db.exec(u"CREATE TABLE fmyh (code VARCHAR(10) NOT NULL PRIMARY KEY, hm VARCHAR(20) NOT NULL, "
                 u"dz VARCHAR(40))"_s))
        return false;
    for (int i = 1; i <= count; ++i)
        if (!db.exec(u"INSERT INTO fmyh (code, hm, dz) VALUES (:code, :hm, :dz)"_s,
                     {{u"code"_s, QStringLiteral("%1").arg(i, 8, 10, QChar(u'0'))},
                      {u"hm"_s, names.at((i - 1) % names.size())},
                      {u"dz"_s, u"人民路%1号"_s.arg(i)}}))
            return false;
    return true;
}

} // namespace tapbill::formstest
