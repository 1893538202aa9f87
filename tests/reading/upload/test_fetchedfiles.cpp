// The terminal's table as other dBase writers leave it, read by the upload's fetch: files written with
// shapelib, as its own tools, GDAL and pyshp write them (an empty number a field of asterisks, an empty
// date eight zeros, an empty logical '?'), every field of every record compared with what was written.

#include "platform/text/gbk.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/upload/upload_service.h"

#include <QTemporaryDir>
#include <QTest>

#include <shapefil.h>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Record `r` (from 0) as a reader leaves it: read, 30 + r cubic metres since the last reading, the
// meter change date empty. Values of the fields' types, as the fetch gives them back.
QVariantMap readingOf(int r)
{
    return {{u"BH"_s, u"%1"_s.arg(r + 1, 8, 10, QChar(u'0'))},
            {u"HM"_s, u"城关镇用户%1"_s.arg(r + 1)},
            {u"SYXZDS"_s, qint64(100 * (r + 1))},
            {u"BYXZDS"_s, qint64(100 * (r + 1) + 30 + r)},
            {u"SYXD"_s, qint64(0)},
            {u"RQ"_s, QDate(2013, 3, 1 + r)},
            {u"POST_FLAG"_s, u"1"_s},
            {u"CBYDH"_s, u"01"_s},
            {u"ZJL"_s, qint64(r)},
            {u"DZ"_s, u"幸福路%1号3单元"_s.arg(r + 1)},
            {u"PHONE"_s, u"1390000000%1"_s.arg(r)},
            {u"KDJXZ"_s, qint64(9999)},
            {u"HBRQ"_s, QVariant()},
            {u"HBBZ"_s, false},
            {u"PRICE"_s, 2.00},
            {u"PWDJ"_s, 0.80},
            {u"SFJE"_s, 60.00 + r},
            {u"YSLB"_s, u"1"_s},
            {u"JYBZ"_s, u"0"_s},
            {u"JBYS"_s, qint64(0)},
            {u"SBXH"_s, u"A1"_s},
            {u"ZBXH"_s, u"010100000%1"_s.arg(r + 1)},
            {u"BJ"_s, u"原备注"_s},
            {u"CNYS"_s, qint64(12)},
            {u"YHLB"_s, u"居民"_s}};
}

// Writes one field as a program built on shapelib does: no value with DBFWriteNULLAttribute, bytes
// into the record as they stand, a date as its eight digits, everything else through the call of its
// type. Text goes in as GBK.
bool writeField(DBFHandle h, int record, int field, const DbfField &f, const QVariant &value)
{
    if (!value.isValid())
        return DBFWriteNULLAttribute(h, record, field);
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        int at = 1;
        int length = 1;
        for (int i = 0; i < DBFGetFieldCount(h); ++i) {
            int width = 0;
            DBFGetFieldInfo(h, i, nullptr, &width, nullptr);
            at += i < field ? width : 0;
            length += width;
        }
        const char *stored = DBFReadTuple(h, record);
        if (!stored)
            return false;
        QByteArray tuple(stored, length);
        tuple.replace(at, bytes.size(), bytes);
        return DBFWriteTuple(h, record, tuple.data());
    }
    switch (f.type) {
    case 'C':
        return DBFWriteStringAttribute(h, record, field, toGbk(value.toString()).constData());
    case 'D': {
        QByteArray digits = value.toDate().toString(u"yyyyMMdd"_s).toLatin1();
        return DBFWriteAttributeDirectly(h, record, field, digits.data());
    }
    case 'L':
        return DBFWriteLogicalAttribute(h, record, field, value.toBool() ? 'T' : 'F');
    default:
        return f.decimals > 0 ? DBFWriteDoubleAttribute(h, record, field, value.toDouble())
                              : DBFWriteIntegerAttribute(h, record, field, value.toInt());
    }
}

// The terminal's table of `records` (three or more), in the exchange layout, written by shapelib; the
// third record deleted.
bool writeTerminalTable(const QString &path, const QList<QVariantMap> &records)
{
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/77");
    if (!h)
        return false;
    const QList<DbfField> fields = exchangeFields(ExchangeKind::Ordinary);
    bool ok = true;
    for (const DbfField &f : fields) {
        const QByteArray name = f.name.toLatin1();
        switch (f.type) {
        case 'C':
            ok = ok && DBFAddField(h, name.constData(), FTString, f.width, 0) >= 0;
            break;
        case 'N':
            ok = ok
                && DBFAddField(h, name.constData(), f.decimals > 0 ? FTDouble : FTInteger, f.width, f.decimals) >= 0;
            break;
        default:
            ok = ok && DBFAddNativeFieldType(h, name.constData(), f.type, f.width, f.decimals) >= 0;
        }
    }
    for (int r = 0; ok && r < records.size(); ++r)
        for (int i = 0; ok && i < fields.size(); ++i)
            ok = writeField(h, r, i, fields.at(i), records.at(r).value(fields.at(i).name));
    ok = ok && DBFMarkRecordDeleted(h, 2, 1);
    DBFClose(h);
    return ok;
}

// A record as "FIELD=type:value" a field, an empty field as "FIELD=".
QStringList described(const QStringList &names, const QVariantList &values)
{
    QStringList fields;
    for (int i = 0; i < names.size(); ++i) {
        const QVariant &v = values.at(i);
        const bool empty = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        const QString value = empty ? QString() : QString::fromLatin1(v.typeName()) + u':' + v.toString();
        fields.append(names.at(i) + u'=' + value);
    }
    return fields;
}

} // namespace

class TestFetchedFiles : public QObject
{
    Q_OBJECT

private slots:
    // The second of four records (the third deleted) written with one field as the case says; read by
    // the fetch, which writes the volume and the note of each record into the file and gives back its
    // fields. A file that does not read as its fields is refused, named with the record and field.
    void fieldsAsOtherWritersWriteThem_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written"); // invalid: written empty; bytes: put in as they stand
        QTest::addColumn<QVariant>("read");    // invalid: empty
        QTest::addColumn<qint64>("volume");    // SYXD of the record, as the fetch works it out
        QTest::addColumn<QString>("refused");  // what the refusal names; empty: read
        const QVariant empty;
        const QString none;
        // The record's readings are 200 and 231.
        QTest::newRow("as the terminal writes it") << u"BH"_s << QVariant(u"00000002"_s) << QVariant(u"00000002"_s)
                                                   << 31LL << none;
        QTest::newRow("an empty reading") << u"SYXZDS"_s << empty << empty << 231LL << none;
        QTest::newRow("an empty volume") << u"SYXD"_s << empty << empty << 31LL << none;
        QTest::newRow("an empty bound") << u"KDJXZ"_s << empty << empty << 31LL << none;
        QTest::newRow("an empty minimum") << u"JBYS"_s << empty << empty << 31LL << none;
        QTest::newRow("an empty price") << u"PRICE"_s << empty << empty << 31LL << none;
        QTest::newRow("an empty count of four places") << u"CNYS"_s << empty << empty << 31LL << none;
        QTest::newRow("a reading") << u"BYXZDS"_s << QVariant(1234) << QVariant(1234LL) << 1034LL << none;
        QTest::newRow("a reading filling its field")
            << u"ZJL"_s << QVariant(1234567890) << QVariant(1234567890LL) << 31LL << none;
        QTest::newRow("a negative reading") << u"SYXZDS"_s << QVariant(-3) << QVariant(-3LL) << 234LL << none;
        QTest::newRow("a negative amount") << u"SFJE"_s << QVariant(-12.5) << QVariant(-12.5) << 31LL << none;
        QTest::newRow("decimals") << u"PWDJ"_s << QVariant(1.25) << QVariant(1.25) << 31LL << none;
        QTest::newRow("an empty date") << u"RQ"_s << empty << empty << 31LL << none;
        QTest::newRow("a blank date") << u"RQ"_s << QVariant(QByteArray(8, ' ')) << empty << 31LL << none;
        QTest::newRow("a leap day") << u"HBRQ"_s << QVariant(QDate(2012, 2, 29)) << QVariant(QDate(2012, 2, 29))
                                    << 31LL << none;
        QTest::newRow("an empty logical") << u"HBBZ"_s << empty << empty << 31LL << none;
        QTest::newRow("a true logical") << u"HBBZ"_s << QVariant(true) << QVariant(true) << 31LL << none;
        QTest::newRow("an empty text") << u"DZ"_s << empty << empty << 31LL << none;
        QTest::newRow("Chinese text filling its field")
            << u"HM"_s << QVariant(u"城"_s.repeated(25)) << QVariant(u"城"_s.repeated(25)) << 31LL << none;
        const QString address = u"幸福路12号A座3单元"_s;
        QTest::newRow("Chinese text, digits and letters")
            << u"DZ"_s << QVariant(address) << QVariant(address) << 31LL << none;
        QTest::newRow("zero bytes before a right-aligned reading")
            << u"SYXZDS"_s << QVariant(QByteArray("200").rightJustified(10, '\0')) << QVariant(200LL) << 31LL << none;
        QTest::newRow("zero bytes and blanks before a right-aligned reading")
            << u"SYXZDS"_s << QVariant(QByteArray(4, '\0') + "   200") << QVariant(200LL) << 31LL << none;
        QTest::newRow("zero bytes before a right-aligned amount")
            << u"PRICE"_s << QVariant(QByteArray("2.50").rightJustified(10, '\0')) << QVariant(2.5) << 31LL << none;
        QTest::newRow("zero bytes after a left-aligned reading")
            << u"BYXZDS"_s << QVariant(QByteArray("231").leftJustified(10, '\0')) << QVariant(231LL) << 31LL << none;
        QTest::newRow("eight digits of no month") << u"RQ"_s << QVariant(QByteArray("20131345")) << empty << 0LL
                                                  << u"第 2 条记录的字段 RQ 不是日期"_s;
        QTest::newRow("the 29th of February of a common year")
            << u"HBRQ"_s << QVariant(QByteArray("20130229")) << empty << 0LL
            << u"第 2 条记录的字段 HBRQ 不是日期"_s;
    }
    void fieldsAsOtherWritersWriteThem()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        QFETCH(qint64, volume);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cbdata.dbf"_s);
        QList<QVariantMap> records;
        for (int r = 0; r < 4; ++r)
            records.append(readingOf(r));
        records[1].insert(field, written);
        QVERIFY(writeTerminalTable(path, records));

        FetchedTable fetched;
        QString error;
        const bool ok = markFetchedTable(path, &fetched, &error);
        if (!refused.isEmpty()) {
            QVERIFY(!ok);
            QVERIFY2(error.contains(path) && error.contains(refused), qPrintable(error));
            return;
        }
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(fetched.counts.total, 3);
        QStringList names = fetched.rows.columns;
        QCOMPARE(names.takeFirst(), u"RECNO"_s);
        QList<int> shown;
        for (const QVariantList &row : std::as_const(fetched.rows.rows)) {
            const int record = row.first().toInt();
            shown.append(record);
            QVariantMap expected = readingOf(record);
            if (record == 1)
                expected.insert(field, read);
            // The fetch writes each record's volume and note.
            expected.insert(u"SYXD"_s, record == 1 ? volume : 30 + record);
            expected.insert(u"BJ"_s, u"已抄"_s);
            QVariantList values;
            for (const QString &name : std::as_const(names))
                values.append(expected.value(name));
            QCOMPARE(described(names, row.mid(1)), described(names, values));
        }
        QCOMPARE(shown, (QList<int>{0, 1, 3}));
    }
};

QTEST_GUILESS_MAIN(TestFetchedFiles)
#include "test_fetchedfiles.moc"
