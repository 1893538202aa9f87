#pragma once

// A small office for the sewage-fee reports: water classes A 居民用水 and B 商业用水, sewage classes
// 1 (share 0.9) and 2 (share 0: the whole volume bears the fee), areas 01 and 02 with a book each,
// master meters Z1 and Z2, readers 01 李抄表, cashier T01 张收款, the collection ways of the schema
// (001 现金, 006 银行代扣), and these bills:
//
//  #  code      cl pw kj ar zb bill  yjbz jkrq        skfs bank   lsh sf_no wf_no sysl sfje  pwje  wwf  qt1  cnje zje
//  1  00000001  A  1  15 01 Z1 05    1    05-10 10:00 001         L1  S009  W001  10   20.00 9.00  1.00 0    0    30.00
//  2  00000001  A  2  15 01 Z1 05    1    05-10 10:00 001         L1  S009  W001  5    10.00 2.50  1.00 0    0    13.50
//  3  00000002  B  1  20 02 Z2 05    1    06-02 09:00 001         L2  S010  W003  20   60.00 18.00 2.00 0.50 1.00 81.50
//  4  00000003  A  1  20 01 Z1 05    0    -                                       7    14.00 6.30  1.00 0    0    21.30
//  5  00000004  B  -  20 02 Z2 05    1    05-20 09:00 001         L3  S011        8    24.00 0     1.00 0    0    25.00
//  6  00000002  B  9  20 02 Z2 04    1    05-31 23:59 006  000123 L4  S001  W006  4    12.00 3.00  1.00 0    0    16.00
//
// The volume bearing the fee (sysl × share, share 0 or a class missing from the list as 1):
// 1: 9, 2: 5, 3: 18, 4: 6.3, 6: 4. Bill 5 carries no sewage fee. Bills 1 and 2 are one receipt.
// Billed in May: bills 1-5 (sewage-bearing: 1-4); paid in May: 1, 2, 5, 6 (sewage-bearing: 1, 2, 6).

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

inline bool seedSewageOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    const QStringList lists{
        u"INSERT INTO rate (yslb, yhlb, price) VALUES ('A', '居民用水', 2), ('B', '商业用水', 3)"_s,
        u"INSERT INTO pwlb (a1, a2, a3, a5) VALUES ('1', '生活污水', 0.9, 0.9), ('2', '工业污水', 0.5, 0)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('01', '城东区', 0, NULL), ('02', '城西区', 0, NULL), "
        "('0101', '东一册', 1, '01'), ('0201', '西一册', 1, '02')"_s,
        u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z1', '一号总表'), ('Z2', '二号总表')"_s,
        u"INSERT INTO ratesb (sbxh) VALUES ('15'), ('20')"_s,
        u"INSERT INTO cbyk (bh, name) VALUES ('01', '李抄表')"_s,
        u"INSERT INTO mmk (dm, xm, cnje) VALUES ('T01', '张收款', 0)"_s,
        u"INSERT INTO dkyh (yhbh, yhmc) VALUES ('000123', '城南银行')"_s,
    };
    for (const QString &s : lists)
        if (!db.exec(s))
            return false;
    struct Bill
    {
        const char *code, *yslb, *pwlb, *sbxh, *qhbh, *zbbh;
        int cmonth;
        const char *yjbz;
        QDateTime jkrq;
        const char *skfsbh, *yhbh, *lsh, *sf_no, *wf_no;
        int sysl;
        const char *sfje, *pwje, *wwf, *qt1, *cnje, *zje;
    };
    auto at = [](int m, int d, int h, int min) { return QDateTime(QDate(2024, m, d), QTime(h, min)); };
    const QList<Bill> bills{
        {"00000001", "A", "1", "15", "01", "Z1", 5, "1", at(5, 10, 10, 0), "001", nullptr, "L1", "S009", "W001", 10, "20.00", "9.00", "1.00", "0", "0", "30.00"},
        {"00000001", "A", "2", "15", "01", "Z1", 5, "1", at(5, 10, 10, 0), "001", nullptr, "L1", "S009", "W001", 5, "10.00", "2.50", "1.00", "0", "0", "13.50"},
        {"00000002", "B", "1", "20", "02", "Z2", 5, "1", at(6, 2, 9, 0), "001", nullptr, "L2", "S010", "W003", 20, "60.00", "18.00", "2.00", "0.50", "1.00", "81.50"},
        {"00000003", "A", "1", "20", "01", "Z1", 5, "0", QDateTime(), nullptr, nullptr, nullptr, nullptr, nullptr, 7, "14.00", "6.30", "1.00", "0", "0", "21.30"},
        {"00000004", "B", nullptr, "20", "02", "Z2", 5, "1", at(5, 20, 9, 0), "001", nullptr, "L3", "S011", nullptr, 8, "24.00", "0", "1.00", "0", "0", "25.00"},
        {"00000002", "B", "9", "20", "02", "Z2", 4, "1", at(5, 31, 23, 59), "006", "000123", "L4", "S001", "W006", 4, "12.00", "3.00", "1.00", "0", "0", "16.00"},
    };
    auto text = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>()); };
    auto money = [](const char *s) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(s))); };
    int n = 0;
    for (const Bill &b : bills) {
        ++n;
        const QString qh = QString::fromLatin1(b.qhbh);
        const QVariantMap v{
            {u"code"_s, text(b.code)},
            {u"hm"_s, QString(u"用户"_s + QString::number(n))},
            {u"yslb"_s, text(b.yslb)},
            {u"pwlb"_s, text(b.pwlb)},
            {u"sbxh"_s, text(b.sbxh)},
            {u"qhbh"_s, qh},
            {u"cbch"_s, QString(qh + u"01"_s)},
            {u"zbbh"_s, text(b.zbbh)},
            {u"cyear"_s, 2024},
            {u"cmonth"_s, b.cmonth},
            {u"cbrq"_s, QDateTime(QDate(2024, b.cmonth, 20 - n), QTime(9, 0))},
            {u"yjbz"_s, text(b.yjbz)},
            {u"jkrq"_s, b.jkrq.isValid() ? QVariant(b.jkrq) : QVariant(QMetaType::fromType<QDateTime>())},
            {u"skfsbh"_s, text(b.skfsbh)},
            {u"yhbh"_s, text(b.yhbh)},
            {u"lsh"_s, text(b.lsh)},
            {u"sky"_s, b.jkrq.isValid() ? QVariant(u"T01"_s) : QVariant(QMetaType::fromType<QString>())},
            {u"sf_no"_s, text(b.sf_no)},
            {u"wf_no"_s, text(b.wf_no)},
            {u"sysl"_s, b.sysl},
            {u"ysds"_s, b.sysl},
            {u"jmsy"_s, 0},
            {u"syxzds"_s, 100},
            {u"byxzds"_s, 100 + b.sysl},
            {u"price"_s, money("2.00")},
            {u"pwdj"_s, money("0.90")},
            {u"sfje"_s, money(b.sfje)},
            {u"pwje"_s, money(b.pwje)},
            {u"wwf"_s, money(b.wwf)},
            {u"qt1"_s, money(b.qt1)},
            {u"cnje"_s, money(b.cnje)},
            {u"zje"_s, money(b.zje)},
            {u"jffs"_s, u"2"_s},
            {u"cby"_s, u"01"_s},
        };
        if (!db.exec(u"INSERT INTO cb (code, hm, yslb, pwlb, sbxh, qhbh, cbch, zbbh, cyear, cmonth, cbrq, yjbz, jkrq, "
                     "skfsbh, yhbh, lsh, sky, sf_no, wf_no, sysl, ysds, jmsy, syxzds, byxzds, price, pwdj, sfje, pwje, "
                     "wwf, qt1, cnje, zje, jffs, cby) VALUES (:code, :hm, :yslb, :pwlb, :sbxh, :qhbh, :cbch, :zbbh, "
                     ":cyear, :cmonth, :cbrq, :yjbz, :jkrq, :skfsbh, :yhbh, :lsh, :sky, :sf_no, :wf_no, :sysl, :ysds, "
                     ":jmsy, :syxzds, :byxzds, :price, :pwdj, :sfje, :pwje, :wwf, :qt1, :cnje, :zje, :jffs, :cby)"_s,
                     v))
            return false;
    }
    return true;
}

} // namespace tapbill::test
