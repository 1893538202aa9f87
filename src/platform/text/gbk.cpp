/*
 * Converts between QString and GBK bytes and measures or cuts text by its size in GBK. Two kinds
 * of walk do the cutting: forEachCodePoint() goes over Unicode text and reports the bytes each
 * character will need, while gbkBoundary() and decodeGbkField() go over bytes and pair them up
 * themselves. Both start from the front, since a byte seen alone does not tell whether it is a
 * character or the second half of one. The padding functions build on gbkLeft() and toGbk().
 */
#include "platform/text/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tapbill {

namespace {

// ICU's error flag sticks to a converter even after resetState(), so every call takes fresh ones
// (cheap: well under a microsecond each).
QStringEncoder gbkEncoder()
{
    return QStringEncoder("GBK", QStringConverter::Flag::Stateless);
}

QStringDecoder gbkDecoder()
{
    return QStringDecoder("GBK", QStringConverter::Flag::Stateless);
}

constexpr bool isLeadByte(uchar b)
{
    return b >= 0x81 && b <= 0xFE;
}

// The range overlaps ASCII: 0x41 is "A" on its own but may also be the second half of a character.
constexpr bool isTrailByte(uchar b)
{
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Bytes one code point takes in GBK: ASCII one, everything else through the code page (the euro sign
// is a single byte in code page 936; a character GBK lacks becomes one "?").
qsizetype codePointLength(char32_t cp)
{
    // Spares ASCII text the cost of a new converter for each character.
    if (cp < 0x80)
        return 1;
    const char32_t one[1] = {cp};
    auto enc = gbkEncoder();
    const QByteArray bytes = enc.encode(QString::fromUcs4(one, 1));
    return bytes.size();
}

// Calls f(index, length, bytes) for every code point of `text`, stopping when f returns false.
template<typename F>
void forEachCodePoint(const QString &text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        char32_t cp = c.unicode();
        qsizetype len = 1;
        // Characters beyond U+FFFF take two QChars and must be measured and cut as one; an
        // unpaired surrogate is passed on alone with length 1.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text.at(i + 1));
            len = 2;
        }
        if (!f(i, len, codePointLength(cp)))
            return;
        i += len;
    }
}

} // namespace

QByteArray toGbk(const QString &text)
{
    if (text.isEmpty())
        return {};
    auto enc = gbkEncoder();
    return enc.encode(text);
}

QString fromGbk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    auto dec = gbkDecoder();
    return dec.decode(bytes);
}

bool isGbkEncodable(const QString &text)
{
    if (text.isEmpty())
        return true;
    auto enc = gbkEncoder();
    // hasError() reports on this encoding run, so the text has to be encoded even though the bytes
    // are not used.
    const QByteArray out = enc.encode(text);
    Q_UNUSED(out);
    return !enc.hasError();
}

qsizetype gbkLength(const QString &text)
{
    qsizetype total = 0;
    forEachCodePoint(text, [&](qsizetype, qsizetype, qsizetype bytes) {
        total += bytes;
        return true;
    });
    return total;
}

GbkField decodeGbkField(const QByteArray &field)
{
    GbkField result;
    const qsizetype n = field.size();
    qsizetype end = n;
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<uchar>(field.at(i));
        // Tested before the pair check below, which may then read the byte after a lead byte. For
        // D6 D0 D6 the walk ends at 2: one character is decoded and the last byte is reported as
        // cut.
        if (isLeadByte(b) && i + 1 == n) {
            result.cutCharacter = true;
            end = i;
            break;
        }
        i += (isLeadByte(b) && isTrailByte(static_cast<uchar>(field.at(i + 1)))) ? 2 : 1;
    }
    // A field of just one lead byte leaves nothing to decode: the text stays empty and only
    // cutCharacter is set.
    if (end > 0) {
        auto dec = gbkDecoder();
        result.text = dec.decode(QByteArrayView(field.constData(), end));
        result.invalidBytes = dec.hasError() || result.text.contains(QChar::ReplacementCharacter);
    }
    return result;
}

QString gbkLeft(const QString &text, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return {};
    qsizetype used = 0;
    // Stays at the full length when everything fits. It counts QChars while `used` counts bytes:
    // two Chinese characters with a limit of 3 stop at the second, as 2 + 2 > 3, and the cut is 1.
    qsizetype cut = text.size();
    forEachCodePoint(text, [&](qsizetype index, qsizetype, qsizetype bytes) {
        if (used + bytes > maxBytes) {
            cut = index;
            return false;
        }
        used += bytes;
        return true;
    });
    return text.left(cut);
}

qsizetype gbkBoundary(const QByteArray &bytes, qsizetype maxBytes)
{
    const qsizetype limit = qMin(maxBytes, bytes.size());
    if (limit <= 0)
        return 0;
    qsizetype i = 0;
    while (i < limit) {
        const auto b = static_cast<uchar>(bytes.at(i));
        // Looks at the whole array, not just up to the limit, so that a pair lying across the
        // limit is recognised: D6 D0 with a limit of 1 gives 0. A lead byte without a valid second
        // byte counts as one.
        const bool pair = isLeadByte(b) && i + 1 < bytes.size() && isTrailByte(static_cast<uchar>(bytes.at(i + 1)));
        const qsizetype step = pair ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

QByteArray gbkCut(const QByteArray &bytes, qsizetype maxBytes)
{
    return bytes.left(gbkBoundary(bytes, maxBytes));
}

QByteArray gbkPadRight(const QString &text, qsizetype width, char fill)
{
    if (width <= 0)
        return {};
    QByteArray out = toGbk(gbkLeft(text, width));
    // gbkLeft() has kept the text within the width, so the fill count is not negative. Three
    // Chinese characters in a width of 5 become two characters, 4 bytes, and one fill byte.
    return out + QByteArray(width - out.size(), fill);
}

QByteArray gbkPadLeft(const QString &text, qsizetype width, char fill)
{
    if (width <= 0)
        return {};
    const QByteArray out = toGbk(gbkLeft(text, width));
    // With "12", a width of 5 and fill "0" the result is "00012".
    return QByteArray(width - out.size(), fill) + out;
}

} // namespace tapbill
