#pragma once

// The small office of the handheld task tests. Books 0101 and 0102 are read by 01 (张抄表), 0201 by 02.
//
//  code      book pos state                 post flag
//  00000001  0101  2   read as usual         ' '   three unpaid bills up to March 2013, one paid, one unread
//  00000002  0101  1   suspended (tbbz)      '3'
//  00000003  0101  3   state 02              '3'
//  00000004  0102  1   state 03              '4'
//  00000005  0102  2   meter removed (cbbz)  '4'
//  00000006  0102  3   sealed (fbbz)         '4'
//  00000007  0101  4   closed (xhbz)         -
//  00000008  0102  4   closed (state 05)     -
//  00000009  0201  1   read as usual         ' '   a name of 40 characters and a long note
//  00000010  0201  2   state 07              '4'

#include "reading/reading_windows.h"
#include "reading/schema_reading.h"
#include "support/officefixture.h"

#include <QStringList>

namespace tapbill::handheldtest {

using namespace Qt::StringLiterals;

// 40 characters in 50 bytes, the width of the name in the ordinary file.
inline const QString kLongName = QString(25, u'b') + QString(10, QChar(0x5F20)) + QString(5, u'b');
inline const QString kLongNote = u"水表在院内左侧第三户"_s + u"需先联系"_s;

inline void registerOnce()
{
    static bool done = false;
    if (!done) {
        done = true;
        registerReadingTables();
        registerReadingWindows();
    }
}

inline bool seedHandheldOffice(Database &db)
{
    const QStringList statements{
        u"INSERT INTO cbjda (bh, name, lb, parent, cby) VALUES ('01', '城东片区', 0, NULL, NULL)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cby) VALUES ('0101', '人民路册', 1, '01', '01')"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cby) VALUES ('0102', '解放路册', 1, '01', '01')"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cby) VALUES ('0201', '西区册', 1, '01', '02')"_s,
        u"INSERT INTO cbyk (bh, name) VALUES ('01', '张抄表')"_s,
        u"INSERT INTO cbyk (bh, name) VALUES ('02', '李抄表')"_s,
        u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('1', '居民生活用水', 2.35, 0)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5) VALUES ('1', '居民污水', 0.80, 0)"_s,
        u"INSERT INTO ratesb (sbxh, sbcd, kdjxz, jbxf) VALUES ('15', '十五口径', 9999, 0)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Customer
    {
        QString code, book;
        int position;
        QString state;
        QString flagColumn; // a flag column set to 1
    };
    const QList<Customer> customers{
        {u"00000001"_s, u"0101"_s, 2, u"01"_s, {}},        {u"00000002"_s, u"0101"_s, 1, u"01"_s, u"tbbz"_s},
        {u"00000003"_s, u"0101"_s, 3, u"02"_s, {}},        {u"00000004"_s, u"0102"_s, 1, u"03"_s, {}},
        {u"00000005"_s, u"0102"_s, 2, u"01"_s, u"cbbz"_s}, {u"00000006"_s, u"0102"_s, 3, u"01"_s, u"fbbz"_s},
        {u"00000007"_s, u"0101"_s, 4, u"01"_s, u"xhbz"_s}, {u"00000008"_s, u"0102"_s, 4, u"05"_s, {}},
        {u"00000009"_s, u"0201"_s, 1, u"01"_s, {}},        {u"00000010"_s, u"0201"_s, 2, u"07"_s, {}},
    };
    for (const Customer &c : customers) {
        const bool long9 = c.code == u"00000009"_s;
        if (!db.exec(u"INSERT INTO jmda (code, hm, dz, phone, cbch, zbxh, cbid, yslb, pwlb, sbxh, sbztbh, jybz, "
                     u"cbzq, byxzds, syxzds, syxd, cbrq, bj) VALUES (:code, :hm, :dz, '13800000000', :cbch, :zbxh, "
                     u":cbid, '1', '1', '15', :state, '1', '1', 1200, 1180, 20, :cbrq, :bj)"_s,
                     {{u"code"_s, c.code},
                      {u"hm"_s, long9 ? kLongName : QString(u"用户"_s + c.code.right(2))},
                      {u"dz"_s, QString(u"人民路"_s + c.code.right(2) + u"号"_s)},
                      {u"cbch"_s, c.book},
                      {u"zbxh"_s, QString(c.book + u"%1"_s.arg(c.position, 4, 10, QChar(u'0')))},
                      {u"cbid"_s, c.position},
                      {u"state"_s, c.state},
                      {u"cbrq"_s, QDate(2013, 1, 5)},
                      {u"bj"_s, long9 ? kLongNote : QString()}}))
            return false;
        if (!c.flagColumn.isEmpty()
            && !db.exec(u"UPDATE jmda SET "_s + c.flagColumn + u" = 1 WHERE code = :code"_s, {{u"code"_s, c.code}}))
            return false;
    }
    // The bills of 00000001: unpaid January to March, paid December, an unread generated February.
    const QList<std::tuple<int, int, QString>> bills{
        {2012, 12, u"1"_s}, {2013, 1, u"0"_s}, {2013, 2, u"0"_s}, {2013, 3, u"0"_s}, {2013, 2, u"3"_s}};
    for (const auto &[year, month, state] : bills)
        if (!db.exec(u"INSERT INTO cb (code, cyear, cmonth, yjbz, zje) VALUES ('00000001', :y, :m, :s, 10)"_s,
                     {{u"y"_s, year}, {u"m"_s, month}, {u"s"_s, state}}))
            return false;
    return true;
}

} // namespace tapbill::handheldtest
