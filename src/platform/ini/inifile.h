#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tapbill {

// One change for IniFile::apply(): a value to write, or no value to delete the key.
struct IniChange
{
    QByteArray section;
    QByteArray key;
    std::optional<QByteArray> value;
};

// A Windows-style INI file (such as System.ini), read and written key by key with the semantics the
// office's workstations have always had:
// - sections and keys are matched without regard to case (ASCII letters; the second byte of a Chinese
//   character is never folded);
// - values are trimmed of blanks and tabs, and one pair of matching quotes around a value is dropped;
// - a missing file, section or key reads as the default;
// - text in the file is GBK; the byte functions give the raw bytes (scrambled keys and values);
// - every write goes to the file at once, keeping the order of sections, keys, comments (lines
//   starting with ";") and blank lines. The new file is written aside and renamed over the old one, so
//   a crash never leaves half a file. A write that cannot be done returns false and changes nothing:
//   a file or folder that cannot be written, a file marked read-only (no write permission bit at all,
//   honoured even for root), or a key or value that could not be read back as written (CR, LF or NUL
//   anywhere; "=" in a key; a key or section that would read as something else).
// Several handles on one file may exist: reading notices when the file changed on disk and re-reads
// it, and a write starts from what is on disk.
class IniFile
{
public:
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString path() const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // A whole decimal number (or 0x hex) as the value; anything else, or no value, gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    // readInteger() != 0; missing or not a number gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const; // "1"/"0"
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

    // Byte-level access for scrambled keys and values (the scrambler works on GBK bytes).
    QByteArray readBytes(const QByteArray &section, const QByteArray &key, const QByteArray &defaultValue = {}) const;
    bool writeBytes(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    // True when the key exists (even with an empty value).
    bool keyExists(const QByteArray &section, const QByteArray &key) const;

    bool sectionExists(const QString &section) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

    // Several writes and deletions in one rewrite of the file: all of them or none.
    bool apply(const QList<IniChange> &changes);

    void reload(); // re-read the file (another handle may have written it)

    // Whether `value` would read back exactly as written (no CR, LF or NUL; no blank or tab at either
    // end; not wrapped in a pair of matching quotes). Writes refuse only control bytes; callers that
    // need the exact bytes back (scrambled values) check this first.
    static bool readsBackUnchanged(const QByteArray &value);
    // Whether a key name can be written: not empty, no CR, LF, NUL or "=", no blank or tab at either
    // end, not starting with "[" or ";".
    static bool isValidKey(const QByteArray &key);
    // Whether a section name can be written: not empty, no CR, LF, NUL or "]", no blank or tab at
    // either end.
    static bool isValidSection(const QByteArray &section);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace tapbill
