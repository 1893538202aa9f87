#include "platform/data/money.h"

#include "platform/data/valuekind.h"

#include <cmath>
#include <limits>

namespace tapbill {

namespace {

int64_t roundHalfAway(long double v)
{
    return static_cast<int64_t>(v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L));
}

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
    return fromLongDouble(value);
}

Money Money::fromLongDouble(long double value)
{
    return fromRaw(roundHalfAway(value * Scale));
}

std::optional<Money> Money::parse(QStringView text)
{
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
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit()) {
            anyDigit = true;
            const int d = c.digitValue();
            if (!inFraction) {
                if (whole > (std::numeric_limits<int64_t>::max() / Scale - d) / 10)
                    return std::nullopt;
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
    if (exponent) {
        bool ok = false;
        const long double v = text.toString().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return fromLongDouble(v);
    }
    int64_t raw = whole * Scale + frac * pow10(4 - fracDigits);
    if (roundDigit >= 5)
        ++raw;
    return fromRaw(negative ? -raw : raw);
}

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
    if (auto m = parse(value.toString()))
        return *m;
    return {};
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const Money r = rounded(decimals);
    const int64_t a = r.m_raw < 0 ? -r.m_raw : r.m_raw;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        const int64_t frac = (a % Scale) / pow10(4 - decimals);
        s += u'.' + QString::number(frac).rightJustified(decimals, u'0');
    }
    if (r.m_raw < 0)
        s.prepend(u'-');
    return s;
}

QVariant Money::toDbValue() const
{
    QString s = toString(4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

Money Money::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const int64_t unit = pow10(4 - decimals);
    if (unit == 1)
        return *this;
    const int64_t a = m_raw < 0 ? -m_raw : m_raw;
    const int64_t r = (a + unit / 2) / unit * unit;
    return fromRaw(m_raw < 0 ? -r : r);
}

} // namespace tapbill
