#pragma once

// Tiered bills, customers for the basic-consumption switch, and an archive for the calibre and
// sanitation-class counts.
//
// Bills of 2024-05 (jtbj 1 unless said; price, j2bl × j2sl, j3bl × j3sl, previous → this reading date):
//   00000011  2.00  1.50 × 10  2.00 × 3   04-10 → 05-10   over-limit 13.00, amount 5 + 6 = 16.0, 30 days
//   00000012  2.30  1.50 × 1   -          05-12 → 05-02   1.00, 0.5 × 2.30 = 1.15 → 1.2, −10 days
//   00000013  2.00  1.50 × 0   2.00 × 3   -               not listed: nothing in tier 2
//   00000014  2.00  1.50 × 5   -          jtbj 0          not listed: not tiered
//   00000015  2.00  1.50 × 2   -          none → 05-09    2.00, 2.0, no days
// Bills of 2023 (volume, j2sl, j3sl): January 40 / 10.33 / 9 and February 20 / Null / Null tiered,
// February 100 not tiered.
//
// Archive (calibre, state, sanitation class, flag jtdtbj): calibres 15, 20, 25 in the list, states of the
// schema ('01' to '09').
//   S1 15 01 A 1   S2 15 01 A 1   S3 15 02 Z 0   S4 20 05 Q 1   S5 20 10 - 0   S6 40 01 - 1   S7 15 ZZ A 0
// Counted: 15 → 01 2, 02 1; 20 → 05 1; 25 nothing; S5 (state 10), S6 (calibre 40), S7 (state ZZ) nowhere.

#include "platform/data/database.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::test {

inline bool seedTierOffice(Database &db)
{
    using namespace Qt::StringLiterals;
    const QStringList statements{
        u"INSERT INTO jtlb (bh, name) VALUES ('J1', '居民阶梯')"_s,
        u"INSERT INTO ratesb (sbxh) VALUES ('15'), ('20'), ('25')"_s,
        u"INSERT INTO wwflb (bh, mc) VALUES ('A', '城镇户')"_s,
        u"INSERT INTO jmda (code, hm, sbxh, sbztbh, wwflb, jtdtbj) VALUES "
        "('S1', '甲', '15', '01', 'A', 1), ('S2', '乙', '15', '01', 'A', 1), ('S3', '丙', '15', '02', 'Z', 0), "
        "('S4', '丁', '20', '05', 'Q', 1), ('S5', '戊', '20', '10', NULL, 0), ('S6', '己', '40', '01', NULL, 1), "
        "('S7', '庚', '15', 'ZZ', 'A', 0)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Bill
    {
        const char *code;
        int year, month, jtbj;
        const char *price, *j2bl, *j2sl, *j3bl, *j3sl;
        QDate scbrq, cbrq;
        int sysl;
    };
    auto text = [](const char *s) { return s ? QVariant(QString::fromLatin1(s)) : QVariant(); };
    auto day = [](const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); };
    const QList<Bill> bills{
        {"00000011", 2024, 5, 1, "2.00", "1.50", "10", "2.00", "3", QDate(2024, 4, 10), QDate(2024, 5, 10), 33},
        {"00000012", 2024, 5, 1, "2.30", "1.50", "1", nullptr, nullptr, QDate(2024, 5, 12), QDate(2024, 5, 2), 21},
        {"00000013", 2024, 5, 1, "2.00", "1.50", "0", "2.00", "3", QDate(2024, 4, 10), QDate(2024, 5, 10), 23},
        {"00000014", 2024, 5, 0, "2.00", "1.50", "5", nullptr, nullptr, QDate(2024, 4, 10), QDate(2024, 5, 10), 25},
        {"00000015", 2024, 5, 1, "2.00", "1.50", "2", nullptr, nullptr, QDate(), QDate(2024, 5, 9), 22},
        {"00000021", 2023, 1, 1, "2.00", "1.50", "10.33", "2.00", "9", QDate(), QDate(2023, 1, 9), 40},
        {"00000021", 2023, 2, 1, "2.00", nullptr, nullptr, nullptr, nullptr, QDate(), QDate(2023, 2, 9), 20},
        {"00000022", 2023, 2, 0, "2.00", nullptr, nullptr, nullptr, nullptr, QDate(), QDate(2023, 2, 9), 100},
    };
    for (const Bill &b : bills) {
        if (!db.exec(u"INSERT INTO cb (code, hm, cyear, cmonth, jtbj, jtbh, price, j2bl, j2sl, j3bl, j3sl, scbrq, cbrq, "
                     "sysl, syxzds, byxzds) VALUES (:code, '户', :y, :m, :jtbj, 'J1', :price, :j2bl, :j2sl, :j3bl, "
                     ":j3sl, :scbrq, :cbrq, :sysl, 0, :sysl)"_s,
                     {{u"code"_s, text(b.code)}, {u"y"_s, b.year}, {u"m"_s, b.month}, {u"jtbj"_s, b.jtbj},
                      {u"price"_s, text(b.price)}, {u"j2bl"_s, text(b.j2bl)}, {u"j2sl"_s, text(b.j2sl)},
                      {u"j3bl"_s, text(b.j3bl)}, {u"j3sl"_s, text(b.j3sl)}, {u"scbrq"_s, day(b.scbrq)},
                      {u"cbrq"_s, day(b.cbrq)}, {u"sysl"_s, b.sysl}}))
            return false;
    }
    return true;
}

} // namespace tapbill::test
