#pragma once

// The search of the reading-data window: bills of any state and period, chosen by book, customer
// range, reading sequence, name and address parts, reading dates, category, calibre, payment method
// and period, each typed value bound.

#include "core/rules/search_criteria.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tapbill {

class Dialect;

struct ReadingDataSearch
{
    // The code of the tree node chosen when the book criterion is on. Bills carry books, so an
    // area's code finds nothing.
    std::optional<QString> book;
    QString jffs;                  // payment method; empty: any
    QString code1, code2;          // customer range as filled; an empty upper bound takes the lower one
    QString zbxh1, zbxh2;          // reading-sequence range as typed; right-filled to ten characters
    QString hm;                    // part of the bill's name, taken literally
    QString dz;                    // part of the archive's address, taken literally
    std::optional<QDate> rq1, rq2; // reading dates, both days whole
    QString yslb;                  // water-use category; empty: any
    QString sbxh;                  // calibre; empty: any
    std::optional<int> cyear, cmonth; // billing period, compared as numbers
};

// The search as the window's criteria ask for it: the number and sequence ranges, the texts hm and dz,
// the reading dates while ticked, the keys of the look-ups rate, sbKJ and jffs, and the billing period
// while `byPeriod` (the window's own tick). The book chosen in the tree the window adds.
ReadingDataSearch readingDataSearchOf(const SearchCriteria &criteria, bool byPeriod);

// What keeps the criteria from being searched, in the operator's words; empty when nothing does. The
// period asked for needs a month of 1 to 12.
QString readingDataCriteriaProblem(const SearchCriteria &criteria, bool byPeriod);

struct ReadingDataStatement
{
    QString sql;
    QVariantMap params;
};

// Every column of `cb` for the bills the criteria ask for, ordered by book, reading position within
// the book, customer and reading date, an empty book, position or date first.
ReadingDataStatement readingDataStatement(const ReadingDataSearch &search, const Dialect &dialect);

// The statement the list holds before the first search: the columns of `cb`, no rows.
QString emptyReadingDataStatement();

} // namespace tapbill
