#pragma once

// Reads back the cell records of a worksheet the office's writer made, for checking exports.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QVariant>

#include <cstring>

namespace tapbill::biff {

struct Record
{
    quint16 type = 0;
    int row = -1, column = -1;
    QVariant value; // RK: qint64, NUMBER: double, LABEL: QString
    QByteArray raw; // the record's bytes after type and length
};

inline quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

// Every record in order; an empty list when the bytes do not parse.
inline QList<Record> records(const QByteArray &bytes)
{
    QList<Record> out;
    qsizetype at = 0;
    while (at + 4 <= bytes.size()) {
        Record r;
        r.type = u16(bytes, at);
        const quint16 length = u16(bytes, at + 2);
        if (at + 4 + length > bytes.size())
            return {};
        r.raw = bytes.mid(at + 4, length);
        if (r.type == 0x027E || r.type == 0x0203 || r.type == 0x0204) {
            r.row = u16(r.raw, 0);
            r.column = u16(r.raw, 2);
        }
        if (r.type == 0x027E) {
            qint32 rk;
            std::memcpy(&rk, r.raw.constData() + 6, 4);
            r.value = qint64(rk >> 2);
        } else if (r.type == 0x0203) {
            double d;
            std::memcpy(&d, r.raw.constData() + 6, 8);
            r.value = d;
        } else if (r.type == 0x0204) {
            QStringDecoder gbk("GBK");
            r.value = QString(gbk.decode(r.raw.mid(8, u16(r.raw, 6))));
        }
        out.append(r);
        at += 4 + length;
    }
    return at == bytes.size() ? out : QList<Record>{};
}

// The cell records only (BOF and EOF dropped).
inline QList<Record> cells(const QByteArray &bytes)
{
    QList<Record> out;
    for (const Record &r : records(bytes)) {
        if (r.row >= 0)
            out.append(r);
    }
    return out;
}

} // namespace tapbill::biff
