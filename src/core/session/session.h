#pragma once

#include "core/rules/rounding_pair.h"
#include "core/settings/systemini.h" // OperatorCode

#include <QDate>
#include <QString>

namespace tapbill {

// The session: who is working and the system parameters every window reads, set by a successful
// login and kept until the next one succeeds. OperatorCode (the operator's mmk.dm) is declared with the
// workstation globals, which fill it before the first login.

extern QString OperatorName;      // mmk.xm of the logged-in operator
extern int OperatorLateFeeRange;  // mmk.cnje rounded half to even: how far a late fee may be changed
// Display format of unit prices from syscs1 '003': 1 → "0.0", 2 → "0.00", 3 → "0.000", otherwise
// empty (no format).
extern QString PriceFormat;
// The money rounding pairs from syscs1 '004' (bills) and '011' (late fees): FeeRoundStep and
// FeeRoundScale are FeeRounding.step() and .scale(), likewise for the late fee.
extern RoundingPair FeeRounding;
extern RoundingPair LateFeeRounding;
// Receipt switches from syscs1 '007' (1: print the separate sewage-fee slip; initially 1) and '008'
// (the sanitation-fee slip; initially 0). A login without the row keeps the earlier value.
extern int SewageReceiptSwitch;
extern int ReceiptOption008;

// The process-wide short date format in FormatDateTime style ("yyyy-mm-dd" from the first successful
// login on; empty before, meaning the workstation's own).
extern QString ShortDateFormat;
// A date in the short date format.
QString FormatShortDate(const QDate &date);

// The price format for syscs1 '003' (no row: nullopt).
QString priceFormatFor(std::optional<int> cs);

// Back to the values of a fresh program run (tests).
void resetSession();

} // namespace tapbill
