/*
 * Turns the bytes of a spreadsheet file into the cell grid of its first worksheet.
 * readFirstSheet() loads the file, and readFirstSheetBytes() looks at the leading signature to
 * decide whether Container must first unpack the record stream or the bytes already are that
 * stream. readRecords() then walks the records once from front to back: it gathers the shared
 * strings through StringReader before the sheet that refers to them by index, and stores each
 * value it understands with put(). A failure at any stage leaves the content empty.
 */
#include "platform/sheet/biffreader.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>

using namespace Qt::StringLiterals;

namespace tapbill::sheet {

namespace {

const QString kUnreadable = u"文件不是可以读入的EXCEL数据表格！"_s;

// Little-endian: the bytes FC 00 give 0x00FC. The quint8 casts keep a byte of 0x80 or more from
// being sign-extended into the high half. A read past the end yields 0, so a caller cannot tell a
// missing field from a stored zero.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return at + 2 <= b.size() ? quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)) : 0;
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return at + 4 <= b.size() ? quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16) : 0;
}

// Builds the bit pattern from the low half first and copies it into a double, so the result does
// not depend on the byte order of the machine.
double f64(const QByteArray &b, qsizetype at)
{
    const quint64 bits = quint64(u32(b, at)) | (quint64(u32(b, at + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// An RK value packs a number into 32 bits and uses the two lowest as flags: bit 1 says whole
// number, bit 0 says divided by 100. For example 4943 is 1235 * 4 + 3, so both flags are set and
// the result is 1235 / 100 = 12.35.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        // The shift works on the signed value so that the sign survives: 0xFFFFFFFE is -2 and
        // gives -1.
        v = double(qint32(rk) >> 2);
    } else {
        // Without bit 1 the remaining 30 bits are the top of a double whose lower 34 bits are
        // zero: 0x3FF00000 gives 1.0, and 0x3FF00001 gives 0.01 after the division below.
        const quint64 bits = quint64(rk & 0xfffffffcu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// --- the compound-document container -------------------------------------------------------------

constexpr quint32 EndOfChain = 0xfffffffeu;
constexpr quint32 FreeSector = 0xffffffffu;

// Unpacks one stream from a compound document, which is laid out like a small file system: a table
// (FAT) names for every sector the one that follows it. Keeps only a reference to the bytes, so
// they must outlive the object. workbook() appends to the tables as it loads them, so one object
// serves one call.
class Container
{
public:
    explicit Container(const QByteArray &bytes) : m_bytes(bytes) {}

    static bool recognises(const QByteArray &bytes)
    {
        return bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"));
    }

    // The stream named "Workbook" (or the older "Book"); empty when there is none.
    QByteArray workbook()
    {
        // The header stores sizes as powers of two: a shift of 9 means sectors of 512 bytes, 6
        // means small sectors of 64. The range check comes before the shifts below, which would
        // otherwise take any 16-bit number from the file.
        const int shift = u16(m_bytes, 30);
        const int miniShift = u16(m_bytes, 32);
        if (shift < 7 || shift > 16 || miniShift > shift)
            return {};
        m_sector = 1 << shift;
        m_mini = 1 << miniShift;
        m_cutoff = u32(m_bytes, 56);
        // Must come before the first chain() call here, since chain() follows links in m_fat.
        if (!readFat())
            return {};
        const QByteArray directory = chain(u32(m_bytes, 48), -1);
        QByteArray rootStream;
        bool haveRoot = false;
        // Directory entries are 128 bytes each. The first matching stream wins, whichever of the
        // two names it bears.
        for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
            const int nameBytes = u16(directory, at + 64);
            // The stored name length is in bytes and counts the closing zero: "Workbook" is stored
            // as 18, and 18 / 2 - 1 = 8 characters. An unused entry has length 0, which the
            // maximum turns into an empty name instead of -1.
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(directory.constData() + at),
                                                    std::max(0, nameBytes / 2 - 1));
            const int type = quint8(directory[at + 66]);
            const quint32 start = u32(directory, at + 116);
            const quint32 size = u32(directory, at + 120);
            if (type == 5) { // the root: it holds the small streams
                rootStream = chain(start, size);
                haveRoot = true;
            } else if (type == 2 && (name == u"Workbook"_s || name == u"Book"_s)) {
                // Streams below the cutoff live in small sectors inside the root's stream. With a
                // cutoff of 4096, a stream of 4096 bytes follows the ordinary chain and one of
                // 4095 the small one.
                if (size >= m_cutoff)
                    return chain(start, size);
                // A small stream can only be cut out of the root's stream, so the root entry has
                // to come earlier in the directory.
                if (!haveRoot)
                    return {};
                return miniChain(rootStream, start, size);
            }
        }
        return {};
    }

private:
    QByteArray sectorBytes(quint32 sector) const
    {
        // Sector numbers start after the header, which takes up the place of one sector: with
        // 512-byte sectors, sector 0 begins at byte 512.
        const qsizetype at = qsizetype(sector + 1) * m_sector;
        if (at < 0 || at + m_sector > m_bytes.size())
            return {};
        return m_bytes.mid(at, m_sector);
    }

    // Loads both tables. The list of sectors holding the FAT comes first, then the FAT itself, and
    // last the small-sector table, which is itself a chain and can be followed only once m_fat is
    // filled.
    bool readFat()
    {
        QList<quint32> fatSectors;
        // The header has room for 109 FAT sector numbers; larger files continue the list in
        // sectors of their own, read by the next loop.
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(m_bytes, 76 + 4 * i);
            if (s != FreeSector)
                fatSectors.append(s);
        }
        quint32 difat = u32(m_bytes, 68);
        // The guard ends the loop when damaged links run in a circle.
        for (int guard = 0; difat != EndOfChain && difat != FreeSector && guard < 100000; ++guard) {
            const QByteArray d = sectorBytes(difat);
            if (d.isEmpty())
                return false;
            // The last number in each of these sectors is the link to the next one, so a 512-byte
            // sector lists 512 / 4 - 1 = 127 FAT sectors.
            const int n = m_sector / 4 - 1;
            for (int i = 0; i < n; ++i) {
                const quint32 s = u32(d, 4 * i);
                if (s != FreeSector)
                    fatSectors.append(s);
            }
            difat = u32(d, 4 * n);
        }
        for (quint32 s : fatSectors) {
            const QByteArray d = sectorBytes(s);
            if (d.isEmpty())
                return false;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.append(u32(d, 4 * i));
        }
        const QByteArray miniFat = chain(u32(m_bytes, 60), -1);
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            m_miniFat.append(u32(miniFat, i));
        return true;
    }

    // The sectors of a chain joined; `size` cuts the result (-1: the whole chain).
    QByteArray chain(quint32 start, qint64 size) const
    {
        QByteArray out;
        quint32 s = start;
        // A sound chain visits a sector at most once, so more steps than the table has entries
        // means a circle, and the guard stops there. Numbers outside the table end the chain as
        // well.
        for (qsizetype guard = 0; s != EndOfChain && s < quint32(m_fat.size()) && guard <= m_fat.size(); ++guard) {
            out += sectorBytes(s);
            if (size >= 0 && out.size() >= size)
                break;
            s = m_fat.at(s);
        }
        // Whole sectors were joined, so the tail has to go: 5000 bytes take ten sectors of 512,
        // and the 5120 bytes are cut back to 5000. A chain that ended early stays shorter than the
        // size.
        if (size >= 0)
            out.truncate(size);
        return out;
    }

    QByteArray miniChain(const QByteArray &root, quint32 start, qint64 size) const
    {
        QByteArray out;
        quint32 s = start;
        for (qsizetype guard = 0; s != EndOfChain && s < quint32(m_miniFat.size()) && guard <= m_miniFat.size();
             ++guard) {
            // Small sectors are counted from the start of the root's stream, with no header to
            // step over: with 64-byte ones, number 2 begins at byte 128.
            out += root.mid(qsizetype(s) * m_mini, m_mini);
            if (out.size() >= size)
                break;
            s = m_miniFat.at(s);
        }
        out.truncate(size);
        return out;
    }

    const QByteArray &m_bytes;
    int m_sector = 512;
    int m_mini = 64;
    quint32 m_cutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
};

// --- the record stream ----------------------------------------------------------------------------

// Reads the strings of the shared-string table, which may run on over CONTINUE records (a string cut
// there starts its continuation with a fresh option byte).
class StringReader
{
public:
    explicit StringReader(QList<QByteArray> segments) : m_segments(std::move(segments)) {}

    // Turns true only after a read has moved past the last segment. Right after the last string it
    // is still false, and the next read() then fails for lack of bytes and ends the caller's loop.
    bool atEnd() const { return m_segment >= m_segments.size(); }

    // Reads a header (character count, option byte, optional lengths), the characters, and then
    // steps over what trails them. *out is assigned only on success, but the position has moved on
    // even after a failure, so reading cannot be resumed.
    bool read(QString *out)
    {
        quint16 count = 0;
        quint8 flags = 0;
        if (!bytes(2, [&](const QByteArray &b) { count = u16(b, 0); }) || !byte(&flags))
            return false;
        quint16 runs = 0;
        quint32 extra = 0;
        if ((flags & 0x08) && !bytes(2, [&](const QByteArray &b) { runs = u16(b, 0); }))
            return false;
        if ((flags & 0x04) && !bytes(4, [&](const QByteArray &b) { extra = u32(b, 0); }))
            return false;
        QString text;
        // Bit 0 chooses two bytes for each character or one. The count is in characters, so 5 wide
        // characters take 10 bytes.
        bool wide = flags & 1;
        int left = count;
        while (left > 0) {
            // Only a cut within the characters brings a new option byte, and it may change the
            // width halfway through a string. Cuts in the header or the trailing data have none,
            // which is why bytes() and skip() simply carry on in the next segment.
            if (m_offset >= m_segments.at(m_segment).size()) {
                if (!nextSegment())
                    return false;
                quint8 f = 0;
                if (!byte(&f))
                    return false;
                wide = f & 1;
            }
            const QByteArray &seg = m_segments.at(m_segment);
            const int available = int(seg.size() - m_offset) / (wide ? 2 : 1);
            const int take = std::min(left, available);
            // Reached when the segment cannot supply one whole character, for instance a single
            // byte left for a wide one; without this exit the loop would never advance.
            if (take <= 0)
                return false;
            if (wide) {
                text += QString::fromUtf16(reinterpret_cast<const char16_t *>(seg.constData() + m_offset), take);
                m_offset += 2 * take;
            } else {
                text += QString::fromLatin1(seg.constData() + m_offset, take);
                m_offset += take;
            }
            left -= take;
        }
        // Formatting runs take 4 bytes each, so 3 runs and 10 extra bytes mean 22 bytes to pass
        // over. Leaving them unread would make the next string start in the middle of them.
        if (!skip(qint64(runs) * 4 + extra))
            return false;
        *out = text;
        return true;
    }

private:
    bool nextSegment()
    {
        ++m_segment;
        m_offset = 0;
        return m_segment < m_segments.size();
    }

    bool byte(quint8 *out)
    {
        return bytes(1, [&](const QByteArray &b) { *out = quint8(b[0]); });
    }

    // Collects n bytes, across segments if need be, and hands them to `use` only when all of them
    // are there; on failure `use` is not called.
    template<typename F>
    bool bytes(int n, F use)
    {
        QByteArray b;
        while (b.size() < n) {
            if (m_segment >= m_segments.size())
                return false;
            const QByteArray &seg = m_segments.at(m_segment);
            if (m_offset >= seg.size()) {
                if (!nextSegment())
                    return false;
                continue;
            }
            const qsizetype take = std::min<qsizetype>(n - b.size(), seg.size() - m_offset);
            b += seg.mid(m_offset, take);
            m_offset += take;
        }
        use(b);
        return true;
    }

    bool skip(qint64 n)
    {
        while (n > 0) {
            if (m_segment >= m_segments.size())
                return false;
            const qsizetype left = m_segments.at(m_segment).size() - m_offset;
            if (left <= 0) {
                if (!nextSegment())
                    return false;
                continue;
            }
            const qsizetype take = std::min<qint64>(n, left);
            m_offset += take;
            n -= take;
        }
        return true;
    }

    QList<QByteArray> m_segments;
    qsizetype m_segment = 0;
    qsizetype m_offset = 0;
};

// Grows the grid just far enough for this cell, so rows end up with different lengths and gaps
// hold the empty Cell. A second value for the same place replaces the first.
void put(SheetContent *content, int row, int column, Cell cell)
{
    if (row < 0 || column < 0)
        return;
    if (content->rows.size() <= row)
        content->rows.resize(row + 1);
    QList<Cell> &r = content->rows[row];
    if (r.size() <= column)
        r.resize(column + 1);
    r[column] = std::move(cell);
}

// A BIFF8 text of a LABEL record: 16-bit count, option byte, characters.
QString unicodeText(const QByteArray &b, qsizetype at)
{
    const int count = u16(b, at);
    const quint8 flags = at + 2 < b.size() ? quint8(b[at + 2]) : 0;
    at += 3;
    if (flags & 1) {
        const int n = std::min<qsizetype>(count, (b.size() - at) / 2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData() + at), n);
    }
    return QString::fromLatin1(b.constData() + at, std::min<qsizetype>(count, b.size() - at));
}

bool readRecords(const QByteArray &stream, SheetContent *content)
{
    QStringDecoder gbk("GB18030");
    QStringList shared;
    QList<QByteArray> sst;
    bool inSst = false;
    bool biff8 = false;
    bool inSheet = false;
    bool sawBof = false;
    // Every record is a 4-byte header (type, length) and `length` bytes of data. The position
    // moves on before the record is handled, so the `continue` and unknown types below cannot
    // stall the loop.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at);
        const quint16 length = u16(stream, at + 2);
        const QByteArray b = stream.mid(at + 4, length);
        at += 4 + length;
        // The table is complete only when something other than a CONTINUE arrives. Decoding it
        // here, ahead of the switch, makes the texts available to every cell record that follows.
        if (type != 0x003C && inSst) {
            StringReader reader(sst);
            QString s;
            while (!reader.atEnd() && reader.read(&s))
                shared.append(s);
            sst.clear();
            inSst = false;
        }
        switch (type) {
        case 0x0809: case 0x0409: case 0x0209: case 0x0009: { // BOF
            sawBof = true;
            const quint16 version = u16(b, 0);
            const quint16 kind = u16(b, 2);
            // The version is looked at before the kind because a kind of 0 counts as a worksheet
            // only when the stream is not BIFF8. BiffWriter's sheets carry version 0 and kind
            // 0x0010, so they are read as a worksheet with code page texts.
            if (version == 0x0600)
                biff8 = true;
            if (kind == 0x0010 || kind == 0x0000)
                inSheet = kind == 0x0010 || !biff8;
            break;
        }
        case 0x000A: // EOF: the first worksheet ends the reading
            // The workbook's opening section also ends with an EOF record; inSheet is still false
            // there and reading goes on to the sheet.
            if (inSheet)
                return true;
            break;
        case 0x00FC: // SST
            // The 8 bytes left out are counts. They are not needed, as the strings are read until
            // the segments run out.
            sst = {b.mid(8)};
            inSst = true;
            break;
        case 0x003C: // CONTINUE
            if (inSst)
                sst.append(b);
            break;
        default:
            break;
        }
        // The cell records handled below start with row and column, so the two fields may be read
        // before the type is known.
        if (!inSheet)
            continue;
        const int row = u16(b, 0), column = u16(b, 2);
        switch (type) {
        case 0x0203: // NUMBER
            put(content, row, column, f64(b, 6));
            break;
        case 0x027E: // RK
            put(content, row, column, rkValue(u32(b, 6)));
            break;
        case 0x00BD: { // MULRK
            const int last = u16(b, b.size() - 2);
            // Each entry is 6 bytes, a format index and then the RK value, hence p + 2; the last
            // two bytes of the record hold the last column. Columns 3 to 5 make 4 + 18 + 2 = 24
            // bytes, and p takes the values 4, 10 and 16.
            for (int c = column, p = 4; c <= last && p + 6 <= b.size() - 2; ++c, p += 6)
                put(content, row, c, rkValue(u32(b, p + 2)));
            break;
        }
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING
            if (biff8)
                put(content, row, column, unicodeText(b, 6));
            else
                put(content, row, column, gbk.decode(b.mid(8, u16(b, 6))));
            break;
        case 0x00FD: { // LABELSST
            const quint32 index = u32(b, 6);
            // An index beyond the table gives an empty text rather than an empty cell.
            put(content, row, column, index < quint32(shared.size()) ? shared.at(index) : QString());
            break;
        }
        case 0x0006: // FORMULA: a number result only
            // The result occupies bytes 6 to 13 as a double. 0xFFFF in its top two bytes marks a
            // result that is not a number, and such a cell is left unset.
            if (u16(b, 12) != 0xFFFF)
                put(content, row, column, f64(b, 6));
            break;
        case 0x0002: // INTEGER (older files)
            put(content, row, column, double(u16(b, 7)));
            break;
        default:
            break;
        }
    }
    // A stream that ends without an EOF record still counts as read, provided a BOF was seen.
    return sawBof;
}

} // namespace

Cell SheetContent::cell(int row, int column) const
{
    // Rows differ in length, so the column is checked against its own row; anything outside the
    // grid reads as an empty cell.
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
        return {};
    return rows.at(row).at(column);
}

QString cellText(const Cell &cell)
{
    if (const auto *s = std::get_if<QString>(&cell))
        return *s;
    if (const auto *i = std::get_if<qint64>(&cell))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&cell)) {
        // 15 digits hide the rounding noise of binary fractions: 0.1 + 0.2 shows as 0.3.
        QString t = QString::number(*d, 'g', 15);
        if (t.contains(u'e')) // a large whole number: no exponent in a cell's text
            t = QString::number(*d, 'f', 0);
        return t;
    }
    return {};
}

// Empty rows are kept as empty lists so that row numbers still match; the lists are not padded to
// a common length.
QList<QStringList> SheetContent::texts() const
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const QList<Cell> &r : rows) {
        QStringList t;
        t.reserve(r.size());
        for (const Cell &c : r)
            t.append(cellText(c));
        out.append(t);
    }
    return out;
}

bool readFirstSheetBytes(const QByteArray &bytes, SheetContent *content, QString *error)
{
    *content = {};
    QByteArray stream = bytes;
    if (Container::recognises(bytes)) {
        Container container(bytes);
        stream = container.workbook();
    }
    // readRecords() may have stored cells before it reports failure, so the content is cleared
    // again.
    if (stream.isEmpty() || !readRecords(stream, content)) {
        *content = {};
        if (error)
            *error = kUnreadable;
        return false;
    }
    return true;
}

bool readFirstSheet(const QString &path, SheetContent *content, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *content = {};
        if (error)
            *error = u"文件打开失败："_s + f.errorString();
        return false;
    }
    return readFirstSheetBytes(f.readAll(), content, error);
}

} // namespace tapbill::sheet
