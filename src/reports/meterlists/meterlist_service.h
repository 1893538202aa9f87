#pragma once

// The statements of the meter list prints (meter changes, meters past their service life, new
// installations and changed meters, years in use, meter changes captured by the handheld terminals):
// the typed ranges filled as the windows fill them, every value bound, every date range covering its
// whole last day, and the years worked out the same way on both databases. No widgets here.

#include "customers/archive/archive_service.h" // SqlStatement

#include <QDate>
#include <QString>

namespace tapbill {

class Dialect;

enum class MeterListKind {
    Changes,         // meter changes in a change-date range
    PastLife,        // customers whose meter is past its service life in the year of a date
    Installed,       // customers installed in a date range
    ChangedMeters,   // customers whose meter was changed in a date range
    YearsInUse,      // customers with the years their meter has been in use in the year of a date
    HandheldChanges, // meter changes from the handheld terminals not yet approved
};

struct MeterListCriteria
{
    QDate rq1;
    QDate rq2;              // the kinds with one date leave it empty
    QString code1, code2;   // customer numbers
    QString book1, book2;   // area or book codes, compared with the first four characters of zbxh
    QString seq1, seq2;     // reading sequence numbers
    QString reason;         // change reason (meter changes only); empty: any
    QString calibre;        // calibre (meter changes only); empty: any
};

// The kinds with a date range need both dates, the others the one date.
bool meterListDatesGiven(MeterListKind kind, const MeterListCriteria &criteria);

// The ranges as the windows write them back: an empty upper book takes the lower one; customer numbers
// zero-filled by the office's setting (`codelen`, `lauto`), an empty upper number taking the lower one;
// sequence numbers right-filled with '0' to ten characters, an empty upper one taking the lower one.
MeterListCriteria filledMeterListCriteria(const MeterListCriteria &typed, int codelen, bool lauto);

// The statement of a kind over filled criteria.
SqlStatement meterListStatement(MeterListKind kind, const MeterListCriteria &criteria, const Dialect &dialect);

} // namespace tapbill
