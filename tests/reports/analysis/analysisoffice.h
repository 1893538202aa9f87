#pragma once

// A small office for the comparison and meter-change figures.
//
// Classes A 居民用水 and B 商业用水; areas 01 城东区 and 02 城西区 with books 0101 and 0201; change
// reasons 01 表坏 and 02 到期.
// Customers (class, area, book): 00000001 张一 A 01 0101; 00000002 李二 B 02 0201; 00000003 王三 A 02 0201;
// 00000004 赵四 B 01 0101; 00000005 钱五 A 01 0101.
//
// Bills of 2024-03 against 2024-02 (previous reading → reading = volume):
//   00000001  March 1000→1120 = 120            February 900→1000 = 100     difference +20
//   00000002  March  500→580  =  80            February 400→500  = 100     difference −20
//   00000003  March    0→30   =  30            none                        difference +30
//   00000004  March  240→300 (03-20) = 60, entered first, and 200→240 (03-05) = 40
//                                               February 100→200  = 100     difference  0
//   00000005  none                             February  50→60   =  10     not listed
//
// Meter changes (customer, moment, removed calibre, reason, approved):
//   1 00000001 03-05 10:00 15  01 yes      5 00000004 02-29 23:59 20  01 no   (before the range)
//   2 00000001 03-20 10:00 15  02 no       6 00000004 03-10 08:00 25  02 no
//   3 00000002 03-31 23:30 20  01 no       7 00000005 03-15 08:00 100 01 yes
//   4 00000003 04-01 00:00 15  01 no (after the range)   8 00000003 03-12 08:00 15 01 no

#include "platform/data/database.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

inline bool seedAnalysisOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    const QStringList statements{
        u"INSERT INTO rate (yslb, yhlb, price) VALUES ('A', '居民用水', 2), ('B', '商业用水', 3)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('01', '城东区', 0, NULL), ('02', '城西区', 0, NULL), "
        "('0101', '东一册', 1, '01'), ('0201', '西一册', 1, '02')"_s,
        u"INSERT INTO hbyy (bh, yymc) VALUES ('01', '表坏'), ('02', '到期')"_s,
        u"INSERT INTO jmda (code, hm, yslb, qhbh, cbch, sbxh, sbztbh) VALUES "
        "('00000001', '张一', 'A', '01', '0101', '15', '01'), ('00000002', '李二', 'B', '02', '0201', '20', '01'), "
        "('00000003', '王三', 'A', '02', '0201', '15', '01'), ('00000004', '赵四', 'B', '01', '0101', '25', '01'), "
        "('00000005', '钱五', 'A', '01', '0101', '100', '01')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Bill
    {
        const char *code, *yslb, *qhbh, *cbch;
        int month, day, from, to;
    };
    const QList<Bill> bills{
        {"00000001", "A", "01", "0101", 3, 10, 1000, 1120}, {"00000001", "A", "01", "0101", 2, 10, 900, 1000},
        {"00000002", "B", "02", "0201", 3, 11, 500, 580},   {"00000002", "B", "02", "0201", 2, 11, 400, 500},
        {"00000003", "A", "02", "0201", 3, 12, 0, 30},      {"00000004", "B", "01", "0101", 3, 20, 240, 300},
        {"00000004", "B", "01", "0101", 3, 5, 200, 240},    {"00000004", "B", "01", "0101", 2, 5, 100, 200},
        {"00000005", "A", "01", "0101", 2, 6, 50, 60},
    };
    for (const Bill &b : bills) {
        if (!db.exec(u"INSERT INTO cb (code, yslb, qhbh, cbch, sbxh, cyear, cmonth, cbrq, syxzds, byxzds, sysl) "
                     "VALUES (:code, :yslb, :qhbh, :cbch, '15', 2024, :m, :cbrq, :s, :b, :v)"_s,
                     {{u"code"_s, QString::fromLatin1(b.code)}, {u"yslb"_s, QString::fromLatin1(b.yslb)},
                      {u"qhbh"_s, QString::fromLatin1(b.qhbh)}, {u"cbch"_s, QString::fromLatin1(b.cbch)},
                      {u"m"_s, b.month}, {u"cbrq"_s, QDateTime(QDate(2024, b.month, b.day), QTime(9, 0))},
                      {u"s"_s, b.from}, {u"b"_s, b.to}, {u"v"_s, b.to - b.from}}))
            return false;
    }
    struct Change
    {
        const char *code;
        QDateTime when;
        const char *osbxh, *yybh;
        int approved;
    };
    auto at = [](int m, int d, int h, int min) { return QDateTime(QDate(2024, m, d), QTime(h, min)); };
    const QList<Change> changes{
        {"00000001", at(3, 5, 10, 0), "15", "01", 1},  {"00000001", at(3, 20, 10, 0), "15", "02", 0},
        {"00000002", at(3, 31, 23, 30), "20", "01", 0}, {"00000003", at(4, 1, 0, 0), "15", "01", 0},
        {"00000004", at(2, 29, 23, 59), "20", "01", 0}, {"00000004", at(3, 10, 8, 0), "25", "02", 0},
        {"00000005", at(3, 15, 8, 0), "100", "01", 1}, {"00000003", at(3, 12, 8, 0), "15", "01", 0},
    };
    for (const Change &c : changes) {
        if (!db.exec(u"INSERT INTO hbjl (code, hbrq, osbxh, sbxh, yybh, shbj) VALUES (:code, :hbrq, :osbxh, '20', :yybh, :shbj)"_s,
                     {{u"code"_s, QString::fromLatin1(c.code)}, {u"hbrq"_s, c.when},
                      {u"osbxh"_s, QString::fromLatin1(c.osbxh)}, {u"yybh"_s, QString::fromLatin1(c.yybh)},
                      {u"shbj"_s, c.approved}}))
            return false;
    }
    return true;
}

} // namespace tapbill::test
