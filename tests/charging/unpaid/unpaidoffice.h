/*
 * Fills a new test database in three steps: the master rows the bills refer to, then seven bills
 * through one parameterised insert, then an update that turns jffs 1 into 2. So the jffs 1 in the
 * table below is what goes in, and 2 is what the tests find. The insert gives no id; the ids in
 * the table follow from the order of the bills, and the tests address bills by them.
 */
#pragma once

// A small office of unpaid and paid bills for the unpaid-bill ledger's tests.
//
//  id  code      hm          cbch  zbxh        cbrq              yjbz jffs yslb sbxh jtbj j2sl
//  1   00000123  张三        0101  0101000001  2024-05-01        0    1    1    15   0    0
//  2   00000123  张三        0101  0101000001  2024-06-01 10:30  0    1    1    15   1    5
//  3   00000124  O'Neil%李   0102  0102000003  2024-06-15        0    3    2    20   1    0
//  4   00000125  王五        0102  7000000000  2024-05-20        1    1    1    15   0    0
//  5   00000100  赵六        0101  0100000009  2024-06-30        0    1    1    15   0    0   (dz 打五0%折巷)
//  6   00000126  钱七        0102  7000000000  2024-06-02        0    1    1    15   0    0
//  7   00000123  张三        0101  0101000001  2024-04-01        0    1    1    15   0    0
//
// Every bill: readings 100 → 110, volume 10, price 1.5, water fee 15, sewage fee 8, sanitation 3,
// fixed sanitation 6, late fee 2, fine 1, total 35. Customer 00000124 pays through bank 01, whose
// data is locked; the others through bank 02. Operator T0001 (lsh 41), areas 01 and books 0101, 0102.

#include "platform/data/database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tapbill::test {

// Needs the tables to exist and cb to be unused, or the ids will not start at 1. Returns false at
// the first statement that fails; no transaction is opened here, so rows already written stay.
// Being inline, it can be included by several sources.
inline bool seedUnpaidOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    // These are literal SQL, so the quote in O'Neil is doubled here, unlike in the bound values of
    // the bills. The payment test depends on lsh 41 and on skfs 01.
    const QStringList statements{
        u"INSERT INTO dkyh (yhbh, yhmc, lock) VALUES ('01', '工行', 1)"_s,
        u"INSERT INTO dkyh (yhbh, yhmc, lock) VALUES ('02', '农行', 0)"_s,
        u"INSERT INTO jmda (code, hm, yhbh) VALUES ('00000123', '张三', '02')"_s,
        u"INSERT INTO jmda (code, hm, yhbh) VALUES ('00000124', 'O''Neil%李', '01')"_s,
        u"INSERT INTO jmda (code, hm, yhbh) VALUES ('00000100', '赵六', '02')"_s,
        u"INSERT INTO mmk (dm, xm, cnje, lsh) VALUES ('T0001', '测试员', 0, 41)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('01', '城区', '', 0)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('0101', '一册', '01', 1)"_s,
        u"INSERT INTO cbjda (bh, name, parent, bmpid) VALUES ('0102', '二册', '01', 1)"_s,
        u"INSERT INTO rate (yslb, yhlb, price) VALUES ('1', '居民', 1.5)"_s,
        u"INSERT INTO rate (yslb, yhlb, price) VALUES ('2', '商业', 3.2)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5) VALUES ('1', '居民', 0.8, 1)"_s,
        u"INSERT INTO skfs (bh, fs) VALUES ('01', '现金')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    // Holds only what differs between bills; the rest is fixed in the insert. Bills are filled by
    // position and most members are strings, so two swapped values would still compile.
    struct Bill
    {
        QString code, hm, cbch, zbxh;
        // A date with time, because bill 2 is read at 10:30; an empty QTime() beside a valid date
        // means midnight.
        QDateTime cbrq;
        QString yjbz, jffs, yslb, sbxh;
        int jtbj, j2sl;
        QString dz;
    };
    // Append new bills at the end, or the ids used by the tests shift. Bill 7 is the oldest of its
    // customer but goes in last, so sorting by id (1, 2, 7) and by date (7, 1, 2) give different
    // lists.
    const QList<Bill> bills{
        {u"00000123"_s, u"张三"_s, u"0101"_s, u"0101000001"_s, QDateTime(QDate(2024, 5, 1), QTime()), u"0"_s, u"1"_s,
         u"1"_s, u"15"_s, 0, 0, u"东街1号"_s},
        {u"00000123"_s, u"张三"_s, u"0101"_s, u"0101000001"_s, QDateTime(QDate(2024, 6, 1), QTime(10, 30)), u"0"_s,
         u"1"_s, u"1"_s, u"15"_s, 1, 5, u"东街1号"_s},
        {u"00000124"_s, u"O'Neil%李"_s, u"0102"_s, u"0102000003"_s, QDateTime(QDate(2024, 6, 15), QTime()), u"0"_s,
         u"3"_s, u"2"_s, u"20"_s, 1, 0, u"西街2号"_s},
        {u"00000125"_s, u"王五"_s, u"0102"_s, u"7000000000"_s, QDateTime(QDate(2024, 5, 20), QTime()), u"1"_s, u"1"_s,
         u"1"_s, u"15"_s, 0, 0, u"南街3号"_s},
        {u"00000100"_s, u"赵六"_s, u"0101"_s, u"0100000009"_s, QDateTime(QDate(2024, 6, 30), QTime()), u"0"_s, u"1"_s,
         u"1"_s, u"15"_s, 0, 0, u"打五0%折巷"_s},
        {u"00000126"_s, u"钱七"_s, u"0102"_s, u"7000000000"_s, QDateTime(QDate(2024, 6, 2), QTime()), u"0"_s, u"1"_s,
         u"1"_s, u"15"_s, 0, 0, u"北街4号"_s},
        {u"00000123"_s, u"张三"_s, u"0101"_s, u"0101000001"_s, QDateTime(QDate(2024, 4, 1), QTime()), u"0"_s, u"1"_s,
         u"1"_s, u"15"_s, 0, 0, u"东街1号"_s},
    };
    for (const Bill &b : bills) {
        // The previous reading is set 30 days earlier: for bill 1, read on 2024-05-01, that is
        // 2024-04-01.
        const QDateTime previous = b.cbrq.addDays(-30);
        // The fixed amounts fit together: 110 - 100 = 10, times 1.5, 0.8 and 0.3 gives 15, 8 and
        // 3, and with 6, 2 and 1 the total is 35. Nothing computes zje here, so a changed amount
        // needs a new total, and the tests expecting 33, 36.5 or 61 change with it.
        if (!db.exec(u"INSERT INTO cb (code, hm, dz, cbch, zbxh, cyear, cmonth, scbrq, cbrq, syxzds, byxzds, ysds, "
                     "jmsy, jbxf, sysl, bs, yslb, price, sfje, pwlb, pwdj, pwje, wwflb, wwfdj, wwf, qt1, cnje, wzhk, "
                     "zje, jffs, yjbz, sbxh, jtbj, jtbh, rs, j2sl, cnj, bj) VALUES (:code, :hm, :dz, :cbch, :zbxh, "
                     ":cyear, :cmonth, :scbrq, :cbrq, 100, 110, 10, 0, 0, 10, 1, :yslb, 1.5, 15, '1', 0.8, 8, '', 0.3, "
                     "3, 6, 2, 1, 35, :jffs, :yjbz, :sbxh, :jtbj, '', 1, :j2sl, 0, '')"_s,
                     {{u"code"_s, b.code},
                      {u"hm"_s, b.hm},
                      {u"dz"_s, b.dz},
                      {u"cbch"_s, b.cbch},
                      {u"zbxh"_s, b.zbxh},
                      {u"cyear"_s, b.cbrq.date().year()},
                      {u"cmonth"_s, b.cbrq.date().month()},
                      {u"scbrq"_s, previous},
                      {u"cbrq"_s, b.cbrq},
                      {u"yslb"_s, b.yslb},
                      {u"jffs"_s, b.jffs},
                      {u"yjbz"_s, b.yjbz},
                      {u"sbxh"_s, b.sbxh},
                      {u"jtbj"_s, b.jtbj},
                      {u"j2sl"_s, b.j2sl}}))
            return false;
    }
    // Payment method 1 of the table is the counter's '2' (营业厅交费).
    return db.exec(u"UPDATE cb SET jffs = '2' WHERE jffs = '1'"_s);
}

} // namespace tapbill::test
