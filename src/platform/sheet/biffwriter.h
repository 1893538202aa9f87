#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <cstdint>
#include <functional>
#include <variant>

class QIODevice;

namespace tapbill::sheet {

// One cell of a worksheet: nothing (the column stays empty), a whole number, a real number or a text.
using Cell = std::variant<std::monostate, qint64, double, QString>;

// Writes the minimal worksheet the office exchanges with banks and operators: a BOF record, cell
// records without any formatting (every cell uses format 0), an EOF record. No header row, no
// dimensions record. Texts are written in the office's code page (GBK, a superset of GB2312).
//
// The format addresses rows and columns with 16 bits and holds whole numbers compactly only within
// 30 bits; the writer never wraps a row number and writes a whole number outside the compact range
// as a real number instead of corrupting it.
class BiffWriter
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 65536;
    static constexpr qint64 RkMin = -536870912; // -(2^29)
    static constexpr qint64 RkMax = 536870911;  // 2^29 - 1
    // A LABEL record holds at most this many bytes of text.
    static constexpr int MaxLabelBytes = 255;

    explicit BiffWriter(QIODevice *device);

    void writeBof();
    void writeEof();
    // A whole number: an RK cell when it fits the compact range, a NUMBER cell otherwise.
    void writeInteger(int row, int column, qint64 value);
    void writeNumber(int row, int column, double value);
    // A text in the office's code page, cut on a character boundary to MaxLabelBytes.
    void writeLabel(int row, int column, const QString &text);
    void writeCell(int row, int column, const Cell &cell);

    // False once a write to the device failed.
    bool ok() const { return m_ok; }

    // The bytes of a LABEL text: GBK, cut on a character boundary to MaxLabelBytes.
    static QByteArray labelBytes(const QString &text);

private:
    void header(quint16 type, quint16 length);
    void put16(quint16 v);
    void put32(quint32 v);
    void cellPrefix(quint16 type, quint16 length, int row, int column);
    void flushIfLarge();

    QIODevice *m_device;
    QByteArray m_buffer;
    bool m_ok = true;
};

// Everything needed to write one worksheet file: its size and a function that gives each cell.
struct SheetSource
{
    int rowCount = 0;
    int columnCount = 0;
    std::function<Cell(int row, int column)> cell;
    // Called before each row; answering false stops the writing (nothing is left behind).
    std::function<bool(int row)> beforeRow;
};

// Writes a worksheet file as a whole. A sheet with more rows or columns than the format addresses is
// refused before anything is touched. An existing file of that name is replaced; when writing fails
// no partial file is left behind. On failure returns false and sets *error to a message for the
// operator (Chinese).
bool writeSheetFile(const QString &path, const SheetSource &source, QString *error = nullptr);

// The message shown when a sheet has more rows than the format can address.
QString tooManyRowsMessage(int rowCount);
// The message of a writing stopped by SheetSource::beforeRow.
QString cancelledMessage();

} // namespace tapbill::sheet
