/*
 * Fills a database that already has the schema with fixed rows whose report totals can be worked
 * out by hand. The lookup rows go in first; then a literal table of bills is walked in order, and
 * each bill becomes a map of named values bound to one insert statement. A bill's position in that
 * table also sets its customer name and reading date, so moving or inserting a bill changes the
 * order the detail tests expect. The first statement that fails ends the run with false.
 */
#pragma once

// A small office for the received reports: classes A 居民用水 and B 商业用水, areas 01 and 02 with a book
// each, calibres 15 and 20, the collection ways of the schema (001 现金, 006 银行代扣), operators T01
// 张收款 and T02 李收款 (T09 is no longer one), and these bills (wwf+qt1 is the whole sanitation fee):
//
//  #  code      cl kj ar yjbz jkrq         lsh sky skfs bank    sf_no sysl ysds jmsy price  sfje  pwje  wwf  qt1  cnje  zje   tier
//  1  00000001  A  15 01 1    03-05 10:00  L1  T01 001            S001  10   12   2    2.30   23.00 5.00  2.00 1.00 0.50  31.50 1.5×1
//  2  00000001  A  15 01 1    03-05 10:00  L1  T01 001            S001  5    8    3    2.345  11.73 2.50  1.00 0    0     15.23 -
//  3  00000002  B  20 02 1    03-10 09:00  L2  T01 001            S002  20   20   0    3.00   60.00 10.00 3.00 0    1.00  74.00 -
//  4  00000003  A  20 01 1    03-15 00:00  L3  T02 006  000123    S010  8    8    0    2.00   16.00 4.00  1.00 0.50 0     21.50 -
//  5  00000002  B  20 02 1    03-31 23:59  L4  T09 001            S003  6    6    0    3.00   18.00 3.00  1.00 0    0     22.00 -
//  6  00000001  A  15 01 1    04-01 00:00  L5  T01 001            S004  7    7    0    2.00   14.00 3.50  1.00 0    0     18.50 -
//  7  00000001  A  15 01 0    -                                         9    9    0    2.00   18.00 4.50  1.00 0    0     23.50 -
//  8  00000002  B  20 02 9    03-20 09:00                               11   11   0    3.00   33.00 5.00  2.00 0    0     40.00 -
//
// Bills 1 and 2 are one receipt. Bill 1 is tiered with j2bl 1.5 over j2sl 1 at 2.30: 0.5 × 2.30 × 1 = 1.15,
// a tie at the dime, 1.20. Deducted: 2 × 2.30 = 4.60 and 3 × 2.345 = 7.035, 7.04. Paid in March: 1-5.

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

// Rows written before a failure are not taken back here, so after false the database holds only
// part of the office.
inline bool seedReceivedOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    // Bank code 00012 is the start of 000123 and no bill carries it: a filter that matched by
    // prefix would pick up bill 4 for it. T09 is left out of mmk although bill 5 names it, so a
    // report that needed a matching operator row would lose that bill.
    const QStringList lists{
        u"INSERT INTO rate (yslb, yhlb, price) VALUES ('A', '居民用水', 2), ('B', '商业用水', 3)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('01', '城东区', 0, NULL), ('02', '城西区', 0, NULL), "
        "('0101', '东一册', 1, '01'), ('0201', '西一册', 1, '02')"_s,
        u"INSERT INTO ratesb (sbxh) VALUES ('15'), ('20')"_s,
        u"INSERT INTO mmk (dm, xm, cnje) VALUES ('T01', '张收款', 0), ('T02', '李收款', 0)"_s,
        u"INSERT INTO dkyh (yhbh, yhmc) VALUES ('000123', '城南银行'), ('00012', '城北银行')"_s,
    };
    for (const QString &s : lists)
        if (!db.exec(s))
            return false;
    // Filled by position from the literals below, so a new field must go into every row at the
    // same place. Text is kept as const char * so that nullptr can stand for a database null,
    // distinct from an empty string.
    struct Bill
    {
        const char *code, *yslb, *sbxh, *qhbh, *yjbz;
        QDateTime jkrq;
        const char *lsh, *sky, *skfsbh, *yhbh, *sf_no;
        // In each bill ysds is sysl plus jmsy: bill 1 has 12 = 10 + 2, bill 2 has 8 = 5 + 3.
        int sysl, ysds, jmsy;
        // Amounts stay text until Money parses them, so 2.345 never passes through a binary
        // double. In each bill zje is the sum of sfje, pwje, wwf, qt1 and cnje: for bill 1, 23.00
        // + 5.00 + 2.00 + 1.00 + 0.50 = 31.50.
        const char *price, *sfje, *pwje, *wwf, *qt1, *cnje, *zje;
        bool tiered;
    };
    auto at = [](int m, int d, int h, int min) { return QDateTime(QDate(2024, m, d), QTime(h, min)); };
    // Bill 8 has a payment moment inside March but yjbz 9, so a report that looked at the date
    // alone would count it.
    const QList<Bill> bills{
        {"00000001", "A", "15", "01", "1", at(3, 5, 10, 0), "L1", "T01", "001", nullptr, "S001", 10, 12, 2, "2.30", "23.00", "5.00", "2.00", "1.00", "0.50", "31.50", true},
        {"00000001", "A", "15", "01", "1", at(3, 5, 10, 0), "L1", "T01", "001", nullptr, "S001", 5, 8, 3, "2.345", "11.73", "2.50", "1.00", "0", "0", "15.23", false},
        {"00000002", "B", "20", "02", "1", at(3, 10, 9, 0), "L2", "T01", "001", nullptr, "S002", 20, 20, 0, "3.00", "60.00", "10.00", "3.00", "0", "1.00", "74.00", false},
        {"00000003", "A", "20", "01", "1", at(3, 15, 0, 0), "L3", "T02", "006", "000123", "S010", 8, 8, 0, "2.00", "16.00", "4.00", "1.00", "0.50", "0", "21.50", false},
        {"00000002", "B", "20", "02", "1", at(3, 31, 23, 59), "L4", "T09", "001", nullptr, "S003", 6, 6, 0, "3.00", "18.00", "3.00", "1.00", "0", "0", "22.00", false},
        {"00000001", "A", "15", "01", "1", at(4, 1, 0, 0), "L5", "T01", "001", nullptr, "S004", 7, 7, 0, "2.00", "14.00", "3.50", "1.00", "0", "0", "18.50", false},
        {"00000001", "A", "15", "01", "0", QDateTime(), nullptr, nullptr, nullptr, nullptr, nullptr, 9, 9, 0, "2.00", "18.00", "4.50", "1.00", "0", "0", "23.50", false},
        {"00000002", "B", "20", "02", "9", at(3, 20, 9, 0), nullptr, nullptr, nullptr, nullptr, nullptr, 11, 11, 0, "3.00", "33.00", "5.00", "2.00", "0", "0", "40.00", false},
    };
    // The null keeps its string type instead of being an untyped QVariant.
    auto text = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>()); };
    // The parse result is dereferenced unchecked, so each amount must be valid decimal text;
    // nullptr is not allowed here, unlike in text().
    auto money = [](const char *s) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(s))); };
    int n = 0;
    for (const Bill &b : bills) {
        // Counts from 1, so it equals the # column of the table at the top.
        ++n;
        // Area, book and zbbh all come from this one code: 02 gives book 0201, which must exist in
        // cbjda, and Z02.
        const QString qh = QString::fromLatin1(b.qhbh);
        // The reading day is 28 - n, so later bills were read earlier: bill 1 on 27 February, bill
        // 2 on the 26th. Bills 1 and 2 share customer and payment moment, which leaves this date
        // to order them. The billing month is 2 for all, so no bill is paid in its own billing
        // month.
        const QVariantMap v{
            {u"code"_s, text(b.code)},
            {u"hm"_s, QString(u"用户"_s + QString::number(n))},
            {u"yslb"_s, text(b.yslb)},
            {u"sbxh"_s, text(b.sbxh)},
            {u"qhbh"_s, qh},
            {u"cbch"_s, QString(qh + u"01"_s)},
            {u"zbbh"_s, QString(u"Z"_s + qh)},
            {u"cyear"_s, 2024},
            {u"cmonth"_s, 2},
            {u"cbrq"_s, QDateTime(QDate(2024, 2, 28 - n), QTime(9, 0))},
            {u"yjbz"_s, text(b.yjbz)},
            {u"jkrq"_s, b.jkrq.isValid() ? QVariant(b.jkrq) : QVariant(QMetaType::fromType<QDateTime>())},
            {u"lsh"_s, text(b.lsh)},
            {u"sky"_s, text(b.sky)},
            {u"skfsbh"_s, text(b.skfsbh)},
            {u"yhbh"_s, text(b.yhbh)},
            {u"sf_no"_s, text(b.sf_no)},
            {u"wf_no"_s, b.sf_no ? QVariant(u"W"_s + QString::fromLatin1(b.sf_no)) : QVariant(QMetaType::fromType<QString>())},
            {u"sysl"_s, b.sysl},
            {u"ysds"_s, b.ysds},
            {u"jmsy"_s, b.jmsy},
            {u"syxzds"_s, 100},
            {u"byxzds"_s, 100 + b.ysds},
            {u"price"_s, money(b.price)},
            {u"sfje"_s, money(b.sfje)},
            {u"pwje"_s, money(b.pwje)},
            {u"wwf"_s, money(b.wwf)},
            {u"qt1"_s, money(b.qt1)},
            {u"cnje"_s, money(b.cnje)},
            {u"zje"_s, money(b.zje)},
            {u"jtbj"_s, b.tiered ? 1 : 0},
            {u"j2bl"_s, b.tiered ? QVariant(1.5) : QVariant(0)},
            {u"j2sl"_s, b.tiered ? 1 : 0},
            {u"jffs"_s, u"2"_s},
            {u"cby"_s, u"01"_s},
        };
        // Values are bound by name: a new column needs an entry in the column list, in the
        // placeholders and in the map.
        if (!db.exec(u"INSERT INTO cb (code, hm, yslb, sbxh, qhbh, cbch, zbbh, cyear, cmonth, cbrq, yjbz, jkrq, lsh, "
                     "sky, skfsbh, yhbh, sf_no, wf_no, sysl, ysds, jmsy, syxzds, byxzds, price, sfje, pwje, wwf, qt1, "
                     "cnje, zje, jtbj, j2bl, j2sl, jffs, cby) VALUES (:code, :hm, :yslb, :sbxh, :qhbh, :cbch, :zbbh, "
                     ":cyear, :cmonth, :cbrq, :yjbz, :jkrq, :lsh, :sky, :skfsbh, :yhbh, :sf_no, :wf_no, :sysl, :ysds, "
                     ":jmsy, :syxzds, :byxzds, :price, :sfje, :pwje, :wwf, :qt1, :cnje, :zje, :jtbj, :j2bl, :j2sl, "
                     ":jffs, :cby)"_s,
                     v))
            return false;
    }
    return true;
}

} // namespace tapbill::test
