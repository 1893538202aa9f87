#pragma once

// What the master-meter reading windows ask of the database besides their own list: the newest reading
// of a meter, whether a meter has a reading of a month, and moving a master meter's current reading
// forward after a reading was saved (singly, or for a whole month after the batch entry). A master
// meter only ever moves forward in date, whichever workstation saved the newer reading. No widgets here.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tapbill {

class Database;

// The newest saved reading of a master meter (latest reading date; the latest entered among readings of
// the same date): its reading and reader. `found` false: the meter has no dated reading yet.
struct LatestMasterReading
{
    bool found = false;
    QVariant byxzds;
    QString cby;
};
bool latestMasterReading(Database &db, const QString &bh, LatestMasterReading *reading, QString *error);

// Whether `bh` has a reading row of the month.
bool masterReadingExists(Database &db, const QString &bh, int year, int month, bool *exists, QString *error);

// The meter takes `byxzds` and `cbrq` unless it holds a later reading date; one statement, to be run
// inside the transaction that stores the reading. A meter that holds a later date is left as it is
// (not a failure).
bool moveMasterMeterForward(Database &db, const QString &bh, const QVariant &byxzds, const QDateTime &cbrq,
                            QString *error);

// After a batch entry: every master meter read in the month takes the month's newest reading unless it
// holds a later one, in one statement and transaction.
bool carryMonthToMasterMeters(Database &db, int year, int month, QString *error);

} // namespace tapbill
