#pragma once

#include "platform/data/money.h"

#include <QString>

namespace tapbill {

// What a successful login sets, apart from the dialog itself: the operator, the short date format,
// the shared lists reopened, the system parameters of syscs1 read into the session, the operator's
// rights opened and installed for the rights tests, the main window's status bar and the price
// format of the data module's list `rate`. Database errors while reopening are reported with their text.
void StartSession(const QString &operatorCode, const QString &operatorName, Money lateFeeLimit);

// The syscs1 part of it, on dataform().syscs1 (which it leaves filtered on '008'): PriceFormat from
// '003', the fee rounding pair from '004', the late-fee pair from '011', SewageReceiptSwitch from '007'
// and ReceiptOption008 from '008' (these two only when their row exists).
void ReadSessionParameters();

// Makes the rights tests of the openers and the base windows read dataform().useright: the row of the
// logged-in operator and the right code; no row (or a closed list) means not set.
void InstallRightsLookup();

} // namespace tapbill
