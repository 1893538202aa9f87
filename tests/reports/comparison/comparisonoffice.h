/*
 * Puts one fixed set of master rows and eight bills into a database, so that report tests can
 * compare results with figures worked out by hand. The master rows go in first as plain SQL, then
 * the bills go in one at a time through a single parameterised insert. Money travels as text until
 * it is bound, which keeps the amounts exact. The caller supplies a database whose schema is
 * already installed and must look at the returned bool, because the first failing statement ends
 * the seeding.
 */
#pragma once

// A small office for the consumption comparisons and the value-added-tax details: classes A 居民用水,
// B 商业用水, C 行政用水; areas 01 and 02 with books 0101 and 0201; cashier T01 张收款; customers 0001
// and 0002 marked as value-added-tax customers (tax numbers TAX001, TAX002; tsdm 01 and 02), 0003 not.
//
//  #  code  cl kj  ar year m  yjbz jkrq              sysl sfje   pwje cnje zje
//  1  0001  A  15  01 2024 3  1    2024-04-10 10:00  30   60.00  0    0    60.00
//  2  0001  A  15  01 2024 3  0    -                 20   40.00  0    0    40.00
//  3  0002  B  20  02 2024 3  1    2024-04-15 09:00  30   90.00  9.00 1.50 100.50
//  4  0003  C  100 02 2024 3  1    2024-04-12 08:00  20   50.00  0    0    50.00
//  5  0002  B  20  02 2024 5  1    2024-06-01 09:00  10   30.00  0    0    30.00
//  6  0004  A  15  01 2024 7  9    -                 0    0      0    0    0
//  7  0001  A  15  01 2023 3  1    2023-04-10 10:00  40   80.00  0    0    80.00
//  8  0002  B  20  02 2023 12 3    -                 5    15.00  0    0    15.00

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

// Opens no transaction of its own: after a false return the rows inserted before the failing
// statement are still there unless the caller rolls back.
inline bool seedComparisonOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    // The calibres are texts of different lengths on purpose of the ordering checks: sorted as
    // text they would run 100, 15, 20, as numbers 15, 20, 100. Customer 0004 has a bill below but
    // no row in jmda.
    const QStringList lists{
        u"INSERT INTO rate (yslb, yhlb, price) VALUES ('A', '居民用水', 2), ('B', '商业用水', 3), ('C', '行政用水', 2.5)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('01', '城东区', 0, NULL), ('02', '城西区', 0, NULL), "
        "('0101', '东一册', 1, '01'), ('0201', '西一册', 1, '02')"_s,
        u"INSERT INTO ratesb (sbxh) VALUES ('15'), ('20'), ('100')"_s,
        u"INSERT INTO mmk (dm, xm, cnje) VALUES ('T01', '张收款', 0)"_s,
        u"INSERT INTO jmda (code, hm, zjsbj, zjsh, tsdm) VALUES ('0001', '甲公司', 1, 'TAX001', '01'), "
        "('0002', '乙公司', 1, 'TAX002', '02'), ('0003', '丙住户', 0, NULL, '02')"_s,
    };
    for (const QString &s : lists)
        if (!db.exec(s))
            return false;
    // Filled by position from the braces below, so the member order must match the columns of that
    // table; swapping two members of the same type would compile and move the values silently.
    struct Bill
    {
        const char *code, *yslb, *sbxh, *qhbh;
        int cyear, cmonth;
        const char *yjbz;
        // An invalid time marks a bill without payment.
        QDateTime jkrq;
        int sysl;
        const char *sfje, *pwje, *cnje, *zje;
    };
    auto at = [](int y, int m, int d, int h) { return QDateTime(QDate(y, m, d), QTime(h, 0)); };
    // Both test files count on these sums: March 2024 comes to 30+20+30+20 = 100 m³ and
    // 60+40+90+50 = 240.00. In every row zje is sfje+pwje+cnje, as in 90.00+9.00+1.50 = 100.50.
    const QList<Bill> bills{
        {"0001", "A", "15", "01", 2024, 3, "1", at(2024, 4, 10, 10), 30, "60.00", "0", "0", "60.00"},
        {"0001", "A", "15", "01", 2024, 3, "0", QDateTime(), 20, "40.00", "0", "0", "40.00"},
        {"0002", "B", "20", "02", 2024, 3, "1", at(2024, 4, 15, 9), 30, "90.00", "9.00", "1.50", "100.50"},
        {"0003", "C", "100", "02", 2024, 3, "1", at(2024, 4, 12, 8), 20, "50.00", "0", "0", "50.00"},
        {"0002", "B", "20", "02", 2024, 5, "1", at(2024, 6, 1, 9), 10, "30.00", "0", "0", "30.00"},
        {"0004", "A", "15", "01", 2024, 7, "9", QDateTime(), 0, "0", "0", "0", "0"},
        {"0001", "A", "15", "01", 2023, 3, "1", at(2023, 4, 10, 10), 40, "80.00", "0", "0", "80.00"},
        {"0002", "B", "20", "02", 2023, 12, "3", QDateTime(), 5, "15.00", "0", "0", "15.00"},
    };
    // Dereferences the parse result directly, so each amount in the table must be a text that
    // Money::parse accepts.
    auto money = [](const char *s) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(s))); };
    for (const Bill &b : bills) {
        // The book number is built from the area: 01 gives 0101 and 02 gives 0201, the two books
        // inserted above.
        const QString qh = QString::fromLatin1(b.qhbh);
        // Decided by the payment time and not by yjbz, so bills 6 and 8 with states 9 and 3 get a
        // null time and a null cashier just like the unpaid bill 2.
        const bool paid = b.jkrq.isValid();
        const QVariantMap v{
            {u"code"_s, QString::fromLatin1(b.code)},
            {u"hm"_s, QString(u"户"_s + QString::fromLatin1(b.code))},
            {u"yslb"_s, QString::fromLatin1(b.yslb)},
            {u"sbxh"_s, QString::fromLatin1(b.sbxh)},
            {u"qhbh"_s, qh},
            {u"cbch"_s, QString(qh + u"01"_s)},
            {u"cyear"_s, b.cyear},
            {u"cmonth"_s, b.cmonth},
            {u"cbrq"_s, QDateTime(QDate(b.cyear, b.cmonth, 20), QTime(9, 0))},
            {u"yjbz"_s, QString::fromLatin1(b.yjbz)},
            {u"jkrq"_s, paid ? QVariant(b.jkrq) : QVariant(QMetaType::fromType<QDateTime>())},
            {u"sky"_s, paid ? QVariant(u"T01"_s) : QVariant(QMetaType::fromType<QString>())},
            {u"sysl"_s, b.sysl},
            {u"sfje"_s, money(b.sfje)},
            {u"pwje"_s, money(b.pwje)},
            {u"cnje"_s, money(b.cnje)},
            {u"zje"_s, money(b.zje)},
            {u"jffs"_s, u"2"_s},
            {u"cby"_s, u"01"_s},
        };
        // The placeholders are matched to the map by name; a further column has to be added to the
        // column list, the placeholders and the map alike.
        if (!db.exec(u"INSERT INTO cb (code, hm, yslb, sbxh, qhbh, cbch, cyear, cmonth, cbrq, yjbz, jkrq, sky, sysl, "
                     "sfje, pwje, cnje, zje, jffs, cby) VALUES (:code, :hm, :yslb, :sbxh, :qhbh, :cbch, :cyear, "
                     ":cmonth, :cbrq, :yjbz, :jkrq, :sky, :sysl, :sfje, :pwje, :cnje, :zje, :jffs, :cby)"_s,
                     v))
            return false;
    }
    return true;
}

} // namespace tapbill::test
