#pragma once

#include <QString>

namespace tapbill {

// A reading sequence number (`zbxh`) has ten characters, the first four being the reading book.
constexpr int kReadingSequenceLength = 10;

// The reading-sequence zero fill: a typed sequence number (blanks around it dropped) shorter than ten
// characters gets '0's after it until it has exactly ten, so that a book or area code typed into a
// range box stands for the first number in it (0101 → 0101000000; 1 → 1000000000). An empty box stays
// empty; ten characters or more are returned trimmed and otherwise unchanged.
QString SequenceZeroPad(const QString &typed);

} // namespace tapbill
