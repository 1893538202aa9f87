#pragma once

#include <QByteArray>
#include <QString>

namespace tapbill {

// The keys of the scrambler, fixed for every workstation and for the database: data scrambled with
// one key reads back only with the same key. Each has bit 7 set, so scrambled ASCII (up to 127 bytes)
// never holds NUL, CR, LF, a blank, a quote or "=" and can stand in System.ini as key and value.
// (Subsystems that scramble something of their own choose a key of their own with bit 7 set.)
inline constexpr int SettingsScrambleKey = 0xA7; // the Database section of System.ini
inline constexpr int PasswordScrambleKey = 0xD3; // operator passwords (mmk.pw)

// The position-XOR scrambler on GBK bytes: byte i (counted from 1) becomes byte XOR i XOR key, low 8
// bits kept, so the output is as long as the input and applying it twice gives the input back.
// mode 0 scrambles, 1 unscrambles (the same operation); any other mode, or empty bytes, give empty
// bytes.
QByteArray ScrambleFixed(const QByteArray &text, int mode, int key);

// The scrambled GBK bytes of a text, and back.
QByteArray scrambleText(const QString &text, int key);
QString unscrambleText(const QByteArray &scrambled, int key);

// Scrambled bytes kept in the database, which holds UTF-8 text: upper-case hex, two digits per byte.
QString scrambleToHex(const QString &text, int key);
// The text back from its hex form; `ok` is false (and the result empty) when `hex` is not hex.
QString unscrambleFromHex(const QString &hex, int key, bool *ok = nullptr);

// An operator password as stored in mmk.pw, and back.
inline QString scramblePassword(const QString &password)
{
    return scrambleToHex(password, PasswordScrambleKey);
}
inline QString unscramblePassword(const QString &stored, bool *ok = nullptr)
{
    return unscrambleFromHex(stored, PasswordScrambleKey, ok);
}

// A typed password as mmk.pw holds it: trimmed, then scrambled with the password key; an empty (or
// all-blank) password is stored empty.
inline QString StoredPassword(const QString &typed)
{
    const QString password = typed.trimmed();
    return password.isEmpty() ? QString() : scramblePassword(password);
}

// Whether a typed password is the one stored (both trimmed; the stored hex read without regard to
// case). The login and the password dialog judge passwords alike.
inline bool PasswordMatches(const QString &stored, const QString &typed)
{
    return stored.trimmed().compare(StoredPassword(typed), Qt::CaseInsensitive) == 0;
}

} // namespace tapbill
