#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace tapbill {

// An amount of money as a 64-bit count of ten-thousandths of a yuan: four decimals in memory, as the
// office keeps them, never a binary floating-point value. Stored amounts have two decimals and prices
// up to four; conversions to and from the database and from typed text are exact.
class Money
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t tenThousandths) { Money m; m.m_raw = tenThousandths; return m; }
    static constexpr Money fromYuan(int64_t yuan) { return fromRaw(yuan * Scale); }
    static constexpr Money fromCents(int64_t cents) { return fromRaw(cents * 100); }
    // Nearest ten-thousandth, halves away from zero.
    static Money fromDouble(double value);
    static Money fromLongDouble(long double value);
    // Accepts "12", "-12.5", "12.3456", " 1,234.50 ", "+3", ".5"; more than four decimals are rounded
    // half away from zero. Nothing else is a number.
    static std::optional<Money> parse(QStringView text);
    // Reads a database or model value: numbers, exact numeric text (PostgreSQL high precision),
    // and REAL values that SQLite stored for NUMERIC columns (rounded to four decimals). Null → 0.
    static Money fromVariant(const QVariant &value);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    long double toLongDouble() const { return static_cast<long double>(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }

    // Exact decimal text with the given number of decimals (0..4), rounding half away from zero.
    QString toString(int decimals = 2) const;
    // The value for a bound parameter: exact decimal text with four decimals trimmed, so neither
    // database sees a binary approximation.
    QVariant toDbValue() const;

    // Rounded half away from zero to the given number of decimals (0..4).
    Money rounded(int decimals) const;

    constexpr Money operator-() const { return fromRaw(-m_raw); }
    constexpr Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    constexpr Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr Money operator*(int64_t n) const { return fromRaw(m_raw * n); }
    constexpr auto operator<=>(const Money &) const = default;

private:
    int64_t m_raw = 0;
};

} // namespace tapbill

Q_DECLARE_METATYPE(tapbill::Money)
