#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbftablemodel.h"

#include "support/dbfshapes.h"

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

    // A file that cannot be read as its header claims is refused when it is opened, before anything
    // walks the records it claims; what other dBase writers leave after the field list or after the
    // records is read past, by the header's lengths.
    void headersOfOtherWritersAndDamagedOnes_data()
    {
        QTest::addColumn<qint64>("records");   // the header's record count; -1: as written (25)
        QTest::addColumn<int>("headerDelta");  // added to the header length alone
        QTest::addColumn<int>("recordDelta");  // added to the record length alone
        QTest::addColumn<int>("afterFields");  // bytes after the field list's terminator
        QTest::addColumn<QByteArray>("tail");  // after the records
        QTest::addColumn<int>("visible");      // records read; -1: refused
        const QByteArray mark("\x1A");
        QTest::newRow("as the program writes it") << -1LL << 0 << 0 << 0 << mark << 25;
        QTest::newRow("without the end-of-file mark") << -1LL << 0 << 0 << 0 << QByteArray() << 25;
        QTest::newRow("an empty table") << 0LL << 0 << 0 << 0 << mark << 0;
        QTest::newRow("an empty table without the mark") << 0LL << 0 << 0 << 0 << QByteArray() << 0;
        QTest::newRow("a 263-byte back-link after the fields") << -1LL << 0 << 0 << 263 << mark << 25;
        QTest::newRow("one byte of padding after the fields") << -1LL << 0 << 0 << 1 << mark << 25;
        QTest::newRow("a stray byte after the records") << -1LL << 0 << 0 << 0 << QByteArray("\x1A\0") << 25;
        QTest::newRow("several end-of-file marks") << -1LL << 0 << 0 << 0 << QByteArray("\x1A\x1A\x1A") << 25;
        QTest::newRow("padded to a block") << -1LL << 0 << 0 << 0 << QByteArray("\x1A").leftJustified(512, '\0')
                                           << 25;
        QTest::newRow("a back-link and block padding") << -1LL << 0 << 0 << 263
                                                       << QByteArray("\x1A").leftJustified(300, ' ') << 25;
        QTest::newRow("fewer records counted than the file holds") << 24LL << 0 << 0 << 0 << mark << 24;
        QTest::newRow("one record more than the file holds") << 26LL << 0 << 0 << 0 << mark << -1;
        QTest::newRow("a back-link and one record too many") << 26LL << 0 << 0 << 263 << mark << -1;
        QTest::newRow("five million records") << 5242905LL << 0 << 0 << 0 << mark << -1;
        QTest::newRow("0x40000000 records") << 0x40000000LL << 0 << 0 << 0 << QByteArray() << -1;
        QTest::newRow("0x7FFFFFFF records") << 0x7FFFFFFFLL << 0 << 0 << 0 << mark << -1;
        QTest::newRow("0xFFFFFFFF records") << 0xFFFFFFFFLL << 0 << 0 << 0 << mark << -1;
        QTest::newRow("a header longer than the file holds records for") << -1LL << 32 << 0 << 0 << mark << -1;
        QTest::newRow("a header one byte short") << -1LL << -1 << 0 << 0 << mark << -1;
        QTest::newRow("a header that hides a field") << -1LL << -32 << 0 << 0 << mark << -1;
        QTest::newRow("records longer than their fields") << -1LL << 0 << 1 << 0 << mark << -1;
        QTest::newRow("records shorter than their fields") << -1LL << 0 << -1 << 0 << mark << -1;
    }
    void headersOfOtherWritersAndDamagedOnes()
    {
        QFETCH(qint64, records);
        QFETCH(int, headerDelta);
        QFETCH(int, recordDelta);
        QFETCH(int, afterFields);
        QFETCH(QByteArray, tail);
        QFETCH(int, visible);
        const QString path = makeTable(u"header.dbf"_s);
        if (records != 0) {
            DbfTable t;
            QVERIFY(t.open(path, DbfTable::Mode::Write));
            for (int i = 0; i < 25; ++i)
                QCOMPARE(t.append({{u"NAME"_s, u"r%1"_s.arg(i)}, {u"QTY"_s, i}}), i);
        }
        QVERIFY(test::reshapeDbf(path, {records, headerDelta, recordDelta, afterFields, tail}));

        DbfTable t;
        QCOMPARE(t.open(path), visible >= 0);
        QCOMPARE(t.isOpen(), visible >= 0);
        if (visible >= 0) {
            const QList<int> shown = t.visibleRecords();
            QCOMPARE(shown.size(), visible);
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
