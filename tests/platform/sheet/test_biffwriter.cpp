/*
 * Checks, byte for byte, the spreadsheet records that BiffWriter produces and the files that
 * writeSheetFile leaves on disk. Record tests go through cellBytes, which writes one cell into a
 * memory buffer between a start and an end record and strips both. File tests hand writeSheetFile
 * a row count, a column count and a function that returns the cell at a position, then read the
 * file back with fileBytes. The expected bytes are spelled out in hex rather than built with the
 * writer, so a change in the layout shows up as a failed comparison.
 */
#include "platform/sheet/biffwriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill::sheet;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Record numbers and lengths are little-endian: 0908 reads as 0x0809, and the next 0800 says that
// 8 bytes follow. With the 4-byte header that makes 12 bytes, the figure rowLimit counts on.
const QByteArray Bof = hex("090808000000100000000000");
const QByteArray Eof = hex("0a000000");

// The bytes of a one-cell sheet, BOF and EOF stripped.
QByteArray cellBytes(const Cell &cell, int row = 0, int column = 0)
{
    // A frame that does not match gives the text "bad frame", which equals no expected record, so
    // the calling test fails at its own comparison. The frame is checked before it is cut off,
    // because the sizes used in the cut hold only for these exact bytes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BiffWriter w(&buffer);
    w.writeBof();
    w.writeCell(row, column, cell);
    w.writeEof();
    const QByteArray all = buffer.data();
    if (!all.startsWith(Bof) || !all.endsWith(Eof))
        return "bad frame";
    return all.mid(Bof.size(), all.size() - Bof.size() - Eof.size());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives "missing" rather than an empty array, so it cannot be
    // confused with a file that exists and has no content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

} // namespace

class TestBiffWriter : public QObject
{
    Q_OBJECT

private slots:
    void cells_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("expected");

        // The value has to be a qint64: cells() picks the cell type from the variant's type, and a
        // plain int would fall through to its text branch.
        auto integer = [](qint64 v) { return QVariant::fromValue(v); };
        // type 027E, length 10, row, column, format 0, RK = value * 4 + 2
        QTest::newRow("integer 5") << integer(5) << 0 << 0 << hex("7e020a00" "0000" "0000" "0000" "16000000");
        // Negative values use the same sum in two's complement: -1 * 4 + 2 is -2, or fffffffe,
        // stored low byte first as feffffff.
        QTest::newRow("integer -1") << integer(-1) << 0 << 0 << hex("7e020a00" "0000" "0000" "0000" "feffffff");
        QTest::newRow("integer 0 at row 1 col 2") << integer(0) << 1 << 2 << hex("7e020a00" "0100" "0200" "0000" "02000000");
        // The value takes 30 bits, so the largest is 2^29 - 1 = 536870911, and 536870911 * 4 + 2 =
        // 7ffffffe. The smallest is -2^29, which gives 80000002.
        QTest::newRow("last compact integer") << integer(BiffWriter::RkMax) << 0 << 0
                                              << hex("7e020a00" "0000" "0000" "0000" "feffff7f");
        QTest::newRow("first compact negative") << integer(BiffWriter::RkMin) << 0 << 0
                                                << hex("7e020a00" "0000" "0000" "0000" "02000080");
        // A real takes record 0203 with length 14: six bytes of row, column and format, then the
        // eight bytes of the double, low byte first. 12.5 is 4029000000000000.
        QTest::newRow("money 12.5") << QVariant(12.5) << 0 << 3 << hex("03020e00" "0000" "0300" "0000" "0000000000002940");
        QTest::newRow("negative real") << QVariant(-0.25) << 65535 << 0
                                       << hex("03020e00" "ffff" "0000" "0000" "000000000000d0bf");
        // LABEL: length 8 + n, then n and the GBK bytes, no terminator.
        QTest::newRow("ascii label") << QVariant(QStringLiteral("ab")) << 0 << 0
                                     << hex("04020a00" "0000" "0000" "0000" "0200" "6162");
        QTest::newRow("chinese label") << QVariant(QStringLiteral("水费")) << 2 << 1
                                       << hex("04020c00" "0200" "0100" "0000" "0400" "cbaeb7d1");
        // An empty text still makes a record, with a count of 0 and length 8. That sets it apart
        // from an empty cell, which emptyCellWritesNothing covers.
        QTest::newRow("empty label") << QVariant(QString()) << 0 << 0 << hex("04020800" "0000" "0000" "0000" "0000");
    }

    void cells()
    {
        QFETCH(QVariant, value);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QByteArray, expected);
        Cell cell;
        if (value.typeId() == QMetaType::LongLong)
            cell = value.toLongLong();
        else if (value.typeId() == QMetaType::Double)
            cell = value.toDouble();
        else
            cell = value.toString();
        const QByteArray bytes = cellBytes(cell, row, column);
        // Compared as hex so that a failure prints readable digits instead of raw control bytes.
        QCOMPARE(bytes.toHex(), expected.toHex());
    }

    void emptyCellWritesNothing()
    {
        QCOMPARE(cellBytes(std::monostate{}), QByteArray());
    }

    void largeIntegersKeepTheirValue_data()
    {
        QTest::addColumn<qint64>("value");
        // The first value above the compact range; the next row holds the first one below it. They
        // sit one step past the two limits in cells_data, so together the tests pin both edges.
        QTest::newRow("2^29") << qint64(536870912);
        QTest::newRow("-2^29 - 1") << qint64(-536870913);
        QTest::newRow("ten digits") << qint64(9876543210);
        QTest::newRow("2^40") << (qint64(1) << 40);
    }

    void largeIntegersKeepTheirValue()
    {
        QFETCH(qint64, value);
        const QByteArray bytes = cellBytes(value);
        // The header must be that of a real (0203, length 14). A compact record for these values
        // would lose their top bits.
        QCOMPARE(bytes.left(4).toHex(), QByteArray("03020e00"));
        double d;
        // The double starts at offset 10, after 4 header bytes and 6 bytes of row, column and
        // format. It is copied because that address need not be aligned for a double. These
        // integers are far below 2^53, so the double holds them exactly.
        std::memcpy(&d, bytes.constData() + 10, 8);
        QCOMPARE(qint64(d), value);
    }

    void labelIsCutOnACharacterBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        // The limit is 255 bytes, not characters: 127 * 2 + 1 = 255 still fits. In the next row
        // 128 * 2 = 256 does not, and dropping one whole character leaves 254.
        QTest::newRow("127 chinese + 1 ascii fits 255") << QString(127, QChar(0x6c34)) + u'a' << 255;
        QTest::newRow("128 chinese cut to 127") << QString(128, QChar(0x6c34)) << 254;
        QTest::newRow("ascii then chinese across the limit") << QString(254, u'x') + QStringLiteral("水") << 254;
        QTest::newRow("300 ascii cut to 255") << QString(300, u'x') << 255;
    }

    void labelIsCutOnACharacterBoundary()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        const QByteArray b = BiffWriter::labelBytes(text);
        QCOMPARE(b.size(), bytes);
        // Decoding must give back a prefix of the text, with no broken character at the end.
        QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
        const QString back = dec.decode(b);
        QVERIFY(!dec.hasError());
        QVERIFY(text.startsWith(back));
    }

    void emptySheetIsSixteenBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.xls"));
        QString error;
        // The function would return a number for any position, so a call made despite the zero row
        // count would show as extra bytes.
        QVERIFY(writeSheetFile(path, {0, 3, [](int, int) { return Cell(qint64(1)); }}, &error));
        QCOMPARE(fileBytes(path), Bof + Eof);
    }

    void sheetRowsInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("两行.xls"));
        // Row 0 holds 1 and "a", row 1 holds 2 and an empty cell. The expected file therefore has
        // three records, row by row: 1 * 4 + 2 = 06, the label, and 2 * 4 + 2 = 0a. The empty cell
        // leaves no trace.
        SheetSource s{2, 2, [](int r, int c) -> Cell {
                          if (c == 0)
                              return qint64(r + 1);
                          return r == 0 ? Cell(QStringLiteral("a")) : Cell(std::monostate{});
                      }};
        QVERIFY(writeSheetFile(path, s));
        const QByteArray expected = Bof + hex("7e020a00" "0000" "0000" "0000" "06000000")
            + hex("04020900" "0000" "0100" "0000" "0100" "61") + hex("7e020a00" "0100" "0000" "0000" "0a000000") + Eof;
        QCOMPARE(fileBytes(path).toHex(), expected.toHex());
    }

    void rowLimit_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("written");
        QTest::newRow("last addressable row") << BiffWriter::MaxRows << true;
        QTest::newRow("one row past it") << BiffWriter::MaxRows + 1 << false;
    }

    void rowLimit()
    {
        QFETCH(int, rows);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.xls"));
        // A file with known content is put in place first, so that a refused export can be shown
        // to leave it alone.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();

        int lastRow = -1;
        QString error;
        const bool ok = writeSheetFile(path, {rows, 1, [&](int r, int) { lastRow = r; return Cell(qint64(r)); }}, &error);
        QCOMPARE(ok, written);
        if (written) {
            const QByteArray bytes = fileBytes(path);
            // 12 bytes of start record, 14 for each compact integer and 4 of end record. The row
            // number is the cell value and stays well inside the compact range, so no record grows
            // to 18 bytes.
            QCOMPARE(bytes.size(), 12 + rows * 14 + 4);
            // The last cell sits on row 65535, not on a wrapped row 0.
            QCOMPARE(bytes.mid(bytes.size() - 4 - 14 + 4, 2).toHex(), QByteArray("ffff"));
        } else {
            QCOMPARE(error, tooManyRowsMessage(rows));
            QCOMPARE(lastRow, -1);              // refused before reading any cell
            QCOMPARE(fileBytes(path), QByteArray("old")); // nothing touched
        }
    }

    void replacesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("twice.xls"));
        // The first export is longer than the second, so bytes left over from it would show after
        // the end record.
        QVERIFY(writeSheetFile(path, {3, 1, [](int, int) { return Cell(QStringLiteral("first export")); }}));
        QVERIFY(writeSheetFile(path, {0, 1, [](int, int) { return Cell(); }}));
        QCOMPARE(fileBytes(path), Bof + Eof);
    }

    void unwritableTargetLeavesNoFile()
    {
        // A folder that is really a file cannot be written, whoever runs the test.
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("Save"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QString error;
        QVERIFY(!writeSheetFile(blocker + QStringLiteral("/a.xls"), {1, 1, [](int, int) { return Cell(qint64(1)); }},
                                &error));
        QVERIFY2(error.startsWith(QStringLiteral("不能写入文件：")), qPrintable(error));
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Save")});
    }

    void missingFolderIsReported()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!writeSheetFile(dir.filePath(QStringLiteral("no/such/a.xls")), {1, 1, [](int, int) { return Cell(1.0); }},
                                &error));
        QVERIFY(error.startsWith(QStringLiteral("不能写入文件：")));
    }
};

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestBiffWriter)
#include "test_biffwriter.moc"
