/*
 * Writes a grid of cells as a bare worksheet record stream, in the form that readRecords() in the
 * reader accepts. writeSheetFile() checks the size, then drives a BiffWriter through BOF, the
 * cells row by row, and EOF, in that order. The writer collects records in a buffer and hands it
 * to the device in large pieces; a failed write is only remembered, so the outcome has to be asked
 * for with ok() after writeEof(). The target file is replaced at the very end, by the commit.
 */
#include "platform/sheet/biffwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace tapbill::sheet {

namespace {
constexpr quint16 BofType = 0x0809;
constexpr quint16 EofType = 0x000A;
constexpr quint16 RkType = 0x027E;
constexpr quint16 NumberType = 0x0203;
constexpr quint16 LabelType = 0x0204;
constexpr qsizetype FlushSize = 64 * 1024;

QStringEncoder &gbk()
{
    // One encoder per thread: encoding keeps no state between texts for GBK, but the object does.
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder;
}
} // namespace

BiffWriter::BiffWriter(QIODevice *device)
    : m_device(device)
{
    // The buffer is checked after each whole record, so it can pass FlushSize by one record at
    // most. The longest is a full LABEL of 4 + 8 + 255 = 267 bytes, which the extra 512 cover.
    m_buffer.reserve(FlushSize + 512);
}

// Low byte first, whatever the machine's own order: 0x0809 is written as 09 08.
void BiffWriter::put16(quint16 v)
{
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    m_buffer.append(b, 2);
}

void BiffWriter::put32(quint32 v)
{
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    m_buffer.append(b, 4);
}

// The length counts the bytes after this 4-byte header. It must match what the caller appends
// next, or a reader would look for the following record in the wrong place.
void BiffWriter::header(quint16 type, quint16 length)
{
    put16(type);
    put16(length);
}

// The length passed in includes the 6 bytes written here after the header: an RK cell has 6 + 4 =
// 10, a NUMBER cell 6 + 8 = 14.
void BiffWriter::cellPrefix(quint16 type, quint16 length, int row, int column)
{
    Q_ASSERT(row >= 0 && row < MaxRows && column >= 0 && column < MaxColumns);
    header(type, length);
    put16(quint16(row));
    put16(quint16(column));
    put16(0); // format index: every cell is unformatted
}

void BiffWriter::flushIfLarge()
{
    if (m_buffer.size() < FlushSize)
        return;
    // After one failure nothing more is sent, but the buffer is still emptied so that it does not
    // keep growing.
    if (m_ok && m_device->write(m_buffer) != m_buffer.size())
        m_ok = false;
    m_buffer.clear();
}

void BiffWriter::writeBof()
{
    header(BofType, 8);
    put16(0x0000); // version
    put16(0x0010); // worksheet
    put16(0x0000); // build
    put16(0x0000); // year
}

void BiffWriter::writeEof()
{
    // Sends whatever remains, however little; without this call the last records would stay in the
    // buffer.
    header(EofType, 0);
    if (m_ok && !m_buffer.isEmpty() && m_device->write(m_buffer) != m_buffer.size())
        m_ok = false;
    m_buffer.clear();
}

void BiffWriter::writeInteger(int row, int column, qint64 value)
{
    // Two of the 32 bits are flags, which leaves 30 for a signed value. Within these limits value
    // * 4 + 2 cannot overflow: the largest gives 2147483646, and 5 gives 22.
    if (value < RkMin || value > RkMax) {
        writeNumber(row, column, double(value));
        return;
    }
    cellPrefix(RkType, 10, row, column);
    // Bit 1 marks a whole number, bit 0 clear: not divided by 100.
    put32(quint32(qint32(value) * 4 + 2));
    flushIfLarge();
}

void BiffWriter::writeNumber(int row, int column, double value)
{
    cellPrefix(NumberType, 14, row, column);
    quint64 bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    // Low half first, the order in which the reader's f64() puts the number together again.
    put32(quint32(bits & 0xffffffffu));
    put32(quint32(bits >> 32));
    flushIfLarge();
}

// The result may be shorter than the limit: 200 Chinese characters are 400 bytes, and the cut
// falls at 254, after 127 characters, because the next one would end at 256.
QByteArray BiffWriter::labelBytes(const QString &text)
{
    QByteArray bytes = gbk().encode(text);
    if (bytes.size() <= MaxLabelBytes)
        return bytes;
    // Cut on a character boundary: a GBK lead byte is 0x81..0xFE and takes the next byte with it.
    qsizetype end = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const int width = quint8(bytes[i]) >= 0x81 && i + 1 < bytes.size() ? 2 : 1;
        if (i + width > MaxLabelBytes)
            break;
        i += width;
        end = i;
    }
    bytes.truncate(end);
    return bytes;
}

// The record's length depends on the encoded and cut bytes, not on the characters of the text, so
// the encoding has to come first. The 8 are the 6 prefix bytes and the 2-byte text length.
void BiffWriter::writeLabel(int row, int column, const QString &text)
{
    const QByteArray bytes = labelBytes(text);
    cellPrefix(LabelType, quint16(8 + bytes.size()), row, column);
    put16(quint16(bytes.size()));
    m_buffer.append(bytes);
    flushIfLarge();
}

// An empty cell matches no branch and writes no record; the reader then finds a gap there.
void BiffWriter::writeCell(int row, int column, const Cell &cell)
{
    if (const auto *i = std::get_if<qint64>(&cell))
        writeInteger(row, column, *i);
    else if (const auto *d = std::get_if<double>(&cell))
        writeNumber(row, column, *d);
    else if (const auto *s = std::get_if<QString>(&cell))
        writeLabel(row, column, *s);
}

QString tooManyRowsMessage(int rowCount)
{
    return QStringLiteral("共有 %1 行数据，超过电子表格文件最多 %2 行的限制，不能输出！")
        .arg(rowCount)
        .arg(BiffWriter::MaxRows);
}

QString cancelledMessage() { return QStringLiteral("输出已取消。"); }

bool writeSheetFile(const QString &path, const SheetSource &source, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Both limits are checked before the file is opened, so a refused sheet leaves an existing
    // file untouched.
    if (source.rowCount > BiffWriter::MaxRows)
        return fail(tooManyRowsMessage(source.rowCount));
    if (source.columnCount > BiffWriter::MaxColumns)
        return fail(QStringLiteral("列数超过电子表格文件的限制，不能输出！"));

    // Written aside and moved into place only when complete, so a failure never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("不能写入文件：%1\n%2").arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
    BiffWriter writer(&file);
    writer.writeBof();
    // Stops at the first failed write instead of asking the source for the remaining rows.
    // source.cell must be set whenever there are cells to write, while beforeRow may be left
    // empty.
    for (int r = 0; r < source.rowCount && writer.ok(); ++r) {
        if (source.beforeRow && !source.beforeRow(r)) {
            file.cancelWriting();
            return fail(cancelledMessage());
        }
        for (int c = 0; c < source.columnCount; ++c)
            writer.writeCell(r, c, source.cell(r, c));
    }
    writer.writeEof();
    // ok() is tested first, so a file with a failed write is never committed.
    if (!writer.ok() || !file.commit()) {
        // Taken before cancelWriting(), so the message tells of the failure itself.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("不能写入文件：%1\n%2").arg(QFileInfo(path).absoluteFilePath(), reason));
    }
    return true;
}

} // namespace tapbill::sheet
