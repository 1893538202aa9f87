#pragma once

// The small office the counter tests work on: customers with unpaid bills of 2010, the late-fee
// parameters, the sewage and sanitation classes and the cashier T0001 with his counters.

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tapbill::countertest {

using namespace Qt::StringLiterals;

inline Money yuan(const QString &text)
{
    return *Money::parse(text);
}

// A bill row; what a test does not set takes a plain value.
struct Bill
{
    QString code;
    QString hm = u"张三"_s;
    int cyear = 2010;
    int cmonth = 1;
    QDate cbrq;  // default: the 20th of the month
    QString price = u"1.8"_s;
    QString sfje = u"18"_s;
    QString pwlb = u"1"_s;
    QString pwdj = u"0.8"_s;
    QString pwje = u"8"_s;
    QString wwflb = u"Z"_s;
    QString wwfdj = u"0"_s;
    QString wwf = u"0"_s;
    QString qt1 = u"0"_s;
    int sysl = 10;
    QString jffs = u"2"_s;
    QString yjbz = u"0"_s;
    bool cnj = false;
    QString cnje = u"0"_s;
    bool jtbj = false;
    QString j2sl = u"0"_s;
};

inline qint64 insertBill(Database &db, const Bill &b)
{
    const QDate cbrq = b.cbrq.isValid() ? b.cbrq : QDate(b.cyear, b.cmonth, 20);
    const Money fees = yuan(b.sfje) + yuan(b.pwje) + yuan(b.wwf) + yuan(b.qt1);
    const QVariantMap v{
        {u"code"_s, b.code},
        {u"hm"_s, b.hm},
        {u"zbxh"_s, u"0101000001"_s},
        {u"sbxh"_s, u"15"_s},
        {u"yslb"_s, u"1"_s},
        {u"yhlb"_s, u"居民生活用水"_s},
        {u"cyear"_s, b.cyear},
        {u"cmonth"_s, b.cmonth},
        {u"cbrq"_s, cbrq},
        {u"scbrq"_s, cbrq.addMonths(-1)},
        {u"shyf"_s, u"%1年%2月"_s.arg(b.cyear).arg(b.cmonth)},
        {u"syxzds"_s, 100 + b.cmonth * 10},
        {u"byxzds"_s, 100 + b.cmonth * 10 + b.sysl},
        {u"ysds"_s, b.sysl},
        {u"jmsy"_s, 0},
        {u"sysl"_s, b.sysl},
        {u"price"_s, QVariant::fromValue(yuan(b.price))},
        {u"sfje"_s, QVariant::fromValue(yuan(b.sfje))},
        {u"pwlb"_s, b.pwlb},
        {u"pwdj"_s, QVariant::fromValue(yuan(b.pwdj))},
        {u"pwje"_s, QVariant::fromValue(yuan(b.pwje))},
        {u"wwflb"_s, b.wwflb},
        {u"wwfdj"_s, QVariant::fromValue(yuan(b.wwfdj))},
        {u"wwf"_s, QVariant::fromValue(yuan(b.wwf))},
        {u"qt1"_s, QVariant::fromValue(yuan(b.qt1))},
        {u"cnj"_s, b.cnj ? 1 : 0},
        {u"cnjts"_s, 0},
        {u"cnje"_s, QVariant::fromValue(yuan(b.cnje))},
        {u"zje"_s, QVariant::fromValue(fees + yuan(b.cnje))},
        {u"jtbj"_s, b.jtbj ? 1 : 0},
        {u"j1sl"_s, QVariant::fromValue(Money::fromYuan(b.sysl) - yuan(b.j2sl))},
        {u"j2sl"_s, QVariant::fromValue(yuan(b.j2sl))},
        {u"j3sl"_s, QVariant::fromValue(Money())},
        {u"jffs"_s, b.jffs},
        {u"yjbz"_s, b.yjbz},
    };
    QStringList names, marks;
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        names.append(it.key());
        marks.append(u':' + it.key());
    }
    if (!db.exec(u"INSERT INTO cb ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u")"_s, v))
        return 0;
    return db.scalar(u"SELECT MAX(id) FROM cb"_s).toLongLong();
}

inline bool insertCustomer(Database &db, const QString &code, const QString &hm, bool town = true,
                           const QString &note = u"元/户"_s)
{
    return db.exec(u"INSERT INTO jmda (code, hm, dz, phone, sbztbh, yslb, pwlb, wwflb, cbzq, sbxh, jffs, jtdtbj, bs, "
                   u"lb, qtsf1bz, cbrq) VALUES (:code, :hm, :dz, '0571-1111', '01', '1', '1', 'Z', '1', '15', '2', "
                   u":town, 1, 0, :note, :cbrq)"_s,
                   {{u"code"_s, code},
                    {u"hm"_s, hm},
                    {u"dz"_s, QString(hm + u"家"_s)},
                    {u"town"_s, town ? 1 : 0},
                    {u"note"_s, note},
                    {u"cbrq"_s, QDate(2010, 5, 20)}});
}

// Customers and their unpaid bills (2010):
//   00000001 张三   January to March at equal prices (18 water, 8 sewage)
//   00000002 李四   January to May
//   00000003 王五   one bill paid by bank debit (jffs 3)
//   00000004 赵六   nothing owed (one bill paid)
//   00000005 钱七   February, then March in tier 2
//   00000006 孙八   January, February at 1.8, March at 2.1
//   00000007 周九   a bill with a fixed late fee of 5 (cnj), and one without
//   00000ABC 吴十   one bill
// Late fees: day 25 of the month after, 0.003 a day, no minimum; no exempt days. The sewage class 1
// splits (0.8 of the volume, 0.6 of it at 1.00, the rest at 1.20).
inline bool seedCounterOffice(Database &db)
{
    const QStringList statements{
        u"UPDATE cnjrq SET a1 = '25', a2 = 0.003, a3 = 1, a5 = 0, bj = 0"_s,
        u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('1', '居民生活用水', 1.8, 0)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5, dj1, bl1, dj2) VALUES ('1', '居民污水', 0.8, 0.8, 1.0, 0.6, 1.2)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5, dj1, bl1, dj2) VALUES ('2', '非居民污水', 1.2, 0, 0, 0, 0)"_s,
        u"INSERT INTO wwflb (bh, mc, dj, dw, lx, mj, je, lb) VALUES ('A', '商铺卫生费', 0.3, '方', '小吃', '', 0, 0)"_s,
        u"INSERT INTO mmk (dm, xm, pw, cnje, lsh, sf_no, wf_no) VALUES ('T0001', '测试员', '', 0, 17, 1000, 500)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    const QList<QPair<QString, QString>> customers{
        {u"00000001"_s, u"张三"_s}, {u"00000002"_s, u"李四"_s}, {u"00000003"_s, u"王五"_s},
        {u"00000004"_s, u"赵六"_s}, {u"00000005"_s, u"钱七"_s}, {u"00000006"_s, u"孙八"_s},
        {u"00000007"_s, u"周九"_s}, {u"00000ABC"_s, u"吴十"_s},
    };
    for (const auto &c : customers)
        if (!insertCustomer(db, c.first, c.second))
            return false;
    QList<Bill> bills;
    for (int m = 1; m <= 3; ++m)
        bills.append(Bill{.code = u"00000001"_s, .cmonth = m});
    for (int m = 1; m <= 5; ++m)
        bills.append(Bill{.code = u"00000002"_s, .hm = u"李四"_s, .cmonth = m, .sfje = QString::number(10 + m)});
    bills.append(Bill{.code = u"00000003"_s, .hm = u"王五"_s, .cmonth = 4, .jffs = u"3"_s});
    bills.append(Bill{.code = u"00000004"_s, .hm = u"赵六"_s, .cmonth = 4, .yjbz = u"1"_s});
    bills.append(Bill{.code = u"00000005"_s, .hm = u"钱七"_s, .cmonth = 2});
    bills.append(Bill{.code = u"00000005"_s, .hm = u"钱七"_s, .cmonth = 3, .jtbj = true, .j2sl = u"4"_s});
    bills.append(Bill{.code = u"00000006"_s, .hm = u"孙八"_s, .cmonth = 1});
    bills.append(Bill{.code = u"00000006"_s, .hm = u"孙八"_s, .cmonth = 2});
    bills.append(Bill{.code = u"00000006"_s, .hm = u"孙八"_s, .cmonth = 3, .price = u"2.1"_s, .sfje = u"21"_s});
    bills.append(Bill{.code = u"00000007"_s, .hm = u"周九"_s, .cmonth = 3, .cnj = true, .cnje = u"5"_s});
    bills.append(Bill{.code = u"00000007"_s, .hm = u"周九"_s, .cmonth = 4});
    bills.append(Bill{.code = u"00000ABC"_s, .hm = u"吴十"_s, .cmonth = 4});
    for (const Bill &b : bills)
        if (!insertBill(db, b))
            return false;
    return true;
}

} // namespace tapbill::countertest
