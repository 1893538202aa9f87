#pragma once

// The water loss of a master meter: how much of the water its meter measured in a month did not reach
// its customers' meters, in percent of the measured volume.

#include "platform/data/money.h"

namespace tapbill {

// (measured − delivered) ÷ measured × 100, kept to four decimals (half away from zero). A master meter
// that measured nothing has no loss to compute: `otherwise` is answered unchanged (the statistic keeps
// what it was given). A negative result means its customers' meters counted more than it did.
Money waterLossPercent(Money measured, Money delivered, Money otherwise);

} // namespace tapbill
