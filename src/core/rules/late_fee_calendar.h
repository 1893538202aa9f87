#pragma once

#include "core/rules/checked.h"
#include "core/rules/late_fee_parameters.h"

#include <QDate>

// The date helpers of the late-fee and receipt rules, as pure functions of their inputs. The caller
// reads the parameters; nothing here touches the database.

namespace tapbill {

// The same day one month earlier; a day the earlier month lacks becomes its last day (31 May → 30
// April, 29 March 2011 → 28 February 2011, 15 January 2012 → 15 December 2011). An invalid date
// gives an invalid date.
QDate SameDayPreviousMonth(const QDate &date);

// The day `a1` in the year and month of `date`; a day the month lacks becomes its last day (`a1`
// "31" in April → 30 April). A day that is not a whole number from 1 to 31, or an invalid date, is
// refused with a message.
Checked<QDate> LateFeeStartInMonth(const QDate &date, QStringView a1);

// The due date of the bill of `year`/`month`: the day before the date with that year and month and
// the day `a1`, moved `a3` months later. Late fees count the days after it. Moving by months keeps the
// day where it exists and otherwise takes the month's last day; a day `a1` the billing month lacks is
// first clamped to that month's last day. So with `a1` "15" and `a3` 1 the bill of March 2012 falls
// due on 14 April 2012, and with "25" and 1 the bill of April 2010 on 24 May 2010. Unusable
// parameters (see LateFeeParameters) or a month outside 1..12 are refused with a message.
Checked<QDate> LateFeeDueDate(int year, int month, QStringView a1, int a3);
Checked<QDate> LateFeeDueDate(int year, int month, const LateFeeParameters &parameters);

// "日期有误，请检查！": a date the rules were given is missing or impossible.
QString dateErrorText();

} // namespace tapbill
