/*
 * Fills the jmda and hbjl tables with a small fixed set of rows that sit on the edges of the
 * lists' conditions: the last minute of a day, a missing date, a zero service life, an unset mark.
 * The date helper builds the values, and the seeding function inserts customers before changes and
 * stops at the first insert that fails. Both test programs compare against these exact rows, so
 * altering one alters their expected results.
 */
#pragma once

// The customers and meter changes of the meter list tests.

#include "platform/data/database.h"

#include <QDateTime>
#include <QList>

namespace tapbill::meterlisttest {

using namespace Qt::StringLiterals;

inline QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Customers: install date and service life, install date czrq, change date hbrq with its mark.
// Meter changes: change date, reason, calibre, from the terminal (auto), approved (shbj).
inline bool seedMeters(Database &db)
{
    // A null that still carries the QDateTime type, so an absent date is bound as a date and not
    // as an untyped value.
    const QVariant none(QMetaType::fromType<QDateTime>());
    struct Customer
    {
        QString code, zbxh;
        QVariant xyrq;
        int xyqx;
        QVariant czrq, hbrq;
        int hbbz;
    };
    // 00000002 has its czrq at 23:30, so a range ending on 1 March must cover that whole day.
    // 00000003 has a change date but mark 0, which keeps it off the changed-meter list.
    const QList<Customer> customers{
        {u"00000001"_s, u"0101000001"_s, at(2010, 5, 1), 3, at(2013, 2, 10), none, 0},
        {u"00000002"_s, u"0101000002"_s, at(2011, 1, 1), 3, at(2013, 3, 1, 23, 30), at(2013, 2, 20), 1},
        {u"00000003"_s, u"0102000001"_s, at(2012, 6, 1), 0, none, at(2013, 2, 21), 0},
        {u"00000004"_s, u"1010000000"_s, none, 5, none, none, 0},
        {u"00000005"_s, u"0201000001"_s, at(2005, 1, 1), 6, none, none, 0},
    };
    for (const Customer &c : customers)
        if (!db.exec(u"INSERT INTO jmda (code, hm, zbxh, xyrq, xyqx, czrq, hbrq, hbbz) "
                     u"VALUES (:code, :code, :zbxh, :xyrq, :xyqx, :czrq, :hbrq, :hbbz)"_s,
                     {{u"code"_s, c.code}, {u"zbxh"_s, c.zbxh}, {u"xyrq"_s, c.xyrq}, {u"xyqx"_s, c.xyqx},
                      {u"czrq"_s, c.czrq}, {u"hbrq"_s, c.hbrq}, {u"hbbz"_s, c.hbbz}}))
            return false;
    struct Change
    {
        QString code, zbxh;
        QDateTime hbrq;
        QString yybh, sbxh;
        int automatic, shbj;
    };
    // 00000006 has no row in jmda, yet its change is expected in the lists. 00000005 changes at
    // midnight on 1 March, the first moment outside February.
    const QList<Change> changes{
        {u"00000001"_s, u"0101000001"_s, at(2013, 2, 5), u"01"_s, u"15"_s, 0, 1},
        {u"00000002"_s, u"0101000002"_s, at(2013, 2, 28, 23, 59), u"02"_s, u"20"_s, 1, 0},
        {u"00000003"_s, u"0102000001"_s, at(2013, 2, 10), u"01"_s, u"20"_s, 1, 1},
        {u"00000004"_s, u"1010000000"_s, at(2013, 2, 15), u"03"_s, u"15"_s, 0, 0},
        {u"00000006"_s, u"1010000001"_s, at(2013, 2, 16), u"03"_s, u"15"_s, 1, 0},
        {u"00000005"_s, u"0201000001"_s, at(2013, 3, 1), u"01"_s, u"15"_s, 1, 0},
    };
    for (const Change &c : changes)
        if (!db.exec(u"INSERT INTO hbjl (code, zbxh, hbrq, yybh, sbxh, auto, shbj) "
                     u"VALUES (:code, :zbxh, :hbrq, :yybh, :sbxh, :auto, :shbj)"_s,
                     {{u"code"_s, c.code}, {u"zbxh"_s, c.zbxh}, {u"hbrq"_s, c.hbrq}, {u"yybh"_s, c.yybh},
                      {u"sbxh"_s, c.sbxh}, {u"auto"_s, c.automatic}, {u"shbj"_s, c.shbj}}))
            return false;
    return true;
}

} // namespace tapbill::meterlisttest
