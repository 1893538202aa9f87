#include "reading/mastermeter/rules/water_loss.h"

namespace tapbill {

Money waterLossPercent(Money measured, Money delivered, Money otherwise)
{
    if (measured.isZero())
        return otherwise;
    // In ten-thousandths of a percent: difference × 100 × 10000 ÷ measured, widened so that the
    // volumes of a large meter cannot overflow.
    const __int128 numerator = static_cast<__int128>(measured.raw() - delivered.raw()) * 100 * Money::Scale;
    const __int128 denominator = measured.raw();
    __int128 quotient = numerator / denominator;
    const __int128 remainder = numerator % denominator;
    // Half away from zero: a remainder of at least half the divisor moves the result outwards.
    const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    const __int128 divisor = denominator < 0 ? -denominator : denominator;
    if (twice >= divisor)
        quotient += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return Money::fromRaw(static_cast<int64_t>(quotient));
}

} // namespace tapbill
