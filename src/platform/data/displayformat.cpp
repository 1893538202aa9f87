/*
 * Turns amounts, doubles, integers and date-times into text by pattern. A number first becomes a
 * Decimal, a sign and strings of digits, so that rounding works on decimal digits and not on
 * binary fractions. The pattern is cut into sections, the chosen one is measured into a
 * SectionShape, and render writes the digits into that shape. The choice depends on the value
 * after rounding to the first section's decimals. Dates take a separate path: one pass over the
 * pattern replaces runs of letters.
 */
#include "platform/data/displayformat.h"

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// An exact decimal: digits before and after the point, and the sign.
struct Decimal
{
    bool negative = false;
    QString whole;    // no leading zeros; empty for 0
    QString fraction; // as many digits as known

    bool isZero() const
    {
        for (QChar c : whole)
            if (c != u'0')
                return false;
        for (QChar c : fraction)
            if (c != u'0')
                return false;
        return true;
    }

    // Rounds half away from zero to `decimals` digits after the point.
    void round(int decimals)
    {
        // With too few digits there is nothing to round, only zeros to add: 1.5 at two decimals
        // becomes 1.50. Past this check fraction[decimals] is sure to exist.
        if (fraction.size() <= decimals) {
            fraction = fraction.leftJustified(decimals, u'0');
            return;
        }
        const bool up = fraction[decimals].digitValue() >= 5;
        fraction.truncate(decimals);
        if (!up)
            return;
        // Both parts are joined so a carry can cross the point. 9.995 at two decimals gives the
        // digits 999, each 9 turns to 0 and i ends at -1; the leading 1 makes 1000, which splits
        // into 10 and 00.
        QString digits = whole + fraction;
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // Also covers an empty digit string: 0.5 at no decimals has no digit to carry into, and
        // the added 1 becomes the whole part.
        if (i < 0)
            digits.prepend(u'1');
        whole = digits.left(digits.size() - decimals);
        fraction = digits.right(decimals);
    }
};

Decimal fromMoney(Money m)
{
    Decimal d;
    int64_t raw = m.raw();
    d.negative = raw < 0;
    // Negating in unsigned arithmetic is defined even for the smallest int64_t, whose positive
    // counterpart doesn't fit the signed type.
    const uint64_t a = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    const uint64_t w = a / uint64_t(Money::Scale);
    d.whole = w == 0 ? QString() : QString::number(w);
    // The remainder needs its leading zeros back: 50 must read 0050, or it would count as .50.
    d.fraction = QString::number(a % uint64_t(Money::Scale)).rightJustified(4, u'0');
    return d;
}

Decimal fromInteger(qlonglong v)
{
    Decimal d;
    d.negative = v < 0;
    const unsigned long long a = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    d.whole = a == 0 ? QString() : QString::number(a);
    return d;
}

Decimal fromDouble(double v)
{
    // Fifteen significant digits, as the classic formatting took them from a double.
    Decimal d;
    d.negative = std::signbit(v) && v != 0;
    // The digits and the exponent are taken apart by position. 1234.5 has exponent 3, so pointAt
    // is 4 and the whole part 1234. 0.0123 has exponent -2, so pointAt is -1 and one zero goes in
    // front of the digits.
    const QString e = QString::number(std::fabs(v), 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    digits.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    const int pointAt = exponent + 1; // digits before the point
    if (pointAt <= 0) {
        d.fraction = QString(-pointAt, u'0') + digits;
    } else if (pointAt >= digits.size()) {
        d.whole = digits + QString(pointAt - digits.size(), u'0');
    } else {
        d.whole = digits.left(pointAt);
        d.fraction = digits.mid(pointAt);
    }
    // Zero arrives as the single whole digit 0; dropping it keeps whole empty for 0.
    while (d.whole.startsWith(u'0'))
        d.whole.remove(0, 1);
    return d;
}

// Cuts at semicolons outside quotes. The quote marks stay in the text, because analyse must see
// them again to tell literals from placeholders. There is at least one section, even for an empty
// pattern.
QStringList splitSections(const QString &pattern)
{
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

struct SectionShape
{
    QString prefix;
    QString suffix;
    int minWhole = 0;   // '0' placeholders from the first '0' before the point
    int decimals = 0;   // placeholders after the point
    // Position of the last '0' after the point; decimals up to here print even when zero. "0.0#"
    // gives 1, "0.#0" gives 2.
    int minDecimals = 0;
    bool thousands = false;
    bool hasDigits = false;
};

// Literal text is held back until its place is known: before the first placeholder it is the
// prefix, after the last one the suffix, and between two placeholders it is dropped.
SectionShape analyse(const QString &section)
{
    SectionShape s;
    bool seenPoint = false;
    bool seenPlaceholder = false;
    int wholePlaceholders = 0;
    int firstZeroWhole = -1;
    int fractionIndex = 0;
    QString literal;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (!seenPlaceholder && !seenPoint)
                s.prefix = literal, literal.clear();
            seenPlaceholder = true;
            s.hasDigits = true;
            if (!seenPoint) {
                if (c == u'0' && firstZeroWhole < 0)
                    firstZeroWhole = wholePlaceholders;
                ++wholePlaceholders;
            } else {
                ++fractionIndex;
                if (c == u'0')
                    s.minDecimals = fractionIndex;
            }
            literal.clear();
            continue;
        }
        if (c == u'.') {
            if (!seenPoint) {
                if (!seenPlaceholder)
                    s.prefix = literal, literal.clear();
                seenPoint = true;
                seenPlaceholder = true;
                literal.clear();
            }
            continue; // further points are ignored
        }
        if (c == u',') {
            if (!seenPoint)
                s.thousands = true;
            continue;
        }
        literal += c;
    }
    if (!seenPlaceholder)
        s.prefix = literal;
    else
        s.suffix = literal;
    s.decimals = fractionIndex;
    // A '#' after the first '0' counts too: "#,##0" has four placeholders with the first zero at
    // index 3, so minWhole is 1, while "0##" gives 3.
    s.minWhole = firstZeroWhole < 0 ? 0 : wholePlaceholders - firstZeroWhole;
    return s;
}

// Takes the value by copy because rounding changes it. The sign comes from withMinus alone, not
// from value.negative.
QString render(Decimal value, const SectionShape &shape, bool withMinus)
{
    if (!shape.hasDigits)
        return shape.prefix;
    value.round(shape.decimals);
    QString fraction = value.fraction;
    while (fraction.size() > shape.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString whole = value.whole;
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    // Below 1 the whole part is empty here, so 0.5 prints as .50 under "#.00" and as 0.50 under
    // "0.00".
    if (whole.size() < shape.minWhole)
        whole = QString(shape.minWhole - whole.size(), u'0') + whole;
    if (shape.thousands && whole.size() > 3) {
        QString grouped;
        const qsizetype n = whole.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A comma goes where a multiple of three digits is left: in 1234567 before index 1,
            // with six left, and before index 4, with three.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += u',';
            grouped += whole[i];
        }
        whole = grouped;
    }
    QString out;
    if (withMinus)
        out += u'-';
    out += shape.prefix + whole;
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    out += shape.suffix;
    return out;
}

QString format(const QString &pattern, const Decimal &value, const QString &plain)
{
    if (pattern.isEmpty())
        return plain;
    const QStringList sections = splitSections(pattern);
    const SectionShape first = analyse(sections.first());
    // The zero test uses a rounded copy, so -0.004 under "0.00" counts as zero. The unrounded
    // value goes on to render, since the chosen section may have other decimals.
    Decimal rounded = value;
    rounded.round(first.decimals);
    if (rounded.isZero()) {
        // An empty third section counts as absent; to print nothing for zero it must hold an empty
        // pair of quotes.
        if (sections.size() >= 3 && !sections[2].isEmpty())
            return render(value, analyse(sections[2]), false);
        Decimal zero = value;
        zero.negative = false;
        return render(zero, first, false);
    }
    // This section brings its own sign marks: -5 under "0.00;(0.00)" prints (5.00).
    if (value.negative && sections.size() >= 2 && !sections[1].isEmpty())
        return render(value, analyse(sections[1]), false);
    return render(value, first, value.negative);
}

QString plainText(const Decimal &d)
{
    QString fraction = d.fraction;
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString s = d.whole.isEmpty() ? u"0"_s : d.whole;
    if (!fraction.isEmpty())
        s += u'.' + fraction;
    if (d.negative && !d.isZero())
        s.prepend(u'-');
    return s;
}

} // namespace

QString formatFloat(const QString &pattern, Money value)
{
    const Decimal d = fromMoney(value);
    return format(pattern, d, plainText(d));
}

QString formatFloat(const QString &pattern, double value)
{
    // Infinity and NaN have no digits and exponent for fromDouble to take apart.
    if (!std::isfinite(value))
        return QString::number(value);
    const Decimal d = fromDouble(value);
    return format(pattern, d, QString::number(value, 'g', 15));
}

QString formatFloat(const QString &pattern, qlonglong value)
{
    const Decimal d = fromInteger(value);
    return format(pattern, d, QString::number(value));
}

// Letters match in either case, hours run from 0 to 23, and an invalid value gives an empty
// string. Each branch must move i forward, or the loop would not end.
QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    const qsizetype n = pattern.size();
    // Set by an hour and read by the m branch, so "hh:mm" gives minutes and "yyyy-mm" a month.
    bool afterHour = false;
    auto count = [&](qsizetype i, QChar c) {
        qsizetype j = i;
        while (j < n && pattern[j].toLower() == c)
            ++j;
        return int(j - i);
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            // An unclosed quote copies the rest of the pattern. Quoted text leaves afterHour
            // alone, so an m behind it can still be minutes.
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (lc == u'y') {
            const int k = count(i, u'y');
            out += k <= 2 ? QString::number(date.year() % 100).rightJustified(2, u'0') : QString::number(date.year());
            i += k;
            afterHour = false;
        } else if (lc == u'm') {
            const int k = count(i, u'm');
            if (afterHour && k <= 2)
                out += k == 2 ? QString::number(time.minute()).rightJustified(2, u'0') : QString::number(time.minute());
            else
                out += k >= 2 ? QString::number(date.month()).rightJustified(2, u'0') : QString::number(date.month());
            i += k;
            afterHour = false;
        } else if (lc == u'd') {
            const int k = count(i, u'd');
            out += k >= 2 ? QString::number(date.day()).rightJustified(2, u'0') : QString::number(date.day());
            i += k;
            afterHour = false;
        } else if (lc == u'h') {
            const int k = count(i, u'h');
            out += k >= 2 ? QString::number(time.hour()).rightJustified(2, u'0') : QString::number(time.hour());
            i += k;
            afterHour = true;
        } else if (lc == u'n') {
            const int k = count(i, u'n');
            out += k >= 2 ? QString::number(time.minute()).rightJustified(2, u'0') : QString::number(time.minute());
            i += k;
            afterHour = false;
        } else if (lc == u's') {
            const int k = count(i, u's');
            out += k >= 2 ? QString::number(time.second()).rightJustified(2, u'0') : QString::number(time.second());
            i += k;
            afterHour = false;
        } else if (lc == u'z') {
            const int k = count(i, u'z');
            out += k >= 3 ? QString::number(time.msec()).rightJustified(3, u'0') : QString::number(time.msec());
            i += k;
        } else if (c == u'/') {
            // "yyyy/mm/dd" therefore prints 2024-03-05; a quoted slash is copied as it is.
            out += u'-';
            ++i;
        } else {
            // A colon or space keeps the link between hour and minutes; another literal here
            // breaks it, and the next m is a month.
            if (c != u':' && c != u' ')
                afterHour = false;
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace tapbill
