#pragma once

#include <QString>

namespace tapbill {

// The customer-number zero fill: when `lauto` is set and the typed number (blanks removed) is shorter
// than `codelen`, '0's are put in front of it until it has exactly `codelen` characters (codelen 8:
// 123 → 00000123; codelen 10: 1 → 0000000001). An empty box stays empty; otherwise the trimmed text
// is returned unchanged.
QString CodeZeroPad(const QString &typed, int codelen, bool lauto);

} // namespace tapbill
