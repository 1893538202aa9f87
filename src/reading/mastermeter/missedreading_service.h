#pragma once

// The missed-reading check: customers that existed in a reading month but have no read bill row of it,
// narrowed as the office asks. No widgets here: the check window runs the statement.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tapbill {

struct MissedReadingCriteria
{
    int year = 0;
    int month = 0;      // 1 to 12
    QString code1;      // customer numbers, already filled; empty: no bound
    QString code2;
    QString zbbh;       // master meter, reading book, area, water-use class, calibre; empty: any
    QString cbch;
    QString qhbh;
    QString yslb;
    QString sbxh;
    bool leaveOutStopped = true; // 停表不统计: no customer whose meter is stopped (tbbz 1)
};

struct MissedReadingStatement
{
    QString sql;
    QVariantMap params;
};

// Customers of the archive without a read row of the month (a customer whose rows of the month are all
// generated and unread counts as not read), created before the first day of the following month (a
// customer without a creation date counts as existing), by number.
MissedReadingStatement missedReadingStatement(const MissedReadingCriteria &criteria);

// A month as typed in the month box: "3", "03" and " 3 " are March; anything else has no month.
std::optional<int> monthOfText(const QString &text);

} // namespace tapbill
