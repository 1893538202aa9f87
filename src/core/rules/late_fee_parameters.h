#pragma once

#include "platform/data/money.h"

#include <QString>

#include <optional>

namespace tapbill {

// The late-fee parameter row `cnjrq` (one row in a usable database).
struct LateFeeParameters
{
    QString a1;      // day of the month the fee period is anchored on, as text ("25")
    Money a2;        // daily rate: 0.003 charges 3 per mille of the bill a day
    int a3 = 0;      // months between the billing month and the anchor date
    Money a5;        // minimum fee
    bool bj = false; // true: the minimum applies

    // Empty when the row can be used; otherwise the message for the operator. The day must be a
    // whole number from 1 to 31, the months, the rate and the minimum must not be negative.
    QString problem() const;
    bool isUsable() const { return problem().isEmpty(); }
};

// "滞纳金参数设置有误，请检查！": the late-fee parameters are missing or unusable.
QString lateFeeParameterErrorText();

// The anchor day `a1` as a number: a whole number from 1 to 31 (blanks around it allowed), or
// nothing.
std::optional<int> lateFeeAnchorDay(QStringView a1);

} // namespace tapbill
