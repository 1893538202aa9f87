/*
 * Stores the named variables of a report and turns variants into numbers, dates, truth values and
 * printed text. The conversions branch on kindOf(), so a value is classified the same way for
 * arithmetic and for printing. formatValue() is the general entry for text: dates go to
 * formatDateTime(), numbers with a pattern to formatNumber(). The latter splits the pattern into
 * sections, has the value cut into digit strings at the section's precision, and joins digits and
 * literals in applySection(). The variable store keeps a hash by folded name and a list of display
 * names, which have to change together.
 */
#include "platform/report/reportvalue.h"

#include "platform/data/valuekind.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tapbill {

// Setting "Name" and then "NAME" leaves one variable holding the later value, still listed as
// "Name" in its first position.
void ReportVariables::set(const QString &name, const QVariant &value)
{
    const QString k = key(name);
    // This has to be tested before the insert below; afterwards the key would exist in any case
    // and no name would be listed.
    if (!m_values.contains(k))
        m_order.append(name);
    m_values.insert(k, value);
}

bool ReportVariables::contains(const QString &name) const
{
    return m_values.contains(key(name));
}

QVariant ReportVariables::value(const QString &name) const
{
    return m_values.value(key(name));
}

void ReportVariables::remove(const QString &name)
{
    const QString k = key(name);
    if (m_values.remove(k) == 0)
        return;
    // The list holds names as first spelled, so they are folded for the comparison; a plain
    // removal by `name` would miss another spelling.
    m_order.removeIf([&](const QString &n) { return key(n) == k; });
}

void ReportVariables::clear()
{
    m_values.clear();
    m_order.clear();
}

void ReportVariables::merge(const ReportVariables &other)
{
    // Going through the other store's order, not its hash, makes new names arrive here in a stable
    // order. Names already present keep their position and spelling and only change value.
    for (const QString &n : other.m_order)
        set(n, other.value(n));
}

namespace report {

ValueKind kindOf(const QVariant &v)
{
    switch (valueKind(v)) {
    case tapbill::ValueKind::Null:
        return ValueKind::Null;
    case tapbill::ValueKind::Money:
        return ValueKind::Money;
    case tapbill::ValueKind::Integer:
        return ValueKind::Integer;
    case tapbill::ValueKind::Real:
        return ValueKind::Real;
    case tapbill::ValueKind::Date:
        return ValueKind::Date;
    case tapbill::ValueKind::DateTime:
        return ValueKind::DateTime;
    case tapbill::ValueKind::Boolean:
        return ValueKind::Boolean;
    case tapbill::ValueKind::Text:
    case tapbill::ValueKind::Other:
        break;
    }
    // Kinds without a counterpart here are treated as text and print through QVariant::toString().
    return ValueKind::Text;
}

bool isNumber(const QVariant &v)
{
    const ValueKind k = kindOf(v);
    return k == ValueKind::Integer || k == ValueKind::Money || k == ValueKind::Real;
}

// Null, dates and unreadable text give a default amount with *ok false. A caller that passes no
// `ok` cannot tell this from a real result.
Money toMoney(const QVariant &v, bool *ok)
{
    if (ok)
        *ok = true;
    switch (kindOf(v)) {
    case ValueKind::Money:
        return v.value<Money>();
    case ValueKind::Integer:
        return Money::fromYuan(v.toLongLong());
    case ValueKind::Real:
        return Money::fromDouble(v.toDouble());
    case ValueKind::Boolean:
        return Money::fromYuan(v.toBool() ? 1 : 0);
    case ValueKind::Text:
        if (auto m = Money::parse(v.toString()))
            return *m;
        break;
    default:
        break;
    }
    if (ok)
        *ok = false;
    return {};
}

long double toReal(const QVariant &v, bool *ok)
{
    if (ok)
        *ok = true;
    switch (kindOf(v)) {
    case ValueKind::Money:
        return v.value<Money>().toLongDouble();
    case ValueKind::Integer:
        return static_cast<long double>(v.toLongLong());
    case ValueKind::Real:
        return v.toDouble();
    case ValueKind::Boolean:
        return v.toBool() ? 1 : 0;
    case ValueKind::Text: {
        bool good = false;
        const double d = v.toString().trimmed().toDouble(&good);
        if (good)
            return d;
        break;
    }
    default:
        break;
    }
    if (ok)
        *ok = false;
    return 0;
}

QDateTime toDateTime(const QVariant &v, bool *ok)
{
    if (ok)
        *ok = true;
    switch (kindOf(v)) {
    case ValueKind::Date:
        return v.toDate().startOfDay();
    case ValueKind::DateTime:
        return v.toDateTime();
    case ValueKind::Text: {
        const QString s = v.toString().trimmed();
        // Each pattern must match the whole string, so "2024-03-05" fails the first two and is
        // taken by the third, without a time of its own.
        for (const auto f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(s, QLatin1StringView(f));
            if (dt.isValid())
                return dt;
        }
        break;
    }
    default:
        break;
    }
    if (ok)
        *ok = false;
    return {};
}

// Text is true when it is not empty, whatever it says: "0" and "false" both count as true. Numbers
// are true when not zero.
bool toBool(const QVariant &v)
{
    switch (kindOf(v)) {
    case ValueKind::Null:
        return false;
    case ValueKind::Boolean:
        return v.toBool();
    case ValueKind::Text:
        return !v.toString().isEmpty();
    case ValueKind::Money:
        return !v.value<Money>().isZero();
    case ValueKind::Date:
    case ValueKind::DateTime:
        return true;
    default:
        return toReal(v) != 0;
    }
}

QString shortestText(Money m)
{
    QString s = m.toString(4);
    // Only digits behind a decimal point may be dropped: "12.5000" becomes "12.5" and "3.0000"
    // becomes "3", but a text without a point, such as "1000", must keep its zeros.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s == u"-0"_s)
        s = u"0"_s;
    return s;
}

namespace {

// One section of a number pattern: literal text around the digit placeholders.
struct NumberSection
{
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool thousands = false;
    bool hasDigits = false;
};

// Cuts a pattern at semicolons outside quotes. The quotes stay in the pieces because
// parseSection() needs them to recognise literals. The result has at least one entry, even for an
// empty pattern, so callers may read the first unchecked.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            sections.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections.append(cur);
    return sections;
}

// Reads one section from left to right; the state only moves forward. In "￥0.00元" the first sign
// is the prefix, "0.00" the placeholders and the last sign the suffix. Once the suffix has begun,
// further 0, #, point or comma characters are literal.
NumberSection parseSection(const QString &text)
{
    NumberSection s;
    int state = 0; // 0 prefix, 1 placeholders, 2 suffix
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (state == 0 ? s.prefix : s.suffix) += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            if (state == 1)
                state = 2;
            quote = c;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#' || c == u'.' || c == u',';
        if (placeholder && state < 2) {
            state = 1;
            s.hasDigits = true;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                if (!afterPoint)
                    s.thousands = true;
            } else if (afterPoint) {
                // A 0 makes every decimal place up to it mandatory, a # only allows one more:
                // "0.0#" gives minFrac 1 and maxFrac 2, "0.#0" gives 2 and 2.
                ++s.maxFrac;
                if (c == u'0')
                    s.minFrac = s.maxFrac;
            } else if (c == u'0') {
                ++s.minInt;
            }
            continue;
        }
        if (state == 1)
            state = 2;
        (state == 0 ? s.prefix : s.suffix) += c;
    }
    return s;
}

// The absolute value of a number as decimal digits rounded half away from zero to `decimals`.
void decimalDigits(const QVariant &v, int decimals, QString *intPart, QString *fracPart, bool *negative)
{
    const ValueKind k = kindOf(v);
    bool exact = k == ValueKind::Money || k == ValueKind::Integer || k == ValueKind::Boolean;
    Money m;
    if (!exact) {
        const long double r = toReal(v);
        // Below this limit the value goes through Money for decimal rounding; 1e14 with four
        // decimals is 1e18, which still fits the 64-bit raw amount. Larger values are printed from
        // the double.
        if (std::fabs(r) < 1e14L) {
            m = k == ValueKind::Real ? Money::fromDouble(double(r)) : toMoney(v);
            exact = true;
        } else {
            QString t = QString::number(double(std::fabs(r)), 'f', decimals);
            *negative = r < 0;
            const qsizetype p = t.indexOf(u'.');
            *intPart = p < 0 ? t : t.left(p);
            *fracPart = p < 0 ? QString() : t.mid(p + 1);
            return;
        }
    } else {
        m = toMoney(v);
    }
    const Money r = decimals < 4 ? m.rounded(decimals) : m;
    // The sign is read after rounding, so -0.004 at two decimals becomes a plain zero, not a
    // negative one.
    int64_t raw = r.raw();
    *negative = raw < 0;
    if (raw < 0)
        raw = -raw;
    *intPart = QString::number(raw / Money::Scale);
    // Padding restores leading zeros lost in the remainder: 500 becomes "0500", the decimals of
    // 0.05. Patterns with more than four decimals get zeros appended.
    QString frac = QString::number(raw % Money::Scale).rightJustified(4, u'0');
    if (decimals <= 4)
        frac.truncate(decimals);
    else
        frac += QString(decimals - 4, u'0');
    *fracPart = frac;
}

// Expects unsigned digits already rounded to the section's maxFrac, since the cut to that length
// below does not round. A minus sign has to come from the prefix or the caller.
QString applySection(const NumberSection &s, const QString &intDigits, const QString &fracDigits)
{
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    QString i = intDigits;
    while (i.size() > 1 && i.startsWith(u'0'))
        i.remove(0, 1);
    // Without a 0 before the point, a zero integer part vanishes: 0.5 under "#.00" prints ".50".
    if (i == u"0"_s && s.minInt == 0)
        i.clear();
    if (i.size() < s.minInt)
        i = QString(s.minInt - i.size(), u'0') + i;
    if (s.thousands && i.size() > 3) {
        QString g;
        const qsizetype n = i.size();
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets them
        // before indexes 1 and 4, giving "1,234,567". Padding zeros are already in place and are
        // grouped too.
        for (qsizetype k = 0; k < n; ++k) {
            if (k > 0 && (n - k) % 3 == 0)
                g += u',';
            g += i[k];
        }
        i = g;
    }
    QString f = fracDigits.left(s.maxFrac);
    // Optional decimals lose trailing zeros: 1.50 under "0.0#" prints "1.5". When none remain, the
    // point is dropped as well.
    while (f.size() > s.minFrac && f.endsWith(u'0'))
        f.chop(1);
    QString out = s.prefix + i;
    if (!f.isEmpty())
        out += u'.' + f;
    return out + s.suffix;
}

} // namespace

// Sections are for positive, negative and zero values; a missing or empty one falls back to the
// first.
QString formatNumber(const QVariant &number, const QString &format)
{
    if (format.isEmpty())
        return formatValue(number);
    const QStringList parts = splitSections(format);
    const NumberSection positive = parseSection(parts[0]);
    QString intDigits, fracDigits;
    bool negative = false;
    decimalDigits(number, positive.maxFrac, &intDigits, &fracDigits, &negative);
    // Zero is judged on the rounded digits, so 0.004 under "0.000;-0.000;''" prints "0.004", but
    // under "0.00;-0.00;''" it uses the third section and prints nothing.
    const bool zero = intDigits.count(u'0') == intDigits.size() && fracDigits.count(u'0') == fracDigits.size();
    if (zero) {
        if (parts.size() > 2 && !parts[2].isEmpty())
            return applySection(parseSection(parts[2]), intDigits, fracDigits);
        return applySection(positive, intDigits, fracDigits);
    }
    if (negative) {
        if (parts.size() > 1 && !parts[1].isEmpty()) {
            const NumberSection neg = parseSection(parts[1]);
            // The digits are made again because the negative section may show a different number
            // of decimals. Its own text supplies the sign: -5 under "0.00;(0.00)" prints "(5.00)".
            decimalDigits(number, neg.maxFrac, &intDigits, &fracDigits, &negative);
            return applySection(neg, intDigits, fracDigits);
        }
        // The minus goes before the prefix: -3 under "￥0.00" prints "-￥3.00".
        return u'-' + applySection(positive, intDigits, fracDigits);
    }
    return applySection(positive, intDigits, fracDigits);
}

QString formatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Tells minutes from months: a lower-case m is minutes if the last field was an hour.
    // Separators leave the flag alone, so in "yyyy-mm-dd hh:mm" the first mm is the month and the
    // second the minutes.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'' || c == u'"') {
            // Quoted text is copied without its quotes; when the closing quote is absent, the rest
            // of the pattern is literal.
            const qsizetype end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n].toLower() == c.toLower())
            ++n;
        auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
        switch (c.toLower().unicode()) {
        case u'y':
            out += n <= 2 ? two(d.year() % 100) : QString::number(d.year());
            afterHour = false;
            break;
        case u'm':
            if (afterHour && c == u'm')
                out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            else
                out += n == 1 ? QString::number(d.month()) : two(d.month());
            afterHour = false;
            break;
        case u'd':
            out += n == 1 ? QString::number(d.day()) : two(d.day());
            afterHour = false;
            break;
        case u'h':
            out += n == 1 ? QString::number(t.hour()) : two(t.hour());
            afterHour = true;
            break;
        case u'n':
            out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            afterHour = false;
            break;
        case u's':
            out += n == 1 ? QString::number(t.second()) : two(t.second());
            afterHour = false;
            break;
        case u'z':
            out += QString::number(t.msec()).rightJustified(3, u'0');
            break;
        default:
            out += QString(n, c);
            break;
        }
        i += n;
    }
    return out;
}

QString formatValue(const QVariant &v, const QString &format)
{
    switch (kindOf(v)) {
    case ValueKind::Null:
        return {};
    case ValueKind::Text:
        return v.toString();
    case ValueKind::Boolean:
        return v.toBool() ? u"是"_s : u"否"_s;
    case ValueKind::Integer:
        if (!format.isEmpty())
            return formatNumber(v, format);
        return QString::number(v.toLongLong());
    case ValueKind::Money:
        if (!format.isEmpty())
            return formatNumber(v, format);
        return shortestText(v.value<Money>());
    case ValueKind::Real: {
        if (!format.isEmpty())
            return formatNumber(v, format);
        const double d = v.toDouble();
        // Passing through Money hides binary noise, so 0.1 + 0.2 prints as "0.3". From 1e14 on, 15
        // significant digits are printed, possibly with an exponent.
        if (std::fabs(d) < 1e14)
            return shortestText(Money::fromDouble(d));
        return QString::number(d, 'g', 15);
    }
    case ValueKind::Date:
        return formatDateTime(v.toDate().startOfDay(), format.isEmpty() ? u"yyyy-MM-dd"_s : format);
    case ValueKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!format.isEmpty())
            return formatDateTime(dt, format);
        // A time of exactly midnight counts as no time, so such a value prints as a bare date
        // unless a format is given.
        return formatDateTime(dt, dt.time() == QTime(0, 0) ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd hh:mm:ss"_s);
    }
    }
    return v.toString();
}

} // namespace report
} // namespace tapbill
