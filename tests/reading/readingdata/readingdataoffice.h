#pragma once

// The bills the reading-data tests list and correct, on the small reading office (readingoffice.h).
// The clock stands in March 2013.
//
//  id  code      hm      book  seq         period   reading date       volume  class  calibre  pay
//  1   00000001  张三    0101  0101000001  2013/03  2013-03-05 09:00   17      1      15       2
//  2   00000002  李四    0101  0101000002  2013/03  2013-03-31 15:30   40      1      15       2   tiered 01, 4 persons
//  3   00000003  王五    0101  0101000003  2013/02  2013-02-01 10:00   0       2      15       2
//  4   00000007  周'九%  0201  0201000001  2013/03  2013-03-10 08:00   5       1      15       1
//  5   0000AB12  冯二    0201  4000000000  2013/03  2013-03-12 08:00   10      1      00       2
//
// 张三 reads ninth in his book, after 李四 and 王五. The bills carry no address: the archive's is
// the one searched. Tier scheme 03 counts its bounds per person; scheme 04 lacks its second step.
// Sewage class 3 bears the whole volume. March 2013 has 28 reading days of 31; April 2013 a row of
// no days.

#include "../readingoffice.h"

namespace tapbill::readingdatatest {

using namespace Qt::StringLiterals;

inline QDate today()
{
    return QDate(2013, 3, 15);
}

inline bool addBill(Database &db, const QVariantMap &values)
{
    QVariantMap v{{u"yjbz"_s, u"0"_s}, {u"sbztbh"_s, u"01"_s}, {u"cby"_s, u"01"_s}, {u"jffs"_s, u"2"_s},
                  {u"yslb"_s, u"1"_s}, {u"yhlb"_s, u"居民生活用水"_s}, {u"sbxh"_s, u"15"_s},
                  {u"price"_s, 2.00}, {u"pwlb"_s, u"2"_s}, {u"pwdj"_s, 0.80}, {u"cbbz"_s, 1},
                  {u"cnje"_s, 0}, {u"wzhk"_s, 0}, {u"wwf"_s, 0}, {u"qt1"_s, 0}, {u"jtbj"_s, 0}, {u"rs"_s, 3},
                  {u"scbrq"_s, QDateTime(QDate(2013, 1, 1), QTime(9, 0))}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        v.insert(it.key(), it.value());
    QStringList columns, places;
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        columns << it.key();
        places << u":"_s + it.key();
    }
    return db.exec(u"INSERT INTO cb ("_s + columns.join(u", "_s) + u") VALUES ("_s + places.join(u", "_s) + u")"_s, v);
}

inline QVariantMap bill(const QString &code, const QString &hm, const QString &book, const QString &zbxh, int month,
                        const QDateTime &cbrq, int previous, int current)
{
    return {{u"code"_s, code}, {u"hm"_s, hm}, {u"cbch"_s, book}, {u"zbxh"_s, zbxh}, {u"cyear"_s, 2013},
            {u"cmonth"_s, month}, {u"cbrq"_s, cbrq}, {u"syxzds"_s, previous}, {u"byxzds"_s, current},
            {u"sysl"_s, current - previous}, {u"sfje"_s, 2.0 * (current - previous)},
            {u"zje"_s, 2.0 * (current - previous)}};
}

inline bool seedBills(Database &db)
{
    if (!readingtest::seedOffice(db))
        return false;
    const QStringList statements{
        u"UPDATE jmda SET cbid = 9 WHERE code = '00000001'"_s,
        u"INSERT INTO jtlb (bh, name, rs, sl) VALUES ('03', '按人阶梯', 0, 0)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl) VALUES ('03', 1, '一级', 0, 10, 1.00)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl) VALUES ('03', 2, '二级', 10, 20, 1.50)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl) VALUES ('03', 3, '三级', 20, 9999999999, 2.00)"_s,
        u"INSERT INTO jtlb (bh, name, rs, sl) VALUES ('04', '缺二级', 4, 5)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl) VALUES ('04', 1, '一级', 0, 20, 1.00)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl) VALUES ('04', 3, '三级', 30, 9999999999, 2.00)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5) VALUES ('3', '全额污水', 1.00, 1)"_s,
        u"INSERT INTO cbts (cyear, cmonth, yts, cbts) VALUES (2013, 3, 31, 28)"_s,
        u"INSERT INTO cbts (cyear, cmonth, yts, cbts) VALUES (2013, 4, 0, 28)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    QVariantMap second = bill(u"00000002"_s, u"李四"_s, u"0101"_s, u"0101000002"_s, 3,
                              QDateTime(QDate(2013, 3, 31), QTime(15, 30)), 500, 540);
    second.insert(u"jtbj"_s, 1);
    second.insert(u"jtbh"_s, u"01"_s);
    second.insert(u"rs"_s, 4);
    QVariantMap third = bill(u"00000003"_s, u"王五"_s, u"0101"_s, u"0101000003"_s, 2,
                             QDateTime(QDate(2013, 2, 1), QTime(10, 0)), 0, 0);
    third.insert(u"yslb"_s, u"2"_s);
    QVariantMap fourth = bill(u"00000007"_s, u"周'九%"_s, u"0201"_s, u"0201000001"_s, 3,
                              QDateTime(QDate(2013, 3, 10), QTime(8, 0)), 0, 5);
    fourth.insert(u"jffs"_s, u"1"_s);
    QVariantMap fifth = bill(u"0000AB12"_s, u"冯二"_s, u"0201"_s, u"4000000000"_s, 3,
                             QDateTime(QDate(2013, 3, 12), QTime(8, 0)), 50, 60);
    fifth.insert(u"sbxh"_s, u"00"_s);
    return addBill(db, bill(u"00000001"_s, u"张三"_s, u"0101"_s, u"0101000001"_s, 3,
                            QDateTime(QDate(2013, 3, 5), QTime(9, 0)), 100, 117))
        && addBill(db, second) && addBill(db, third) && addBill(db, fourth) && addBill(db, fifth)
        && db.exec(u"UPDATE syscs SET codelen = 8, Lauto = 1"_s);
}

} // namespace tapbill::readingdatatest
