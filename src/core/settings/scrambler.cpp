/*
 * Text goes to GBK bytes, through one XOR routine, and optionally on to hex; reading back runs the
 * same steps in reverse.
 */
#include "core/settings/scrambler.h"

#include "platform/text/gbk.h"

namespace tapbill {

QByteArray ScrambleFixed(const QByteArray &text, int mode, int key)
{
    if ((mode != 0 && mode != 1) || text.isEmpty())
        return {};
    QByteArray out(text.size(), Qt::Uninitialized);
    const auto k = static_cast<uchar>(key & 0xFF);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Positions wrap after 255. With key 0xA7, a first byte 0x41 gives 0x41 ^ 0x01 ^ 0xA7 =
        // 0xE7, and the same XOR restores 0x41.
        const auto pos = static_cast<uchar>((i + 1) & 0xFF);
        out[i] = char(static_cast<uchar>(text.at(i)) ^ pos ^ k);
    }
    return out;
}

QByteArray scrambleText(const QString &text, int key)
{
    return ScrambleFixed(toGbk(text), 0, key);
}

QString unscrambleText(const QByteArray &scrambled, int key)
{
    return fromGbk(ScrambleFixed(scrambled, 1, key));
}

QString scrambleToHex(const QString &text, int key)
{
    return QString::fromLatin1(scrambleText(text, key).toHex()).toUpper();
}

QString unscrambleFromHex(const QString &hex, int key, bool *ok)
{
    const QString t = hex.trimmed();
    bool valid = t.size() % 2 == 0;
    // The check comes first because fromHex() skips invalid characters instead of failing. Empty
    // input counts as valid.
    for (const QChar c : t) {
        if (!valid)
            break;
        valid = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }
    if (ok)
        *ok = valid;
    if (!valid)
        return {};
    return unscrambleText(QByteArray::fromHex(t.toLatin1()), key);
}

} // namespace tapbill
