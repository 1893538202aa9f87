#pragma once

// A small office of bank-debit bills, for the debit-bill printing and the unsettled-debit list.
//
// Bank 01 工商银行. Operator T0001: serial 500, next invoice 98, next voucher 300. Sewage class 1 splits
// (0.8 of the volume, 0.6 of it at 1.00, the rest at 1.20).
//
//  customer  name  account  mailing key  mailing record        vat  town mark  address
//  00000001  张三  A1       Y000000001   mailed, 310000         1    A          人民路1号
//  00000002  李'四 A2       Y000000002   not mailed             0    B          西村2号
//  00000003  王五  A3       (empty)      none                   0    A          东街3号
//
// Bills paid by the bank (jffs '3', yjbz '1'), posted 2010-08-10 unless said:
//  id  customer  read        sfje pwje wwf  qt1  cnje  tsdm  notes
//  1   00000001  2010-08-05  20   4    0    0    0     A
//  2   00000002  2010-07-05  0    0    3    2    0     B     no water fee; old village bill; no bank
//                                                                   or account of its own
//  3   00000003  2010-09-05  15   3    null null 1     A
//  4   00000001  2010-08-04  0    0    null null 0     A     no sewage or sanitation (nulls)
//  5   00000001  2010-08-06  30   0    0    0    0     A     paid at the counter (jffs '2')
//  6   00000002  2010-08-06  10   1    0    0    0     B     unpaid (yjbz '0')
//  7   00000001  2010-08-07  10   1    0    0    0     A     posted 2010-09-01
//  8   00000002  2010-08-06  10   1    0    0    0     B
//  9   00000002  2010-08-07  5    1    0    0    0     B
// The default selection (posted 2010-08-10, sewage not 0) lists 3, 1, 2, 8, 9 in this order.

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

inline QDate debitPostingDay()
{
    return QDate(2010, 8, 10);
}

inline bool seedDebitOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    const QStringList statements{
        u"INSERT INTO dkyh (yhbh, yhmc, filetype, lock) VALUES ('01', '工商银行', '.txt', 0)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5, dj1, bl1, dj2) VALUES ('1', '居民污水', 0.8, 0.8, 1.0, 0.6, 1.2)"_s,
        u"INSERT INTO wwflb (bh, mc, dj, dw, lx, mj, je, lb) VALUES ('A', '商铺卫生费', 0.3, '方', '小吃', '', 0, 0)"_s,
        u"INSERT INTO mmk (dm, xm, pw, cnje, lsh, sf_no, wf_no) VALUES ('T0001', '测试员', '', 0, 500, 98, 300)"_s,
        u"INSERT INTO ytzl (zbxh, yhzh, yhbh, ytbz, ytbh, ytdz, ytr) "
        u"VALUES ('Y000000001', 'A1', '01', 1, '310000', '杭州市人民路1号', '张三')"_s,
        u"INSERT INTO ytzl (zbxh, yhzh, yhbh, ytbz, ytbh, ytdz, ytr) "
        u"VALUES ('Y000000002', 'A2', '01', 0, '310001', '杭州市西村2号', '李四')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Customer
    {
        const char16_t *code, *name, *account, *mailingKey, *tsdm, *address;
        int vat;
    };
    const Customer customers[] = {
        {u"00000001", u"张三", u"A1", u"Y000000001", u"A", u"人民路1号", 1},
        {u"00000002", u"李'四", u"A2", u"Y000000002", u"B", u"西村2号", 0},
        {u"00000003", u"王五", u"A3", u"", u"A", u"东街3号", 0},
    };
    for (const Customer &c : customers)
        if (!db.exec(u"INSERT INTO jmda (code, hm, dz, yhbh, yhzh, ytbh, tsdm, zjsbj, jffs, zbxh, phone, xtl, shbj) "
                     u"VALUES (:code, :hm, :dz, '01', :yhzh, :ytbh, :tsdm, :vat, '3', :zbxh, '0571-1', '661', 1)"_s,
                     {{u"code"_s, QString::fromUtf16(c.code)}, {u"hm"_s, QString::fromUtf16(c.name)},
                      {u"dz"_s, QString::fromUtf16(c.address)}, {u"yhzh"_s, QString::fromUtf16(c.account)},
                      {u"ytbh"_s, QString::fromUtf16(c.mailingKey)}, {u"tsdm"_s, QString::fromUtf16(c.tsdm)},
                      {u"vat"_s, c.vat}, {u"zbxh"_s, QString(u"01"_s + QString::fromUtf16(c.code).right(8))}}))
            return false;
    struct Bill
    {
        int id;
        const char16_t *code;
        QDate read;
        const char *sfje, *pwje, *wwf, *qt1, *cnje;
        const char16_t *tsdm, *jffs, *yjbz;
        QDate posted;
    };
    const QDate day = debitPostingDay();
    const Bill bills[] = {
        {1, u"00000001", QDate(2010, 8, 5), "20", "4", "0", "0", "0", u"A", u"3", u"1", day},
        {2, u"00000002", QDate(2010, 7, 5), "0", "0", "3", "2", "0", u"B", u"3", u"1", day},
        {3, u"00000003", QDate(2010, 9, 5), "15", "3", nullptr, nullptr, "1", u"A", u"3", u"1", day},
        {4, u"00000001", QDate(2010, 8, 4), "0", "0", nullptr, nullptr, "0", u"A", u"3", u"1", day},
        {5, u"00000001", QDate(2010, 8, 6), "30", "0", "0", "0", "0", u"A", u"2", u"1", day},
        {6, u"00000002", QDate(2010, 8, 6), "10", "1", "0", "0", "0", u"B", u"3", u"0", QDate()},
        {7, u"00000001", QDate(2010, 8, 7), "10", "1", "0", "0", "0", u"A", u"3", u"1", QDate(2010, 9, 1)},
        {8, u"00000002", QDate(2010, 8, 6), "10", "1", "0", "0", "0", u"B", u"3", u"1", day},
        {9, u"00000002", QDate(2010, 8, 7), "5", "1", "0", "0", "0", u"B", u"3", u"1", day},
    };
    for (const Bill &b : bills) {
        auto m = [](const char *t) {
            return t ? QVariant::fromValue(*Money::parse(QString::fromLatin1(t))) : QVariant();
        };
        auto v = [](const char *t) { return t ? *Money::parse(QString::fromLatin1(t)) : Money(); };
        const Money zje = v(b.sfje) + v(b.pwje) + v(b.wwf) + v(b.qt1) + v(b.cnje);
        const QString code = QString::fromUtf16(b.code);
        if (!db.exec(u"INSERT INTO cb (id, code, hm, zbxh, cyear, cmonth, cbrq, scbrq, sysl, price, sfje, pwlb, pwdj, "
                     u"pwje, wwflb, wwfdj, wwf, qt1, cnje, zje, tsdm, jffs, yjbz, jkrq, yhbh, yhzh, cbch, yslb, sbxh) "
                     u"VALUES (:id, :code, (SELECT hm FROM jmda WHERE code = :code), :zbxh, :y, :mo, :rq, :srq, 10, "
                     u"2, :sfje, '1', 0.4, :pwje, 'A', 0.3, :wwf, :qt1, :cnje, :zje, :tsdm, :jffs, :yjbz, :jkrq, '01', "
                     u"(SELECT yhzh FROM jmda WHERE code = :code), '0101', '1', '20')"_s,
                     {{u"id"_s, b.id}, {u"code"_s, code}, {u"zbxh"_s, QString(u"01"_s + code.right(8))},
                      {u"y"_s, b.read.year()}, {u"mo"_s, b.read.month()}, {u"rq"_s, QDateTime(b.read, QTime(8, 30))},
                      {u"srq"_s, QDateTime(b.read.addMonths(-1), QTime(8, 30))}, {u"sfje"_s, m(b.sfje)},
                      {u"pwje"_s, m(b.pwje)}, {u"wwf"_s, m(b.wwf)}, {u"qt1"_s, m(b.qt1)}, {u"cnje"_s, m(b.cnje)},
                      {u"zje"_s, QVariant::fromValue(zje)}, {u"tsdm"_s, QString::fromUtf16(b.tsdm)},
                      {u"jffs"_s, QString::fromUtf16(b.jffs)}, {u"yjbz"_s, QString::fromUtf16(b.yjbz)},
                      {u"jkrq"_s, b.posted.isValid() ? QVariant(QDateTime(b.posted, QTime(10, 0))) : QVariant()}}))
            return false;
    }
    return db.exec(u"UPDATE cb SET yhbh = '', yhzh = NULL WHERE id = 2"_s);
}

} // namespace tapbill::test
