/*
 * Fills a test database with reference rows and seven bills whose ids the tests use as literals.
 * The reference rows go in first, then one parameterised INSERT runs for each entry of a short
 * bill list, and a closing UPDATE gives customer 00000125 details of its own. The ids are not
 * written by the code; they follow from the order of the list, so the schema must be installed and
 * cb must be empty with its numbering at the start. The first failing statement ends the work with
 * false, and the rows already written are not taken back.
 */
#pragma once

// A small office of paid bills for the paid-bill ledger, the reprint and the void.
//
//  id  code      cyear/cmonth  cbrq        yjbz lsh       sky    jkrq                 cnj cnje  zje
//  1   00000123  2024/05       2024-05-01  1    00000040  T0001  2024-07-01 10:15:30  0   1.20  30.20
//  2   00000123  2024/06       2024-06-01  1    00000040  T0001  2024-07-01 10:15:30  1   2.00  31.00
//  3   00000123  2024/04       2024-04-01  1    00000039  T0001  2024-06-10 09:00:00  0   1.20  30.20
//  4   00000123  2024/03       2024-03-01  1    00000040  T0002  2024-07-01 10:15:30  0   1.20  30.20
//  5   00000124  2024/06       2024-06-15  0    -         -      -                    0   1.20  30.20
//  6   00000125  2024/01       2024-01-10  1    00000041  T0001  2024-07-31 23:59:59  0   1.20  30.20
//  7   00000125  2024/02       2024-02-10  1    00000042  T0001  2024-08-01 00:00:00  0   1.20  30.20
//
// Customer 00000125 (王五) is in book 0102 at sequence 0102000005, class 2, calibre 20, payment method 3;
// the others in book 0101 at 0101000001, class 1, calibre 15, payment method 2.
//
// Every bill: readings 100 → 110, volume 10, price 2, water fee 20, sewage fee 5, sanitation 3, fixed
// sanitation 1, fine 1, collection way 现金 (skfs, skfsbh 01), late-fee days 4. Operator T0001: next
// serial 41, next water invoice 100, next sewage voucher 300. Area 01 holds the books 0101 and 0102.

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tapbill::test {

inline bool seedPaidOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    // These statements are independent of the bills. Customer 00000125 gets no row in jmda; its
    // name is written on its bills alone, by the UPDATE at the end.
    const QStringList statements{
        u"INSERT INTO jmda (code, hm) VALUES ('00000123', '张三')"_s,
        u"INSERT INTO jmda (code, hm) VALUES ('00000124', '李四')"_s,
        u"INSERT INTO mmk (dm, xm, cnje, lsh, sf_no, wf_no) VALUES ('T0001', '测试员', 0, 41, 100, 300)"_s,
        u"INSERT INTO mmk (dm, xm, cnje, lsh, sf_no, wf_no) VALUES ('T0002', '收款员', 0, 7, 50, 60)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('01', '城区', '', 0)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('0101', '一册', '01', 1)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('0102', '二册', '01', 1)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    // Holds only what differs from bill to bill; the columns that are the same for all are
    // literals in the INSERT below.
    struct Bill
    {
        QString code;
        QDate cbrq;
        QString yjbz, lsh, sky;
        QDateTime jkrq;
        int cnj;
        qint64 cnje, zje; // cents
    };
    // Bills 1, 2 and 4 share this moment and the serial 00000040. Only the operator tells bill 4
    // apart, so code that picks a receipt's bills by serial and time alone would take it too.
    const QDateTime paid(QDate(2024, 7, 1), QTime(10, 15, 30));
    // Add new bills at the end, or the ids that tests name will shift. cnje and zje have to change
    // together: the other charges come to 29.00, so a late fee of 1.20 gives 30.20 and one of 2.00
    // gives 31.00. The last two payments lie one second apart, on either side of the turn from
    // July to August.
    const QList<Bill> bills{
        {u"00000123"_s, QDate(2024, 5, 1), u"1"_s, u"00000040"_s, u"T0001"_s, paid, 0, 120, 3020},
        {u"00000123"_s, QDate(2024, 6, 1), u"1"_s, u"00000040"_s, u"T0001"_s, paid, 1, 200, 3100},
        {u"00000123"_s, QDate(2024, 4, 1), u"1"_s, u"00000039"_s, u"T0001"_s,
         QDateTime(QDate(2024, 6, 10), QTime(9, 0)), 0, 120, 3020},
        {u"00000123"_s, QDate(2024, 3, 1), u"1"_s, u"00000040"_s, u"T0002"_s, paid, 0, 120, 3020},
        {u"00000124"_s, QDate(2024, 6, 15), u"0"_s, QString(), QString(), QDateTime(), 0, 120, 3020},
        {u"00000125"_s, QDate(2024, 1, 10), u"1"_s, u"00000041"_s, u"T0001"_s,
         QDateTime(QDate(2024, 7, 31), QTime(23, 59, 59)), 0, 120, 3020},
        {u"00000125"_s, QDate(2024, 2, 10), u"1"_s, u"00000042"_s, u"T0001"_s,
         QDateTime(QDate(2024, 8, 1), QTime(0, 0)), 0, 120, 3020},
    };
    for (const Bill &b : bills) {
        // Billing year and month are taken from the reading date, and the previous reading is set
        // 30 days before it: 2024-05-01 gives 2024, 5 and 2024-04-01. An empty serial means an
        // unpaid bill, whose serial, water invoice and sewage voucher are stored as NULL; an
        // invalid payment time becomes NULL as well. Cents turn into decimal amounts through
        // Money.
        if (!db.exec(u"INSERT INTO cb (code, hm, dz, cbch, zbxh, cyear, cmonth, scbrq, cbrq, syxzds, byxzds, ysds, "
                     "jmsy, jbxf, sysl, bs, yslb, price, sfje, pwlb, pwdj, pwje, wwflb, wwfdj, wwf, qt1, cnje, wzhk, "
                     "zje, jffs, yjbz, sbxh, jtbj, jtbh, rs, cnj, bj, lsh, sf_no, wf_no, sky, jkrq, skfs, skfsbh, "
                     "cnjts, pr_sf, pr_pw, cby) VALUES (:code, '张三', '东街1号', '0101', '0101000001', :cyear, "
                     ":cmonth, :scbrq, :cbrq, 100, 110, 10, 0, 0, 10, 1, '1', 2, 20, '1', 0.5, 5, '', 0.3, 3, 1, "
                     ":cnje, 1, :zje, '2', :yjbz, '15', 0, '', 1, :cnj, '', :lsh, :sf_no, :wf_no, :sky, :jkrq, "
                     "'现金', '01', 4, 1, 1, 'C1')"_s,
                     {{u"code"_s, b.code},
                      {u"cyear"_s, b.cbrq.year()},
                      {u"cmonth"_s, b.cbrq.month()},
                      {u"scbrq"_s, b.cbrq.addDays(-30).startOfDay()},
                      {u"cbrq"_s, b.cbrq.startOfDay()},
                      {u"cnje"_s, QVariant::fromValue(Money::fromCents(b.cnje))},
                      {u"zje"_s, QVariant::fromValue(Money::fromCents(b.zje))},
                      {u"yjbz"_s, b.yjbz},
                      {u"cnj"_s, b.cnj},
                      {u"lsh"_s, b.lsh.isEmpty() ? QVariant() : QVariant(b.lsh)},
                      {u"sf_no"_s, b.lsh.isEmpty() ? QVariant() : QVariant(u"00000090"_s)},
                      {u"wf_no"_s, b.lsh.isEmpty() ? QVariant() : QVariant(u"00000290"_s)},
                      {u"sky"_s, b.sky},
                      {u"jkrq"_s, b.jkrq.isValid() ? QVariant(b.jkrq) : QVariant()}}))
            return false;
    }
    // The INSERT gave all bills the same name, book, sequence, class, calibre and payment method.
    // This must run after the loop, and it gives filters on those columns something to tell apart:
    // bills 6 and 7 against the rest.
    return db.exec(u"UPDATE cb SET hm = '王五', cbch = '0102', zbxh = '0102000005', yslb = '2', sbxh = '20', "
                   "jffs = '3' WHERE code = '00000125'"_s);
}

} // namespace tapbill::test
