#include "platform/data/money.h"

#include "platform/data/valuekind.h"

#include <cmath>
#include <limits>

namespace tapbill {

MoneyOverflow::MoneyOverflow()
    : std::overflow_error("金额超出了可以计算的范围")
{
}

void Money::overflow()
{
    throw MoneyOverflow();
}

namespace {

// The nearest whole number, halves away from zero; nothing when it is no amount's raw count.
std::optional<int64_t> roundHalfAway(long double v)
{
    const long double r = v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L);
    // 2^63 is exact in a long double; every whole number below it in size converts exactly.
    constexpr long double limit = 9223372036854775808.0L;
    if (!(r > -limit && r < limit))
        return std::nullopt;
    return static_cast<int64_t>(r);
}

// The magnitude of a raw count, which for the most negative count does not fit a signed one.
uint64_t magnitude(int64_t raw)
{
    return raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
}

enum class ParseFailure { None, NotANumber, OutOfRange };

std::optional<Money> parseText(QStringView text, ParseFailure *failure);

constexpr int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

Money Money::fromDouble(double value)
{
    // SQLite hands NUMERIC columns back as REAL: 12.3 arrives as 12.29999..., so round to the
    // nearest ten-thousandth on the value's shortest decimal text, not on its binary expansion.
    // Nearly every stored amount has at most four decimals: when the nearest ten-thousandth reads back
    // as this very double, it is what that text says (a decimal of up to fifteen digits survives the
    // trip through a double unchanged), and a report of many rows need not make a text per value.
    if (std::isfinite(value)) {
        const double scaled = std::nearbyint(value * double(Scale));
        if (std::fabs(scaled) < 1e15 && scaled / double(Scale) == value)
            return fromRaw(static_cast<int64_t>(scaled));
    }
    const QString text = QString::number(value, 'g', 15);
    if (auto m = parse(text))
        return *m;
    // SQLite keeps the largest amount as the nearest double, which lies a little beyond it: that double
    // reads as the amount it stands for.
    constexpr double edge = 922337203685477.5807;
    if (std::fabs(value) == edge)
        return value < 0 ? min() : max();
    return fromLongDouble(value);
}

Money Money::fromLongDouble(long double value)
{
    const std::optional<int64_t> raw = roundHalfAway(value * Scale);
    if (!raw || !inRange(*raw))
        overflow();
    return fromRaw(*raw);
}

std::optional<Money> Money::parse(QStringView text)
{
    ParseFailure failure = ParseFailure::None;
    return parseText(text, &failure);
}

namespace {

std::optional<Money> parseText(QStringView text, ParseFailure *failure)
{
    *failure = ParseFailure::NotANumber;
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    int64_t whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool anyDigit = false;
    bool inFraction = false;
    int roundDigit = -1; // the fifth decimal, which decides the rounding
    bool exponent = false;
    bool tooLarge = false; // known only once the rest of the text proves to be a number
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit()) {
            anyDigit = true;
            const int d = c.digitValue();
            if (!inFraction) {
                if (tooLarge || whole > (std::numeric_limits<int64_t>::max() / Money::Scale - d) / 10)
                    tooLarge = true;
                else
                    whole = whole * 10 + d;
            } else if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            }
        } else if (c == u'.' && !inFraction) {
            inFraction = true;
        } else if (c == u',' && !inFraction) {
            continue;
        } else if ((c == u'e' || c == u'E') && anyDigit) {
            exponent = true;
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (tooLarge && !exponent) {
        *failure = ParseFailure::OutOfRange;
        return std::nullopt;
    }
    if (exponent) {
        bool ok = false;
        const long double v = text.toString().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        const std::optional<int64_t> raw = roundHalfAway(v * Money::Scale);
        if (!raw || *raw == std::numeric_limits<int64_t>::min()) {
            *failure = ParseFailure::OutOfRange;
            return std::nullopt;
        }
        *failure = ParseFailure::None;
        return Money::fromRaw(*raw);
    }
    // whole × Scale fits (checked above); the fraction and the rounding digit may still carry it over.
    int64_t raw = 0;
    if (__builtin_add_overflow(whole * Money::Scale, frac * pow10(4 - fracDigits) + (roundDigit >= 5 ? 1 : 0),
                               &raw)) {
        *failure = ParseFailure::OutOfRange;
        return std::nullopt;
    }
    *failure = ParseFailure::None;
    return Money::fromRaw(negative ? -raw : raw);
}

} // namespace

Money Money::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (valueKind(value.metaType())) {
    case ValueKind::Money:
        return value.value<Money>();
    case ValueKind::Integer:
        return fromYuan(value.toLongLong());
    case ValueKind::Real:
        return fromDouble(value.toDouble());
    default:
        break;
    }
    ParseFailure failure = ParseFailure::None;
    if (auto m = parseText(value.toString(), &failure))
        return *m;
    if (failure == ParseFailure::OutOfRange)
        overflow();
    return {};
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    // On the magnitude, which has room for the rounding of the largest amounts.
    const uint64_t unit = uint64_t(pow10(4 - decimals));
    uint64_t a = magnitude(m_raw);
    if (unit > 1)
        a = a % unit >= unit / 2 ? a - a % unit + unit : a - a % unit;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        const uint64_t frac = (a % Scale) / unit;
        s += u'.' + QString::number(frac).rightJustified(decimals, u'0');
    }
    if (m_raw < 0 && a != 0)
        s.prepend(u'-');
    return s;
}

QString Money::toShortestString() const
{
    QString s = toString(4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QVariant Money::toDbValue() const
{
    return toShortestString();
}

Money Money::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const uint64_t unit = uint64_t(pow10(4 - decimals));
    if (unit == 1)
        return *this;
    const uint64_t a = magnitude(m_raw);
    const uint64_t r = a % unit >= unit / 2 ? a - a % unit + unit : a - a % unit;
    if (r > uint64_t(max().m_raw))
        overflow();
    return fromRaw(m_raw < 0 ? -int64_t(r) : int64_t(r));
}

} // namespace tapbill
