#include "core/rules/rounding_pair.h"

namespace tapbill {

RoundingPair RoundingPair::fromParameter(std::optional<int> cs)
{
    switch (cs.value_or(0)) {
    case 0:
        return wholeYuan();
    case 1:
        return oneDecimal();
    default:
        return twoDecimals();
    }
}

int RoundingPair::decimals() const
{
    return m_scale >= 100 ? 2 : m_scale >= 10 ? 1 : 0;
}

Money RoundingPair::round(Extended product, ProductScale power) const
{
    const Extended powerOfTen = power == ProductScale::TwoFactors ? 1e8L : 1e12L;
    // Each line is one extended operation, in the order the fee was always formed; none may be
    // merged or reordered.
    const Extended scaledStep = Extended(m_step) * powerOfTen;
    const Extended sum = product + scaledStep;
    const Extended quotient = sum * Extended(m_scale) / powerOfTen;
    const int64_t units = roundHalfEven(quotient);
    return Money::fromRaw(units * (Money::Scale / m_scale));
}

int operatorLateFeeRange(Money limit)
{
    return int(roundHalfEven(realOf(limit)));
}

} // namespace tapbill
