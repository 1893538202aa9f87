// The magnetic card library, driven through a simulated card reader/writer on a pseudo-terminal.

#include "drivers/card/magcard.h"
#include "drivers/display/polelcd.h"
#include "drivers/sim/devicesim.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <future>

using namespace Qt::StringLiterals;
using test::DeviceSimulator;
using test::PortHolder;

using CardCall = std::function<int(const char *port)>;
// The data tables pass a CardCall from a row to its test as a QVariant, through addColumn and
// QFETCH, so the type has to be known as a metatype.
Q_DECLARE_METATYPE(CardCall)
Q_DECLARE_METATYPE(DeviceSimulator::Answer)

namespace {

// Must name the same port as kPortText: the simulator and the display library take the number, the
// card calls take the text.
constexpr int kPort = 4;
const char *const kPortText = "COM4";

// Two bytes that close a command on the line. Tests also search for them to find where the command
// ended and a cancel may begin.
const QByteArray kTrailer("\x1B\x6A");
const QByteArray kCancel("\x1B\x30");

// The 300-byte write block: the command, then zeros.
QByteArray writeBlock(const QByteArray &command)
{
    // Pads with zeros up to 300 bytes, so the command itself may not be longer. For track 2
    // "12345678" it is 2 + 8 + 3 = 13 bytes, followed by 287 zeros.
    return command + QByteArray(300 - command.size(), '\0');
}

// An output buffer of the library's bound with a guard behind it, filled with a mark that shows any byte
// the library touched.
struct OutputBuffer
{
    // Bytes behind the library's bound that it must never reach. They are part of the same array,
    // so an overrun lands here and shows up in the checks instead of damaging other memory.
    static constexpr int kGuard = 64;
    static constexpr char kMark = char(0xCC);
    QByteArray bytes { MAGCARD_BUFFER_SIZE + kGuard, kMark };

    char *data() { return bytes.data(); }
    // Reads up to the first zero byte. In a buffer without one, the terminator QByteArray keeps
    // behind its data ends the text, after the guard.
    QByteArray text() const { return QByteArray(bytes.constData()); }
    bool untouched() const { return bytes == QByteArray(MAGCARD_BUFFER_SIZE + kGuard, kMark); }
    // Nothing written behind the text's terminating zero.
    bool onlyTextWritten() const
    {
        // For the text "12" end is 3, so bytes 0 to 2 are free and the rest must still hold the
        // mark. An untouched buffer has no zero inside, which puts end past the bound and gives
        // false before mid() is reached.
        const qsizetype end = qstrlen(bytes.constData()) + 1;
        return end <= MAGCARD_BUFFER_SIZE && bytes.mid(end) == QByteArray(bytes.size() - end, kMark);
    }
};

// Runs a call on another thread, as the counter does, so that the test can cancel it.
template<typename F>
auto inBackground(F call)
{
    // launch::async forces a real thread; the default policy may defer the call until get(), and
    // wait_for would then never report it ready. Keep the returned future: its destructor waits
    // for the call, which uses the test's locals by reference.
    return std::async(std::launch::async, std::move(call));
}

// Bounds the wait, so a call that hangs is reported as a failed check before get() would block on
// it.
bool finishes(const std::future<int> &f)
{
    return f.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

} // namespace

// A typical test puts a DeviceSimulator on a port, queues its answer, makes the library call and
// then checks three things: the result code, the bytes the device received and what was stored in
// the output buffers. The answer is queued first because the call blocks until it is over. Tests
// that cancel run the call on a second thread. The simulator is a local, so the port disappears
// with the test.
class TestMagcard : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The simulators create their ports here and TAPBILL_COM_DIR names the same directory, so both
    // sides meet on the same devices.
    QString comDir() const { return m_dir.filePath(u"com"_s); }

private slots:
    // Runs once before the tests. If a check fails here, Qt Test skips the test functions, which
    // could not find their ports.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(u"com"_s));
        qputenv("TAPBILL_COM_DIR", QFile::encodeName(comDir()));
    }

    // Every export sends its command, then the trailer in a write of its own, and nothing else.
    void commands_data()
    {
        QTest::addColumn<CardCall>("call");
        QTest::addColumn<QByteArray>("command");

        // The frame around the track data in a write: 2 bytes before it and 3 behind it.
        const QByteArray start("\x1B\x74"), end("\x1D\x1B\x5C");
        // Sized to the limit: 2 + 294 + 3 = 299, which leaves one zero in the 300-byte block.
        // Track 3 spends a byte on its 'A', hence 293, and together 200 + 1 + 93 is 294 again.
        const QByteArray t294(294, '2'), t293(293, '3'), t200(200, '5'), t93(93, '6');
        QTest::newRow("write track 2") << CardCall([](const char *p) { return WTr2card(p, "12345678"); })
                                       << writeBlock(start + "12345678" + end);
        // An empty track is still written, as a frame with nothing in it; a null pointer is
        // refused instead, see missingArguments().
        QTest::newRow("write empty track 2") << CardCall([](const char *p) { return WTr2card(p, ""); })
                                             << writeBlock(start + end);
        QTest::newRow("write track 2 of 294 bytes")
            << CardCall([t294](const char *p) { return WTr2card(p, t294.constData()); }) << writeBlock(start + t294 + end);
        QTest::newRow("write track 3") << CardCall([](const char *p) { return WTr3card(p, "987"); })
                                       << writeBlock(start + "A987" + end);
        QTest::newRow("write track 3 of 293 bytes")
            << CardCall([t293](const char *p) { return WTr3card(p, t293.constData()); })
            << writeBlock(start + 'A' + t293 + end);
        // The 'A' both separates the two tracks and marks the start of track 3.
        QTest::newRow("write tracks 2 and 3") << CardCall([](const char *p) { return WTr23card(p, "12", "34"); })
                                              << writeBlock(start + "12A34" + end);
        QTest::newRow("write tracks of 293 bytes together")
            << CardCall([t200, t93](const char *p) { return WTr23card(p, t200.constData(), t93.constData()); })
            << writeBlock(start + t200 + 'A' + t93 + end);
        // LF, CR and the flow control bytes 0x11 and 0x13 are ones a terminal line may translate
        // or swallow, so they show that the line is raw.
        QTest::newRow("write Chinese bytes unchanged")
            << CardCall([](const char *p) { return WTr2card(p, "\xBA\xCF\n\r\x11\x13"); })
            << writeBlock(start + "\xBA\xCF\n\r\x11\x13" + end);

        // Static because the lambdas run later, in commands(), when this function has already
        // returned. It also lets them use the buffers without a capture.
        static char out2[MAGCARD_BUFFER_SIZE], out3[MAGCARD_BUFFER_SIZE];
        QTest::newRow("read track 2") << CardCall([](const char *p) { return RTr2card(p, out2); })
                                      << QByteArray("\x1B\x5D");
        QTest::newRow("read track 3") << CardCall([](const char *p) { return RTr3card(p, out3); })
                                      << QByteArray("\x1B\x54\x5D");
        QTest::newRow("read tracks 2 and 3")
            << CardCall([](const char *p) { return RTr23card(p, out2, out3); }) << QByteArray("\x1B\x42\x5D");
    }
    void commands()
    {
        QFETCH(CardCall, call);
        QFETCH(QByteArray, command);
        DeviceSimulator card(comDir(), kPort);
        QVERIFY(card.isValid());
        // A bare "p" satisfies the readers as well as the writers, so one answer serves all the
        // rows.
        card.queueAnswer(DeviceSimulator::answer("p"));
        QCOMPARE(call(kPortText), MAGCARD_OK);
        // Compares everything received, so an extra byte fails too. Hex keeps control bytes
        // readable in a failure message.
        QCOMPARE(card.received().toHex(' '), QByteArray(command + kTrailer).toHex(' '));

        // The settings the library left on the line: 9600 baud, 8 data bits, no parity, one stop
        // bit and no hardware handshake.
        const termios t = card.lineSettings();
        QCOMPARE(cfgetospeed(&t), speed_t(B9600));
        QCOMPARE(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8));
        // ICRNL would turn a received CR into LF, and IXON or IXOFF would give 0x11 and 0x13 a
        // flow control meaning.
        QCOMPARE(t.c_iflag & (ICRNL | IXON | IXOFF), tcflag_t(0));
        // With output processing on, the terminal could change an LF on its way to the device.
        QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
    }

    void readers_data()
    {
        QTest::addColumn<int>("tracks"); // 2, 3 or 23
        QTest::addColumn<DeviceSimulator::Answer>("answer");
        QTest::addColumn<int>("result");
        // In both track columns a null QByteArray means the buffer must stay untouched. A non-null
        // one, even if empty, means a terminated text must have been stored.
        QTest::addColumn<QByteArray>("track2");
        QTest::addColumn<QByteArray>("track3");
        const auto a = [](const QByteArray &bytes) { return DeviceSimulator::answer(bytes); };

        QTest::newRow("track 2") << 2 << a("s12345678?p") << 1 << QByteArray("12345678") << QByteArray();
        QTest::newRow("track 3") << 3 << a("A456?p") << 1 << QByteArray() << QByteArray("456");
        QTest::newRow("tracks 2 and 3") << 23 << a("s123A456?p") << 1 << QByteArray("123") << QByteArray("456");
        QTest::newRow("success without data") << 2 << a("p") << 1 << QByteArray("") << QByteArray();
        // The last 's' is at index 3 and the last '?' at index 6, so the text between them is
        // "22", not "1".
        QTest::newRow("last markers count") << 2 << a("s1?s22?p") << 1 << QByteArray("22") << QByteArray();
        // Here the last '?' lies before the 's', so there is no text between them; the read still
        // succeeds because of the "p".
        QTest::newRow("end before start") << 2 << a("?s12p") << 1 << QByteArray("") << QByteArray();
        QTest::newRow("empty field") << 2 << a("s?p") << 1 << QByteArray("") << QByteArray();
        QTest::newRow("track 3 behind track 2") << 3 << a("s123A9?p") << 1 << QByteArray() << QByteArray("9");
        // When both tracks are read, the 'A' ends track 2. Without it neither track has bounds and
        // both come back empty, although RTr2card would find "123" in the same answer.
        QTest::newRow("both tracks, no track-3 marker") << 23 << a("s123?p") << 1 << QByteArray("") << QByteArray("");
        // Track 2 would run from the 's' at index 5 to the 'A' at index 0, so it is empty; track 3
        // is still found.
        QTest::newRow("both tracks, track 3 first") << 23 << a("A456?s123p") << 1 << QByteArray("") << QByteArray("456");
        // The length is given because the data holds a zero byte. The literal is split so that \0
        // and 34 do not merge into the octal escape \034.
        QTest::newRow("zero byte ends the text") << 2 << a(QByteArray("s12\0" "34?p", 8)) << 1 << QByteArray("12")
                                                 << QByteArray();
        QTest::newRow("failure mark") << 2 << a("s123?q") << -4 << QByteArray() << QByteArray();
        QTest::newRow("failure mark wins over success") << 23 << a("qs1A2?p") << -4 << QByteArray() << QByteArray();
        // With neither "p" nor "q" a reader fails with -2, whereas a writer counts the same
        // silence about the outcome as success, see writers_data().
        QTest::newRow("garbage") << 2 << a("xyz\xFF\x01") << -2 << QByteArray() << QByteArray();
        // The first byte comes after 600 ms, longer than the pause that ends an answer, so the
        // silence time counts only once an answer has begun.
        QTest::newRow("answer comes late") << 2 << DeviceSimulator::answer("s7?p", 600) << 1 << QByteArray("7")
                                           << QByteArray();
        // Pauses longer than a writer's silence time but shorter than a reader's do not end the answer ...
        QTest::newRow("answer trickles in") << 2 << DeviceSimulator::trickle("s12?p", 150) << 1 << QByteArray("12")
                                            << QByteArray();
        // ... a longer one does, and what follows it belongs to no call.
        QTest::newRow("answer broken by a long pause")
            << 2 << DeviceSimulator::Answer { { 0, "s12" }, { 400, "?p" } } << -2 << QByteArray() << QByteArray();
    }
    void readers()
    {
        QFETCH(int, tracks);
        QFETCH(DeviceSimulator::Answer, answer);
        QFETCH(int, result);
        QFETCH(QByteArray, track2);
        QFETCH(QByteArray, track3);
        DeviceSimulator card(comDir(), kPort);
        card.queueAnswer(answer);
        OutputBuffer out2, out3;
        // Single-track rows never hand over the other buffer, so its column is null and it is
        // checked as untouched.
        const int rc = tracks == 2 ? RTr2card(kPortText, out2.data())
            : tracks == 3          ? RTr3card(kPortText, out3.data())
                                   : RTr23card(kPortText, out2.data(), out3.data());
        QCOMPARE(rc, result);
        for (const auto &[out, expected] : { std::pair { &out2, track2 }, std::pair { &out3, track3 } }) {
            if (expected.isNull()) {
                QVERIFY(out->untouched());
            } else {
                QCOMPARE(out->text(), expected);
                QVERIFY(out->onlyTextWritten());
            }
        }
    }

    void writers_data()
    {
        QTest::addColumn<DeviceSimulator::Answer>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("success mark") << DeviceSimulator::answer("p") << 1;
        QTest::newRow("failure mark") << DeviceSimulator::answer("q") << -4;
        QTest::newRow("failure mark wins") << DeviceSimulator::answer("pq") << -4;
        // A writer fails only on a "q"; other bytes without a mark are taken as success.
        QTest::newRow("no mark at all") << DeviceSimulator::answer("xyz") << 1;
        QTest::newRow("failure mark comes late") << DeviceSimulator::answer("q", 600) << -4;
        // A writer's answer ends after 100 ms of silence: a failure mark 400 ms later is not seen ...
        QTest::newRow("failure mark after a pause") << DeviceSimulator::trickle("xq", 400) << 1;
        // ... one 10 ms later is.
        QTest::newRow("failure mark after a short pause") << DeviceSimulator::trickle("xyq", 10) << -4;
    }
    void writers()
    {
        QFETCH(DeviceSimulator::Answer, answer);
        QFETCH(int, result);
        DeviceSimulator card(comDir(), kPort);
        card.queueAnswer(answer);
        QCOMPARE(WTr3card(kPortText, "1"), result);
    }

    void portTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("simulatedPort"); // 0: the test device by its path
        QTest::addColumn<int>("result");
        QTest::newRow("COM5") << QByteArray("COM5") << 5 << 1;
        // Shows that the prefix is not checked: the '5' at index 3 alone selects the port.
        QTest::newRow("only the fourth character counts") << QByteArray("XYZ5") << 5 << 1;
        // The fourth character is '1' and the '2' behind it is ignored, so the simulator has to
        // stand on port 1.
        QTest::newRow("COM12 opens COM1") << QByteArray("COM12") << 1 << 1;
        // The text stays null here because the path is not known until portTexts() has created the
        // simulator.
        QTest::newRow("device path") << QByteArray() << 0 << 1;
        QTest::newRow("no device on COM7") << QByteArray("COM7") << 5 << -1;
        QTest::newRow("COM0") << QByteArray("COM0") << 5 << -1;
        QTest::newRow("letter for a number") << QByteArray("COMX") << 5 << -1;
        QTest::newRow("shorter than 4 characters") << QByteArray("COM") << 5 << -1;
        QTest::newRow("empty") << QByteArray("") << 5 << -1;
        QTest::newRow("path without device") << QByteArray("/nonexistent/ttyS0") << 5 << -1;
    }
    void portTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, simulatedPort);
        QFETCH(int, result);
        // Port 5 is just a place for the device when the row addresses it by path.
        DeviceSimulator card(comDir(), simulatedPort == 0 ? 5 : simulatedPort);
        card.queueAnswer(DeviceSimulator::answer("s9?p"));
        if (simulatedPort == 0)
            text = QFile::encodeName(card.devicePath());
        OutputBuffer out;
        QCOMPARE(RTr2card(text.constData(), out.data()), result);
        // The "9" proves that the intended device answered. In failing rows the simulated device
        // must not have received a byte from the call.
        if (result == 1)
            QCOMPARE(out.text(), QByteArray("9"));
        else
            QCOMPARE(card.received(), QByteArray());
    }

    // No simulator is set up, so a refusal shows that the missing track or buffer is noticed
    // before the port matters. A null port gives the port failure instead.
    void missingArguments()
    {
        OutputBuffer out;
        QCOMPARE(RTr2card(nullptr, out.data()), int(MAGCARD_PORT_FAILURE));
        QCOMPARE(WTr2card(nullptr, "1"), int(MAGCARD_PORT_FAILURE));
        QCOMPARE(RTr2card(kPortText, nullptr), int(MAGCARD_REFUSED));
        // One missing buffer refuses the whole read, and the valid one must stay as it was.
        QCOMPARE(RTr23card(kPortText, out.data(), nullptr), int(MAGCARD_REFUSED));
        QCOMPARE(WTr2card(kPortText, nullptr), int(MAGCARD_REFUSED));
        QCOMPARE(WTr23card(kPortText, "1", nullptr), int(MAGCARD_REFUSED));
        QVERIFY(out.untouched());
    }

    // A track that does not fit the block is refused before the port is touched, never cut.
    void tracksTooLong_data()
    {
        QTest::addColumn<CardCall>("call");
        // One byte over each limit: 2 + 295 + 3 = 300 would leave no zero in the block, and 200 +
        // 1 + 94 makes the same 295.
        const QByteArray t295(295, '2'), t294(294, '3'), t200(200, '5'), t94(94, '6');
        QTest::newRow("track 2 of 295") << CardCall([t295](const char *p) { return WTr2card(p, t295.constData()); });
        QTest::newRow("track 3 of 294") << CardCall([t294](const char *p) { return WTr3card(p, t294.constData()); });
        QTest::newRow("tracks of 294 together")
            << CardCall([t200, t94](const char *p) { return WTr23card(p, t200.constData(), t94.constData()); });
    }
    void tracksTooLong()
    {
        QFETCH(CardCall, call);
        DeviceSimulator card(comDir(), kPort);
        card.queueAnswer(DeviceSimulator::answer("p"));
        QCOMPARE(call(kPortText), int(MAGCARD_REFUSED));
        // Nothing is connected as COM9, so the refusal instead of a port failure proves that the
        // length is checked before the port is opened.
        QCOMPARE(call("COM9"), int(MAGCARD_REFUSED));
        // Gives stray bytes time to cross the pseudo-terminal; without the wait the empty check
        // could pass too early.
        QTest::qWait(20);
        QCOMPARE(card.received(), QByteArray());
    }

    // However long the answer, nothing is stored beyond the caller's buffer.
    void longAnswers()
    {
        DeviceSimulator card(comDir(), kPort);
        // The longest answer that fits: 296 track bytes.
        const QByteArray track(296, '7');
        // With its markers the answer is 299 bytes long: 's', 296 track bytes, '?' and 'p'.
        card.queueAnswer(DeviceSimulator::answer('s' + track + "?p"));
        OutputBuffer out;
        QCOMPARE(RTr2card(kPortText, out.data()), 1);
        QCOMPARE(out.text(), track);
        QVERIFY(out.onlyTextWritten());

        // An answer past the buffer keeps only its start; its marks beyond it are not seen.
        card.queueAnswer(DeviceSimulator::answer('s' + QByteArray(1000, '8') + "?p"));
        OutputBuffer out2;
        QCOMPARE(RTr2card(kPortText, out2.data()), -2);
        QVERIFY(out2.untouched());

        // A device that never falls silent cannot hold the call.
        DeviceSimulator::Answer endless;
        // 2000 pieces, 5 ms apart. No pause is long enough to end the answer, so the call has to
        // stop by a limit of its own.
        for (int i = 0; i < 2000; ++i) // ten seconds of bytes, longer than finishes() waits
            endless.append(DeviceSimulator::Piece { 5, "0123456789" });
        card.queueAnswer(endless);
        OutputBuffer out3, out4;
        auto f = inBackground([&] { return RTr23card(kPortText, out3.data(), out4.data()); });
        QVERIFY(finishes(f));
        QCOMPARE(f.get(), -2);
        QVERIFY(out3.untouched() && out4.untouched());
    }

    // Bytes the device sends after a call ended belong to no call: a late failure mark must not fail
    // the next customer's read.
    void lateBytesDoNotCountForTheNextCall()
    {
        DeviceSimulator card(comDir(), kPort);
        // The writer returns after 100 ms of silence behind the "x", before the "q" is sent.
        card.queueAnswer(DeviceSimulator::Answer { { 0, "x" }, { 300, "q" } });
        QCOMPARE(WTr2card(kPortText, "1"), 1);
        // Long enough for the "q" to be waiting on the line when the read starts; it has to be
        // dropped, or the read would return -4.
        QTest::qWait(400);
        card.queueAnswer(DeviceSimulator::answer("s5?p"));
        OutputBuffer out;
        QCOMPARE(RTr2card(kPortText, out.data()), 1);
        QCOMPARE(out.text(), QByteArray("5"));
    }

    void cancelWhileWaitingForACard_data()
    {
        QTest::addColumn<CardCall>("call");
        QTest::addColumn<DeviceSimulator::Answer>("answer");
        // Static for the captureless lambdas, which use it after this function has returned.
        static char out[MAGCARD_BUFFER_SIZE + 1];
        QTest::newRow("reader, no swipe") << CardCall([](const char *p) { return RTr2card(p, out); })
                                          << DeviceSimulator::Answer();
        QTest::newRow("writer, no swipe") << CardCall([](const char *p) { return WTr2card(p, "1"); })
                                          << DeviceSimulator::Answer();
        // Cancelled in the middle of an answer that is still coming.
        QTest::newRow("reader, answer coming") << CardCall([](const char *p) { return RTr2card(p, out); })
                                               << DeviceSimulator::trickle("s123456?p", 100);
    }
    void cancelWhileWaitingForACard()
    {
        QFETCH(CardCall, call);
        QFETCH(DeviceSimulator::Answer, answer);
        DeviceSimulator card(comDir(), kPort);
        card.queueAnswer(answer);
        auto f = inBackground([&] { return call(kPortText); });
        // A cancel reaches only calls in progress, so the test waits until the command has arrived
        // before it cancels.
        QVERIFY(card.waitForCommands(1));
        // In the trickling row two or three of the nine bytes have arrived by now, so the cancel
        // falls into the middle of the answer.
        QTest::qWait(250);
        // A timeout here means that the call is still running; otherwise the cancel would prove
        // nothing.
        QVERIFY(f.wait_for(std::chrono::milliseconds(0)) == std::future_status::timeout);
        QCOMPARE(CancelCard(), 1);
        QVERIFY(finishes(f));
        QCOMPARE(f.get(), int(MAGCARD_CANCELLED));
        // The trailer's 2 bytes plus the 2 of the cancel command. They may reach the simulator
        // after the call has returned, so wait before comparing.
        QVERIFY(card.waitForReceived(card.received().indexOf(kTrailer) + 4));
        QCOMPARE(card.received().mid(card.received().indexOf(kTrailer) + 2), kCancel);
    }

    void cancelledReadLeavesBufferAlone()
    {
        DeviceSimulator card(comDir(), kPort);
        card.queueAnswer(DeviceSimulator::trickle("s123?p", 100));
        OutputBuffer out2, out3;
        auto f = inBackground([&] { return RTr23card(kPortText, out2.data(), out3.data()); });
        QVERIFY(card.waitForCommands(1));
        // Part of the answer has arrived by now. The buffers must still be untouched, so a track
        // may be stored only when the answer is complete.
        QTest::qWait(150);
        CancelCard();
        QVERIFY(finishes(f));
        QCOMPARE(f.get(), int(MAGCARD_CANCELLED));
        QVERIFY(out2.untouched() && out3.untouched());
    }

    // Only calls in progress are cancelled; a cancel never lingers for the next call.
    void cancelBeforeACallDoesNotCount()
    {
        DeviceSimulator card(comDir(), kPort);
        CancelCard();
        // The 50 ms delay makes the read really wait, which is when a leftover cancel would
        // strike.
        card.queueAnswer(DeviceSimulator::answer("s5?p", 50));
        OutputBuffer out;
        QCOMPARE(RTr2card(kPortText, out.data()), 1);
        QCOMPARE(out.text(), QByteArray("5"));
    }

    // A card call waiting for a swipe holds its port against every other call, of either library.
    void waitingCallHoldsThePort()
    {
        DeviceSimulator card(comDir(), kPort);
        OutputBuffer out;
        auto f = inBackground([&] { return RTr2card(kPortText, out.data()); });
        QVERIFY(card.waitForCommands(1));
        QCOMPARE(WTr2card(kPortText, "1"), int(MAGCARD_PORT_FAILURE));
        // The display library addresses the port by number, yet must fail on the same held device.
        QCOMPARE(LcdClearScreen(kPort), int(LCD_PORT_FAILURE));
        CancelCard();
        QVERIFY(finishes(f));
        QCOMPARE(f.get(), int(MAGCARD_CANCELLED));

        // Closed on the way out: the port is free again.
        card.queueAnswer(DeviceSimulator::answer("p"));
        QCOMPARE(WTr2card(kPortText, "1"), 1);
    }

    void busyPort()
    {
        DeviceSimulator card(comDir(), kPort);
        card.queueAnswer(DeviceSimulator::answer("p"));
        {
            // Holds the port until the end of this block; the calls inside must fail without
            // sending anything.
            PortHolder other(card.devicePath());
            QVERIFY(other.isHolding());
            OutputBuffer out;
            QCOMPARE(RTr2card(kPortText, out.data()), int(MAGCARD_PORT_FAILURE));
            QCOMPARE(WTr2card(kPortText, "1"), int(MAGCARD_PORT_FAILURE));
            QVERIFY(out.untouched());
        }
        QCOMPARE(card.received(), QByteArray());
        // The answer queued at the start is still unused, so the first call after the release gets
        // it.
        QCOMPARE(WTr2card(kPortText, "1"), 1);
    }

    // Failures of the line after the port opened give minus the system's error number, never a code
    // that reads as one of the library's own.
    void lineFailures()
    {
        // Not a serial line at all.
        const QString plain = m_dir.filePath(u"plain.txt"_s);
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        OutputBuffer out;
        // An ordinary file can be opened but has no terminal settings, so the failure comes after
        // the open and is not a port failure.
        QCOMPARE(RTr2card(QFile::encodeName(plain).constData(), out.data()), -ENOTTY);
        QVERIFY(out.untouched());

        // The device stops taking bytes: the command cannot be sent.
        qputenv("TAPBILL_SERIAL_WRITE_WAIT_MS", "100");
        {
            DeviceSimulator card(comDir(), kPort);
            QVERIFY(card.stallLine() > 0);
            QCOMPARE(WTr2card(kPortText, "12345678"), -ETIMEDOUT);
        }
        qunsetenv("TAPBILL_SERIAL_WRITE_WAIT_MS");

        // The device goes away while the call waits: EIO, not a cancel.
        auto card = std::make_unique<DeviceSimulator>(comDir(), kPort);
        auto read = inBackground([&] { return RTr2card(kPortText, out.data()); });
        QVERIFY(card->waitForCommands(1));
        card.reset();
        QVERIFY(finishes(read));
        // EIO is 5, and a plain -5 would read as a cancelled call. The base added to it keeps the
        // two apart.
        QCOMPARE(read.get(), -(MAGCARD_SYSTEM_ERROR_BASE + EIO));
        QVERIFY(out.untouched());
    }

    // A line stuck while the command is being sent still gives way to a cancel.
    void cancelWhileTheLineIsStuck()
    {
        DeviceSimulator card(comDir(), kPort);
        QVERIFY(card.stallLine() > 0);
        auto f = inBackground([] { return WTr2card(kPortText, "12345678"); });
        // A stalled line delivers no command to wait for, so a fixed delay lets the call get as
        // far as sending.
        QTest::qWait(100);
        CancelCard();
        QVERIFY(finishes(f));
        // The cancel has to win over the write timeout, which would give -ETIMEDOUT.
        QCOMPARE(f.get(), int(MAGCARD_CANCELLED));
    }
};

// Runs the tests with a QCoreApplication, without a display. The class is defined in a .cpp file,
// so its moc code is included below.
QTEST_GUILESS_MAIN(TestMagcard)
#include "test_magcard.moc"
