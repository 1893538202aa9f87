// The customer display library, driven through a simulated display on a pseudo-terminal.

#include "drivers/display/polelcd.h"
#include "drivers/sim/devicesim.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using test::DeviceSimulator;
using test::PortHolder;

using namespace Qt::StringLiterals;

using LcdCall = std::function<int(short port)>;
// A test row carries the library call itself as a column, so the function type must be known to
// the meta-type system for the data table to store it and QFETCH to hand it back.
Q_DECLARE_METATYPE(LcdCall)

namespace {

// Both ends must agree on this number: the simulator appears as COM3 and the calls under test open
// port 3. Ports 8 and 9 stay free for the tests that need a bad or missing port.
constexpr short kPort = 3;

// A bitmap with the given stored rows (bottom row first, 32 bytes each) behind a 62-byte header.
QByteArray bitmap(const QList<QByteArray> &storedRows, quint32 pixelOffset = 62, quint16 bitsPerPixel = 1,
                  const QByteArray &palette = QByteArray("\0\0\0\0\xFF\xFF\xFF\0", 8))
{
    // 62 bytes are the 14-byte file header, the 40-byte info header and two palette entries of 4
    // bytes each. Whatever is not set below stays zero.
    QByteArray header(62, '\0');
    // Writes the low byte first, as bitmap headers store numbers: put(10, 318, 4) gives 3E 01 00
    // 00. The tests with 318 and 257 rely on the higher bytes really being written.
    const auto put = [&](int at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    header[0] = 'B';
    header[1] = 'M';
    put(2, quint32(62 + storedRows.size() * 32), 4);
    // Only the header field changes with pixelOffset; the rows still follow at byte 62. A test can
    // so declare a layout that the library must refuse without building a different file.
    put(10, pixelOffset, 4);
    put(14, 40, 4);
    // 240 pixels at one bit each fill 30 bytes, and bitmap rows are padded to a multiple of four,
    // hence the 32 bytes per stored row.
    put(18, 240, 4);
    put(22, quint32(storedRows.size()), 4);
    put(26, 1, 2);
    put(28, bitsPerPixel, 2);
    // The palette must be exactly 8 bytes long: replace() would otherwise change the header's
    // length and shift the pixels away from byte 62.
    header.replace(54, 8, palette);
    QByteArray file = header;
    for (const QByteArray &row : storedRows)
        file += row;
    return file;
}

// Stored row k: every byte tells its row and column apart; the two padding bytes are 0xEE.
QList<QByteArray> patternRows(int count)
{
    QList<QByteArray> rows;
    for (int k = 0; k < count; ++k) {
        QByteArray row(32, char(0xEE));
        // Row 1, column 2 gives 7 + 26 = 0x21. As 7 and 13 are odd, no two columns of a row share
        // a value, nor do two rows in the same column, so a shifted or swapped row shows up in the
        // comparison.
        for (int i = 0; i < 30; ++i)
            row[i] = char((k * 7 + i * 13) & 0xFF);
        rows.append(row);
    }
    return rows;
}

// The display's picture of those rows: top row first, padding dropped, bytes inverted; rows the file
// does not hold read as zero bytes, so they arrive as FF.
QByteArray expectedPicture(const QList<QByteArray> &storedRows, int rows)
{
    QByteArray picture;
    for (int r = 0; r < rows; ++r) {
        // Counts down from the last wanted row. With 128 stored rows and rows = 64 it runs from 63
        // to 0, the lower half of the picture; with 64 stored and rows = 128 the first 64 lines
        // have no stored row and become FF.
        const int k = rows - 1 - r;
        const QByteArray row = k < storedRows.size() ? storedRows[k].left(30) : QByteArray(30, '\0');
        for (char c : row)
            picture += char(~c);
    }
    return picture;
}

} // namespace

// The tests share one temporary folder but each builds its own simulator, whose destructor removes
// the COM link again. A test therefore leaves no port behind for the next one, provided it also
// removes links it made by hand.
class TestPolelcd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Reusing a name overwrites the earlier file. Failure aborts the whole run, because a missing
    // or short file would otherwise look like a refusal by the library. The file is closed on
    // return, so its bytes are written out before the library opens it.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The folder has to exist before the first simulator is built, since creating the COM link
        // inside it would fail otherwise.
        QVERIFY(QDir(m_dir.path()).mkpath(u"com"_s));
        qputenv("TAPBILL_COM_DIR", QFile::encodeName(m_dir.filePath(u"com"_s)));
    }

    void frames_data()
    {
        QTest::addColumn<LcdCall>("call");
        QTest::addColumn<QByteArray>("frame");

        // Taking LcdCall by value turns each lambda into the column's type. A frame given as a
        // plain literal ends at its first zero byte, so frames that contain zeros are passed with
        // an explicit length.
        const auto row = [](const char *name, LcdCall call, const QByteArray &frame) {
            QTest::newRow(name) << call << frame;
        };
        row("clear screen", [](short p) { return LcdClearScreen(p); }, "~B~");
        row("start", [](short p) { return LcdStart(p); }, "~I~");
        row("reset", [](short p) { return LcdReset(p); }, "~R~");
        row("read version", [](short p) { return LcdReadVer(p); }, "~N~");

        // The counter's own text: GB2312 bytes unchanged, its closing "~" not escaped.
        row("GB2312 text ending in ~", [](short p) { return LcdDisplay(p, "\xBA\xCF\xBC\xC6 12.50~"); },
            "~S\xBA\xCF\xBC\xC6 12.50~~");
        // Empty text is a valid call and sends a frame with nothing between its marks, unlike a
        // null pointer, which is refused.
        row("empty text", [](short p) { return LcdDisplay(p, ""); }, "~S~");
        // A line still set to translate newlines or to obey XON/XOFF (0x11 and 0x13) could change
        // or swallow some of these bytes, so this row also depends on the line being raw.
        row("control bytes pass unchanged", [](short p) { return LcdDisplay(p, "a\nb\rc\x11\x13\x7F\xFF"); },
            "~Sa\nb\rc\x11\x13\x7F\xFF~");
        // The longest text accepted: with two bytes in front and one behind, the frame is 255
        // bytes. One byte more is refused.
        row("text of 252 bytes", [](short p) { return LcdDisplay(p, QByteArray(252, 'x').constData()); },
            "~S" + QByteArray(252, 'x') + "~");

        row("font 16", [](short p) { return LcdSetFontSize(p, 16); }, "~F\x10~");
        row("font 20", [](short p) { return LcdSetFontSize(p, 20); }, "~F\x14~");
        row("font 12 becomes 32", [](short p) { return LcdSetFontSize(p, 12); }, "~F\x20~");
        row("font 0 becomes 32", [](short p) { return LcdSetFontSize(p, 0); }, "~F\x20~");
        // 276 is 256 + 20, so its low byte alone would pass as font 20. Expecting 32 shows that
        // the size is judged as a whole number before it is cut to a byte; demo 356 does the same
        // with 100.
        row("font 276 becomes 32", [](short p) { return LcdSetFontSize(p, 276); }, "~F\x20~");

        row("clear row 2", [](short p) { return LcdClearRow(p, 2); }, "~C\x02~");
        // 300 is 0x12C. Row numbers are not range-checked but cut to the low byte, here 0x2C.
        row("clear row 300 sends its low byte", [](short p) { return LcdClearRow(p, 300); }, "~C\x2C~");
        row("clear row -1", [](short p) { return LcdClearRow(p, -1); }, "~C\xFF~");
        row("demo 100", [](short p) { return LcdDemo(p, 100); }, "~D\x64~");
        row("demo 5 becomes 2", [](short p) { return LcdDemo(p, 5); }, "~D\x02~");
        row("demo 356 becomes 2", [](short p) { return LcdDemo(p, 356); }, "~D\x02~");
        row("stored picture 7", [](short p) { return LcdReadBmp(p, 7); }, "~Q\x07~");
        row("stored picture 300", [](short p) { return LcdReadBmp(p, 300); }, "~Q\x2C~");
        row("time 30", [](short p) { return LcdSetOverTime(p, 30); }, "~T\x1E~");
        row("time 300", [](short p) { return LcdSetOverTime(p, 300); }, "~T\x2C~");
        row("time 0 is a zero byte", [](short p) { return LcdSetOverTime(p, 0); }, QByteArray("~T\0~", 4));
        // Zero arguments must not end the frame early, as they would if its length were measured
        // like that of a C string.
        row("go to 0,0 is still 5 bytes", [](short p) { return LcdGoTo(p, 0, 0); }, QByteArray("~L\0\0~", 5));
        row("go to 300,2", [](short p) { return LcdGoTo(p, 300, 2); }, "~L\x2C\x02~");
        row("show pictures 1,256", [](short p) { return LcdShowBmpNum(p, 1, 256); }, QByteArray("~U\x01\0~", 5));
    }
    void frames()
    {
        QFETCH(LcdCall, call);
        QFETCH(QByteArray, frame);
        DeviceSimulator display(m_dir.filePath(u"com"_s), kPort);
        QVERIFY(display.isValid());

        QCOMPARE(call(kPort), LCD_OK);
        // Returns once enough bytes have arrived, even if more follow; the pause and the full
        // comparison after it are what catch surplus bytes.
        QVERIFY(display.waitForReceived(frame.size()));
        QTest::qWait(20); // nothing may follow the frame
        QCOMPARE(display.received().toHex(' '), frame.toHex(' '));
    }

    void lineSettings()
    {
        DeviceSimulator display(m_dir.filePath(u"com"_s), kPort);
        QCOMPARE(LcdClearScreen(kPort), LCD_OK);
        // The simulator keeps its own descriptor on the line, so the settings can be read after
        // the call. It started with different ones, so matching values must come from the library.
        const termios t = display.lineSettings();
        QCOMPARE(cfgetospeed(&t), speed_t(B9600));
        // The character size is a field of several bits, so it is masked and compared whole: CS7
        // shares a bit with CS8, and a plain bit test would accept it.
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
        QCOMPARE(t.c_iflag & (ICRNL | IXON | IXOFF), tcflag_t(0));
    }

    // Nothing is sent when the port cannot be used or the text does not fit; nothing is ever half-sent.
    void refusals_data()
    {
        QTest::addColumn<LcdCall>("call");
        QTest::addColumn<int>("result");
        QTest::newRow("text of 253 bytes")
            << LcdCall([](short p) { return LcdDisplay(p, QByteArray(253, 'x').constData()); }) << int(LCD_TEXT_REFUSED);
        QTest::newRow("no text") << LcdCall([](short p) { return LcdDisplay(p, nullptr); }) << int(LCD_TEXT_REFUSED);
        // The lambda ignores the port it is given. The simulator still listens on COM3, which
        // shows that a call to an unusable port does not fall back to another one.
        QTest::newRow("port without device") << LcdCall([](short) { return LcdClearScreen(9); }) << int(LCD_PORT_FAILURE);
        QTest::newRow("port 0") << LcdCall([](short) { return LcdClearScreen(0); }) << int(LCD_PORT_FAILURE);
        QTest::newRow("port -1") << LcdCall([](short) { return LcdSetFontSize(-1, 20); }) << int(LCD_PORT_FAILURE);
    }
    void refusals()
    {
        QFETCH(LcdCall, call);
        QFETCH(int, result);
        DeviceSimulator display(m_dir.filePath(u"com"_s), kPort);
        QCOMPARE(call(kPort), result);
        QTest::qWait(20);
        QCOMPARE(display.received(), QByteArray());
    }

    // A COM name may lead to something that is not a terminal. The call must fail and leave that
    // file as it was, neither written to nor truncated.
    void portThatIsNoSerialLine()
    {
        const QString link = m_dir.filePath(u"com/COM8"_s);
        QVERIFY(QFile::link(writeFile(u"plain.txt"_s, "text"), link));
        QCOMPARE(LcdClearScreen(8), LCD_PORT_FAILURE);
        QFile f(m_dir.filePath(u"plain.txt"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("text"));
        QFile::remove(link);
    }

    void busyPort()
    {
        DeviceSimulator display(m_dir.filePath(u"com"_s), kPort);
        {
            // The inner block sets the holder's lifetime: its destructor ends the child and waits
            // for it, so the lock is gone before the port is tried again below.
            PortHolder other(display.devicePath());
            QVERIFY(other.isHolding());
            QCOMPARE(LcdClearScreen(kPort), LCD_PORT_FAILURE);
            // The bitmap is a good one, so the failure can only come from the port.
            QCOMPARE(LcdDisplayBMP(kPort, writeFile(u"busy.bmp"_s, bitmap(patternRows(64))).toLocal8Bit().constData(), 0),
                     short(LCD_PORT_FAILURE));
        }
        // Freed by its holder, the port works again, and the refused calls sent nothing.
        QCOMPARE(LcdClearScreen(kPort), LCD_OK);
        QVERIFY(display.waitForReceived(3));
        QCOMPARE(display.received(), QByteArray("~B~"));
    }

    // A display that stops taking bytes fails the call instead of holding the counter for every byte.
    void stalledLine()
    {
        // Shortens the library's wait for a blocked line to 100 ms and must be set before the
        // calls. It is removed at the end so that later tests run with the usual wait.
        qputenv("TAPBILL_SERIAL_WRITE_WAIT_MS", "100");
        DeviceSimulator display(m_dir.filePath(u"com"_s), kPort);
        // Without a full line the short command would simply fit into the kernel's buffer and
        // succeed; a result of 0 means that the line could not be filled.
        QVERIFY(display.stallLine() > 0);
        QCOMPARE(LcdClearScreen(kPort), LCD_PORT_FAILURE);
        const QString file = writeFile(u"stalled.bmp"_s, bitmap(patternRows(128)));
        QCOMPARE(LcdDisplayBMP(kPort, file.toLocal8Bit().constData(), LCD_PICTURE_240X128), short(LCD_PORT_FAILURE));
        qunsetenv("TAPBILL_SERIAL_WRITE_WAIT_MS");
    }

    void pictures_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<int>("storedRows");
        QTest::addColumn<short>("size");
        QTest::addColumn<int>("rows");
        QTest::newRow("240x64") << false << 64 << short(0) << 64;
        QTest::newRow("240x128 with size 4") << false << 128 << short(4) << 128;
        QTest::newRow("240x128 file as 240x64 shows its lower half") << false << 128 << short(1) << 64;
        QTest::newRow("short file reads as zeros") << false << 64 << short(4) << 128;
        // The sign of the size counts: 4 selects 128 rows, while -4 is treated like 0 and 1 and
        // gives 64.
        QTest::newRow("download 240x64") << true << 64 << short(-4) << 64;
        QTest::newRow("download 240x128") << true << 128 << short(4) << 128;
    }
    void pictures()
    {
        QFETCH(bool, download);
        QFETCH(int, storedRows);
        QFETCH(short, size);
        QFETCH(int, rows);
        const QList<QByteArray> stored = patternRows(storedRows);
        const QByteArray file = writeFile(u"pattern.bmp"_s, bitmap(stored)).toLocal8Bit();
        DeviceSimulator display(m_dir.filePath(u"com"_s), kPort);

        const QByteArray head = download ? QByteArray("~Y\x2C") : QByteArray("~W");
        const QByteArray frame = head + expectedPicture(stored, rows) + '~';
        // Checks the expectation itself before it is used: 2 + 64 * 30 + 1 = 1923 bytes for a
        // shown picture of 64 rows, 3 + 128 * 30 + 1 = 3844 for a downloaded one of 128.
        QCOMPARE(frame.size(), head.size() + rows * 30 + 1);
        const short rc = download ? LcdDownLoadBMP(kPort, 300, file.constData(), size)
                                  : LcdDisplayBMP(kPort, file.constData(), size);
        QCOMPARE(rc, short(LCD_OK));
        QVERIFY(display.waitForReceived(frame.size()));
        QTest::qWait(20);
        QCOMPARE(display.received(), frame);
    }

    // Stored FF arrives as 00 and 0F as F0 whatever the palette says; the last stored row is the top.
    void pictureBytesInvertedTopRowLast()
    {
        // Three kinds of row make the order visible: the first stored one is the bottom line, the
        // last the top line, and the 62 between them (1860 bytes) are zeros that arrive as FF.
        QList<QByteArray> stored(64, QByteArray(32, '\0'));
        stored.first() = QByteArray(32, char(0xFF));
        stored.last() = QByteArray(32, char(0x0F));
        const QByteArray swappedPalette("\xFF\xFF\xFF\0\0\0\0\0", 8);
        const QByteArray file = writeFile(u"inverted.bmp"_s, bitmap(stored, 62, 1, swappedPalette)).toLocal8Bit();
        DeviceSimulator display(m_dir.filePath(u"com"_s), kPort);
        QCOMPARE(LcdDisplayBMP(kPort, file.constData(), 0), short(LCD_OK));
        QVERIFY(display.waitForReceived(3 + 1920));
        const QByteArray picture = display.received().mid(2, 1920);
        QCOMPARE(picture.left(30), QByteArray(30, char(0xF0)));
        QCOMPARE(picture.mid(30, 1860), QByteArray(1860, char(0xFF)));
        QCOMPARE(picture.right(30), QByteArray(30, '\0'));
    }

    void pictureRefusals_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<short>("result");
        const QList<QByteArray> rows = patternRows(64);
        QByteArray notBm = bitmap(rows);
        // The first letter stays right, so a check of 'B' alone would let this file through.
        notBm[1] = 'A';
        QTest::newRow("missing file") << false << QByteArray() << short(LCD_FILE_FAILURE);
        QTest::newRow("empty file") << true << QByteArray() << short(LCD_BAD_BITMAP);
        // Built from a C string, so the content ends before the first zero: three bytes, with a
        // correct signature but no complete header.
        QTest::newRow("header cut short") << true << QByteArray("BM\x3E\0\0\0") << short(LCD_BAD_BITMAP);
        QTest::newRow("not BM") << true << notBm << short(LCD_BAD_BITMAP);
        // 118 is 14 + 40 + 16 * 4, the place where pixels begin behind a palette of 16 colours.
        QTest::newRow("pixels at 118 (16 colours)") << true << bitmap(rows, 118) << short(LCD_BAD_BITMAP);
        QTest::newRow("pixels at 318, low byte 62") << true << bitmap(rows, 318) << short(LCD_BAD_BITMAP);
        QTest::newRow("4 bits per pixel") << true << bitmap(rows, 62, 4) << short(LCD_BAD_BITMAP);
        QTest::newRow("8 bits per pixel") << true << bitmap(rows, 62, 8) << short(LCD_BAD_BITMAP);
        QTest::newRow("257 bits per pixel, low byte 1") << true << bitmap(rows, 62, 257) << short(LCD_BAD_BITMAP);
    }
    void pictureRefusals()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(short, result);
        const QString path = !exists ? m_dir.filePath(u"absent.bmp"_s) : writeFile(u"refused.bmp"_s, content);
        const QByteArray file = path.toLocal8Bit();
        DeviceSimulator display(m_dir.filePath(u"com"_s), kPort);
        QCOMPARE(LcdDisplayBMP(kPort, file.constData(), 0), result);
        QCOMPARE(LcdDownLoadBMP(kPort, 1, file.constData(), 4), result);
        // The file is judged before the port: a missing port does not hide the file's fault.
        QCOMPARE(LcdDisplayBMP(9, file.constData(), 0), result);
        QTest::qWait(20);
        QCOMPARE(display.received(), QByteArray());
    }

    void pictureFileThatCannotBeRead()
    {
        // No simulator runs here, so the port is missing too, yet the file's failure is what is
        // reported.
        QCOMPARE(LcdDisplayBMP(kPort, nullptr, 0), short(LCD_FILE_FAILURE));
        QCOMPARE(LcdDisplayBMP(kPort, m_dir.path().toLocal8Bit().constData(), 0), short(LCD_FILE_FAILURE));
    }
};

// Runs the tests without a GUI application, so no window system is needed. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPolelcd)
#include "test_polelcd.moc"
