#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbftablemodel.h"

#include "support/dbfshapes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tapbill;

Q_DECLARE_METATYPE(tapbill::test::DbfShape)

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

    // A file that cannot be read as its header claims is refused when it is opened, before anything
    // walks the records it claims; what other dBase writers leave after the field list or after the
    // records is read past, by the header's lengths. Bytes put in among the records shift every record
    // after them, so that its fields hold pieces of its neighbours and a deleted one would read as live:
    // a counted record that does not begin with its deletion mark gives such a file away.
    void headersOfOtherWritersAndDamagedOnes_data()
    {
        using test::DbfShape;
        QTest::addColumn<DbfShape>("shape");
        QTest::addColumn<int>("visible"); // records read of the 25 written, record 12 deleted; -1: refused
        const QByteArray mark("\x1A");
        QTest::newRow("as the program writes it") << DbfShape{} << 24;
        QTest::newRow("without the end-of-file mark") << DbfShape{.tail = {}} << 24;
        QTest::newRow("an empty table") << DbfShape{.records = 0} << 0;
        QTest::newRow("an empty table without the mark") << DbfShape{.records = 0, .tail = {}} << 0;
        QTest::newRow("a 263-byte back-link after the fields") << DbfShape{.afterFields = 263} << 24;
        QTest::newRow("one byte of padding after the fields") << DbfShape{.afterFields = 1} << 24;
        QTest::newRow("a stray byte after the records") << DbfShape{.tail = QByteArray("\x1A\0", 2)} << 24;
        QTest::newRow("several end-of-file marks") << DbfShape{.tail = "\x1A\x1A\x1A"} << 24;
        QTest::newRow("padded to a block") << DbfShape{.tail = mark.leftJustified(512, '\0')} << 24;
        QTest::newRow("a back-link and block padding")
            << DbfShape{.afterFields = 263, .tail = mark.leftJustified(300, ' ')} << 24;
        QTest::newRow("fewer records counted than the file holds") << DbfShape{.records = 24} << 23;
        QTest::newRow("one record more than the file holds") << DbfShape{.records = 26} << -1;
        QTest::newRow("a back-link and one record too many") << DbfShape{.records = 26, .afterFields = 263} << -1;
        QTest::newRow("five million records") << DbfShape{.records = 5242905} << -1;
        QTest::newRow("0x40000000 records") << DbfShape{.records = 0x40000000LL, .tail = {}} << -1;
        QTest::newRow("0x7FFFFFFF records") << DbfShape{.records = 0x7FFFFFFFLL} << -1;
        QTest::newRow("0xFFFFFFFF records") << DbfShape{.records = 0xFFFFFFFFLL} << -1;
        QTest::newRow("a header longer than the file holds records for") << DbfShape{.headerDelta = 32} << -1;
        QTest::newRow("a header one byte short") << DbfShape{.headerDelta = -1} << -1;
        QTest::newRow("a header that hides a field") << DbfShape{.headerDelta = -32} << -1;
        QTest::newRow("records longer than their fields") << DbfShape{.recordDelta = 1} << -1;
        QTest::newRow("records shorter than their fields") << DbfShape{.recordDelta = -1} << -1;
        QTest::newRow("junk between two records") << DbfShape{.insertAfter = 10, .inserted = "JUNK"} << -1;
        QTest::newRow("a byte before the first record")
            << DbfShape{.insertAfter = 0, .inserted = QByteArray(1, '\0')} << -1;
        QTest::newRow("a byte before the deleted record") << DbfShape{.insertAfter = 12, .inserted = "x"} << -1;
        QTest::newRow("bytes before the last record, end marks after it")
            << DbfShape{.tail = "\x1A\x1A", .insertAfter = 24, .inserted = "\r\n"} << -1;
        QTest::newRow("a back-link, then junk among the records")
            << DbfShape{.afterFields = 263, .insertAfter = 5, .inserted = "0123456789"} << -1;
    }
    void headersOfOtherWritersAndDamagedOnes()
    {
        QFETCH(test::DbfShape, shape);
        QFETCH(int, visible);
        const QString path = makeTable(u"header.dbf"_s);
        if (shape.records != 0) {
            DbfTable t;
            QVERIFY(t.open(path, DbfTable::Mode::Write));
            for (int i = 0; i < 25; ++i)
                QCOMPARE(t.append({{u"NAME"_s, u"r%1"_s.arg(i)}, {u"QTY"_s, i}}), i);
            QVERIFY(t.markDeleted(12));
        }
        QVERIFY(test::reshapeDbf(path, shape));

        DbfTable t;
        QCOMPARE(t.open(path), visible >= 0);
        QCOMPARE(t.isOpen(), visible >= 0);
        if (visible >= 0) {
            const QList<int> shown = t.visibleRecords();
            QCOMPARE(shown.size(), visible);
            QVERIFY(!shown.contains(12));
            // Read by the header's lengths: every value where it was written.
            for (int r : shown) {
                QCOMPARE(t.value(r, u"NAME"_s).toString(), u"r%1"_s.arg(r));
                QCOMPARE(t.value(r, u"QTY"_s).toLongLong(), r);
            }
            return;
        }
        // The operator is told which file is damaged.
        QVERIFY2(t.errorText().contains(path), qPrintable(t.errorText()));
        QVERIFY(t.fields().isEmpty());
        QCOMPARE(t.recordCount(), 0);
    }

    // A file of another writer takes a record appended and deleted as one of the program's, and keeps
    // what that writer put after its field list.
    void writingIntoAFileOfAnotherWriter()
    {
        const QString path = makeTable(u"other.dbf"_s);
        {
            DbfTable t;
            QVERIFY(t.open(path, DbfTable::Mode::Write));
            QCOMPARE(t.append({{u"NAME"_s, u"a"_s}, {u"QTY"_s, 1}}), 0);
        }
        QVERIFY(test::reshapeDbf(path, {-1, 0, 0, 263, QByteArray("\x1A").leftJustified(64, '\0')}));
        {
            DbfTable t;
            QVERIFY2(t.open(path, DbfTable::Mode::Write), qPrintable(t.errorText()));
            QCOMPARE(t.append({{u"NAME"_s, u"b"_s}, {u"QTY"_s, 2}}), 1);
            QVERIFY(t.markDeleted(0));
        }
        DbfTable t;
        QVERIFY2(t.open(path), qPrintable(t.errorText()));
        QCOMPARE(t.visibleRecords(), QList<int>{1});
        QCOMPARE(t.value(1, u"NAME"_s).toString(), u"b"_s);
        QCOMPARE(t.value(1, u"QTY"_s).toLongLong(), 2);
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
