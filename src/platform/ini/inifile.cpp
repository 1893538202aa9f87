/*
 * Holds an INI file as a list of raw lines with parsed parts beside them, so that an edit replaces
 * single lines and the others go back to disk byte for byte apart from their line ends. Reads
 * first call refresh(), which parses the file again when its stat data differ from the remembered
 * ones, and then look names up in folded form. Writes pass through modify(), which reloads, edits
 * a copy of the document, saves it and only then adopts the copy. String methods convert to the
 * file's encoding before they reach the byte-level code, so matching works on bytes throughout.
 */
#include "platform/ini/inifile.h"

#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace tapbill {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    // Blanks as the Windows profile functions skip them (0x1A is the old end-of-file mark).
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

// Narrows the view from both ends and copies what is left. Input made of blanks alone gives an
// empty array, because the second loop stops where the first one ended.
QByteArray trimmed(QByteArrayView v)
{
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && isBlank(v.at(b)))
        ++b;
    while (e > b && isBlank(v.at(e - 1)))
        --e;
    return v.sliced(b, e - b).toByteArray();
}

// The range of first bytes of two-byte GBK characters; 0x80 and 0xFF start none.
bool isLeadByte(uchar b)
{
    return b >= 0x81 && b <= 0xFE;
}

// Case folding of names: ASCII letters only, and never the second byte of a two-byte character
// (its value may lie in the letter range).
QByteArray folded(const QByteArray &name)
{
    // A pair such as 0xC4 0x41 is stepped over whole: 0x41 alone would be "A", and folding it
    // would turn the pair into another character. A lead byte at the very end has no partner and
    // is copied as it is.
    QByteArray out = name;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<uchar>(out.at(i));
        if (isLeadByte(c) && i + 1 < n) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            out[i] = char(c + ('a' - 'A'));
    }
    return out;
}

// These bytes would break the line structure: a written LF would split one entry into two lines at
// the next parse. The length-aware contains() also finds a NUL in the middle.
bool hasControlBytes(const QByteArray &v)
{
    return v.contains('\r') || v.contains('\n') || v.contains('\0');
}

// One line of the file. Only `raw` is written back; the other members are derived from it by
// parseLine(), so a line is changed by parsing a new one, not by setting a member.
struct Line
{
    enum Kind { Blank, Comment, Section, Key, Other };
    QByteArray raw;
    Kind kind = Other;
    QByteArray name;   // section or key name, trimmed
    QByteArray folded; // name for matching
    QByteArray value;  // key value, trimmed (quotes still on)
};

// Classifies by the first character that is not blank, in a fixed order: ";" and "[" are tested
// before "=", so ";a=1" is a comment and not a key. The untrimmed text stays in `raw`.
Line parseLine(const QByteArray &raw)
{
    Line l;
    l.raw = raw;
    const QByteArray t = trimmed(raw);
    if (t.isEmpty()) {
        l.kind = Line::Blank;
        return l;
    }
    if (t.startsWith(';')) {
        l.kind = Line::Comment;
        return l;
    }
    if (t.startsWith('[')) {
        // The last "]" closes the name: a byte 0x5D may also be the second half of a Chinese character.
        const qsizetype close = t.lastIndexOf(']');
        // The opening bracket is at index 0, so a closing one lies at 1 or later; "[]" gives an
        // empty name. Without a closing bracket the line falls through, and "[a=b" becomes a key
        // named "[a".
        if (close > 0) {
            l.kind = Line::Section;
            l.name = trimmed(QByteArrayView(t).sliced(1, close - 1));
            l.folded = folded(l.name);
            return l;
        }
    }
    // The first "=" divides name and value, so "a=b=c" is key "a" with value "b=c". This is also
    // why a key name may not contain "=".
    const qsizetype eq = t.indexOf('=');
    if (eq < 0) {
        l.kind = Line::Other;
        return l;
    }
    l.kind = Line::Key;
    l.name = trimmed(QByteArrayView(t).first(eq));
    l.folded = folded(l.name);
    l.value = trimmed(QByteArrayView(t).sliced(eq + 1));
    return l;
}

// What the profile functions hand out: the trimmed value without one pair of matching quotes.
QByteArray unquoted(const QByteArray &value)
{
    // The length test keeps a lone quote from serving as both its own opening and closing mark.
    // Only the outer pair goes: ""x"" becomes "x" with one pair left, and two quotes alone become
    // an empty value.
    if (value.size() >= 2) {
        const char q = value.front();
        if ((q == '"' || q == '\'') && value.back() == q)
            return value.sliced(1, value.size() - 2);
    }
    return value;
}

// The parsed file and the edits on it. It is a plain value type, so modify() can work on a copy
// and drop it on failure.
struct Document
{
    QList<Line> lines;
    QByteArray newline = "\r\n";
    bool utf8 = false; // the file began with a UTF-8 byte-order mark; text is then UTF-8

    static Document parse(const QByteArray &content)
    {
        Document doc;
        QByteArray body = content;
        if (body.startsWith(kUtf8Bom)) {
            doc.utf8 = true;
            body.remove(0, kUtf8Bom.size());
        }
        // The first line break decides the style for the whole document, and serialize() uses it
        // for each line. A file without a break keeps the CRLF default.
        const qsizetype firstLf = body.indexOf('\n');
        if (firstLf >= 0)
            doc.newline = (firstLf > 0 && body.at(firstLf - 1) == '\r') ? QByteArray("\r\n") : QByteArray("\n");
        // Splitting an empty array would give one empty part, and an empty file would then gain a
        // blank line when written.
        if (body.isEmpty())
            return doc;
        QList<QByteArray> parts = body.split('\n');
        if (parts.size() > 1 && parts.last().isEmpty())
            parts.removeLast(); // the final line break ends the last line, it starts no new one
        doc.lines.reserve(parts.size());
        for (QByteArray &p : parts) {
            if (p.endsWith('\r'))
                p.chop(1);
            doc.lines.append(parseLine(p));
        }
        return doc;
    }

    // Ends each line with the chosen break, the last one too, so a file with mixed breaks or no
    // final break comes out uniform. modify() compares two serialized forms, so such a difference
    // alone causes no write.
    QByteArray serialize() const
    {
        QByteArray out;
        if (utf8)
            out += kUtf8Bom;
        for (const Line &l : lines) {
            out += l.raw;
            out += newline;
        }
        return out;
    }

    // [header, end) of the first section of that name, header being the index of its "[...]" line.
    bool sectionRange(const QByteArray &foldedName, qsizetype *header, qsizetype *end) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Section && lines[i].folded == foldedName) {
                // The section runs to the next header or the end of the file. With [A] at 0, x=1
                // at 1 and [B] at 2, section A gives header 0 and end 2. Both outputs stay
                // untouched when nothing matches.
                qsizetype j = i + 1;
                while (j < lines.size() && lines[j].kind != Line::Section)
                    ++j;
                *header = i;
                *end = j;
                return true;
            }
        }
        return false;
    }

    // Returns the line index of the first matching key in the first matching section, or -1. Later
    // duplicates are never seen by reads, and a repeated section header does not extend the
    // search.
    qsizetype findKey(const QByteArray &foldedSection, const QByteArray &foldedKey) const
    {
        qsizetype h = 0, e = 0;
        if (!sectionRange(foldedSection, &h, &e))
            return -1;
        for (qsizetype i = h + 1; i < e; ++i)
            if (lines[i].kind == Line::Key && lines[i].folded == foldedKey)
                return i;
        return -1;
    }

    // Changes the first matching key, the same one findKey() reports, or adds what is lacking.
    // Callers pass names already trimmed and checked, since the new lines are built by plain
    // concatenation.
    void setValue(const QByteArray &section, const QByteArray &key, const QByteArray &value)
    {
        const QByteArray fs = folded(section);
        const QByteArray fk = folded(key);
        qsizetype h = 0, e = 0;
        if (!sectionRange(fs, &h, &e)) {
            // A new section goes to the end, set off by one blank line unless the file is empty or
            // already ends with one.
            if (!lines.isEmpty() && lines.last().kind != Line::Blank)
                lines.append(parseLine(QByteArray()));
            lines.append(parseLine('[' + section + ']'));
            lines.append(parseLine(key + '=' + value));
            return;
        }
        // Starting at the header makes the insertion point right for a section without keys. With
        // the header at 0, keys at 1 and 2 and a blank line at 3, the new key is inserted at 3, so
        // the blank line still separates the sections.
        qsizetype lastKey = h;
        for (qsizetype i = h + 1; i < e; ++i) {
            if (lines[i].kind != Line::Key)
                continue;
            if (lines[i].folded == fk) {
                // Keep the spelling the file already has for the key.
                lines[i] = parseLine(lines[i].name + '=' + value);
                return;
            }
            lastKey = i;
        }
        lines.insert(lastKey + 1, parseLine(key + '=' + value));
    }

    // Removes every duplicate of the key within the first section of that name; otherwise a hidden
    // second entry would become the one that reads find.
    bool removeKey(const QByteArray &section, const QByteArray &key)
    {
        const QByteArray fk = folded(key);
        qsizetype h = 0, e = 0;
        if (!sectionRange(folded(section), &h, &e))
            return false;
        bool removed = false;
        // Going backwards keeps the indexes still to be visited valid after a removal.
        for (qsizetype i = e - 1; i > h; --i) {
            if (lines[i].kind == Line::Key && lines[i].folded == fk) {
                lines.removeAt(i);
                removed = true;
            }
        }
        return removed;
    }

    bool removeSection(const QByteArray &section)
    {
        const QByteArray fs = folded(section);
        bool removed = false;
        qsizetype h = 0, e = 0;
        // Repeats until no section of that name is left. Each pass removes at least the header
        // line, so the loop ends.
        while (sectionRange(fs, &h, &e)) {
            // Comments right above the next section's header describe that section: they stay.
            if (e < lines.size()) {
                while (e - 1 > h && lines[e - 1].kind == Line::Comment)
                    --e;
            }
            lines.remove(h, e - h);
            removed = true;
        }
        return removed;
    }
};

// What identifies one state of the file on disk; a rename or a rewrite changes it.
struct Signature
{
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;

    bool operator==(const Signature &) const = default;
};

// Fills the optional outputs only when stat() succeeds, so callers set them beforehand. A path
// that cannot be examined, for whatever reason, counts as not existing.
Signature signatureOf(const QString &path, bool *readOnly = nullptr, bool *isDir = nullptr)
{
    Signature s;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = st.st_ino;
    if (isDir)
        *isDir = S_ISDIR(st.st_mode);
    if (readOnly) {
        // A file without any write permission is read-only, as a file with the read-only attribute is
        // on Windows, whoever runs the program (root included).
        *readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0;
    }
    return s;
}

// Accepts decimal, "0x1F" and "$1F" (both 31). Parsing in 64 bits first lets the range check
// reject what an int cannot hold: "0xFFFFFFFF" is 4294967295 and fails rather than becoming -1.
// `out` is written only on success.
bool parseInteger(const QString &text, int *out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    qlonglong v;
    if (t.size() > 2 && t.at(0) == u'0' && (t.at(1) == u'x' || t.at(1) == u'X'))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (t.size() > 1 && t.at(0) == u'$')
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *out = int(v);
    return true;
}

} // namespace

// The state behind one handle: the parsed document and the signature of the file it came from. The
// two are updated together, since refresh() trusts `doc` as long as `sig` matches.
class IniFile::Private
{
public:
    QString path;
    Document doc;
    Signature sig;
    bool loaded = false;

    // Re-reads the file when it changed on disk since it was last read or written.
    void refresh()
    {
        const Signature now = signatureOf(path);
        if (loaded && now == sig)
            return;
        loadFromDisk(nullptr);
    }

    // Reads the file. A missing file is an empty document. Returns false (leaving `ok` false) when the
    // file exists but cannot be read, so a write never replaces contents it could not see.
    bool loadFromDisk(bool *ok)
    {
        bool isDir = false;
        // The signature is taken before the contents are read. If the file changes in between, the
        // stored signature is the older one and the next refresh() reads again.
        sig = signatureOf(path, nullptr, &isDir);
        loaded = true;
        if (!sig.exists) {
            doc = Document();
            if (ok)
                *ok = true;
            return true;
        }
        QFile f(path);
        if (isDir || !f.open(QIODevice::ReadOnly)) {
            doc = Document();
            if (ok)
                *ok = false;
            return false;
        }
        doc = Document::parse(f.readAll());
        if (ok)
            *ok = true;
        return true;
    }

    // The byte-order mark found at the last load chooses the encoding, so these three are
    // meaningful only after a load or refresh().
    QByteArray encode(const QString &text) const { return doc.utf8 ? text.toUtf8() : toGbk(text); }
    QString decode(const QByteArray &bytes) const { return doc.utf8 ? QString::fromUtf8(bytes) : fromGbk(bytes); }
    bool encodable(const QString &text) const { return doc.utf8 || isGbkEncodable(text); }

    // Applies `edit` to what is on disk now and writes the result aside, then renames it over the file.
    // Nothing changes unless everything succeeds.
    template<typename Edit>
    bool modify(Edit edit)
    {
        // Starts from the disk and not from the cached document, so that changes made through
        // another handle are kept.
        bool readable = false;
        loadFromDisk(&readable);
        if (!readable)
            return false;
        bool readOnly = false;
        bool isDir = false;
        const Signature before = signatureOf(path, &readOnly, &isDir);
        if (before.exists && (readOnly || isDir))
            return false;
        // The edit works on a copy; on any later failure `doc` still holds what was read from
        // disk.
        Document changed = doc;
        if (!edit(changed))
            return false;
        const QByteArray content = changed.serialize();
        // An edit without effect succeeds without touching the file. A missing file does not take
        // this shortcut and is created.
        if (content == doc.serialize() && before.exists)
            return true;
        QSaveFile out(path);
        // A program folder the operator may not write to, holding a System.ini he may write: write the
        // file in place rather than fail.
        out.setDirectWriteFallback(true);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        // A short write or a failed commit counts as failure. QSaveFile puts the new contents in
        // place only in commit().
        if (out.write(content) != content.size() || !out.commit())
            return false;
        doc = std::move(changed);
        // Remembering the signature of the file just written spares the next read from parsing it
        // again.
        sig = signatureOf(path);
        return true;
    }
};

IniFile::IniFile(const QString &path)
    : d(std::make_unique<Private>())
{
    d->path = path;
}

// Defined here, where Private is a complete type, as the unique_ptr needs for deleting it.
IniFile::~IniFile() = default;

QString IniFile::path() const
{
    return d->path;
}

// Tests the trimmed name, because apply() writes it trimmed, but looks for control bytes in the
// untrimmed one: a trailing CR would otherwise be trimmed away unnoticed.
bool IniFile::isValidKey(const QByteArray &key)
{
    const QByteArray k = trimmed(key);
    return !k.isEmpty() && !hasControlBytes(key) && !k.contains('=') && !k.startsWith('[') && !k.startsWith(';');
}

bool IniFile::isValidSection(const QByteArray &section)
{
    const QByteArray s = trimmed(section);
    return !s.isEmpty() && !hasControlBytes(section);
}

// Runs the value through the same trimming and unquoting a read applies and compares. A value
// wrapped in quotes fails, one with a single leading quote passes.
bool IniFile::readsBackUnchanged(const QByteArray &value)
{
    return !hasControlBytes(value) && trimmed(value) == value && unquoted(value) == value;
}

QByteArray IniFile::readBytes(const QByteArray &section, const QByteArray &key, const QByteArray &defaultValue) const
{
    d->refresh();
    const qsizetype i = d->doc.findKey(folded(trimmed(section)), folded(trimmed(key)));
    if (i < 0)
        return defaultValue;
    return unquoted(d->doc.lines[i].value);
}

bool IniFile::keyExists(const QByteArray &section, const QByteArray &key) const
{
    d->refresh();
    return d->doc.findKey(folded(trimmed(section)), folded(trimmed(key))) >= 0;
}

bool IniFile::writeBytes(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    return apply({IniChange{section, key, value}});
}

// Checks all changes before the file is touched, so one bad entry rejects the whole list. The
// changes then apply in order to one document, and for a repeated key the last one wins.
bool IniFile::apply(const QList<IniChange> &changes)
{
    for (const IniChange &c : changes) {
        if (!isValidSection(c.section) || !isValidKey(c.key))
            return false;
        if (c.value && hasControlBytes(*c.value))
            return false;
    }
    return d->modify([&](Document &doc) {
        for (const IniChange &c : changes) {
            if (c.value)
                doc.setValue(trimmed(c.section), trimmed(c.key), *c.value);
            else
                doc.removeKey(trimmed(c.section), trimmed(c.key));
        }
        return true;
    });
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    d->refresh();
    const qsizetype i = d->doc.findKey(folded(trimmed(d->encode(section))), folded(trimmed(d->encode(key))));
    if (i < 0)
        return defaultValue;
    return d->decode(unquoted(d->doc.lines[i].value));
}

// An absent key reads as an empty string, which parseInteger() rejects, so absent and malformed
// values both end in the default.
int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    int v = 0;
    return parseInteger(readString(section, key), &v) ? v : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Refreshing first matters because the encoding depends on the file: text outside GBK is
    // accepted only when the file carries the UTF-8 mark. Text that cannot be encoded is refused
    // rather than written altered.
    d->refresh();
    if (!d->encodable(section) || !d->encodable(key) || !d->encodable(value))
        return false;
    return apply({IniChange{d->encode(section), d->encode(key), d->encode(value)}});
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &section) const
{
    d->refresh();
    qsizetype h = 0, e = 0;
    return d->doc.sectionRange(folded(trimmed(d->encode(section))), &h, &e);
}

// Names come in file order, each once in its first spelling; "[Net]" and a later "[NET]" give only
// "Net".
QStringList IniFile::sectionNames() const
{
    d->refresh();
    QStringList names;
    QList<QByteArray> seen;
    for (const Line &l : std::as_const(d->doc.lines)) {
        if (l.kind != Line::Section || seen.contains(l.folded))
            continue;
        seen.append(l.folded);
        names.append(d->decode(l.name));
    }
    return names;
}

// Looks only into the first section of that name, as reads do, so each name listed can be read
// back.
QStringList IniFile::keyNames(const QString &section) const
{
    d->refresh();
    QStringList names;
    qsizetype h = 0, e = 0;
    if (!d->doc.sectionRange(folded(trimmed(d->encode(section))), &h, &e))
        return names;
    QList<QByteArray> seen;
    for (qsizetype i = h + 1; i < e; ++i) {
        const Line &l = d->doc.lines[i];
        if (l.kind != Line::Key || seen.contains(l.folded))
            continue;
        seen.append(l.folded);
        names.append(d->decode(l.name));
    }
    return names;
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    d->refresh();
    const QByteArray s = d->encode(section);
    const QByteArray k = d->encode(key);
    if (d->doc.findKey(folded(trimmed(s)), folded(trimmed(k))) < 0)
        return true; // nothing to delete is not a failure, as on Windows
    return apply({IniChange{s, k, std::nullopt}});
}

// A section that is not there counts as erased, without a write. Otherwise the edit removes all
// sections of that name, not just the first.
bool IniFile::eraseSection(const QString &section)
{
    d->refresh();
    const QByteArray s = trimmed(d->encode(section));
    qsizetype h = 0, e = 0;
    if (!d->doc.sectionRange(folded(s), &h, &e))
        return true;
    return d->modify([&](Document &doc) {
        doc.removeSection(s);
        return true;
    });
}

// Loads without comparing signatures, unlike refresh().
void IniFile::reload()
{
    d->loadFromDisk(nullptr);
}

} // namespace tapbill
