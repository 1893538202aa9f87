#pragma once

#include "platform/data/money.h"

#include <cmath>
#include <cstdint>
#include <limits>

// The office's amounts were computed by a compiler that evaluates every real expression in the x87
// 80-bit extended format (64-bit significand, round to nearest, ties to even) and keeps four-decimal
// values as 64-bit integers of ten-thousandths. Bills and late fees must come out identical to the
// cent, including the rare amounts that sit exactly on a rounding point, so the rules reproduce that
// arithmetic: `long double` is that very format with GCC on x86-64 Linux, and every helper below does
// its operations in the order the amounts were always formed.

namespace tapbill {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the billing rules need the 80-bit extended format (x86-64 with GCC or Clang)");

// The product of the ten-thousandth counts of two four-decimal values: the value times 10^8.
inline Extended scaledProduct(Money a, Money b)
{
    return Extended(a.raw()) * Extended(b.raw());
}

// ((a × b) × c) on the ten-thousandth counts: the value times 10^12.
inline Extended scaledProduct(Money a, Money b, Money c)
{
    return (Extended(a.raw()) * Extended(b.raw())) * Extended(c.raw());
}

// Rounds a real to the nearest integer, an exact half to the even one (the processor's default mode).
// rint rather than nearbyint: both round in the current mode, but nearbyint saves and restores the
// floating-point environment on every call, which made it the costliest step of a bill.
inline int64_t roundHalfEven(Extended value)
{
    return static_cast<int64_t>(std::rint(value));
}

// Drops the fraction (towards zero).
inline int64_t truncate(Extended value)
{
    return static_cast<int64_t>(std::trunc(value));
}

// A real given in ten-thousandths stored as a four-decimal value: rounded half to even, as the
// processor stores a real into a four-decimal variable.
inline Money fixedFromTenThousandths(Extended tenThousandths)
{
    return Money::fromRaw(roundHalfEven(tenThousandths));
}

// A real stored as a four-decimal value.
inline Money fixedFromReal(Extended value)
{
    return fixedFromTenThousandths(value * Extended(Money::Scale));
}

// The product of two four-decimal values kept as a four-decimal value: formed exactly in extended
// precision, scaled back and rounded half to even.
inline Money fixedProduct(Money a, Money b)
{
    return fixedFromTenThousandths(scaledProduct(a, b) / Extended(Money::Scale));
}

// The value of a four-decimal amount as a real.
inline Extended realOf(Money m)
{
    return Extended(m.raw()) / Extended(Money::Scale);
}

} // namespace tapbill
