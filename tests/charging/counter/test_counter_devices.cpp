// The counter's devices through the real display and card libraries, against simulated devices on
// pseudo-terminals: the display line, a card read off the interface thread (a ten-character number
// comes back whole), a read cancelled while it waits, and a library that cannot be loaded.

#include "charging/services/counter_devices.h"
#include "drivers/sim/devicesim.h"
#include "platform/text/gbk.h"
#include "support/testpaths.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using ::test::DeviceSimulator;

class TestCounterDevices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString comDir() const { return m_dir.filePath(u"com"_s); }
    std::unique_ptr<CounterDevices> devices() const
    {
        return libraryCounterDevices(tapbill::test::buildPath(QStringLiteral(POLELCD_LIBRARY_NAME)), tapbill::test::buildPath(QStringLiteral(MAGCARD_LIBRARY_NAME)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(u"com"_s));
        qputenv("TAPBILL_COM_DIR", QFile::encodeName(comDir()));
    }

    // Clear, font 20, then the line in GB2312; the window goes on while the display is written.
    void displayLine()
    {
        DeviceSimulator display(comDir(), 3);
        QVERIFY(display.isValid());
        auto d = devices();
        const QString text = u"共:1户           户名:张三 金额:78元~"_s;
        d->showText(3, text);
        const QByteArray expected = QByteArray("~B~") + QByteArray("~F\x14~") + "~S" + toGbk(text) + '~';
        QVERIFY(display.waitForReceived(expected.size()));
        QCOMPARE(display.received().toHex(' '), expected.toHex(' '));
        d->clearScreen(3);
        QVERIFY(display.waitForReceived(expected.size() + 3));
        QCOMPARE(display.received().mid(expected.size()), QByteArray("~B~"));
    }

    // A card with a ten-character number: the read waits off the interface thread and brings the whole
    // number back.
    void cardRead()
    {
        DeviceSimulator card(comDir(), 4);
        QVERIFY(card.isValid());
        card.queueAnswer(DeviceSimulator::answer("s1234567890?p", 300));
        auto d = devices();
        QSignalSpy read(d.get(), &CounterDevices::cardRead);
        d->startCardRead(u"COM4"_s);
        QVERIFY(d->isReading());
        QVERIFY(read.isEmpty()); // the call did not block the interface thread
        QVERIFY(read.wait(5000));
        QCOMPARE(read.first().at(0).toInt(), 1);
        QCOMPARE(read.first().at(1).toString(), u"1234567890"_s);
        QVERIFY(!d->isReading());
    }

    void failedRead()
    {
        DeviceSimulator card(comDir(), 4);
        card.queueAnswer(DeviceSimulator::answer("q"));
        auto d = devices();
        QSignalSpy read(d.get(), &CounterDevices::cardRead);
        d->startCardRead(u"COM4"_s);
        QVERIFY(read.wait(5000));
        QCOMPARE(read.first().at(0).toInt(), -4);
    }

    // Esc at the counter: the waiting read ends, nothing is reported, and the next read works.
    void cancelledRead()
    {
        DeviceSimulator card(comDir(), 4);
        auto d = devices();
        QSignalSpy read(d.get(), &CounterDevices::cardRead);
        d->startCardRead(u"COM4"_s);
        QVERIFY(card.waitForCommands(1));
        d->cancelCardRead();
        QVERIFY(!d->isReading());
        QTest::qWait(300);
        QVERIFY(read.isEmpty());
        card.queueAnswer(DeviceSimulator::answer("s42?p"));
        d->startCardRead(u"COM4"_s);
        QVERIFY(read.wait(5000));
        QCOMPARE(read.last().at(1).toString(), u"42"_s);
    }

    // Cancelled before the library began to wait: the read is cancelled all the same.
    void cancelledAtOnce()
    {
        DeviceSimulator card(comDir(), 4);
        auto d = devices();
        QSignalSpy read(d.get(), &CounterDevices::cardRead);
        d->startCardRead(u"COM4"_s);
        d->cancelCardRead();
        QTest::qWait(300);
        QVERIFY(read.isEmpty());
        // The device is free again: the window closes without waiting for a swipe.
        d.reset();
    }

    // A library that cannot be loaded: the display does nothing, a read answers as a port that cannot
    // be opened.
    void missingLibraries()
    {
        auto d = libraryCounterDevices(m_dir.filePath(u"libnone.so"_s), m_dir.filePath(u"libnone.so"_s));
        d->showText(3, u"x"_s);
        QSignalSpy read(d.get(), &CounterDevices::cardRead);
        d->startCardRead(u"COM4"_s);
        QVERIFY(read.wait(5000));
        QCOMPARE(read.first().at(0).toInt(), -1);
    }
};

QTEST_GUILESS_MAIN(TestCounterDevices)
#include "test_counter_devices.moc"
