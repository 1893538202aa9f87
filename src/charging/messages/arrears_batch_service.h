#pragma once

// Saving an arrears list as a numbered batch of text-message notices: the batch row in `dxjl` and one
// notice per listed customer in `dxtzmx`, in one transaction. The number is the day (yyMMdd) and the
// day's four-digit sequence, taken inside the transaction; when another workstation took the same
// number meanwhile, the next one is used. No widgets: the list window calls it.

#include "platform/data/money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tapbill {

class Database;

// The batch number after `highest`, today's highest (empty: none yet): "2407050001" for the first of
// 5 July 2024, then the sequence + 1 in four digits.
QString nextArrearsBatchNumber(const QDate &today, const QString &highest);

// A listed customer as the notice takes it.
struct ArrearsListRow
{
    QString code;
    QString hm;
    QString mobile; // cut to 20 characters in the notice
    int qs = 0;     // months owed
    Money sfje, wwf, pwje, cnje, zje;
};

struct ArrearsBatchOutcome
{
    bool saved = false;
    QString number; // saved: the batch number
    QString error;  // not saved: the database's text
};

// Saves the rows as a batch of today with the year and month boxes; nothing is written on failure.
ArrearsBatchOutcome saveArrearsBatch(Database &db, const QList<ArrearsListRow> &rows, int year, int month);

} // namespace tapbill
