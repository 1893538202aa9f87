#pragma once

#include "core/rules/extended_arithmetic.h"

#include <optional>

namespace tapbill {

// The power of ten that a product of four-decimal values carries when it is rounded: a fee formed
// from three factors (volume × price × multiplier, rate × days × base) carries 10^12, one formed from
// two (volume × sanitation price) 10^8. The power matters: it decides how much of the rounding step's
// binary excess survives the sum, and so which way an amount exactly on the rounding point goes.
enum class ProductScale { TwoFactors = 8, ThreeFactors = 12 };

// A money rounding pair of the system parameters: `syscs1` '004' for bills (`FeeRoundStep`,
// `FeeRoundScale`) and '011' for late fees (`LateFeeRoundStep`, `LateFeeRoundScale`).
//
// R(x) = Round((x + step) × scale) ÷ scale, Round going to the nearest integer and an exact half to
// the even one. Adding the step moves the point where an amount rounds up from half a unit down to
// 0.4 of a unit: whole yuan from .40, one decimal from .04 in the second place, two decimals from .004
// in the third place. The step is the double nearest to 0.1, 0.01 or 0.001, a little above the
// decimal value, so an amount exactly on that point rounds up while it is small and to the even
// neighbour once the excess is lost in the extended sum.
class RoundingPair
{
public:
    // 0.1 and 1: whole yuan (the pair of a missing parameter row).
    constexpr RoundingPair() = default;

    // The pair for a parameter value: 0 or no row → (0.1, 1); 1 → (0.01, 10); 2 and any other value
    // → (0.001, 100).
    static RoundingPair fromParameter(std::optional<int> cs);
    static constexpr RoundingPair wholeYuan() { return {0.1, 1}; }
    static constexpr RoundingPair oneDecimal() { return {0.01, 10}; }
    static constexpr RoundingPair twoDecimals() { return {0.001, 100}; }

    constexpr double step() const { return m_step; }
    constexpr int scale() const { return m_scale; }
    // Decimals of a rounded amount: 0, 1 or 2.
    int decimals() const;

    // R(product ÷ 10^power): the step times 10^power is added to the product in extended precision,
    // the sum multiplied by the scale and divided by 10^power, rounded half to even, divided by scale.
    Money round(Extended product, ProductScale power) const;
    // R(a × b), the product formed as the sanitation fee forms it.
    Money roundProduct(Money a, Money b) const { return round(scaledProduct(a, b), ProductScale::TwoFactors); }
    // R((a × b) × c), the product formed as the water fee and the late fee form it.
    Money roundProduct(Money a, Money b, Money c) const
    {
        return round(scaledProduct(a, b, c), ProductScale::ThreeFactors);
    }

    constexpr bool operator==(const RoundingPair &) const = default;

private:
    constexpr RoundingPair(double step, int scale) : m_step(step), m_scale(scale) {}
    double m_step = 0.1;
    int m_scale = 1;
};

// `OperatorLateFeeRange`: the operator's late-fee editing limit (`mmk.cnje`) as a whole number,
// rounded half to even (2.5 → 2, 3.5 → 4).
int operatorLateFeeRange(Money limit);

} // namespace tapbill
