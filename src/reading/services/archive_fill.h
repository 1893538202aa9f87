#pragma once

// What a new bill row takes from the customer's archive and tariffs. Manual reading entry fills its new
// row from this look-up field by field (each assignment starts the bill's reactions), and the month
// generation writes the same columns for every customer in one statement, so that a generated row
// read in the entry holds exactly what a row prepared there would. Both read the one list below.

#include "platform/data/money.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace tapbill {

// One column of the customer look-up: the archive (a), the water-use class (r), the calibre (s), the
// sewage class (p) and the sanitation class (w), every tariff joined outer.
struct CustomerLookupColumn
{
    QString alias;
    QString expression;
    // Expressions whose type the database reports loosely are read as amounts.
    bool amount = false;
};

// The look-up's columns, in the order the statement lists them.
const QList<CustomerLookupColumn> &customerLookupColumns();
// "jmda a LEFT JOIN rate r ... LEFT JOIN wwflb w ..."
QString customerLookupFrom();
// The same joined to the tables before it: "<join> jmda a ON <on> LEFT JOIN rate r ...".
QString customerLookupJoin(const QString &join, const QString &on);
// The customer look-up of one number (:code).
QString customerLookupSql();

// Where a filled column's value comes from.
enum class FillSource {
    Lookup,   // the look-up column `lookup`
    Constant, // `value`
    Year,     // the period being read
    Month,
};

struct FillStep
{
    QString column; // of cb
    FillSource source = FillSource::Constant;
    QString lookup;
    QVariant value;
};

// Manual entry's new-row fill, in the order it assigns the columns. The fixed sanitation amount is the
// class's amount, or the customer's own when that is not 0, times the months of his reading cycle;
// the multiplier is the archive's when above 0, else 1.
const QList<FillStep> &archiveFill();

// Months of a reading cycle (`cbzq` '1' 1, '2' 2, '3' 3, '4' 6, anything else 1): the fixed sanitation
// amount of a bill is charged for each of them.
int cycleMonths(const QString &cbzq);
// Days of a reading cycle (30 per month of it): the archive's daily volume is a bill's volume over them.
int cycleDays(const QString &cbzq);
// The archive's daily volume `rysl` after a reading: the whole part of the billed volume over the days
// of the customer's cycle (100 over a quarter's 90 days is 1).
qint64 dailyVolume(Money sysl, const QString &cbzq);
// The days of the cycle held in `column`, spelled for SQL.
QString cycleDaysSql(const QString &column);

} // namespace tapbill
