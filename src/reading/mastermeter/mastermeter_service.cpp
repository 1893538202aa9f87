/*
 * Reads the newest master-meter reading, checks whether a month has one, and carries readings over
 * to the meters. Readings are in zbcbjl and each meter's current state in zbzl; both updates leave
 * a meter alone when its own date is later. Every function returns false only for a database
 * failure and then passes on the error text.
 */
#include "reading/mastermeter/mastermeter_service.h"

#include "platform/data/database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Always returns false so that callers can return it directly; the error pointer may be null.
bool fail(Database &db, QString *error)
{
    if (error)
        *error = db.error().text;
    return false;
}

} // namespace

bool latestMasterReading(Database &db, const QString &bh, LatestMasterReading *reading, QString *error)
{
    *reading = {};
    QSqlQuery q = db.newQuery();
    if (!db.exec(u"SELECT byxzds, cby FROM zbcbjl WHERE bh = :bh AND cbrq IS NOT NULL "
                 u"ORDER BY cbrq DESC, id DESC LIMIT 1"_s,
                 {{u"bh"_s, bh}}, &q))
        return fail(db, error);
    // No dated reading is not a failure: the result is true with found still false from the reset
    // above.
    if (q.next()) {
        reading->found = true;
        reading->byxzds = q.value(0);
        reading->cby = q.value(1).toString();
    }
    return true;
}

bool masterReadingExists(Database &db, const QString &bh, int year, int month, bool *exists, QString *error)
{
    const QVariant n = db.scalar(u"SELECT COUNT(*) FROM zbcbjl WHERE bh = :bh AND cyear = :cyear AND cmonth = :cmonth"_s,
                                 {{u"bh"_s, bh}, {u"cyear"_s, year}, {u"cmonth"_s, month}});
    // COUNT gives a row even when nothing matches, so an invalid value means the statement failed.
    // In that case *exists is not touched.
    if (!n.isValid())
        return fail(db, error);
    *exists = n.toInt() > 0;
    return true;
}

bool moveMasterMeterForward(Database &db, const QString &bh, const QVariant &byxzds, const QDateTime &cbrq,
                            QString *error)
{
    // The date test is part of the statement, so a newer reading saved meanwhile elsewhere is kept.
    if (!db.exec(u"UPDATE zbzl SET byxzds = :byxzds, cbrq = :cbrq WHERE zbbh = :zbbh AND (cbrq IS NULL OR cbrq <= :cbrq)"_s,
                 {{u"byxzds"_s, byxzds}, {u"cbrq"_s, cbrq}, {u"zbbh"_s, bh}}))
        return fail(db, error);
    // Also true when no row changed. For a meter dated the 10th, a reading of the 10th or 12th is
    // taken, while one of the 8th leaves it as it was.
    return true;
}

bool carryMonthToMasterMeters(Database &db, int year, int month, QString *error)
{
    // Of several dated readings of one meter in the month the newest counts (the last entered among
    // readings of one date).
    const QString month_ = u"b.bh = zbzl.zbbh AND b.cyear = :cyear AND b.cmonth = :cmonth AND b.cbrq IS NOT NULL"_s;
    const QString sql = u"UPDATE zbzl SET byxzds = (SELECT b.byxzds FROM zbcbjl b WHERE "_s + month_
        + u" ORDER BY b.cbrq DESC, b.id DESC LIMIT 1), cbrq = (SELECT MAX(b.cbrq) FROM zbcbjl b WHERE "_s + month_
        + u") WHERE EXISTS (SELECT 1 FROM zbcbjl b WHERE "_s + month_
        + u" AND (zbzl.cbrq IS NULL OR zbzl.cbrq <= b.cbrq))"_s;
    // With readings of 100 on the 5th and 130 on the 20th, a meter dated the 10th moves to 130 and
    // the 20th, while one dated the 25th stays. The steps stop at the first failure.
    Transaction tx(&db);
    if (!tx.isActive() || !db.exec(sql, {{u"cyear"_s, year}, {u"cmonth"_s, month}}) || !tx.commit())
        return fail(db, error);
    return true;
}

} // namespace tapbill
