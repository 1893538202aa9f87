/*
 * Fills a database that already has its tables with a fixed set of lists and bills, small enough
 * for every report figure to be worked out by hand. The reference rows go in first, then each
 * entry of a local bill table is turned into named bind values and inserted into cb. On the way
 * absent codes and an unread date become NULL, and some columns are derived from the entry or from
 * its place in the list. The tests use it as a set-up step and compare sums, counts and row order
 * with these bills, so changing one amount here changes expected figures in both test programs.
 */
#pragma once

// A small office for the receivable reports: two classes (A 居民用水, B 商业用水; C is missing from the
// list), two areas with a book each (a third area and book missing), two master meters (Z9 missing),
// calibres 15, 20 and 100, and these bills (wwf+qt1 is the whole sanitation fee):
//
//  #  code      cl ar  book  zb  kj   yr/mo   cbrq              yjbz sysl price  sfje  pwje  wwf  qt1  cnje  zje    jmsy
//  1  00000001  A  01  0101  Z1  15   2024/3  03-05 09:00       1    10   2.345  23.45 5.00  2.00 1.00 0.50  31.95  1
//  2  00000002  A  01  0101  Z1  20   2024/3  03-10 10:00       0    20   2.00   40.00 10.00 2.00 0    1.20  53.20  3
//  3  00000003  B  02  0201  Z2  100  2024/3  03-15 08:00       3    0    3.00   0     0     0    0    0     0      0
//  4  00000004  B  02  0201  Z2  15   2024/3  03-31 23:59       9    30   3.00   90.00 15.00 3.00 2.00 4.00  114.00 0
//  5  00000001  A  01  0101  Z1  15   2024/3  03-20 11:00       0    5    2.00   10.00 2.50  1.00 0    0     13.50  0
//  6  1000      A  01  -     -   20   2024/3  03-25 12:00       1    8    2.00   16.00 4.00  1.00 0.50 0     21.50  0
//  7  150       C  99  9901  Z9  20   2024/3  03-12 14:00       0    12   1.50   18.00 0     0    0    0     18.00  0
//  8  00000002  A  01  0101  Z1  20   2024/3  04-01 00:00       0    7    2.00   14.00 3.50  1.00 0    0     18.50  0
//  9  00000003  B  02  0201  Z2  100  2024/2  02-29 23:59       1    40   3.00   120.00 20.00 4.00 0   0     144.00 0
// 10  00000001  A  01  0101  Z1  15   2024/2  02-05            1    9    2.00   18.00 3.00  1.00 0    0     22.00  0
// 11  00000004  B  02  0201  Z2  15   2024/2  02-10            9    11   3.00   33.00 5.00  2.00 0    0     40.00  0
// 12  00000002  A  01  0101  Z1  20   2024/2  02-15            0    6    2.00   12.00 2.00  1.00 0    0     15.00  0
// 13  150       C  99  9901  Z9  20   2024/2  02-20            3    0    1.50   0     0     0    0    0     0      0
// 14  00000005  A  01  0101  Z1  15   2024/3  (not read)        3    0    2.00   0     0     0    0    0     0      0
//
// The days 2024-03-01 to 2024-03-31 hold bills 1-7; the month 2024/3 holds 1-8 and 14.

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

// Stops at the first statement that fails and returns false. It opens no transaction of its own,
// and it creates no table, so the schema has to be installed before it is called.
inline bool seedReceivableOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    // Areas and books share the table cbjda: lb is 0 for an area and 1 for a book, whose parent is
    // its area. Class C, area 99, book 9901 and master meter Z9 are left out on purpose, because
    // the reports must still show a group for such a code, with an empty name: "C||12|...".
    const QStringList lists{
        u"INSERT INTO rate (yslb, yhlb, price) VALUES ('A', '居民用水', 2), ('B', '商业用水', 3)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('01', '城东区', 0, NULL), ('02', '城西区', 0, NULL), "
        "('0101', '东一册', 1, '01'), ('0201', '西一册', 1, '02')"_s,
        u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z1', '一号总表'), ('Z2', '二号总表')"_s,
        u"INSERT INTO ratesb (sbxh) VALUES ('15'), ('20'), ('100')"_s,
        u"INSERT INTO cbyk (bh, name) VALUES ('01', '李抄表'), ('02', '王抄表')"_s,
        u"INSERT INTO mmk (dm, xm, cnje) VALUES ('T0009', '收款九', 0)"_s,
    };
    for (const QString &s : lists)
        if (!db.exec(s))
            return false;
    struct Bill
    {
        // The codes are plain literals, and nullptr stands for a missing value. Bill 6 uses it for
        // its book and master meter, which become NULL in the table and not an empty string.
        const char *code, *yslb, *qhbh, *cbch, *zbbh, *sbxh;
        int year, month;
        QDateTime cbrq;
        const char *yjbz;
        int sysl;
        // Amounts are kept as decimal text and read by Money::parse, so a price such as 2.345
        // never passes through a binary floating-point number.
        const char *price, *sfje, *pwje, *wwf, *qt1, *cnje, *zje;
        int jmsy;
    };
    auto at = [](int m, int d, int h, int min) { return QDateTime(QDate(2024, m, d), QTime(h, min)); };
    // The order of the entries matters: the place in this list, counted from 1, becomes the bill's
    // number, which later picks its name, remark, payment method and reader. A new bill therefore
    // belongs at the end. In each entry zje is the sum of the five amounts before it, for bill 1
    // 23.45 + 5.00 + 2.00 + 1.00 + 0.50 = 31.95.
    const QList<Bill> bills{
        {"00000001", "A", "01", "0101", "Z1", "15", 2024, 3, at(3, 5, 9, 0), "1", 10, "2.345", "23.45", "5.00", "2.00", "1.00", "0.50", "31.95", 1},
        {"00000002", "A", "01", "0101", "Z1", "20", 2024, 3, at(3, 10, 10, 0), "0", 20, "2.00", "40.00", "10.00", "2.00", "0", "1.20", "53.20", 3},
        {"00000003", "B", "02", "0201", "Z2", "100", 2024, 3, at(3, 15, 8, 0), "3", 0, "3.00", "0", "0", "0", "0", "0", "0", 0},
        {"00000004", "B", "02", "0201", "Z2", "15", 2024, 3, at(3, 31, 23, 59), "9", 30, "3.00", "90.00", "15.00", "3.00", "2.00", "4.00", "114.00", 0},
        {"00000001", "A", "01", "0101", "Z1", "15", 2024, 3, at(3, 20, 11, 0), "0", 5, "2.00", "10.00", "2.50", "1.00", "0", "0", "13.50", 0},
        {"1000", "A", "01", nullptr, nullptr, "20", 2024, 3, at(3, 25, 12, 0), "1", 8, "2.00", "16.00", "4.00", "1.00", "0.50", "0", "21.50", 0},
        {"150", "C", "99", "9901", "Z9", "20", 2024, 3, at(3, 12, 14, 0), "0", 12, "1.50", "18.00", "0", "0", "0", "0", "18.00", 0},
        {"00000002", "A", "01", "0101", "Z1", "20", 2024, 3, at(4, 1, 0, 0), "0", 7, "2.00", "14.00", "3.50", "1.00", "0", "0", "18.50", 0},
        {"00000003", "B", "02", "0201", "Z2", "100", 2024, 2, at(2, 29, 23, 59), "1", 40, "3.00", "120.00", "20.00", "4.00", "0", "0", "144.00", 0},
        {"00000001", "A", "01", "0101", "Z1", "15", 2024, 2, at(2, 5, 9, 0), "1", 9, "2.00", "18.00", "3.00", "1.00", "0", "0", "22.00", 0},
        {"00000004", "B", "02", "0201", "Z2", "15", 2024, 2, at(2, 10, 9, 0), "9", 11, "3.00", "33.00", "5.00", "2.00", "0", "0", "40.00", 0},
        {"00000002", "A", "01", "0101", "Z1", "20", 2024, 2, at(2, 15, 9, 0), "0", 6, "2.00", "12.00", "2.00", "1.00", "0", "0", "15.00", 0},
        {"150", "C", "99", "9901", "Z9", "20", 2024, 2, at(2, 20, 9, 0), "3", 0, "1.50", "0", "0", "0", "0", "0", "0", 0},
        {"00000005", "A", "01", "0101", "Z1", "15", 2024, 3, QDateTime(), "3", 0, "2.00", "0", "0", "0", "0", "0", "0", 0},
    };
    // A missing code is bound as a null that still has the type QString, so the statement receives
    // a typed NULL.
    auto text = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>()); };
    // The parsed result is dereferenced at once, so each amount in the list has to be text that
    // Money::parse accepts.
    auto money = [](const char *s) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(s))); };
    int n = 0;
    for (const Bill &b : bills) {
        ++n;
        // The readings are made to fit the volume: bill 1 with sysl 10 and jmsy 1 gets ysds 11,
        // and its byxzds is 100 + 10 = 110. Only bill 2 has payment method 2 and only bill 6 has
        // reader 02, so a criterion on either one removes exactly one known bill.
        const QVariantMap v{
            {u"code"_s, text(b.code)},
            {u"hm"_s, QString(u"用户"_s + QString::number(n))},
            {u"yslb"_s, text(b.yslb)},
            {u"qhbh"_s, text(b.qhbh)},
            {u"cbch"_s, text(b.cbch)},
            {u"zbbh"_s, text(b.zbbh)},
            {u"sbxh"_s, text(b.sbxh)},
            {u"cyear"_s, b.year},
            {u"cmonth"_s, b.month},
            {u"cbrq"_s, b.cbrq.isValid() ? QVariant(b.cbrq) : QVariant(QMetaType::fromType<QDateTime>())},
            {u"yjbz"_s, text(b.yjbz)},
            {u"sysl"_s, b.sysl},
            {u"ysds"_s, b.sysl + b.jmsy},
            {u"jmsy"_s, b.jmsy},
            {u"syxzds"_s, 100},
            {u"byxzds"_s, 100 + b.sysl},
            {u"price"_s, money(b.price)},
            {u"sfje"_s, money(b.sfje)},
            {u"pwje"_s, money(b.pwje)},
            {u"wwf"_s, money(b.wwf)},
            {u"qt1"_s, money(b.qt1)},
            {u"cnje"_s, money(b.cnje)},
            {u"zje"_s, money(b.zje)},
            {u"jffs"_s, n == 2 ? u"2"_s : u"1"_s},
            {u"cby"_s, n == 6 ? u"02"_s : u"01"_s},
            {u"sky"_s, u"T0001"_s},
            {u"bz"_s, QString(u"第"_s + QString::number(n) + u"张"_s)},
        };
        if (!db.exec(u"INSERT INTO cb (code, hm, yslb, qhbh, cbch, zbbh, sbxh, cyear, cmonth, cbrq, yjbz, sysl, ysds, "
                     "jmsy, syxzds, byxzds, price, sfje, pwje, wwf, qt1, cnje, zje, jffs, cby, sky, bz) VALUES (:code, "
                     ":hm, :yslb, :qhbh, :cbch, :zbbh, :sbxh, :cyear, :cmonth, :cbrq, :yjbz, :sysl, :ysds, :jmsy, "
                     ":syxzds, :byxzds, :price, :sfje, :pwje, :wwf, :qt1, :cnje, :zje, :jffs, :cby, :sky, :bz)"_s,
                     v))
            return false;
    }
    return true;
}

} // namespace tapbill::test
