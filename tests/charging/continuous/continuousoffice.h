#pragma once

// A small office for continuous printing and its ledger. Today is 2024-07-05.
//
// Unpaid bills of June 2024 (yjbz '0', nothing printed), read 2024-06-10 after 2024-05-10:
//  id  code      book  cnj  cnje  zje    remark
//  1   00000201  0101  0    0     28.00  " 按时缴费 "
//  2   00000202  0101  1    1.50  29.50
//  3   00000203  0102  0    0     28.00
//  4   00000204  0103  0    0     28.00
// and 5: 00000201 of May 2024, unpaid; 6: 00000205 of June 2024, paid at the counter.
//
// Bills stamped by continuous printing (skbj 'C'), of April 2024, read 2024-04-10:
//  id  code      book  yjbz  jkrq        lsh       cnj  cnje  zje
//  7   00000201  0101  0     2024-07-01  00000010  0    1.50  29.50
//  8   00000202  0102  0     2024-07-01  00000011  0    1.50  29.50
//  9   00000203  0102  1     2024-07-01  00000012  0    1.50  29.50
//  10  00000204  0103  0     2024-07-02  00000013  1    1.50  29.50
// and 11: 00000205, paid at the counter on 2024-07-01 (no 'C').
//
// Every bill: readings 100 → 110, metered 10, deducted 0, volume 10, multiplier 2, price 2, water fee 20,
// sewage class 1 at 0.5 (fee 5), sanitation 3, fixed sanitation 1 on bills 7 to 11 only (their totals
// carry it), late-fee days 0 (4 on 7 to 11). Sewage class 1 splits: a5 1, dj1 0.3, bl1 0.6, dj2 0.6.
// Operator T0001: next serial 41, next water invoice 203, next sewage voucher 300. Continuous serial 1.
// Late fee: from day 1 of the month after, 1% a day, minimum 5.

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tapbill::test {

inline bool seedContinuousOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    const QStringList statements{
        u"INSERT INTO mmk (dm, xm, cnje, lsh, sf_no, wf_no) VALUES ('T0001', '测试员', 0, 41, 203, 300)"_s,
        u"INSERT INTO mmk (dm, xm, cnje, lsh, sf_no, wf_no) VALUES ('T0002', '收款员', 0, 7, 50, 60)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('01', '城区', '', 0)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('0101', '一册', '01', 1)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('0102', '二册', '01', 1)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('0103', '三册', '01', 1)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5, dj1, bl1, dj2) VALUES ('1', '居民', 0.5, 1, 0.3, 0.6, 0.6)"_s,
        u"UPDATE cnjrq SET a1 = '1', a2 = 0.01, a3 = 1, a5 = 5, bj = 1"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Bill
    {
        QString code, book;
        int month;
        QString yjbz, skbj, lsh;
        QDate jkrq;
        int cnj;
        qint64 cnje, zje, qt1; // cents
        QString remark;
    };
    const QList<Bill> bills{
        {u"00000201"_s, u"0101"_s, 6, u"0"_s, QString(), QString(), QDate(), 0, 0, 2800, 0, u" 按时缴费 "_s},
        {u"00000202"_s, u"0101"_s, 6, u"0"_s, QString(), QString(), QDate(), 1, 150, 2950, 0, QString()},
        {u"00000203"_s, u"0102"_s, 6, u"0"_s, QString(), QString(), QDate(), 0, 0, 2800, 0, QString()},
        {u"00000204"_s, u"0103"_s, 6, u"0"_s, QString(), QString(), QDate(), 0, 0, 2800, 0, QString()},
        {u"00000201"_s, u"0101"_s, 5, u"0"_s, QString(), QString(), QDate(), 0, 0, 2800, 0, QString()},
        {u"00000205"_s, u"0101"_s, 6, u"1"_s, QString(), u"00000030"_s, QDate(2024, 7, 1), 0, 0, 2800, 0, QString()},
        {u"00000201"_s, u"0101"_s, 4, u"0"_s, u"C"_s, u"00000010"_s, QDate(2024, 7, 1), 0, 150, 2950, 100, QString()},
        {u"00000202"_s, u"0102"_s, 4, u"0"_s, u"C"_s, u"00000011"_s, QDate(2024, 7, 1), 0, 150, 2950, 100, QString()},
        {u"00000203"_s, u"0102"_s, 4, u"1"_s, u"C"_s, u"00000012"_s, QDate(2024, 7, 1), 0, 150, 2950, 100, QString()},
        {u"00000204"_s, u"0103"_s, 4, u"0"_s, u"C"_s, u"00000013"_s, QDate(2024, 7, 2), 1, 150, 2950, 100, QString()},
        {u"00000205"_s, u"0101"_s, 4, u"1"_s, QString(), u"00000031"_s, QDate(2024, 7, 1), 0, 150, 2950, 100,
         QString()},
    };
    for (const Bill &b : bills) {
        const QDate cbrq(2024, b.month, 10);
        const bool stamped = !b.lsh.isEmpty();
        if (!db.exec(u"INSERT INTO cb (code, hm, dz, cbch, zbxh, cyear, cmonth, scbrq, cbrq, syxzds, byxzds, ysds, "
                     "jmsy, jbxf, sysl, bs, yslb, price, sfje, pwlb, pwdj, pwje, wwflb, wwfdj, wwf, qt1, cnje, zje, "
                     "jffs, yjbz, sbxh, jtbj, rs, cnj, cnjts, bj, lsh, sf_no, sky, jkrq, skfsbh, skbj, pr_sf, pr_pw, "
                     "cby) VALUES (:code, '张三', '东街1号', :cbch, :zbxh, 2024, :cmonth, :scbrq, :cbrq, 100, 110, 10, "
                     "0, 0, 10, 2, '1', 2, 20, '1', 0.5, 5, '', 0.3, 3, :qt1, :cnje, :zje, '2', :yjbz, '15', 0, 1, "
                     ":cnj, :cnjts, :bj, :lsh, :sf_no, :sky, :jkrq, :skfsbh, :skbj, :pr, 0, 'C1')"_s,
                     {{u"code"_s, b.code},
                      {u"cbch"_s, b.book},
                      {u"zbxh"_s, QString(b.book + u"000001"_s)},
                      {u"cmonth"_s, b.month},
                      {u"scbrq"_s, cbrq.addMonths(-1).startOfDay()},
                      {u"cbrq"_s, cbrq.startOfDay()},
                      {u"qt1"_s, QVariant::fromValue(Money::fromCents(b.qt1))},
                      {u"cnje"_s, QVariant::fromValue(Money::fromCents(b.cnje))},
                      {u"zje"_s, QVariant::fromValue(Money::fromCents(b.zje))},
                      {u"yjbz"_s, b.yjbz},
                      {u"cnj"_s, b.cnj},
                      {u"cnjts"_s, stamped ? 4 : 0},
                      {u"bj"_s, b.remark},
                      {u"lsh"_s, stamped ? QVariant(b.lsh) : QVariant()},
                      {u"sf_no"_s, stamped ? QVariant(u"00000190"_s) : QVariant()},
                      {u"sky"_s, stamped ? u"T0002"_s : QString()},
                      {u"jkrq"_s, b.jkrq.isValid() ? QVariant(b.jkrq.startOfDay()) : QVariant()},
                      {u"skfsbh"_s, stamped ? u"001"_s : QString()},
                      {u"skbj"_s, b.skbj},
                      {u"pr"_s, stamped ? 1 : 0}}))
            return false;
    }
    return true;
}

} // namespace tapbill::test
