/*
 * Exports data sets to worksheet files in a temporary folder and reads the bytes back with the
 * record reader, to check the cell type each kind of field gives, what a field list keeps, the row
 * limit and what a failed export leaves behind. Tests on real fields open the grid database, the
 * others hold their rows in memory. GlobalExports is one shared object, so lastError is read
 * straight after the call it belongs to.
 */
#include "core/gridtools/exports.h"
#include "platform/data/dataset.h"
#include "platform/sheet/biffwriter.h"

#include "biffrecords.h"
#include "platform/widgets/gridfixture.h"
#include "support/testdatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

#define OPEN_GRID_DB(t) TAPBILL_OPEN_TEST_DB(t, u"grid"_s, gridfixture::install)

// A file that cannot be opened reads as empty bytes, which match neither an empty sheet nor the
// expected cells, so a missing export fails the comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Twelve bytes here and four in Eof make up the sixteen of a sheet without cells.
const QByteArray Bof = QByteArray::fromHex("090808000000100000000000");
const QByteArray Eof = QByteArray::fromHex("0a000000");

// A data set holding the given rows of one column, typed from the values.
bool holdRows(DataSet &ds, const QString &column, const QVariantList &values)
{
    // The rows go in as a procedure result, so the tests that use this need no database.
    ProcResult r;
    r.columns = {column};
    for (const QVariant &v : values)
        r.addRow({v});
    return ds.openResult(r);
}

} // namespace

class TestExports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { gridfixture::declare(); }
    // Global data: each test below runs once for every row added here, the in-memory ones too.
    void initTestCase_data() { test::addDialects(); }

    void emptyDataSetIsSixteenBytes()
    {
        OPEN_GRID_DB(t);
        QTemporaryDir dir;
        // No bill has a negative id, so the set is open and has its fields but no rows.
        DataSet ds(u"select * from gridbill where id < 0"_s);
        QVERIFY(ds.open());
        const QString path = dir.filePath(u"empty.xls"_s);
        QVERIFY2(GlobalExports.ExportDataSet(path, QString(), &ds), qPrintable(GlobalExports.lastError()));
        QCOMPARE(readAll(path), Bof + Eof);
    }

    // Cells by field type, in field order, no header row.
    void cellsByFieldType()
    {
        OPEN_GRID_DB(t);
        QTemporaryDir dir;
        DataSet ds(u"select code, sysl, sfje, cbrq, jtbz, bz from gridbill where id <= 2 order by id"_s);
        QVERIFY(ds.open());
        const QString path = dir.filePath(u"bank.xls"_s);
        QVERIFY(GlobalExports.ExportDataSet(path, QString(), &ds));
        const QList<biff::Record> cells = biff::cells(readAll(path));
        // Two rows of six fields; a header row would make it 18 cells.
        QCOMPARE(cells.size(), 12);
        // Finds a cell by its position, not by its order in the file. A missing cell comes back as
        // a default record with type 0, so the comparisons fail on it.
        auto at = [&](int row, int column) {
            for (const biff::Record &r : cells) {
                if (r.row == row && r.column == column)
                    return r;
            }
            return biff::Record();
        };
        QCOMPARE(at(0, 0).type, quint16(0x0204));
        QCOMPARE(at(0, 0).value.toString(), u"00001023"_s);
        QCOMPARE(at(0, 1).type, quint16(0x027E)); // 10 as RK: 42
        // The first six bytes hold the row, the column and one more 16-bit value; the number
        // follows, low byte first. 10 shifted left by two is 40, and the flag for a whole number
        // adds 2, which gives 42 or 2a.
        QCOMPARE(at(0, 1).raw.mid(6).toHex(), QByteArray("2a000000"));
        QCOMPARE(at(0, 2).type, quint16(0x0203));
        QCOMPARE(at(0, 2).value.toDouble(), 12.5);
        QCOMPARE(at(1, 2).value.toDouble(), 7.05);
        QCOMPARE(at(0, 3).type, quint16(0x0204));
        QCOMPARE(at(0, 3).value.toString(), u"2024-01-15"_s);
        // The reader yields a string only for a 0x0204 record, so this is a text cell.
        QCOMPARE(at(0, 4).value.toString(), u"True"_s);
        QCOMPARE(at(1, 5).value.toString(), u"50*抄表"_s);
        // A date shows with its display format, trimmed.
        ds.field(u"cbrq"_s)->setDisplayFormat(u" yyyy年m月d日 "_s);
        QVERIFY(GlobalExports.ExportDataSet(path, QString(), &ds));
        // Cells come row by row, so index 3 is the fourth field of the first row, cbrq.
        QCOMPARE(biff::cells(readAll(path)).at(3).value.toString(), u"2024年1月15日"_s);
    }

    void fieldListLeavesColumnsEmpty()
    {
        OPEN_GRID_DB(t);
        QTemporaryDir dir;
        DataSet ds(u"select id, code, hm from gridbill order by id"_s);
        QVERIFY(ds.open());
        const QString path = dir.filePath(u"list.xls"_s);
        // Listed names stand between semicolons. The field code is second in the query and keeps
        // column 1; columns 0 and 2 stay empty and nothing moves left.
        QVERIFY(GlobalExports.ExportDataSet(path, u";code;"_s, &ds));
        const QList<biff::Record> cells = biff::cells(readAll(path));
        QCOMPARE(cells.size(), 10);
        for (int r = 0; r < 10; ++r) {
            QCOMPARE(cells[r].row, r);
            QCOMPARE(cells[r].column, 1);
            QCOMPARE(cells[r].type, quint16(0x0204));
        }
        QCOMPARE(cells[1].value.toString(), u"00010230"_s);
        // A name inside another is not listed, nor one spelled in other capitals.
        QVERIFY(GlobalExports.ExportDataSet(path, u";cod;hm1;"_s, &ds));
        // cod is part of code, and hm is part of hm1, so a loose match in either direction would
        // show up here. With no field matched the export still succeeds and writes a sheet without
        // cells.
        QCOMPARE(readAll(path), Bof + Eof);
        QVERIFY(GlobalExports.ExportDataSet(path, u";CODE;Code;"_s, &ds));
        QCOMPARE(readAll(path), Bof + Eof);
        // The 64-bit row id is written as text, digit for digit.
        QVERIFY(GlobalExports.ExportDataSet(path, u";id;"_s, &ds));
        const QList<biff::Record> ids = biff::cells(readAll(path));
        QCOMPARE(ids.size(), 10);
        QCOMPARE(ids[1].column, 0);
        QCOMPARE(ids[1].type, quint16(0x0204));
        QCOMPARE(ids[1].value.toString(), ds.valueAt(1, u"id"_s).toString());
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("cell");
        QTest::newRow("5") << QVariant(5) << 0x027E << 5.0;
        QTest::newRow("-1") << QVariant(-1) << 0x027E << -1.0;
        QTest::newRow("null reads as 0") << QVariant() << 0x027E << 0.0;
        // Thirty signed bits reach from -536870912 to 536870911. The two rows here are those ends,
        // and the next row is one past the upper end.
        QTest::newRow("last compact") << QVariant(536870911) << 0x027E << 536870911.0;
        QTest::newRow("first compact negative") << QVariant(-536870912) << 0x027E << -536870912.0;
        // Beyond 30 bits a whole number becomes a real number instead of a wrapped one.
        QTest::newRow("beyond the compact range") << QVariant(536870912) << 0x0203 << 536870912.0;
        // A 64-bit field is text, whatever its value.
        QTest::newRow("ten digits in a 64-bit field") << QVariant(qlonglong(9876543210)) << 0x0204 << 9876543210.0;
        QTest::newRow("small value in a 64-bit field") << QVariant(qlonglong(5)) << 0x0204 << 5.0;
    }

    void wholeNumbers()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(double, cell);
        QTemporaryDir dir;
        DataSet ds;
        // The column takes its type from the values, so the 1 in the second row makes it a
        // whole-number column even when the first value is null.
        QVERIFY(holdRows(ds, u"n"_s, {value, 1}));
        const QString path = dir.filePath(u"n.xls"_s);
        QVERIFY(GlobalExports.ExportDataSet(path, QString(), &ds));
        const QList<biff::Record> cells = biff::cells(readAll(path));
        QCOMPARE(cells.size(), 2);
        QCOMPARE(int(cells[0].type), type);
        QCOMPARE(cells[0].value.toDouble(), cell);
    }

    void rowLimit_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("written");
        // Rows count from 0 in a 16-bit number, so 65536 rows end at row 65535 and one more has no
        // number left.
        QTest::newRow("65536 rows fit") << 65536 << true;
        QTest::newRow("65537 rows are refused") << 65537 << false;
    }

    void rowLimit()
    {
        QFETCH(int, rows);
        QFETCH(bool, written);
        QTemporaryDir dir;
        DataSet ds;
        QVariantList values;
        values.reserve(rows);
        for (int i = 0; i < rows; ++i)
            values.append(i % 1000);
        QVERIFY(holdRows(ds, u"n"_s, values));
        const QString path = dir.filePath(u"big.xls"_s);
        QCOMPARE(GlobalExports.ExportDataSet(path, QString(), &ds), written);
        if (written) {
            const QList<biff::Record> cells = biff::cells(readAll(path));
            QCOMPARE(cells.size(), rows);
            QCOMPARE(cells.last().row, 65535);
        } else {
            QCOMPARE(GlobalExports.lastError(), sheet::tooManyRowsMessage(rows));
            // A refused export leaves no file at all, not one cut off at the limit.
            QVERIFY(!QFile::exists(path));
        }
    }

    void failureLeavesNoFileAndTheCursorStays()
    {
        OPEN_GRID_DB(t);
        QTemporaryDir dir;
        DataSet ds(gridfixture::billSql());
        QVERIFY(ds.open());
        // A row in the middle, so that a cursor left at either end by the export would be noticed.
        QVERIFY(ds.setRecNo(5));
        // recNo alone would miss an export that walks through the rows and then returns; the two
        // signals show that the cursor was not moved at all.
        QSignalSpy moved(&ds, &DataSet::currentChanged);
        QSignalSpy reset(&ds, &DataSet::reset);
        const QString path = dir.filePath(u"twice.xls"_s);
        QVERIFY(GlobalExports.ExportDataSet(path, QString(), &ds));
        QCOMPARE(ds.recNo(), 5);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(reset.count(), 0);
        // Twice to the same name: the second file replaces the first.
        DataSet none(u"select * from gridbill where id < 0"_s);
        QVERIFY(none.open());
        QVERIFY(GlobalExports.ExportDataSet(path, QString(), &none));
        // The first file was longer, so any of its bytes left behind the new end would break this
        // comparison.
        QCOMPARE(readAll(path), Bof + Eof);

        // A plain file stands where the path below needs a folder, so the export has to fail
        // whatever rights the user has.
        QFile blocker(dir.filePath(u"Save"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!GlobalExports.ExportDataSet(dir.filePath(u"Save/a.xls"_s), QString(), &ds));
        QVERIFY(!GlobalExports.lastError().isEmpty());
        // Hidden files are counted too, so a leftover temporary file with a leading dot would be
        // caught.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // twice.xls and Save

        // A data set that was not opened and a null pointer are both refused by the return value,
        // before a file appears.
        DataSet closed(gridfixture::billSql());
        QVERIFY(!GlobalExports.ExportDataSet(dir.filePath(u"c.xls"_s), QString(), &closed));
        QVERIFY(!GlobalExports.ExportDataSet(dir.filePath(u"c.xls"_s), QString(), nullptr));
        QVERIFY(!QFile::exists(dir.filePath(u"c.xls"_s)));
    }
};

QTEST_MAIN(TestExports)
#include "test_exports.moc"
