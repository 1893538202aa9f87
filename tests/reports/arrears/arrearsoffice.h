/*
 * Seeds lists, two archive customers and nine bills, so that report tests can compare their output
 * with sums worked out by hand. The lists go in as plain SQL; after them a table of literal bills
 * is turned, row by row, into bound values for one INSERT into cb. The tables must exist before
 * the call. The first statement that fails ends the seeding with false, and nothing here undoes
 * the rows already inserted. The procedure tests and the window tests both rest on these figures,
 * so a changed bill shifts expected totals in both.
 */
#pragma once

// A small office for the arrears and annual reports: classes A 居民用水 and B 商业用水, areas 01 and 02
// with a book each, calibres 15 and 20, customers 00000001 张三 and 00000002 李四 in the archive
// (00000003 is no longer there), and these bills (wwf + qt1 is the whole sanitation fee):
//
//  #  code      cl kj ar year/mon cbrq        yjbz sysl sfje  pwje  wwf  qt1  cnje zje
//  1  00000001  A  15 01 2024/1   2024-01-10  0    10   20.00 5.00  1.00 0    0.50 26.50
//  2  00000001  A  15 01 2024/2   2024-02-10  0    8    16.00 4.00  1.00 0    0    21.00
//  3  00000001  A  15 01 2024/3   2024-03-10  1    5    10.00 2.50  1.00 0    0.30 13.80
//  4  00000002  B  20 02 2024/2   2024-02-12  0    20   60.00 10.00 2.00 0.50 1.00 73.50
//  5  00000002  B  20 02 2024/3   2024-03-12  9    6    18.00 3.00  1.00 0    0    22.00
//  6  00000003  A  20 01 2024/3   2024-03-15  0    7    14.00 3.50  1.00 0    0    18.50
//  7  00000002  B  20 02 2024/4   -           0    0    0     0     0    0    0    0
//  8  00000001  A  15 01 2024/4   2024-04-05  0    4    8.00  2.00  1.00 0    0    11.00
//  9  00000001  A  15 01 2023/12  2023-12-10  1    9    18.00 4.50  1.00 0    0    23.50
//
// Owed and read up to 2024-03-31: bills 1, 2, 4 and 6 (3 is paid, 5 written off, 7 not read, 8 read
// after the range).

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

// Takes only the database, so tests can hand it over directly as a seeding callback or call it
// after installing the schema.
inline bool seedArrearsOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    // The codes must agree with the bills below: a bill's book is its area code followed by 01, so
    // areas 01 and 02 need the books 0101 and 0201 for the reports to find a name.
    const QStringList lists{
        u"INSERT INTO rate (yslb, yhlb, price) VALUES ('A', '居民用水', 2), ('B', '商业用水', 3)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('01', '城东区', 0, NULL), ('02', '城西区', 0, NULL), "
        "('0101', '东一册', 1, '01'), ('0201', '西一册', 1, '02')"_s,
        u"INSERT INTO ratesb (sbxh) VALUES ('15'), ('20')"_s,
        u"INSERT INTO jmda (code, hm, dz, phone, hand) VALUES ('00000001', '张三', '东街1号', '111', '139001'), "
        "('00000002', '李四', '西街2号', '222', '139002')"_s,
    };
    for (const QString &s : lists)
        if (!db.exec(s))
            return false;
    // Sums are kept as text and parsed into Money later, so no figure passes through floating
    // point.
    struct Bill
    {
        const char *code, *yslb, *sbxh, *qhbh;
        int cyear, cmonth;
        // An invalid date marks a bill that has not been read; it is bound as Null further down.
        QDate cbrq;
        const char *yjbz;
        int sysl;
        // zje is the sum of the five others and has to be kept so by hand: bill 4 is 60.00 + 10.00
        // + 2.00 + 0.50 + 1.00 = 73.50.
        const char *sfje, *pwje, *wwf, *qt1, *cnje, *zje;
    };
    const QList<Bill> bills{
        {"00000001", "A", "15", "01", 2024, 1, QDate(2024, 1, 10), "0", 10, "20.00", "5.00", "1.00", "0", "0.50", "26.50"},
        {"00000001", "A", "15", "01", 2024, 2, QDate(2024, 2, 10), "0", 8, "16.00", "4.00", "1.00", "0", "0", "21.00"},
        {"00000001", "A", "15", "01", 2024, 3, QDate(2024, 3, 10), "1", 5, "10.00", "2.50", "1.00", "0", "0.30", "13.80"},
        {"00000002", "B", "20", "02", 2024, 2, QDate(2024, 2, 12), "0", 20, "60.00", "10.00", "2.00", "0.50", "1.00", "73.50"},
        {"00000002", "B", "20", "02", 2024, 3, QDate(2024, 3, 12), "9", 6, "18.00", "3.00", "1.00", "0", "0", "22.00"},
        {"00000003", "A", "20", "01", 2024, 3, QDate(2024, 3, 15), "0", 7, "14.00", "3.50", "1.00", "0", "0", "18.50"},
        {"00000002", "B", "20", "02", 2024, 4, QDate(), "0", 0, "0", "0", "0", "0", "0", "0"},
        {"00000001", "A", "15", "01", 2024, 4, QDate(2024, 4, 5), "0", 4, "8.00", "2.00", "1.00", "0", "0", "11.00"},
        {"00000001", "A", "15", "01", 2023, 12, QDate(2023, 12, 10), "1", 9, "18.00", "4.50", "1.00", "0", "0", "23.50"},
    };
    // Dereferences the parse result unchecked, so each literal in the table must be a valid
    // amount.
    auto money = [](const char *s) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(s))); };
    // Picked by the last digit of the customer code less one: 00000003 gives index 2, 王五. A code
    // ending in 0 or in a digit above 3 would fall outside the list.
    const QStringList names{u"张三"_s, u"李四"_s, u"王五"_s};
    for (const Bill &b : bills) {
        const QString code = QString::fromLatin1(b.code);
        const QString qh = QString::fromLatin1(b.qhbh);
        // The readings are derived from the volume: 100 before and 100 + sysl after, so bill 1
        // goes from 100 to 110. An unread date is bound as a Null that still has the date-time
        // type. The price is 2.00 on each bill, also for class B, whose sfje follows its rate of
        // 3.
        const QVariantMap v{
            {u"code"_s, code},
            {u"hm"_s, names.at(code.right(1).toInt() - 1)},
            {u"yslb"_s, QString::fromLatin1(b.yslb)},
            {u"sbxh"_s, QString::fromLatin1(b.sbxh)},
            {u"qhbh"_s, qh},
            {u"cbch"_s, QString(qh + u"01"_s)},
            {u"cyear"_s, b.cyear},
            {u"cmonth"_s, b.cmonth},
            {u"cbrq"_s, b.cbrq.isValid() ? QVariant(QDateTime(b.cbrq, QTime(9, 0))) : QVariant(QMetaType::fromType<QDateTime>())},
            {u"yjbz"_s, QString::fromLatin1(b.yjbz)},
            {u"sysl"_s, b.sysl},
            {u"syxzds"_s, 100},
            {u"byxzds"_s, 100 + b.sysl},
            {u"price"_s, money("2.00")},
            {u"sfje"_s, money(b.sfje)},
            {u"pwje"_s, money(b.pwje)},
            {u"wwf"_s, money(b.wwf)},
            {u"qt1"_s, money(b.qt1)},
            {u"cnje"_s, money(b.cnje)},
            {u"zje"_s, money(b.zje)},
        };
        if (!db.exec(u"INSERT INTO cb (code, hm, yslb, sbxh, qhbh, cbch, cyear, cmonth, cbrq, yjbz, sysl, syxzds, "
                     "byxzds, price, sfje, pwje, wwf, qt1, cnje, zje) VALUES (:code, :hm, :yslb, :sbxh, :qhbh, :cbch, "
                     ":cyear, :cmonth, :cbrq, :yjbz, :sysl, :syxzds, :byxzds, :price, :sfje, :pwje, :wwf, :qt1, :cnje, "
                     ":zje)"_s,
                     v))
            return false;
    }
    return true;
}

} // namespace tapbill::test
