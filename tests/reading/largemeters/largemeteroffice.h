/*
 * Puts the register and reading rows of the header comment into an opened database and reads
 * single register columns back as text. Tests pass seedLargeMeters as a seeding step after the
 * office's own, then change the rows and compare registerValue before and after. Expected numbers
 * in the tests (4 readings, 100 as the latest reading of 00000001) are taken from these rows, so
 * changing one here changes those results.
 */
#pragma once

// The large meters of the reading tests' small office (readingoffice.h): four register rows and a few
// readings.
//
//  register  calibre (roll-over)  register date        readings  volume  daily
//  00000001  15 (9999)            2013-01-01           100       20      1
//  00000002  15 (9999)            none                 500       -       -
//  00000009  20 (99999)           2013-01-01 10:30     0         -       -
//  0000AB12  00 (none)            2013-01-01           50        10      0
//
//  readings of cb_db: 00000001 on 2012-12-01 and 2013-01-01, 00000009 on 2013-01-31 at 15:00,
//  0000AB12 on 2013-01-15.

#include "reading/readingoffice.h"

namespace tapbill::largemetertest {

using namespace Qt::StringLiterals;

// Inserts row by row and returns false at the first refused insert; rows inserted before it are
// not taken back here.
inline bool seedLargeMeters(Database &db)
{
    struct Register
    {
        QString code;
        // A QVariant rather than a QDateTime, so that 00000002 can carry a typed null.
        QVariant cbrq;
        int syxzds, byxzds;
        QVariant sysl, rysl;
    };
    // Where a volume is given it is byxzds - syxzds, as 100 - 80 = 20 for 00000001.
    const QList<Register> registers{
        {u"00000001"_s, QDateTime(QDate(2013, 1, 1), QTime(0, 0)), 80, 100, 20, 1},
        {u"00000002"_s, QVariant(QMetaType::fromType<QDateTime>()), 0, 500, QVariant(), QVariant()},
        {u"00000009"_s, QDateTime(QDate(2013, 1, 1), QTime(10, 30)), 0, 0, QVariant(), QVariant()},
        {u"0000AB12"_s, QDateTime(QDate(2013, 1, 1), QTime(0, 0)), 40, 50, 10, 0},
    };
    for (const Register &r : registers)
        if (!db.exec(u"INSERT INTO jmda_db (code, cbrq, syxzds, byxzds, sysl, rysl) "
                     u"VALUES (:code, :cbrq, :syxzds, :byxzds, :sysl, :rysl)"_s,
                     {{u"code"_s, r.code}, {u"cbrq"_s, r.cbrq}, {u"syxzds"_s, r.syxzds}, {u"byxzds"_s, r.byxzds},
                      {u"sysl"_s, r.sysl}, {u"rysl"_s, r.rysl}}))
            return false;
    struct Reading
    {
        QString code, zbxh;
        QDateTime cbrq, scbrq;
        int syxzds, byxzds;
        QString sbxh;
    };
    // The two readings of 00000001 form a chain: the first ends at 80 on 2012-12-01, where the
    // second begins.
    const QList<Reading> readings{
        {u"00000001"_s, u"0101000001"_s, QDateTime(QDate(2012, 12, 1), QTime(0, 0)),
         QDateTime(QDate(2012, 11, 1), QTime(0, 0)), 50, 80, u"15"_s},
        {u"00000001"_s, u"0101000001"_s, QDateTime(QDate(2013, 1, 1), QTime(0, 0)),
         QDateTime(QDate(2012, 12, 1), QTime(0, 0)), 80, 100, u"15"_s},
        {u"00000009"_s, u"0201000003"_s, QDateTime(QDate(2013, 1, 31), QTime(15, 0)),
         QDateTime(QDate(2013, 1, 1), QTime(0, 0)), 0, 0, u"20"_s},
        {u"0000AB12"_s, u"0201000004"_s, QDateTime(QDate(2013, 1, 15), QTime(0, 0)),
         QDateTime(QDate(2012, 12, 15), QTime(0, 0)), 40, 50, u"00"_s},
    };
    // The volume is derived, 80 - 50 = 30 for the first row. No rysl is written.
    for (const Reading &r : readings)
        if (!db.exec(u"INSERT INTO cb_db (code, zbxh, cbrq, scbrq, syxzds, byxzds, sysl, sbxh, cby) "
                     u"VALUES (:code, :zbxh, :cbrq, :scbrq, :syxzds, :byxzds, :sysl, :sbxh, '01')"_s,
                     {{u"code"_s, r.code}, {u"zbxh"_s, r.zbxh}, {u"cbrq"_s, r.cbrq}, {u"scbrq"_s, r.scbrq},
                      {u"syxzds"_s, r.syxzds}, {u"byxzds"_s, r.byxzds}, {u"sysl"_s, r.byxzds - r.syxzds},
                      {u"sbxh"_s, r.sbxh}}))
            return false;
    return true;
}

// A register row's column as text ("" for null, dates as yyyy-MM-dd).
inline QString registerValue(Database &db, const QString &code, const QString &column)
{
    // A column name cannot be bound as a parameter, so it is joined into the text: pass fixed
    // names only.
    const QVariant v = db.scalar(u"SELECT "_s + column + u" FROM jmda_db WHERE code = :c"_s, {{u"c"_s, code}});
    if (!v.isValid() || v.isNull())
        return {};
    if (column == u"cbrq")
        return Database::readDateTime(v).date().toString(Qt::ISODate);
    // Going through text and double makes "20" and "20.00" both read as "20".
    return QString::number(qRound64(v.toString().toDouble()));
}

} // namespace tapbill::largemetertest
