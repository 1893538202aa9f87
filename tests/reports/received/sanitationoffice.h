#pragma once

// A small office for the sanitation-fee received report: classes 1 居民卫生费 and 2 商户卫生费, operators
// T01 张收款 and T02 李收款, and these bills (tsdm 'A' town, 'B' village):
//
//  #  code      class tsdm yjbz jkrq         sky lsh skfs wf_no cbrq   wwf   qt1   hj
//  1  00000001  1     A    1    05-03 09:00  T01 L2  001  W001  04-20  3.00  2.00  5.00
//  2  00000002  1     B    1    05-03 09:00  T02 L1  006  W002  04-20  4.00  0     4.00
//  3  00000003  2     -    1    05-31 23:59  T01 L3  001  W003  04-20  -     5.00  5.00
//  4  00000004  2     A    1    05-10 09:00  T01 L4  001  W005  04-20  0     0     (no fee: never listed)
//  5  00000005  1     A    1    06-01 00:00  T01 L5  001  W006  04-20  6.00  0     (paid in June)
//  6  00000006  1     A    0    -                                 04-20  7.00  0     (unpaid)
//  7  00000001  2     A    1    05-03 09:00  T01 L0  001  W004  04-20  1.00  1.00  2.00

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

inline bool seedSanitationOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    const QStringList lists{
        u"INSERT INTO wwflb (bh, mc, lb) VALUES ('1', '居民卫生费', 0), ('2', '商户卫生费', 0)"_s,
        u"INSERT INTO mmk (dm, xm, cnje) VALUES ('T01', '张收款', 0), ('T02', '李收款', 0)"_s,
    };
    for (const QString &s : lists)
        if (!db.exec(s))
            return false;
    struct Bill
    {
        const char *code, *wwflb, *tsdm, *yjbz;
        QDateTime jkrq;
        const char *sky, *lsh, *skfsbh, *wf_no, *wwf, *qt1;
    };
    auto at = [](int m, int d, int h, int min) { return QDateTime(QDate(2024, m, d), QTime(h, min)); };
    const QList<Bill> bills{
        {"00000001", "1", "A", "1", at(5, 3, 9, 0), "T01", "L2", "001", "W001", "3.00", "2.00"},
        {"00000002", "1", "B", "1", at(5, 3, 9, 0), "T02", "L1", "006", "W002", "4.00", "0"},
        {"00000003", "2", nullptr, "1", at(5, 31, 23, 59), "T01", "L3", "001", "W003", nullptr, "5.00"},
        {"00000004", "2", "A", "1", at(5, 10, 9, 0), "T01", "L4", "001", "W005", "0", "0"},
        {"00000005", "1", "A", "1", at(6, 1, 0, 0), "T01", "L5", "001", "W006", "6.00", "0"},
        {"00000006", "1", "A", "0", QDateTime(), nullptr, nullptr, nullptr, nullptr, "7.00", "0"},
        {"00000001", "2", "A", "1", at(5, 3, 9, 0), "T01", "L0", "001", "W004", "1.00", "1.00"},
    };
    auto text = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>()); };
    auto money = [](const char *s) {
        return s ? QVariant::fromValue(*Money::parse(QString::fromLatin1(s))) : QVariant(QMetaType::fromType<double>());
    };
    int n = 0;
    for (const Bill &b : bills) {
        ++n;
        const QVariantMap v{
            {u"code"_s, text(b.code)},
            {u"hm"_s, QString(u"用户"_s + QString::number(n))},
            {u"wwflb"_s, text(b.wwflb)},
            {u"tsdm"_s, text(b.tsdm)},
            {u"yjbz"_s, text(b.yjbz)},
            {u"jkrq"_s, b.jkrq.isValid() ? QVariant(b.jkrq) : QVariant(QMetaType::fromType<QDateTime>())},
            {u"sky"_s, text(b.sky)},
            {u"lsh"_s, text(b.lsh)},
            {u"skfsbh"_s, text(b.skfsbh)},
            {u"wf_no"_s, text(b.wf_no)},
            {u"wwf"_s, money(b.wwf)},
            {u"qt1"_s, money(b.qt1)},
            {u"cbrq"_s, QDateTime(QDate(2024, 4, 20), QTime(9, 0))},
            {u"cyear"_s, 2024},
            {u"cmonth"_s, 4},
            {u"sysl"_s, 10},
            {u"cbch"_s, u"0101"_s},
            {u"jffs"_s, u"2"_s},
        };
        if (!db.exec(u"INSERT INTO cb (code, hm, wwflb, tsdm, yjbz, jkrq, sky, lsh, skfsbh, wf_no, wwf, qt1, cbrq, "
                     "cyear, cmonth, sysl, cbch, jffs) VALUES (:code, :hm, :wwflb, :tsdm, :yjbz, :jkrq, :sky, :lsh, "
                     ":skfsbh, :wf_no, :wwf, :qt1, :cbrq, :cyear, :cmonth, :sysl, :cbch, :jffs)"_s,
                     v))
            return false;
    }
    return true;
}

} // namespace tapbill::test
