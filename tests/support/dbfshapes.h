#pragma once

// A dBase file as other writers and damage leave it: the header's counts changed, bytes put after the
// field list's terminator (a back-link, padding), in among the records or into one, after the records
// (several end marks, block padding), or written over a field. Applied to a file written by the
// program, which ends its records with one end mark.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tapbill::test {

struct DbfShape
{
    qint64 records = -1;     // the header's record count; -1: as written
    int headerDelta = 0;     // added to the header length alone
    int recordDelta = 0;     // added to the record length alone
    int afterFields = 0;     // bytes put after the terminator, the header length raised to hold them
    QByteArray tail = "\x1A"; // what follows the records in place of the one end mark
    int insertAfter = -1;     // bytes put in after this many records (0: before the first); -1: none
    int insertInto = 0;       // and this many bytes into the record that follows them
    QByteArray inserted;      // the bytes put in there
    int overwrittenRecord = -1; // a record (from 0) some of whose bytes are written over; -1: none
    int overwriteAt = 0;        // the first byte written over, from the record's deletion mark
    QByteArray overwritten;     // what is written there
};

inline bool reshapeDbf(const QString &path, const DbfShape &shape)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    if (!bytes.endsWith('\x1A'))
        return false;
    bytes.chop(1);
    const auto get = [&](int at) { return int(quint8(bytes.at(at))) | (int(quint8(bytes.at(at + 1))) << 8); };
    const auto put = [&](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    const int headerLength = get(8);
    if (shape.overwrittenRecord >= 0)
        bytes.replace(headerLength + shape.overwrittenRecord * get(10) + shape.overwriteAt, shape.overwritten.size(),
                      shape.overwritten);
    if (shape.insertAfter >= 0)
        bytes.insert(headerLength + shape.insertAfter * get(10) + shape.insertInto, shape.inserted);
    if (shape.afterFields > 0) {
        // A back-link holds a path padded with zeros; padding is blanks or zeros alike.
        bytes.insert(headerLength, QByteArray(shape.afterFields, '\0'));
        put(8, quint32(headerLength + shape.afterFields), 2);
    }
    if (shape.records >= 0)
        put(4, quint32(shape.records), 4);
    put(8, quint32(get(8) + shape.headerDelta), 2);
    put(10, quint32(get(10) + shape.recordDelta), 2);
    bytes.append(shape.tail);
    return file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace tapbill::test
