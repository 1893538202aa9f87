#pragma once

#include <QByteArray>
#include <QString>

namespace tapbill {

// GBK (the Chinese Windows code page 936, a superset of GB2312) at the edges of the program: files that
// other systems read or write, and rules that count GB2312 bytes. Inside, text is always QString.

// The GBK bytes of a text. A character GBK cannot hold becomes "?" (use isGbkEncodable() first where
// that matters).
QByteArray toGbk(const QString &text);
// The text of GBK bytes. Bytes that are no GBK character become U+FFFD; a lone lead byte at the end is
// dropped (use decodeGbkField() where a cut field must be noticed).
QString fromGbk(const QByteArray &bytes);
bool isGbkEncodable(const QString &text);

// Bytes the text takes in GBK: one per ASCII character, two per Chinese character.
qsizetype gbkLength(const QString &text);

// A fixed-width field of a GBK file, decoded on its own (no state carried over from the field before).
struct GbkField
{
    QString text;
    // The field ended with the first byte of a two-byte character: the writer cut the character in
    // half. `text` holds what came before that byte.
    bool cutCharacter = false;
    // Bytes in the middle that are no GBK character (shown as U+FFFD in `text`).
    bool invalidBytes = false;

    bool isClean() const { return !cutCharacter && !invalidBytes; }
};
GbkField decodeGbkField(const QByteArray &field);

// The longest start of `text` that fits in `maxBytes` GBK bytes without splitting a character.
QString gbkLeft(const QString &text, qsizetype maxBytes);
// The length of the longest start of GBK `bytes` of at most `maxBytes` that ends on a character
// boundary (a two-byte character is never split).
qsizetype gbkBoundary(const QByteArray &bytes, qsizetype maxBytes);
// `bytes` cut to at most `maxBytes` on a character boundary.
QByteArray gbkCut(const QByteArray &bytes, qsizetype maxBytes);

// Exactly `width` GBK bytes: the text cut on a character boundary, then filled with `fill` on the
// right (left-aligned) or on the left (right-aligned). A character that would not fit whole is
// replaced by fill bytes, never split.
QByteArray gbkPadRight(const QString &text, qsizetype width, char fill = ' ');
QByteArray gbkPadLeft(const QString &text, qsizetype width, char fill = ' ');

} // namespace tapbill
