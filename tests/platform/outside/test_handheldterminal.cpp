/*
 * Checks how meter data files are exchanged with a handheld terminal, from the settings texts to
 * the transfer itself. Port and rate texts become numbers, a TransferCall carries them with the
 * direction and the file names to a terminal, and the code it returns becomes a text for the user.
 * Two kinds of terminal are run: FolderTerminal, which copies files to and from a folder per port,
 * and DriverLibraryTerminal, which passes the call to a loaded library. The last test covers
 * openHandheldTerminal(), which chooses between them by a settings file in the program folder,
 * unless a test has installed a fake.
 */
#include "platform/data/database.h"
#include "platform/outside/faketerminal.h"
#include "platform/outside/handheldterminal.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tapbill;

namespace {

// A short write counts as failure too, not just a file that cannot be opened.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The marker text keeps a missing file apart from an empty one, and a failed comparison then shows
// which it was.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestHandheldTerminal : public QObject
{
    Q_OBJECT

private slots:
    // Codes without a text of their own share one general message. -17, the positive 1 and
    // DriverMissing all end there, while -13 has its own text.
    void resultTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << u"通信成功"_s;
        QTest::newRow("-1") << -1 << u"通讯超时"_s;
        QTest::newRow("-5") << -5 << u"非法波特率"_s;
        QTest::newRow("-10") << -10 << u"外部文件已经被打开"_s;
        QTest::newRow("-13") << -13 << u"错误"_s;
        QTest::newRow("-16") << -16 << u"请输入原文件名"_s;
        QTest::newRow("-17") << -17 << u"下载抄表机数据失败"_s;
        QTest::newRow("1") << 1 << u"下载抄表机数据失败"_s;
        QTest::newRow("driver missing") << TransferCode::DriverMissing << u"下载抄表机数据失败"_s;
    }
    void resultTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(transferResultText(code), text);
    }

    // COM1 to COM4 become 0 to 3, and other text falls back to 0. The match is case-sensitive, so
    // "com2" gives 0 and not 1.
    void portsAndRates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("COM1") << u"COM1"_s << 0;
        QTest::newRow("COM4") << u"COM4"_s << 3;
        QTest::newRow("COM5") << u"COM5"_s << 0;
        QTest::newRow("lower case") << u"com2"_s << 0;
        QTest::newRow("empty") << u""_s << 0;
    }
    void portsAndRates()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QCOMPARE(terminalPortIndex(text), port);
    }

    void baudTexts()
    {
        int baud = 0;
        // The result tells whether the text was a number; the value itself comes back through the
        // pointer.
        QVERIFY(terminalBaud(u"57600"_s, &baud));
        QCOMPARE(baud, 57600);
        QVERIFY(!terminalBaud(u"fast"_s, &baud));
        QVERIFY(!terminalBaud(u""_s, &baud));
        // A number that is no rate reaches the terminal, which answers for it.
        QVERIFY(terminalBaud(u"1200"_s, &baud));
    }

    // The folder terminal: the file moves whole between the local path and the port's folder, and
    // every failure has its code.
    void folderTerminal_data()
    {
        // Kept as int, as are the code columns, so the enum needs no metatype for the table;
        // folderTerminal() casts it back.
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("port"); // which port folders exist
        // Independent of the port column: that one names the folder which is created, this one the
        // port the call asks for. A row such as "no port folder" makes COM1 and asks for index 2.
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("terminalName");
        QTest::addColumn<bool>("localExists");
        QTest::addColumn<bool>("remoteExists");
        QTest::addColumn<bool>("emptyLocalPath");
        QTest::addColumn<int>("code");
        const int send = int(TransferDirection::Send);
        const int receive = int(TransferDirection::Receive);
        const QString name = u"cbdata.dbf"_s;
        QTest::newRow("send") << send << u"COM1"_s << 0 << 57600 << name << true << false << false << 0;
        QTest::newRow("send replaces the terminal's file")
            << send << u"COM2"_s << 1 << 9600 << name << true << true << false << 0;
        QTest::newRow("receive") << receive << u"COM1"_s << 0 << 38400 << name << false << true << false << 0;
        QTest::newRow("receive replaces the local file")
            << receive << u"COM1"_s << 0 << 38400 << name << true << true << false << 0;
        QTest::newRow("no port folder") << send << u"COM1"_s << 2 << 57600 << name << true << false << false << -12;
        QTest::newRow("port out of range") << send << u"COM1"_s << 7 << 57600 << name << true << false << false << -12;
        QTest::newRow("rate not spoken") << send << u"COM1"_s << 0 << 1200 << name << true << false << false << -5;
        // The local file exists here, but the call gets an empty path; the code must come from the
        // path and not from a missing file.
        QTest::newRow("no local path") << send << u"COM1"_s << 0 << 57600 << name << true << false << true << -16;
        QTest::newRow("bad terminal name")
            << send << u"COM1"_s << 0 << 57600 << u"../x.dbf"_s << true << false << false << -11;
        // The name on the terminal has to be a plain file name. An empty one gives the same code
        // as one that leads out of the port folder.
        QTest::newRow("empty terminal name") << send << u"COM1"_s << 0 << 57600 << u""_s << true << false << false << -11;
        QTest::newRow("nothing to send") << send << u"COM1"_s << 0 << 57600 << name << false << false << false << -14;
        QTest::newRow("nothing on the terminal")
            << receive << u"COM1"_s << 0 << 57600 << name << true << false << false << -8;
    }
    void folderTerminal()
    {
        QFETCH(int, direction);
        QFETCH(QString, port);
        QFETCH(int, portIndex);
        QFETCH(int, baud);
        QFETCH(QString, terminalName);
        QFETCH(bool, localExists);
        QFETCH(bool, remoteExists);
        QFETCH(bool, emptyLocalPath);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString root = dir.filePath(u"handheld"_s);
        // Creates the root and a single port folder; the terminal is expected to report a missing
        // folder and not to make one.
        QVERIFY(QDir().mkpath(root + u'/' + port));
        FolderTerminal terminal(root);
        const QString local = dir.filePath(u"local.dbf"_s);
        // The terminal is asked for the folder, so the test does not repeat its rule for turning
        // an index into a name. The file name is fixed, since the rows with a bad terminal name
        // end before a copy.
        const QString remote = terminal.portFolder(portIndex) + u"/cbdata.dbf"_s;
        if (localExists)
            QVERIFY(writeFile(local, "local bytes"));
        if (remoteExists)
            QVERIFY(writeFile(remote, "terminal bytes, longer than the local ones"));
        TransferCall call{TransferDirection(direction), emptyLocalPath ? QString() : local, terminalName, portIndex, baud};
        QCOMPARE(terminal.transfer(call), code);
        if (code == 0) {
            const bool sent = direction == int(TransferDirection::Send);
            // The two contents differ in length. When the short one replaces the long one, a
            // leftover tail would make the comparison fail.
            const QByteArray expected = sent ? QByteArray("local bytes")
                                             : QByteArray("terminal bytes, longer than the local ones");
            QCOMPARE(readFile(sent ? remote : local), expected);
            // Nothing is left aside.
            QCOMPARE(QDir(terminal.portFolder(portIndex)).entryList(QDir::Files).size(), 1);
        } else if (localExists && direction == int(TransferDirection::Receive)) {
            // A receive that fails must leave the old local file whole, as in the row where the
            // terminal has nothing to give.
            QCOMPARE(readFile(local), QByteArray("local bytes"));
        }
    }

    void driverLibrary_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("answer");
        QTest::newRow("send succeeds") << int(TransferDirection::Send) << 0;
        QTest::newRow("receive times out") << int(TransferDirection::Receive) << -1;
        // 17 is no code of the terminal's own; it must reach the caller unchanged, and
        // transferResultText() then has the general message for such codes.
        QTest::newRow("an unknown answer") << int(TransferDirection::Send) << 17;
    }
    void driverLibrary()
    {
        QFETCH(int, direction);
        QFETCH(int, answer);
        QTemporaryDir dir;
        const QString log = dir.filePath(u"calls.txt"_s);
        // The test driver gets its log path and its answer through the environment, so both have
        // to be set before the transfer. The log lies in this run's folder, so calls from an
        // earlier row cannot be in it.
        qputenv("TAPBILL_DRIVER_LOG", QFile::encodeName(log));
        qputenv("TAPBILL_DRIVER_ANSWER", QByteArray::number(answer));
        DriverLibraryTerminal terminal(tapbill::test::programPath(QStringLiteral(TEST_DRIVER_NAME)));
        // The Chinese folder name makes the encoding visible: the driver must be given the path in
        // the file system's encoding, which is what encodeName() yields below.
        const QString local = dir.filePath(u"抄表/cbdata.dbf"_s);
        QCOMPARE(terminal.transfer({TransferDirection(direction), local, u"cbdata.dbf"_s, 2, 38400}), answer);
        // For the send rows this gives "put|", the encoded path and "|cbdata.dbf|2|38400|0", which
        // checks the order of the arguments as well as their values.
        const QByteArray expected = (direction == int(TransferDirection::Send) ? "put|" : "get|")
            + QFile::encodeName(local) + "|cbdata.dbf|2|38400|0";
        QCOMPARE(readFile(log), expected);
    }

    void aDriverThatCannotBeUsedSaysSo()
    {
        // Building the terminal with a path that does not exist must not fail by itself; the
        // problem is reported by transfer() as DriverMissing, with the reason in detail().
        DriverLibraryTerminal missing(u"/nonexistent/libht.so"_s);
        QCOMPARE(missing.transfer({TransferDirection::Send, u"/tmp/x.dbf"_s, u"cbdata.dbf"_s, 0, 57600}),
                 TransferCode::DriverMissing);
        QVERIFY(missing.detail().contains(u"不能加载"_s));
    }

    // The installation's setting picks the terminal; a test's factory overrides it.
    void theSettingChoosesTheTerminal()
    {
        QTemporaryDir dir;
        // The program folder is static state of Database. Pointing it at an empty temporary folder
        // means that no setting exists yet.
        Database::setProgramFolder(dir.path());
        // Without a driver setting the folder terminal is chosen, with its root in "handheld"
        // under the program folder.
        auto folder = openHandheldTerminal();
        auto *asFolder = dynamic_cast<FolderTerminal *>(folder.get());
        QVERIFY(asFolder);
        QCOMPARE(asFolder->root(), QDir(dir.path()).filePath(u"handheld"_s));
        {
            // The inner block matters: QSettings writes its changes to disk at the latest when it
            // is destroyed, so the file is complete before the next terminal is opened.
            QSettings s(terminalSettingsFile(), QSettings::IniFormat);
            s.setValue(u"terminal/driver"_s, tapbill::test::programPath(QStringLiteral(TEST_DRIVER_NAME)));
        }
        // The setting is read on each call, so the change takes effect without a restart.
        QVERIFY(dynamic_cast<DriverLibraryTerminal *>(openHandheldTerminal().get()));
        {
            // The override lasts as long as this object. In this block the fake is returned
            // although the driver setting is still in place.
            FakeTerminal::Installed fake;
            fake.state->answer = -3;
            QCOMPARE(openHandheldTerminal()->transfer({}), -3);
            // The state stays reachable through the fake after the terminal from the line above is
            // gone, so the recorded call can still be counted.
            QCOMPARE(fake.state->calls.size(), 1);
        }
        // With the fake out of scope, the setting decides again.
        QVERIFY(dynamic_cast<DriverLibraryTerminal *>(openHandheldTerminal().get()));
        // Undoes the static change, since the temporary folder is deleted when this test returns.
        Database::setProgramFolder({});
    }
};

// Runs with a QCoreApplication and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestHandheldTerminal)
#include "test_handheldterminal.moc"
