// The installer's device check tool, run against the simulated devices.

#include "drivers/sim/devicesim.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using test::DeviceSimulator;

// Lets a row carry the simulated answer through addColumn and QFETCH.
Q_DECLARE_METATYPE(DeviceSimulator::Answer)

class TestDeviceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString comDir() const { return m_dir.filePath(u"com"_s); }

    // Only launches the tool and does not wait, so that a test can act while it runs. Merged
    // channels let the tests find a message whether it went to standard output or standard error.
    static void start(QProcess &tool, const QStringList &args)
    {
        tool.setProgram(tapbill::test::buildPath(QStringLiteral(DEVICETEST_NAME)));
        tool.setArguments(args);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(u"com"_s));
        // The tool is a separate process and inherits this environment, which leads it to the
        // simulated ports.
        qputenv("TAPBILL_COM_DIR", QFile::encodeName(comDir()));
    }

    void calls_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<DeviceSimulator::Answer>("answer");
        // The expected start of what the device receives, not the whole of it. An empty value
        // leaves the received bytes unchecked.
        QTest::addColumn<QByteArray>("sent");
        // 0 when the library call succeeded, 1 when it failed, 2 when the command line itself was
        // wrong.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        const DeviceSimulator::Answer none;
        // What the installer types is UTF-8; the display gets GB2312.
        QTest::newRow("display text") << QStringList { u"LcdDisplay"_s, u"2"_s, u"合计 5元"_s } << none
                                      << QByteArray("~S\xBA\xCF\xBC\xC6 5\xD4\xAA~") << 0 << u"结果 0"_s;
        // Each position takes one byte: 1 is 0x01, and 300 goes out as its low byte, 300 - 256 =
        // 44 = 0x2C. The lower-case name is accepted too.
        QTest::newRow("display position") << QStringList { u"lcdgoto"_s, u"2"_s, u"1"_s, u"300"_s } << none
                                          << QByteArray("~L\x01\x2C~") << 0 << u"结果 0"_s;
        QTest::newRow("display on a missing port") << QStringList { u"LcdClearScreen"_s, u"7"_s } << none
                                                   << QByteArray() << 1 << u"结果 -1"_s;
        QTest::newRow("card read") << QStringList { u"RTr2card"_s, u"COM2"_s } << DeviceSimulator::answer("s00012345?p")
                                   << QByteArray("\x1B\x5D\x1B\x6A") << 0 << u"二磁道: 00012345"_s;
        // The literal is split because \x74A42 would be read as one hex escape.
        QTest::newRow("card write refused by the device")
            << QStringList { u"WTr3card"_s, u"COM2"_s, u"42"_s } << DeviceSimulator::answer("q")
            << QByteArray("\x1B\x74" "A42\x1D\x1B\x5C") << 1 << u"结果 -4"_s;
        QTest::newRow("unknown function") << QStringList { u"LcdNothing"_s, u"2"_s } << none << QByteArray() << 2
                                          << u"用法"_s;
        // Display functions take the bare port number, unlike the card functions, which take a
        // text such as COM2.
        QTest::newRow("port that is no number") << QStringList { u"LcdReset"_s, u"COM2"_s } << none << QByteArray()
                                                << 2 << u"编号"_s;
        QTest::newRow("argument that is no number") << QStringList { u"LcdDemo"_s, u"2"_s, u"x"_s } << none
                                                    << QByteArray() << 2 << u"用法"_s;
    }
    void calls()
    {
        QFETCH(QStringList, args);
        QFETCH(DeviceSimulator::Answer, answer);
        QFETCH(QByteArray, sent);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        // The rows address port 2, apart from the one that needs a missing port.
        DeviceSimulator device(comDir(), 2);
        device.queueAnswer(answer);
        QProcess tool;
        start(tool, args);
        QVERIFY(tool.waitForFinished(10000));
        const QString printed = QString::fromUtf8(tool.readAll());
        // Prints the tool's whole output when the expected text is not in it.
        QVERIFY2(printed.contains(output), qPrintable(printed));
        QCOMPARE(tool.exitCode(), exitCode);
        // The tool may end before the simulated device has read the last bytes off the line.
        if (!sent.isEmpty())
            QVERIFY(device.waitForReceived(int(sent.size())));
        QCOMPARE(device.received().left(sent.size()), sent);
    }

    void interruptCancelsAWaitingRead()
    {
        DeviceSimulator card(comDir(), 2);
        QProcess tool;
        start(tool, { u"RTr23card"_s, u"COM2"_s });
        // The longer limit covers the start of the process. Waiting for the command ensures that
        // the signal meets a read in progress.
        QVERIFY(card.waitForCommands(1, 10000));
        ::kill(pid_t(tool.processId()), SIGINT);
        QVERIFY(tool.waitForFinished(10000));
        QVERIFY(tool.readAll().contains("结果 -5"));
        // Three command bytes and two of the trailer, then the two-byte cancel command.
        QVERIFY(card.waitForReceived(5 + 2));
        QCOMPARE(card.received().right(2), QByteArray("\x1B\x30"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceTest)
#include "test_devicetest.moc"
