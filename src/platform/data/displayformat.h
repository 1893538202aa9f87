#pragma once

#include "platform/data/money.h"

#include <QDateTime>
#include <QString>

namespace tapbill {

// Number formatting with the classic FormatFloat patterns the office windows were written with:
//   "0" a digit always shown, "#" a digit shown when significant, the first "." the decimal point
//   (further dots are ignored: ".0.00" shows three decimals and no leading zero), "," anywhere in
//   the integer part turns on thousands separators, text in quotes is copied, and up to three sections
//   separated by ";" format positive, negative and zero values. Rounding is half away from zero on
//   the exact decimal value; a value that rounds to zero shows no minus sign. An empty pattern gives
//   the plain form (no trailing zeros).
QString formatFloat(const QString &pattern, Money value);
QString formatFloat(const QString &pattern, double value); // on the value's 15 significant digits
QString formatFloat(const QString &pattern, qlonglong value);

// Date formatting with FormatDateTime patterns ("yyyy-mm-dd", "yyyy年m月d日", "hh:nn:ss"; "m"/"mm"
// right after an hour is minutes; "n"/"nn" are minutes; text in quotes is copied).
QString formatDateTime(const QString &pattern, const QDateTime &value);

} // namespace tapbill
