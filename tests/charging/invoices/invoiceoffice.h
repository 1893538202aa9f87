/*
 * Fills an opened database with one fixed set of rows for the invoice tests: a customer, two
 * cashiers, two route books, six bills in `cb` and four rows in `cbzf`. The rows go in by three
 * loops in that order, and the first refused statement ends the seeding with false. Amounts are
 * held as whole cents and become Money only when bound. Tests name bills by id, so the order of
 * the bill list is part of the data, and the database must hold no bills beforehand.
 */
#pragma once

// A small office of receipts for the invoice list, the invoice ledger and the invoice file.
//
//  id code      cbrq        yjbz lsh       sky    jkrq              sf_no     wf_no     sfje  pwje  wwf+qt1 cnje cnj zje
//  1  00000123  2010-05-01  1    00000040  T0001  2010-07-05 10:00  00001000  00002000  10.00 2.00  1.50    0.30 0   13.80
//  2  00000123  2010-06-01  1    00000040  T0001  2010-07-05 10:00  00001000  00002000  20.00 3.00  1.50    0.20 1   24.70
//  3  00000124  2010-06-01  1    00000041  T0001  2010-07-04 08:00  (empty)   00002001  0.00  4.00  0.00    0.00 0   4.00
//  4  00000125  2010-06-01  1    00000042  T0002  2010-07-03 23:59  00001002  00002002  2.50  0.00  0.00    0.00 0   2.50
//  5  00000126  2010-06-01  0    00000007  T0001  2010-07-04 09:00  00001001  -         0.00  0.00  0.00    0.00 0   0.00
//     (stamped by continuous printing, not yet collected: skbj 'C')
//  6  00000129  2010-05-01  1    00000030  T0001  2010-06-20 09:00  00000900  -         7.00  0.00  0.00    0.00 0   7.00
//
// Register `cbzf`: the receipt 00000043 of 00000127 (two bills of 5.00 with sanitation 1.50 each,
// paid 2010-07-02 11:00 on invoice 00000999 by T0001) voided by the reversal 00000050 on invoice
// 00001003 (2010-07-05); and the receipt 00000044 of 00000128 (invoice 00001004, paid 2010-07-02)
// carried back, cnj 0.

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tapbill::test {

inline bool seedInvoiceOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    // The counters of T0001 stand past the sf_no and wf_no values used below: 1005 after 00001004
    // and 2003 after 00002002. A test compares its lsh counter with 45 after a carry-back, so that
    // number has to change in both places. Book 01 goes in before 0101, which names it as parent.
    const QStringList statements{
        u"INSERT INTO jmda (code, hm) VALUES ('00000123', '张三')"_s,
        u"INSERT INTO mmk (dm, xm, cnje, lsh, sf_no, wf_no) VALUES ('T0001', '测试员', 0, 45, 1005, 2003)"_s,
        u"INSERT INTO mmk (dm, xm, cnje, lsh, sf_no, wf_no) VALUES ('T0002', '收款员', 0, 7, 50, 60)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('01', '城区', '', 0)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('0101', '一册', '01', 1)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    // One row of `cb` before binding. An empty wfNo is stored as NULL, while an empty sfNo is
    // bound as it stands, so bill 3 carries an empty sf_no and not a missing one.
    struct Bill
    {
        QString code;
        QDate cbrq;
        QString yjbz, lsh, sky;
        QDateTime jkrq;
        QString sfNo, wfNo;
        qint64 sfje, pwje, wwf, qt1, cnje; // cents
        int cnj;
    };
    // Seconds default to zero; bill 4 passes 59 to land on the last second of its day.
    const auto at = [](int y, int m, int d, int h, int min, int s = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s));
    };
    // Bills 1 and 2 share lsh, sf_no, wf_no, cashier and payment time, which makes them one
    // receipt: together 30.00 sfje, 5.00 pwje, 3.00 for wwf with qt1, and 0.50 cnje. Append new
    // bills at the end, or the ids that the tests locate will point at other rows.
    const QList<Bill> bills{
        {u"00000123"_s, QDate(2010, 5, 1), u"1"_s, u"00000040"_s, u"T0001"_s, at(2010, 7, 5, 10, 0), u"00001000"_s,
         u"00002000"_s, 1000, 200, 100, 50, 30, 0},
        {u"00000123"_s, QDate(2010, 6, 1), u"1"_s, u"00000040"_s, u"T0001"_s, at(2010, 7, 5, 10, 0), u"00001000"_s,
         u"00002000"_s, 2000, 300, 100, 50, 20, 1},
        {u"00000124"_s, QDate(2010, 6, 1), u"1"_s, u"00000041"_s, u"T0001"_s, at(2010, 7, 4, 8, 0), u""_s,
         u"00002001"_s, 0, 400, 0, 0, 0, 0},
        {u"00000125"_s, QDate(2010, 6, 1), u"1"_s, u"00000042"_s, u"T0002"_s, at(2010, 7, 3, 23, 59, 59),
         u"00001002"_s, u"00002002"_s, 250, 0, 0, 0, 0, 0},
        {u"00000126"_s, QDate(2010, 6, 1), u"0"_s, u"00000007"_s, u"T0001"_s, at(2010, 7, 4, 9, 0), u"00001001"_s,
         QString(), 0, 0, 0, 0, 0, 0},
        {u"00000129"_s, QDate(2010, 5, 1), u"1"_s, u"00000030"_s, u"T0001"_s, at(2010, 6, 20, 9, 0), u"00000900"_s,
         QString(), 700, 0, 0, 0, 0, 0},
    };
    for (const Bill &b : bills) {
        // Derived and not typed in, so a total cannot drift from its parts: bill 1 gives 1000 +
        // 200 + 100 + 50 + 30 = 1380 cents, stored as 13.80.
        const qint64 zje = b.sfje + b.pwje + b.wwf + b.qt1 + b.cnje;
        // Readings 100 and 110, usage 10 and price 2 are the same on each bill and do not follow
        // sfje; the deletion test looks for these very readings in its correction row. The
        // previous reading date is 30 days back, 2010-04-01 for a bill of 2010-05-01. Only a bill
        // with yjbz '0' gets skbj 'C'.
        if (!db.exec(u"INSERT INTO cb (code, hm, dz, cbch, zbxh, cyear, cmonth, scbrq, cbrq, syxzds, byxzds, ysds, "
                     "jmsy, sysl, bs, yslb, price, sfje, pwlb, pwdj, pwje, wwf, qt1, cnje, wzhk, zje, jffs, yjbz, "
                     "sbxh, jtbj, cnj, lsh, sf_no, wf_no, sky, jkrq, skfs, skfsbh, skbj, pr_sf, pr_pw, cby) "
                     "VALUES (:code, '张三', '东街1号', '0101', '0101000001', :cyear, :cmonth, :scbrq, :cbrq, 100, "
                     "110, 10, 0, 10, 1, '1', 2, :sfje, '1', 0.5, :pwje, :wwf, :qt1, :cnje, 0, :zje, '2', :yjbz, "
                     "'15', 0, :cnj, :lsh, :sf_no, :wf_no, :sky, :jkrq, '现金', '01', :skbj, 1, 1, 'C1')"_s,
                     {{u"code"_s, b.code},
                      {u"cyear"_s, b.cbrq.year()},
                      {u"cmonth"_s, b.cbrq.month()},
                      {u"scbrq"_s, b.cbrq.addDays(-30).startOfDay()},
                      {u"cbrq"_s, b.cbrq.startOfDay()},
                      {u"sfje"_s, QVariant::fromValue(Money::fromCents(b.sfje))},
                      {u"pwje"_s, QVariant::fromValue(Money::fromCents(b.pwje))},
                      {u"wwf"_s, QVariant::fromValue(Money::fromCents(b.wwf))},
                      {u"qt1"_s, QVariant::fromValue(Money::fromCents(b.qt1))},
                      {u"cnje"_s, QVariant::fromValue(Money::fromCents(b.cnje))},
                      {u"zje"_s, QVariant::fromValue(Money::fromCents(zje))},
                      {u"yjbz"_s, b.yjbz},
                      {u"cnj"_s, b.cnj},
                      {u"lsh"_s, b.lsh},
                      {u"sf_no"_s, b.sfNo},
                      {u"wf_no"_s, b.wfNo.isEmpty() ? QVariant() : QVariant(b.wfNo)},
                      {u"sky"_s, b.sky},
                      {u"jkrq"_s, b.jkrq},
                      {u"skbj"_s, b.yjbz == u"0"_s ? u"C"_s : u""_s}}))
            return false;
    }
    // The one value bound to :sfje fills both sfje and zje, with pwje and cnje fixed at zero.
    const QString registerRow =
        u"INSERT INTO cbzf (code, hm, cbrq, jkrq, sfje, pwje, cnje, zje, wwf, lsh, sf_no, wf_no, sky, cnj, ccbzq, "
        "zfrq, jbr) VALUES (:code, '王五', :cbrq, :jkrq, :sfje, 0, 0, :sfje, :wwf, :lsh, :sf_no, NULL, 'T0001', "
        ":cnj, :ccbzq, :zfrq, 'T0001')"_s;
    // One row of `cbzf` before binding. An invalid cbrq and an empty ccbzq both become NULL. For a
    // voided receipt ccbzq holds the lsh of its reversal, which is how 00000999 leads to invoice
    // 00001003.
    struct Registered
    {
        QString code;
        QDateTime cbrq, jkrq;
        qint64 sfje, wwf;
        QString lsh, sfNo;
        int cnj;
        QString ccbzq;
    };
    // Serves as zfrq of each register row and also as the payment time of the reversal, which
    // therefore falls inside the range the list tests ask for and has to be left out for another
    // reason than its date.
    const QDateTime voided = at(2010, 7, 5, 0, 0);
    // The reversal negates the sum of both voided bills: 500 + 500 gives -1000 and 150 + 150 gives
    // -300.
    const QList<Registered> rows{
        {u"00000127"_s, QDate(2010, 5, 1).startOfDay(), at(2010, 7, 2, 11, 0), 500, 150, u"00000043"_s,
         u"00000999"_s, 1, u"00000050"_s},
        {u"00000127"_s, QDate(2010, 6, 1).startOfDay(), at(2010, 7, 2, 11, 0), 500, 150, u"00000043"_s,
         u"00000999"_s, 1, u"00000050"_s},
        // The reversal row of that void: no reading date, negated amounts.
        {u"00000127"_s, QDateTime(), voided, -1000, -300, u"00000050"_s, u"00001003"_s, 1, QString()},
        {u"00000128"_s, QDate(2010, 6, 1).startOfDay(), at(2010, 7, 2, 15, 0), 800, 0, u"00000044"_s,
         u"00001004"_s, 0, u"00000046"_s},
    };
    for (const Registered &r : rows)
        if (!db.exec(registerRow, {{u"code"_s, r.code},
                                   {u"cbrq"_s, r.cbrq.isValid() ? QVariant(r.cbrq) : QVariant()},
                                   {u"jkrq"_s, r.jkrq},
                                   {u"sfje"_s, QVariant::fromValue(Money::fromCents(r.sfje))},
                                   {u"wwf"_s, QVariant::fromValue(Money::fromCents(r.wwf))},
                                   {u"lsh"_s, r.lsh},
                                   {u"sf_no"_s, r.sfNo},
                                   {u"cnj"_s, r.cnj},
                                   {u"ccbzq"_s, r.ccbzq.isEmpty() ? QVariant() : QVariant(r.ccbzq)},
                                   {u"zfrq"_s, voided}}))
            return false;
    return true;
}

} // namespace tapbill::test
