#pragma once

// The small office the month-cycle and reading-entry tests work on (seeded into the office fixture of
// support/officefixture.h). The period read is February 2013; every archive was last read on 1 January
// 2013, 31 days before the reading date the tests type.

#include "platform/data/schema.h"
#include "reading/reading_windows.h"
#include "reading/schema_reading.h"
#include "support/officefixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace tapbill::readingtest {

using namespace Qt::StringLiterals;
using namespace tapbill::test;

inline void registerOnce()
{
    static bool done = false;
    if (!done) {
        done = true;
        registerReadingTables(); // with the month cycle's procedures
        registerReadingWindows();
    }
}

inline QDate readingDay()
{
    return QDate(2013, 2, 1);
}

// Tariffs: category 1 at 2.00, category 2 at 2.35; sewage class 1 at 0.80 with ratio 0.9, class 2 at
// 0.80 without; sanitation A 0.30 a cubic metre, B a fixed 5.00 (Z, none, comes with the schema);
// calibre 15 rolls over at 9999 without minimum, 20 rolls over at 99999 with a minimum of 5, 00 has
// neither. Tier scheme 01 for 4 persons and 5 more per further person: 0-20 at 1.00, 20-30 at 1.50,
// 30- at 2.00; scheme 02 has no steps.
//
//  code      hm      book pos cycle category sewage sanitation calibre readings  notes
//  00000001  张三    0101  1   1     1        2      Z          15      100       last volume 17
//  00000002  李四    0101  2   1     1        1      A          15      500       tiered (01, 4 persons), master Z1
//  00000003  王五    0101  3   4     2        2      B          15      0         half-yearly, last volume 0
//  00000004  赵六    0102  1   1     1        2      Z          15      0         closed (flag)
//  00000005  钱七    0102  2   1     1        2      Z          15      0         closed (state 05)
//  00000006  孙八    0102  3   1     -        2      Z          15      0         no category
//  00000007  周九    0201  1   1     1        -      Z          15      0         no sewage class
//  00000008  吴十    0201  2   1     1        2      Z          -       0         no calibre
//  00000009  郑一    0201  3   3     1        2      Z          20      0         quarterly, master Z1
//  0000AB12  冯二    0201  4   1     1        2      Z          00      50        no roll-over
//  00000012  李四    0101  4   1     1        1      A          15      500       closed twin of 00000002
inline bool seedOffice(Database &db)
{
    const QStringList statements{
        u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('01', '城东片区', 0, NULL, 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('0101', '人民路册', 1, '01', 5)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('0102', '解放路册', 1, '01', 4)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('0201', '西区册', 1, '01', 5)"_s,
        u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('1', '居民生活用水', 2.00, 0)"_s,
        u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('2', '行政事业用水', 2.35, 0)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5) VALUES ('1', '居民污水', 0.80, 0.9)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5) VALUES ('2', '非居民污水', 0.80, 0)"_s,
        u"INSERT INTO wwflb (bh, mc, dj, dw, je, lb) VALUES ('A', '按水量', 0.30, '方', 0, 0)"_s,
        u"INSERT INTO wwflb (bh, mc, dj, dw, je, lb) VALUES ('B', '定额', 0, '户', 5.00, 0)"_s,
        u"INSERT INTO ratesb (sbxh, sbcd, kdjxz, jbxf) VALUES ('15', '十五口径', 9999, 0)"_s,
        u"INSERT INTO ratesb (sbxh, sbcd, kdjxz, jbxf) VALUES ('20', '二十口径', 99999, 5)"_s,
        u"INSERT INTO ratesb (sbxh, sbcd, kdjxz, jbxf) VALUES ('00', '无最大行度', 0, 0)"_s,
        u"INSERT INTO cbyk (bh, name) VALUES ('01', '张抄表')"_s,
        u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z1', '一号总表')"_s,
        u"INSERT INTO jtlb (bh, name, rs, sl) VALUES ('01', '居民阶梯', 4, 5)"_s,
        u"INSERT INTO jtlb (bh, name, rs, sl) VALUES ('02', '无阶梯级别', 4, 5)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl) VALUES ('01', 1, '一级', 0, 20, 1.00)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl) VALUES ('01', 2, '二级', 20, 30, 1.50)"_s,
        u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl) VALUES ('01', 3, '三级', 30, 9999999999999, 2.00)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Customer
    {
        QString code, hm, book;
        int position;
        QString cycle, yslb, pwlb, wwflb, sbxh;
        int reading, lastVolume;
    };
    const QList<Customer> customers{
        {u"00000001"_s, u"张三"_s, u"0101"_s, 1, u"1"_s, u"1"_s, u"2"_s, u"Z"_s, u"15"_s, 100, 17},
        {u"00000002"_s, u"李四"_s, u"0101"_s, 2, u"1"_s, u"1"_s, u"1"_s, u"A"_s, u"15"_s, 500, 40},
        {u"00000003"_s, u"王五"_s, u"0101"_s, 3, u"4"_s, u"2"_s, u"2"_s, u"B"_s, u"15"_s, 0, 0},
        {u"00000004"_s, u"赵六"_s, u"0102"_s, 1, u"1"_s, u"1"_s, u"2"_s, u"Z"_s, u"15"_s, 0, 0},
        {u"00000005"_s, u"钱七"_s, u"0102"_s, 2, u"1"_s, u"1"_s, u"2"_s, u"Z"_s, u"15"_s, 0, 0},
        {u"00000006"_s, u"孙八"_s, u"0102"_s, 3, u"1"_s, QString(), u"2"_s, u"Z"_s, u"15"_s, 0, 0},
        {u"00000007"_s, u"周九"_s, u"0201"_s, 1, u"1"_s, u"1"_s, QString(), u"Z"_s, u"15"_s, 0, 0},
        {u"00000008"_s, u"吴十"_s, u"0201"_s, 2, u"1"_s, u"1"_s, u"2"_s, u"Z"_s, QString(), 0, 0},
        {u"00000009"_s, u"郑一"_s, u"0201"_s, 3, u"3"_s, u"1"_s, u"2"_s, u"Z"_s, u"20"_s, 0, 0},
        {u"0000AB12"_s, u"冯二"_s, u"0201"_s, 4, u"1"_s, u"1"_s, u"2"_s, u"Z"_s, u"00"_s, 50, 10},
        {u"00000012"_s, u"李四"_s, u"0101"_s, 4, u"1"_s, u"1"_s, u"1"_s, u"A"_s, u"15"_s, 500, 40},
    };
    for (const Customer &c : customers) {
        if (!db.exec(u"INSERT INTO jmda (code, hm, dz, cbch, zbxh, cbid, qhbh, yslb, pwlb, wwflb, sbxh, sbztbh, "
                     u"jffs, cbzq, byxzds, syxzds, syxd, cbrq, bs, tsdm) VALUES (:code, :hm, :dz, :cbch, :zbxh, :cbid, '01', "
                     u":yslb, :pwlb, :wwflb, :sbxh, '01', '2', :cbzq, :reading, :previous, :syxd, :cbrq, 1, '001')"_s,
                     {{u"code"_s, c.code}, {u"hm"_s, c.hm}, {u"dz"_s, QString(c.hm + u"的家"_s)}, {u"cbch"_s, c.book},
                      {u"zbxh"_s, QString(c.book + u"%1"_s.arg(c.position, 6, 10, QChar(u'0')))}, {u"cbid"_s, c.position},
                      {u"yslb"_s, c.yslb.isEmpty() ? QVariant() : QVariant(c.yslb)},
                      {u"pwlb"_s, c.pwlb.isEmpty() ? QVariant() : QVariant(c.pwlb)}, {u"wwflb"_s, c.wwflb},
                      {u"sbxh"_s, c.sbxh.isEmpty() ? QVariant() : QVariant(c.sbxh)}, {u"cbzq"_s, c.cycle},
                      {u"reading"_s, c.reading}, {u"previous"_s, std::max(0, c.reading - c.lastVolume)},
                      {u"syxd"_s, c.lastVolume}, {u"cbrq"_s, QDate(2013, 1, 1)}}))
            return false;
    }
    const QStringList updates{
        u"UPDATE jmda SET jtbz = 1, jtbh = '01', jtysrl = 4, zbbh = 'Z1' WHERE code IN ('00000002', '00000012')"_s,
        u"UPDATE jmda SET xhbz = 1 WHERE code IN ('00000004', '00000012')"_s,
        u"UPDATE jmda SET sbztbh = '05' WHERE code = '00000005'"_s,
        u"UPDATE jmda SET zbbh = 'Z1' WHERE code = '00000009'"_s,
    };
    for (const QString &s : updates)
        if (!db.exec(s))
            return false;
    return true;
}

// The columns of a bill row as text, for comparing whole rows ("" for null, amounts to four decimals).
inline QVariantMap billRow(Database &db, const QString &where, const QVariantMap &params = {})
{
    QSqlQuery q;
    QVariantMap row;
    if (!db.exec(u"SELECT * FROM cb WHERE "_s + where, params, &q) || !q.next())
        return row;
    const QSqlRecord r = q.record();
    const TableDef *cb = SchemaRegistry::instance().table(u"cb"_s);
    for (int i = 0; i < r.count(); ++i) {
        const QString name = r.fieldName(i).toLower();
        const ColumnDef *column = cb ? cb->column(name) : nullptr;
        const QVariant v = column ? typedValue(*column, q.value(i)) : q.value(i);
        if (!v.isValid() || v.isNull())
            row.insert(name, QString());
        else if (v.metaType() == QMetaType::fromType<Money>())
            row.insert(name, v.value<Money>().toString(4));
        else if (v.metaType().id() == QMetaType::QDateTime)
            row.insert(name, v.toDateTime().toString(Qt::ISODate));
        else
            row.insert(name, v.toString());
    }
    return row;
}

} // namespace tapbill::readingtest
