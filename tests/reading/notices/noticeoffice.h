#pragma once

// The small office of the notice and reading-book tests: bills of 2012 and a few customers under two
// areas and two master meters (seeded into support/officefixture.h's office or a full-schema database).

#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>
#include <QStringList>

namespace tapbill::noticetest {

using namespace Qt::StringLiterals;

inline Money yuan(const char *text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

struct Bill
{
    const char *code;
    int year;
    int month;
    const char *book;
    const char *sfje;
    const char *pwje = "0";
    const char *wwf = "0";
    const char *qt1 = "0";
    const char *yjbz = "0";
    const char *zbbh = nullptr; // NULL
};

// 00000001 owes January to March 2012 (and paid December, and has an unread generated row of March);
// 00000002 owes March only; 00000003 owes February without a master meter and March under Z1.
inline const Bill kBills[] = {
    {"00000001", 2012, 1, "0102", "10", "3", "1", "2"},
    {"00000001", 2012, 3, "0102", "30", "1.5", "0.5", "2", "0", "Z1"},
    {"00000001", 2012, 2, "0102", "20", "2", "1", "2"},
    {"00000001", 2011, 12, "0102", "99", "0", "0", "0", "1"},
    // The month's generated row that nobody has read yet owes nothing: on no notice and no count.
    {"00000001", 2012, 3, "0102", "0", "0", "0", "0", "3"},
    {"00000002", 2012, 3, "0101", "40"},
    {"00000003", 2012, 2, "0201", "15"},
    {"00000003", 2012, 3, "0201", "25", "0", "0", "0", "0", "Z1"},
};

inline bool seedBills(Database &db)
{
    for (const Bill &b : kBills) {
        const Money base = yuan(b.sfje) + yuan(b.pwje) + yuan(b.wwf) + yuan(b.qt1);
        const bool ok = db.exec(
            u"INSERT INTO cb (code, hm, dz, cyear, cmonth, cbrq, sfje, pwje, wwf, qt1, cnj, cnje, cnjts, zje, zbbh, "
            "cbch, yjbz, autoc, cbbz, jtbj, yslb, cby) VALUES (:code, '户', '旧', :y, :m, :cbrq, :sfje, :pwje, :wwf, :qt1, 0, 0, 0, "
            ":zje, :zbbh, :cbch, :yjbz, 0, 1, 0, '1', '01')"_s,
            {{u"code"_s, QString::fromLatin1(b.code)}, {u"y"_s, b.year}, {u"m"_s, b.month},
             {u"cbrq"_s, QDateTime(QDate(b.year, b.month, 5), QTime())}, {u"sfje"_s, QVariant::fromValue(yuan(b.sfje))},
             {u"pwje"_s, QVariant::fromValue(yuan(b.pwje))}, {u"wwf"_s, QVariant::fromValue(yuan(b.wwf))},
             {u"qt1"_s, QVariant::fromValue(yuan(b.qt1))}, {u"zje"_s, QVariant::fromValue(base)},
             {u"zbbh"_s, b.zbbh ? QVariant(QString::fromLatin1(b.zbbh)) : QVariant(QMetaType::fromType<QString>())},
             {u"cbch"_s, QString::fromLatin1(b.book)}, {u"yjbz"_s, QString::fromLatin1(b.yjbz)}});
        if (!ok)
            return false;
    }
    // A late fee of 0.01 a day from the 1st of the month after.
    return db.exec(u"UPDATE cnjrq SET a1 = '1', a2 = 0.01, a3 = 1, a5 = 0, bj = 0"_s)
        && db.exec(u"DELETE FROM syscs1 WHERE bh = '011'"_s) && db.exec(u"INSERT INTO syscs1 (bh, cs) VALUES ('011', 2)"_s);
}

// Books 0101, 0102, 0103 (empty) and 0301 of area 01, 0201 of area 02; master meters Z1 and Z2.
//  code      book pos master state  flags     unpaid up to 2012-03
//  00000001  0102 2   Z1     -                 3
//  00000002  0101 1   Z1     02                1 (suspended)
//  00000003  0201 1   Z2     04                2 (sealed)
//  00000004  0102 1   Z1     03                0 (removed)
//  00000005  0102 3   Z1     05                closed by state
//  00000006  0101 2   Z2     -      xhbz 1     closed by flag
//  00000007  0102 4   Z1     07     tbbz 1     absent meter, suspended
inline bool seedArchive(Database &db)
{
    const QStringList statements{
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('01', '东区', 0, NULL)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('02', '西区', 0, NULL)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0101', '东一册', 1, '01')"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0102', '东二册', 1, '01')"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0201', '西一册', 1, '02')"_s,
        // Of area 01 but numbered after 0201, so the book list shows it before 0201; and an empty book.
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0301', '东三册', 1, '01')"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent) VALUES ('0103', '东空册', 1, '01')"_s,
        u"INSERT INTO zbzl (zbbh, zbmc, dz, sbxh, byxzds) VALUES ('Z1', '一号总表', '泵房', '100', 1234)"_s,
        u"INSERT INTO zbzl (zbbh, zbmc, dz, sbxh, byxzds) VALUES ('Z2', '二号总表', '桥头', '80', 55)"_s,
        u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES ('1', '居民生活用水', 2.00, 0)"_s,
        u"INSERT INTO cbyk (bh, name) VALUES ('01', '王抄表')"_s,
        u"INSERT INTO ratesb (sbxh, sbcd, kdjxz, jbxf) VALUES ('15', '十五', 9999, 0)"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Customer
    {
        const char *code, *book;
        int pos;
        const char *master, *state;
        int xhbz, tbbz;
    };
    const Customer customers[] = {
        {"00000001", "0102", 2, "Z1", "", 0, 0}, {"00000002", "0101", 1, "Z1", "02", 0, 0},
        {"00000003", "0201", 1, "Z2", "04", 0, 0}, {"00000004", "0102", 1, "Z1", "03", 0, 0},
        {"00000005", "0102", 3, "Z1", "05", 0, 0}, {"00000006", "0101", 2, "Z2", "", 1, 0},
        {"00000007", "0102", 4, "Z1", "07", 0, 1},
    };
    for (const Customer &c : customers) {
        const QString state = QString::fromLatin1(c.state);
        if (!db.exec(u"INSERT INTO jmda (code, hm, dz, cbch, cbid, zbbh, sbztbh, xhbz, tbbz, cbbz, fbbz, yslb, sbxh, "
                     "byxzds, yhbh, yhzh, sbno) VALUES (:code, :hm, '新地址', :book, :pos, :zbbh, :state, :xhbz, :tbbz, 0, 0, "
                     "'1', '15', 100, '1', '6222', 'B-1')"_s,
                     {{u"code"_s, QString::fromLatin1(c.code)}, {u"hm"_s, QString(u"用户"_s + QString::fromLatin1(c.code))},
                      {u"book"_s, QString::fromLatin1(c.book)}, {u"pos"_s, c.pos},
                      {u"zbbh"_s, QString::fromLatin1(c.master)},
                      {u"state"_s, state.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(state)},
                      {u"xhbz"_s, c.xhbz}, {u"tbbz"_s, c.tbbz}}))
            return false;
    }
    return true;
}

} // namespace tapbill::noticetest
