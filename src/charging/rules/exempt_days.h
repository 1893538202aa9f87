#pragma once

#include "core/rules/checked.h"

#include <QDate>
#include <QString>

namespace tapbill {

class Database;

// The month key of table `cnjts` for a date: four-digit year and two-digit month ("201004").
QString exemptDaysMonth(const QDate &date);

// The exempt days that count for a bill read on `cbrq`: the sum of `ts` over every row of `cnjts`
// whose month `cny` is the reading month or later (as text), months after today included; 0 when
// there is none. A missing reading date or a failing query gives a message and no number.
Checked<int> readExemptDays(Database &db, const QDate &cbrq);

} // namespace tapbill
