#pragma once

// The small office the customer-archive tests work on (seeded into the office fixture of
// support/officefixture.h), and the windows and procedures they use.

#include "customers/archive/archive_service.h"
#include "customers/archive/archive_windows.h"
#include "customers/refdata/refdata_windows.h"
#include "support/officefixture.h"
#include "customers/services/customer_lists.h"

#include <QStringList>

namespace tapbill::archivetest {

using namespace Qt::StringLiterals;
using namespace tapbill::test;

// The windows the tests open and the procedures the services call; once per test program.
inline void registerOnce()
{
    static bool done = false;
    if (!done) {
        done = true;
        registerReferenceWindows();
        registerArchiveWindows();
        registerArchiveProcedures();
    }
}

// Areas 01 (城东片区) and 02 (城西片区); books 0101 (三户), 0102 (三户), 0103 (empty) in area 01 and
// 0201 (二户) in area 02. Customer numbers are eight characters; one holds a letter.
//
//  code      hm          book pos  zbxh        notes
//  00000001  张三        0101  1   0101000001  dz 人民路1号, installed 2012-03-05 10:30, meter fitted 2006 for 6 years
//  00000002  李四        0101  2   0101000002  installed 2012-03-04, tiered (scheme 01), master meter Z1
//  00000003  王五        0101  3   0101000003  installed 2012-03-06, meter fitted 2000 for 6 years, sanitation A
//  00000004  O'Neil张    0102  1   0102000001  dz 解放路2号, tiered without scheme
//  00000005  百分之%百   0102  2   0102000002  dz 解放路3号, state 02 (suspended)
//  00000006  百分之五十  0102  3   0102000003  dz 解放路4号, phone 0571-88886666
//  00000007  下划_线     0201  1   0201000001  area 02, category 2
//  A0000009  下划x线     0201  2   0201000002  area 02
inline bool seedOffice(Database &db)
{
    const QStringList statements{
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('01', '城东片区', 0, NULL, 0, 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('02', '城西片区', 0, NULL, 0, 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('0101', '人民路册', 1, '01', 1, 4)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('0102', '解放路册', 1, '01', 1, 4)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('0103', '新区册', 1, '01', 1, 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('0201', '西区册', 1, '02', 1, 3)"_s,
        u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('1', '居民生活用水', 1.8, 0)"_s,
        u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('2', '行政事业用水', 2.5, 0)"_s,
        u"INSERT INTO pwlb (a1, a2, a3) VALUES ('1', '居民污水', 0.8)"_s,
        u"INSERT INTO pwlb (a1, a2, a3) VALUES ('2', '非居民污水', 1.2)"_s,
        u"INSERT INTO ratesb (sbxh, sbcd) VALUES ('15', '十五口径')"_s,
        u"INSERT INTO ratesb (sbxh, sbcd) VALUES ('20', '二十口径')"_s,
        u"INSERT INTO sblx (lxbh, mc) VALUES ('LXS', '旋翼式')"_s,
        u"INSERT INTO wwflb (bh, mc, dj, je, lb) VALUES ('A', '按人收费', 0, 3, 0)"_s,
        u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z1', '一号总表')"_s,
        u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z2', '二号总表')"_s,
        u"INSERT INTO jtlb (bh, name) VALUES ('01', '居民阶梯')"_s,
        u"INSERT INTO dkyh (yhbh, yhmc, lock) VALUES ('1', '工商银行', 0)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Customer
    {
        QString code, hm, book, zbxh, dz, phone;
        int position;
        QString qhbh, yslb, sbztbh;
    };
    const QList<Customer> customers{
        {u"00000001"_s, u"张三"_s, u"0101"_s, u"0101000001"_s, u"人民路1号"_s, u"0571-11112222"_s, 1, u"01"_s, u"1"_s, u"01"_s},
        {u"00000002"_s, u"李四"_s, u"0101"_s, u"0101000002"_s, u"人民路2号"_s, u"0571-11113333"_s, 2, u"01"_s, u"1"_s, u"01"_s},
        {u"00000003"_s, u"王五"_s, u"0101"_s, u"0101000003"_s, u"人民路3号"_s, u"0571-11114444"_s, 3, u"01"_s, u"1"_s, u"01"_s},
        {u"00000004"_s, u"O'Neil张"_s, u"0102"_s, u"0102000001"_s, u"解放路2号"_s, u"0571-22225555"_s, 1, u"01"_s, u"1"_s, u"01"_s},
        {u"00000005"_s, u"百分之%百"_s, u"0102"_s, u"0102000002"_s, u"解放路3号"_s, u"0571-22226666"_s, 2, u"01"_s, u"1"_s, u"02"_s},
        {u"00000006"_s, u"百分之五十"_s, u"0102"_s, u"0102000003"_s, u"解放路4号"_s, u"0571-88886666"_s, 3, u"01"_s, u"1"_s, u"01"_s},
        {u"00000007"_s, u"下划_线"_s, u"0201"_s, u"0201000001"_s, u"西湖路1号"_s, u"0571-33337777"_s, 1, u"02"_s, u"2"_s, u"01"_s},
        {u"A0000009"_s, u"下划x线"_s, u"0201"_s, u"0201000002"_s, u"西湖路2号"_s, u"0571-33338888"_s, 2, u"02"_s, u"1"_s, u"01"_s},
    };
    for (const Customer &c : customers) {
        if (!db.exec(u"INSERT INTO jmda (code, hm, dz, phone, cbch, zbxh, cbid, qhbh, yslb, pwlb, sbxh, sbztbh, "
                     u"jffs, cbzq, wwflb, lb, bs, byxzds) VALUES (:code, :hm, :dz, :phone, :cbch, :zbxh, :cbid, "
                     u":qhbh, :yslb, '1', '15', :sbztbh, '2', '1', 'Z', 0, 1, 100)"_s,
                     {{u"code"_s, c.code}, {u"hm"_s, c.hm}, {u"dz"_s, c.dz}, {u"phone"_s, c.phone},
                      {u"cbch"_s, c.book}, {u"zbxh"_s, c.zbxh}, {u"cbid"_s, c.position}, {u"qhbh"_s, c.qhbh},
                      {u"yslb"_s, c.yslb}, {u"sbztbh"_s, c.sbztbh}}))
            return false;
    }
    const QList<QPair<QString, QVariantMap>> updates{
        {u"UPDATE jmda SET czrq = :d, xyrq = :x, xyqx = 6, cbrq = :r WHERE code = '00000001'"_s,
         {{u"d"_s, QDateTime(QDate(2012, 3, 5), QTime(10, 30))}, {u"x"_s, QDate(2006, 5, 1)}, {u"r"_s, QDate(2012, 2, 20)}}},
        {u"UPDATE jmda SET czrq = :d, jtbz = 1, jtbh = '01', zbbh = 'Z1' WHERE code = '00000002'"_s,
         {{u"d"_s, QDate(2012, 3, 4)}}},
        {u"UPDATE jmda SET czrq = :d, xyrq = :x, xyqx = 6, wwflb = 'A' WHERE code = '00000003'"_s,
         {{u"d"_s, QDate(2012, 3, 6)}, {u"x"_s, QDate(2000, 1, 1)}}},
        {u"UPDATE jmda SET jtbz = 1 WHERE code = '00000004'"_s, {}},
    };
    for (const auto &[sql, params] : updates)
        if (!db.exec(sql, params))
            return false;
    return true;
}

// Three bills of 00000002 and one of 00000001.
inline bool seedBills(Database &db)
{
    for (const auto &[code, month] : {std::pair{u"00000002"_s, 1}, std::pair{u"00000002"_s, 2},
                                      std::pair{u"00000002"_s, 3}, std::pair{u"00000001"_s, 1}})
        if (!db.exec(u"INSERT INTO cb (code, cyear, cmonth) VALUES (:code, 2012, :m)"_s,
                     {{u"code"_s, code}, {u"m"_s, month}}))
            return false;
    return true;
}

// Codes of a book in reading order with their positions, as "code:position".
inline QStringList bookOrder(Database &db, const QString &book)
{
    QSqlQuery q;
    QStringList out;
    if (!db.exec(u"SELECT code, cbid FROM jmda WHERE cbch = :b ORDER BY cbid, code"_s, {{u"b"_s, book}}, &q))
        return {u"<failed>"_s};
    while (q.next())
        out << q.value(0).toString() + u':' + QString::number(q.value(1).toInt());
    return out;
}

// The codes of the customer rows the data module holds, in their order.
inline QStringList listedCodes()
{
    QStringList codes;
    DataSet *ds = customerLists().jmda;
    if (!ds->isActive())
        return {u"<closed>"_s};
    for (int row = 0; row < ds->recordCount(); ++row)
        codes << ds->valueAt(row, u"code"_s).toString();
    return codes;
}

} // namespace tapbill::archivetest
