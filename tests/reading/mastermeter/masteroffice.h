#pragma once

// The small office of the master-meter tests. Today is 15 June 2024.
//
//  meter  name      reading  date        note
//  Z1     一号总表   1000     2024-05-31  read in April (李抄表) and May (张抄表)
//  Z2     二号总表   500      2024-07-01  holds a reading later than June
//  Z3     三号总表   30       -           never dated

#include "platform/data/database.h"
#include "reading/mastermeter/mastermeter_windows.h"
#include "reading/reading_windows.h"
#include "reading/schema_reading.h"
#include "support/officefixture.h"

#include <QStringList>

namespace tapbill::mastertest {

using namespace Qt::StringLiterals;

inline QDate today()
{
    return QDate(2024, 6, 15);
}

inline void registerOnce()
{
    static bool done = false;
    if (!done) {
        done = true;
        registerReadingTables();
        registerReadingWindows();
    }
}

inline bool seedMeters(Database &db)
{
    const QStringList statements{
        u"INSERT INTO cbyk (bh, name) VALUES ('01', '张抄表')"_s,
        u"INSERT INTO cbyk (bh, name) VALUES ('02', '李抄表')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Meter
    {
        QString zbbh, zbmc, bz;
        QVariant byxzds, cbrq;
    };
    const QList<Meter> meters{
        {u"Z1"_s, u"一号总表"_s, u"东区"_s, 1000, QDate(2024, 5, 31)},
        {u"Z2"_s, u"二号总表"_s, u"西区"_s, 500, QDate(2024, 7, 1)},
        {u"Z3"_s, u"三号总表"_s, QString(), 30, QVariant()},
    };
    for (const Meter &m : meters)
        if (!db.exec(u"INSERT INTO zbzl (zbbh, zbmc, bz, byxzds, cbrq) VALUES (:zbbh, :zbmc, :bz, :byxzds, :cbrq)"_s,
                     {{u"zbbh"_s, m.zbbh}, {u"zbmc"_s, m.zbmc}, {u"bz"_s, m.bz}, {u"byxzds"_s, m.byxzds},
                      {u"cbrq"_s, m.cbrq}}))
            return false;
    struct Reading
    {
        int month;
        int syxzds, byxzds;
        QDate cbrq;
        QString cby;
    };
    // Entered out of date order, so that the newest is not the last entered.
    const QList<Reading> readings{
        {5, 900, 1000, QDate(2024, 5, 31), u"张抄表"_s},
        {4, 800, 900, QDate(2024, 4, 30), u"李抄表"_s},
    };
    for (const Reading &r : readings)
        if (!db.exec(u"INSERT INTO zbcbjl (bh, cyear, cmonth, cbrq, syxzds, byxzds, sysl, cby, czy) "
                     u"VALUES ('Z1', 2024, :m, :cbrq, :s, :b, :v, :cby, '录入员')"_s,
                     {{u"m"_s, r.month}, {u"cbrq"_s, r.cbrq}, {u"s"_s, r.syxzds}, {u"b"_s, r.byxzds},
                      {u"v"_s, r.byxzds - r.syxzds}, {u"cby"_s, r.cby}}))
            return false;
    return true;
}

// June's bills: customers of Z1 used 500 and 450, one of them now in Z2's group in the archive (the bill
// counts where it was read); an unread generated row and May's row of Z1 count for nothing; a customer
// of Z2 used 1200.
inline bool seedBills(Database &db)
{
    struct Bill
    {
        QString code, zbbh;
        int month, sysl, autoc, cbbz;
    };
    const QList<Bill> bills{
        {u"00000001"_s, u"Z1"_s, 6, 500, 0, 1}, {u"00000002"_s, u"Z1"_s, 6, 450, 1, 1},
        {u"00000003"_s, u"Z1"_s, 6, 100, 1, 0}, {u"00000001"_s, u"Z1"_s, 5, 300, 0, 1},
        {u"00000004"_s, u"Z2"_s, 6, 1200, 0, 1},
    };
    for (const Bill &b : bills)
        if (!db.exec(u"INSERT INTO cb (code, zbbh, cyear, cmonth, sysl, autoc, cbbz, yjbz) "
                     u"VALUES (:code, :zbbh, 2024, :m, :sysl, :autoc, :cbbz, '0')"_s,
                     {{u"code"_s, b.code}, {u"zbbh"_s, b.zbbh}, {u"m"_s, b.month}, {u"sysl"_s, b.sysl},
                      {u"autoc"_s, b.autoc}, {u"cbbz"_s, b.cbbz}}))
            return false;
    return db.exec(u"INSERT INTO jmda (code, hm, zbbh) VALUES ('00000002', '李四', 'Z2')"_s);
}

// A master meter's current reading and date as "reading@yyyy-MM-dd" ("-" for none).
inline QString meterState(Database &db, const QString &zbbh)
{
    QSqlQuery q;
    if (!db.exec(u"SELECT byxzds, cbrq FROM zbzl WHERE zbbh = :z"_s, {{u"z"_s, zbbh}}, &q) || !q.next())
        return u"?"_s;
    const QDate date = Database::readDate(q.value(1));
    const QString reading = q.value(0).isNull() ? u"-"_s : QString::number(q.value(0).toLongLong());
    return reading + u"@"_s + (date.isValid() ? date.toString(Qt::ISODate) : u"-"_s);
}

} // namespace tapbill::mastertest
