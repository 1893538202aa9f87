/*
 * Fills an opened database, whose tables already exist, with one calibre, four customers and eight
 * readings, so that tests can compare what they see with known figures. The calibre and the
 * customers go in first as fixed SQL texts; the readings follow through one insert with named
 * parameters. The first statement that fails ends the seeding with false, and nothing here takes
 * back the rows inserted before it.
 */
#pragma once

// Four large-meter customers with readings in March 2024, figures worked out by hand:
//
//  code      hm      book seq         calibre (rated)  readings (daily average after the previous one)
//  00000101  大表甲  0101 0101000001  50 (100)         03-05 120 after 100; 03-20 90 after 120
//  00000102  大表乙  0101 0101000002  50 (100)         03-10 80, none before; 03-31 23:30 150 after 80
//  00000103  大表丙  0201 0201000001  99 (no row)      03-15 5 after 3
//  00000104  大表丁  0201 0201000002  50 (100)         03-12 100 after 100; outside: 02-29, 04-01
//
// Largest changes: 乙 70, 甲 30, 丙 2, 丁 0. Above the rated flow: 甲 120, 乙 150, 丙 5.

#include "platform/data/database.h"

#include <QDateTime>

inline bool seedLargeMeterOffice(tapbill::Database &db)
{
    using namespace Qt::StringLiterals;
    const QStringList statements{
        u"INSERT INTO ratesb (sbxh, sbcd, kdjxz, jbxf, rysl) VALUES ('50', '五十口径', 999999, 0, 100)"_s,
        u"INSERT INTO jmda (code, hm, dz, cbch, qhbh, zbxh, sbxh) VALUES "
        u"('00000101', '大表甲', '甲路1号', '0101', '01', '0101000001', '50')"_s,
        u"INSERT INTO jmda (code, hm, dz, cbch, qhbh, zbxh, sbxh) VALUES "
        u"('00000102', '大表乙', '乙路2号', '0101', '01', '0101000002', '50')"_s,
        u"INSERT INTO jmda (code, hm, dz, cbch, qhbh, zbxh, sbxh) VALUES "
        u"('00000103', '大表丙', '丙路3号', '0201', '02', '0201000001', '99')"_s,
        u"INSERT INTO jmda (code, hm, dz, cbch, qhbh, zbxh, sbxh) VALUES "
        u"('00000104', '大表丁', '丁路4号', '0201', '02', '0201000002', '50')"_s,
    };
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    struct Reading
    {
        const char *code;
        QDateTime cbrq;
        QDateTime scbrq;
        int rysl;
        // A QVariant, so that "no average before" can go in as NULL. A 0 in its place would turn
        // 乙's first reading into a change of 80 and displace the expected 70.
        QVariant srysl;
        const char *sbxh;
    };
    const auto at = [](int m, int d, int h = 9, int min = 0) { return QDateTime(QDate(2024, m, d), QTime(h, min)); };
    // 丁's two readings outside March carry the largest jumps, 0 to 300 and 100 to 500, so a leak
    // at either edge of the month would put 丁 first. 乙's 23:30 on the 31st tests the upper edge
    // from inside.
    const QList<Reading> readings{
        {"00000101", at(3, 5), at(2, 20), 120, 100, "50"},
        {"00000101", at(3, 20, 8), at(3, 5), 90, 120, "50"},
        {"00000102", at(3, 10), QDateTime(), 80, QVariant(), "50"},
        {"00000102", at(3, 31, 23, 30), at(3, 10), 150, 80, "50"},
        {"00000103", at(3, 15), at(3, 1), 5, 3, "99"},
        {"00000104", at(3, 12), at(2, 29), 100, 100, "50"},
        {"00000104", at(2, 29), at(2, 1), 300, 0, "50"},
        {"00000104", at(4, 1, 0), at(3, 12), 500, 100, "50"},
    };
    // An invalid scbrq goes in as an empty QVariant, not as a QVariant wrapping an invalid
    // date-time, so that the column gets NULL.
    for (const Reading &r : readings) {
        if (!db.exec(u"INSERT INTO cb_db (code, cbrq, scbrq, rysl, srysl, sbxh) "
                     u"VALUES (:code, :cbrq, :scbrq, :rysl, :srysl, :sbxh)"_s,
                     {{u"code"_s, QString::fromUtf8(r.code)},
                      {u"cbrq"_s, r.cbrq},
                      {u"scbrq"_s, r.scbrq.isValid() ? QVariant(r.scbrq) : QVariant()},
                      {u"rysl"_s, r.rysl},
                      {u"srysl"_s, r.srysl},
                      {u"sbxh"_s, QString::fromUtf8(r.sbxh)}}))
            return false;
    }
    return true;
}
