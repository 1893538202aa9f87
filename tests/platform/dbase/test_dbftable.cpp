#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbftablemodel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tapbill;

class TestDbfTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString makeTable(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        const bool made = DbfTable::create(path,
                                           {{u"NAME"_s, 'C', 6, 0},
                                            {u"QTY"_s, 'N', 5, 0},
                                            {u"AMOUNT"_s, 'N', 8, 2},
                                            {u"DAY"_s, 'D', 8, 0},
                                            {u"DONE"_s, 'L', 1, 0}},
                                           &error);
        if (!made)
            qWarning() << error;
        return path;
    }

private slots:
    void valuesComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("gbk text") << u"NAME"_s << QVariant(u"张三a"_s) << QVariant(u"张三a"_s);
        QTest::newRow("leading blanks kept") << u"NAME"_s << QVariant(u"  ab"_s) << QVariant(u"  ab"_s);
        QTest::newRow("text cut on a character") << u"NAME"_s << QVariant(u"a张三李"_s) << QVariant(u"a张三"_s);
        QTest::newRow("blank text") << u"NAME"_s << QVariant(u""_s) << QVariant();
        QTest::newRow("whole number") << u"QTY"_s << QVariant(12345) << QVariant(qint64(12345));
        QTest::newRow("negative") << u"QTY"_s << QVariant(-123) << QVariant(qint64(-123));
        QTest::newRow("decimals rounded") << u"AMOUNT"_s << QVariant(2.345) << QVariant(2.35);
        QTest::newRow("number as text") << u"AMOUNT"_s << QVariant(u"3.5"_s) << QVariant(3.5);
        QTest::newRow("date") << u"DAY"_s << QVariant(QDate(2026, 2, 28)) << QVariant(QDate(2026, 2, 28));
        QTest::newRow("date of a date-time") << u"DAY"_s << QVariant(QDateTime(QDate(2025, 12, 31), QTime(23, 0)))
                                             << QVariant(QDate(2025, 12, 31));
        QTest::newRow("no date") << u"DAY"_s << QVariant() << QVariant();
        QTest::newRow("true") << u"DONE"_s << QVariant(true) << QVariant(true);
        QTest::newRow("false") << u"DONE"_s << QVariant(false) << QVariant(false);
        QTest::newRow("no logical") << u"DONE"_s << QVariant() << QVariant();
    }
    void valuesComeBackAsWritten()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        const QString path = makeTable(u"values.dbf"_s);
        {
            DbfTable t;
            QVERIFY(t.open(path, DbfTable::Mode::Write));
            QCOMPARE(t.append({{field.toLower(), written}}), 0);
        }
        DbfTable t;
        QVERIFY2(t.open(path), qPrintable(t.errorText()));
        QCOMPARE(t.codePage(), 936);
        QCOMPARE(t.value(0, field), read);
        QVERIFY(!t.value(0, u"qty"_s).isValid() || field == u"QTY"_s);
    }

    // A value that does not fit changes nothing of the record and says why.
    void refusedWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("too wide a number") << u"QTY"_s << QVariant(123456);
        QTest::newRow("too wide with decimals") << u"AMOUNT"_s << QVariant(123456.0);
        QTest::newRow("not a number") << u"QTY"_s << QVariant(u"abc"_s);
        QTest::newRow("not a date") << u"DAY"_s << QVariant(u"2026-13-01"_s);
        QTest::newRow("not a logical") << u"DONE"_s << QVariant(u"x"_s);
        QTest::newRow("no such field") << u"NOPE"_s << QVariant(1);
        QTest::newRow("text outside gbk") << u"NAME"_s << QVariant(u"😀"_s);
    }
    void refusedWritesChangeNothing()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        const QString path = makeTable(u"refused.dbf"_s);
        DbfTable t;
        QVERIFY(t.open(path, DbfTable::Mode::Write));
        QCOMPARE(t.append({{u"NAME"_s, u"old"_s}, {u"QTY"_s, 7}}), 0);
        QCOMPARE(t.append({{u"NAME"_s, u"new"_s}, {field, value}}), -1);
        QVERIFY(!t.errorText().isEmpty());
        QCOMPARE(t.recordCount(), 1);
        QVERIFY(!t.update(0, {{u"NAME"_s, u"new"_s}, {field, value}}));
        QCOMPARE(t.value(0, u"NAME"_s).toString(), u"old"_s);
        QCOMPARE(t.value(0, u"QTY"_s).toLongLong(), 7);
    }

    void deletedRecordsAreInvisibleAndPackRemovesThem()
    {
        const QString path = makeTable(u"pack.dbf"_s);
        DbfTable t;
        QVERIFY(t.open(path, DbfTable::Mode::Exclusive));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(t.append({{u"NAME"_s, u"r%1"_s.arg(i)}, {u"QTY"_s, i}}), i);
        QVERIFY(t.markDeleted(1));
        QVERIFY(t.markDeleted(3));
        QCOMPARE(t.visibleRecords(), (QList<int>{0, 2, 4}));
        DbfTableModel model(&t);
        QCOMPARE(model.rowCount(), 3);
        model.setFieldFilter(u"name"_s, {u"r4"_s});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.recordAt(0), 4);

        QVERIFY2(t.pack(), qPrintable(t.errorText()));
        QVERIFY(t.isOpen());
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.codePage(), 936);
        QStringList names;
        for (int r : t.visibleRecords())
            names << t.value(r, u"NAME"_s).toString();
        QCOMPARE(names, (QStringList{u"r0"_s, u"r2"_s, u"r4"_s}));
        // The packed file is still writable in place.
        QVERIFY(t.update(1, {{u"QTY"_s, 99}}));
        QVERIFY(t.markAllDeleted());
        QVERIFY(t.pack());
        QCOMPARE(t.recordCount(), 0);
        QCOMPARE(t.append({{u"NAME"_s, u"again"_s}}), 0);
    }

    void aFileHeldExclusivelyIsNotOpenedTwice_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("opens");
        using M = DbfTable::Mode;
        QTest::newRow("two readers") << int(M::Read) << int(M::Read) << true;
        QTest::newRow("reader, then writer") << int(M::Read) << int(M::Write) << true;
        QTest::newRow("exclusive, then reader") << int(M::Exclusive) << int(M::Read) << false;
        QTest::newRow("reader, then exclusive") << int(M::Read) << int(M::Exclusive) << false;
    }
    void aFileHeldExclusivelyIsNotOpenedTwice()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, opens);
        const QString path = makeTable(u"lock.dbf"_s);
        DbfTable a;
        DbfTable b;
        QVERIFY(a.open(path, DbfTable::Mode(first)));
        QCOMPARE(b.open(path, DbfTable::Mode(second)), opens);
        QCOMPARE(b.heldElsewhere(), !opens);
        a.close();
        QVERIFY(b.open(path, DbfTable::Mode(second)));
    }

    // A header that does not describe its file is refused when the file is opened, before anything
    // walks the records it claims; what dBase writers leave (an end-of-file mark or none) opens.
    void damagedHeadersAreRefusedAtOnce_data()
    {
        QTest::addColumn<qint64>("records");  // the header's record count; -1: as written (25)
        QTest::addColumn<int>("headerDelta"); // added to the header length
        QTest::addColumn<int>("recordDelta"); // added to the record length
        QTest::addColumn<QString>("tail");    // after the records: mark (0x1A, as shapelib ends it), none, stray
        QTest::addColumn<bool>("opens");
        QTest::newRow("as shapelib writes it") << -1LL << 0 << 0 << u"mark"_s << true;
        QTest::newRow("without the end-of-file mark") << -1LL << 0 << 0 << u"none"_s << true;
        QTest::newRow("an empty table") << 0LL << 0 << 0 << u"mark"_s << true;
        QTest::newRow("an empty table without the mark") << 0LL << 0 << 0 << u"none"_s << true;
        QTest::newRow("one record more than the file holds") << 26LL << 0 << 0 << u"mark"_s << false;
        QTest::newRow("five million records") << 5242905LL << 0 << 0 << u"mark"_s << false;
        QTest::newRow("0x40000000 records") << 0x40000000LL << 0 << 0 << u"none"_s << false;
        QTest::newRow("0x7FFFFFFF records") << 0x7FFFFFFFLL << 0 << 0 << u"mark"_s << false;
        QTest::newRow("0xFFFFFFFF records") << 0xFFFFFFFFLL << 0 << 0 << u"mark"_s << false;
        QTest::newRow("fewer records than the file holds") << 24LL << 0 << 0 << u"mark"_s << false;
        QTest::newRow("a stray byte after the records") << -1LL << 0 << 0 << u"stray"_s << false;
        QTest::newRow("a header longer than its fields") << -1LL << 32 << 0 << u"mark"_s << false;
        QTest::newRow("a header one byte short") << -1LL << -1 << 0 << u"mark"_s << false;
        QTest::newRow("a header that hides a field") << -1LL << -32 << 0 << u"mark"_s << false;
        QTest::newRow("records longer than their fields") << -1LL << 0 << 1 << u"mark"_s << false;
        QTest::newRow("records shorter than their fields") << -1LL << 0 << -1 << u"mark"_s << false;
    }
    void damagedHeadersAreRefusedAtOnce()
    {
        QFETCH(qint64, records);
        QFETCH(int, headerDelta);
        QFETCH(int, recordDelta);
        QFETCH(QString, tail);
        QFETCH(bool, opens);
        const QString path = makeTable(u"header.dbf"_s);
        if (records != 0) {
            DbfTable t;
            QVERIFY(t.open(path, DbfTable::Mode::Write));
            for (int i = 0; i < 25; ++i)
                QCOMPARE(t.append({{u"NAME"_s, u"r%1"_s.arg(i)}, {u"QTY"_s, i}}), i);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        QCOMPARE(bytes.right(1), QByteArray("\x1A"));
        const auto put = [&](int at, quint32 value, int size) {
            for (int i = 0; i < size; ++i)
                bytes[at + i] = char((value >> (8 * i)) & 0xFF);
        };
        const auto get = [&](int at) { return int(quint8(bytes.at(at))) | (int(quint8(bytes.at(at + 1))) << 8); };
        if (records >= 0)
            put(4, quint32(records), 4);
        put(8, quint32(get(8) + headerDelta), 2);
        put(10, quint32(get(10) + recordDelta), 2);
        if (tail == u"none"_s)
            bytes.chop(1);
        if (tail == u"stray"_s)
            bytes.append('\0');
        QVERIFY(file.resize(0));
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        DbfTable t;
        QCOMPARE(t.open(path), opens);
        QCOMPARE(t.isOpen(), opens);
        if (opens) {
            QCOMPARE(t.visibleRecords().size(), records == 0 ? 0 : 25);
            return;
        }
        // The operator is told which file is damaged.
        QVERIFY2(t.errorText().contains(path), qPrintable(t.errorText()));
        QVERIFY(t.fields().isEmpty());
        QCOMPARE(t.recordCount(), 0);
    }

    void filesThatAreNoTableAreRefused()
    {
        DbfTable t;
        QVERIFY(!t.open(m_dir.filePath(u"missing.dbf"_s)));
        QVERIFY(t.errorText().contains(u"不存在"_s));
        QFile junk(m_dir.filePath(u"junk.dbf"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a table");
        junk.close();
        QVERIFY(!t.open(junk.fileName()));
        QVERIFY(!t.isOpen());
        // Another suffix is refused rather than opening the .dbf of the same base name.
        const QString other = m_dir.filePath(u"junk.new"_s);
        QVERIFY(QFile::copy(makeTable(u"junk2.dbf"_s), other));
        QVERIFY(!t.open(other));
        QVERIFY(!DbfTable::create(m_dir.filePath(u"made.txt"_s), {{u"A"_s, 'C', 1, 0}}));
        // A read-only open refuses writes.
        const QString path = makeTable(u"ro.dbf"_s);
        QVERIFY(t.open(path));
        QCOMPARE(t.append({{u"NAME"_s, u"x"_s}}), -1);
    }
};

QTEST_GUILESS_MAIN(TestDbfTable)
#include "test_dbftable.moc"
