#pragma once

#include "core/rules/checked.h"

#include <QDate>

namespace tapbill {

// The two late-fee date helpers on the parameter row of the data module (`cnjrq`). Neither shows a
// message: a missing or unusable parameter row, or a database error, comes back as the failure's text
// for the caller to show.

// The day cnjrq.a1 in the year and month of `date` (the month's last day when it lacks that day);
// reopens the data module's list `cnjrq` first.
Checked<QDate> LateFeeStartInMonth(const QDate &date);

// The due date of the bill of `year`/`month`, read as field rq of the data module's list `Tcnjrq` with the
// parameters cyear and cmonth: the day before the date (year, month, day a1) moved a3 months on.
Checked<QDate> LateFeeDueDate(int year, int month);

} // namespace tapbill
