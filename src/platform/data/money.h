#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace tapbill {

// Thrown where an amount would leave the range of Money (about ±922 trillion yuan): a sum, a
// difference, a multiple, a conversion from a real or a rounding that does not fit. Arithmetic on
// amounts never wraps round silently; input that may be out of range (a file, typed text) is checked
// with Money::parse and the checked* functions, which answer with an empty value instead.
class MoneyOverflow : public std::overflow_error
{
public:
    MoneyOverflow();
};

// An amount of money as a 64-bit count of ten-thousandths of a yuan: four decimals in memory, as the
// office keeps them, never a binary floating-point value. Stored amounts have two decimals and prices
// up to four; conversions to and from the database and from typed text are exact.
class Money
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    // The range of amounts: symmetric, so that every amount can be negated.
    static constexpr Money max() { return fromRaw(std::numeric_limits<int64_t>::max()); }
    static constexpr Money min() { return fromRaw(-std::numeric_limits<int64_t>::max()); }

    static constexpr Money fromRaw(int64_t tenThousandths) { Money m; m.m_raw = tenThousandths; return m; }
    static constexpr Money fromYuan(int64_t yuan) { return fromRaw(yuan) * Scale; }
    static constexpr Money fromCents(int64_t cents) { return fromRaw(cents) * 100; }
    // Nearest ten-thousandth, halves away from zero. A value beyond the range, an infinity or NaN
    // throws MoneyOverflow.
    static Money fromDouble(double value);
    static Money fromLongDouble(long double value);
    // Accepts "12", "-12.5", "12.3456", " 1,234.50 ", "+3", ".5"; more than four decimals are rounded
    // half away from zero. Nothing else is a number, and neither is a value beyond the range.
    static std::optional<Money> parse(QStringView text);
    // Reads a database or model value: numbers, exact numeric text (PostgreSQL high precision),
    // and REAL values that SQLite stored for NUMERIC columns (rounded to four decimals). Null → 0;
    // text that is no number → 0; a number beyond the range throws MoneyOverflow.
    static Money fromVariant(const QVariant &value);

    // The same arithmetic as the operators, with an empty value where the result does not fit.
    static constexpr std::optional<Money> checkedAdd(Money a, Money b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a.m_raw, b.m_raw, &r) || !inRange(r))
            return std::nullopt;
        return fromRaw(r);
    }
    static constexpr std::optional<Money> checkedSubtract(Money a, Money b)
    {
        int64_t r = 0;
        if (__builtin_sub_overflow(a.m_raw, b.m_raw, &r) || !inRange(r))
            return std::nullopt;
        return fromRaw(r);
    }
    static constexpr std::optional<Money> checkedMultiply(Money a, int64_t n)
    {
        int64_t r = 0;
        if (__builtin_mul_overflow(a.m_raw, n, &r) || !inRange(r))
            return std::nullopt;
        return fromRaw(r);
    }

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    long double toLongDouble() const { return static_cast<long double>(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }

    // Exact decimal text with the given number of decimals (0..4), rounding half away from zero.
    QString toString(int decimals = 2) const;
    // Exact decimal text without trailing zeros: "12", "12.5", "0.0125".
    QString toShortestString() const;
    // The value for a bound parameter: exact decimal text with four decimals trimmed, so neither
    // database sees a binary approximation.
    QVariant toDbValue() const;

    // Rounded half away from zero to the given number of decimals (0..4); throws MoneyOverflow when
    // the rounded amount is beyond the range.
    Money rounded(int decimals) const;

    // The operators throw MoneyOverflow where the result does not fit.
    constexpr Money operator-() const { return checked(checkedSubtract(Money(), *this)); }
    constexpr Money operator+(Money o) const { return checked(checkedAdd(*this, o)); }
    constexpr Money operator-(Money o) const { return checked(checkedSubtract(*this, o)); }
    constexpr Money &operator+=(Money o) { return *this = *this + o; }
    constexpr Money &operator-=(Money o) { return *this = *this - o; }
    constexpr Money operator*(int64_t n) const { return checked(checkedMultiply(*this, n)); }
    constexpr auto operator<=>(const Money &) const = default;

private:
    static constexpr bool inRange(int64_t raw) { return raw != std::numeric_limits<int64_t>::min(); }
    [[noreturn]] static void overflow();
    static constexpr Money checked(std::optional<Money> m)
    {
        if (!m) [[unlikely]]
            overflow();
        return *m;
    }

    int64_t m_raw = 0;
};

} // namespace tapbill

Q_DECLARE_METATYPE(tapbill::Money)
