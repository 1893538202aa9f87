// The start-up update check against a local HTTP server.

#include "core/update/updatechecker.h"
#include "core/update/updatefiles.h"
#include "support/localhttpserver.h"
#include "platform/data/database.h"
#include "support/messagerecorder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;
using tapbill::UpdateChecker;
using Outcome = tapbill::UpdateChecker::Outcome;

// Runs the start-up update check against a small HTTP server on the local machine and looks at
// what it leaves behind: the outcome, the recorded question, the requests made and Ver.ini. Before
// every row init() builds a new program folder and a new server, and cleanup() takes them down, so
// no row sees another's files or requests. The tests put a version file on the server, start a
// checker, wait for isFinished() and then compare. Message boxes go to a recorder that answers
// them, so nothing blocks. The last test goes through startOnce() and System.ini instead of
// building its own checker.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestUpdateChecker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void versionOutcome_data();
    void versionOutcome();
    void silentFailures_data();
    void silentFailures();
    void answerTooLongForAVersionFile_data();
    void answerTooLongForAVersionFile();
    void oneTimeOutForTheWholeCheck();
    void runsOncePerRunFromTheConfiguredAddress();

private:
    QString verIni() const { return tapbill::update::verIniPath(); }
    static const QString versionPath;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<tapbill::test::LocalHttpServer> m_server;
};

const QString TestUpdateChecker::versionPath = u"/upd/mervik6_Ver.txt"_s;

// Qt Test calls this before each data row as well as before each plain test. A QVERIFY that fails
// here keeps that row from running.
void TestUpdateChecker::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    tapbill::Database::setProgramFolder(m_folder->path());
    m_server = std::make_unique<tapbill::test::LocalHttpServer>();
    QVERIFY(m_server->isListening());
}

void TestUpdateChecker::cleanup()
{
    // The order matters: the server goes first, then the program folder setting is cleared, and
    // only then is the directory deleted, so the setting never names a folder that is gone.
    m_server.reset();
    tapbill::Database::setProgramFolder({});
    m_folder.reset();
}

void TestUpdateChecker::versionOutcome_data()
{
    QTest::addColumn<QByteArray>("versionFile");
    // Qt Test stores column values as QVariant, which is why the button type is declared as a
    // metatype above.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<Outcome>("outcome");

    // The running program counts as 1.55, as the "same version" row below shows, so 1.56 differs
    // and the question is asked.
    QTest::newRow("newer version, Yes") << QByteArray("[sVer]\r\nVer=1.56\r\n") << QMessageBox::Yes
                                        << Outcome::Accepted;
    QTest::newRow("newer version with an archive, No")
        << QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n") << QMessageBox::No << Outcome::Declined;
    // Any difference asks, an older server version too: the text is compared, not the number.
    QTest::newRow("older version, No") << QByteArray("[sVer]\nVer=1.5\n") << QMessageBox::No << Outcome::Declined;
    // NoButton because no question is expected. The archive name alone must not offer an update
    // when the version is equal.
    QTest::newRow("same version") << QByteArray("[sVer]\r\nVer=1.55\r\n[chis]\r\nexerar=abc\r\n")
                                  << QMessageBox::NoButton << Outcome::UpToDate;
    // Section and key names match in any case, blanks around the value are dropped, and a bare
    // line feed ends a line as well as CR LF.
    QTest::newRow("same version, other case and blanks")
        << QByteArray("[SVER]\nver =  1.55 \n") << QMessageBox::NoButton << Outcome::UpToDate;

    // Only an answer that names a version is believed: nothing else offers an update.
    QTest::newRow("no version") << QByteArray("[chis]\r\nexerar=abc\r\n") << QMessageBox::Yes << Outcome::BadAnswer;
    QTest::newRow("empty file") << QByteArray() << QMessageBox::Yes << Outcome::BadAnswer;
    // What a network's login page may return in place of the file: the request succeeds, but the
    // content has no [sVer] section.
    QTest::newRow("a web page") << QByteArray("<html><body>Welcome to the hotel network</body></html>")
                                << QMessageBox::Yes << Outcome::BadAnswer;
    // Section and key are right here, so only the check of the value itself can reject it.
    QTest::newRow("a version that is none") << QByteArray("[sVer]\r\nVer=<script>\r\n") << QMessageBox::Yes
                                            << Outcome::BadAnswer;
    QTest::newRow("an empty version") << QByteArray("[sVer]\r\nVer=\r\n") << QMessageBox::Yes << Outcome::BadAnswer;
    // The length is given because a QByteArray built from a plain literal would stop at the NUL:
    // 18 bytes of valid text plus 4 binary ones make 22. The readable 1.56 must not rescue the
    // answer.
    QTest::newRow("binary bytes around a version")
        << QByteArray("[sVer]\r\nVer=1.56\r\n\0\x01\x02\xff", 22) << QMessageBox::Yes << Outcome::BadAnswer;
}

void TestUpdateChecker::versionOutcome()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(Outcome, outcome);

    m_server->put(versionPath, versionFile);
    tapbill::test::MessageRecorder messages;
    // The BadAnswer rows answer Yes on purpose: a question asked by mistake would then be accepted
    // and show up in the outcome, the signal count and Ver.ini.
    messages.setDefaultAnswer(answer);

    // Declared before the checker, so it is destroyed after it and the pointer handed over stays
    // valid.
    QWidget mainWindow;
    UpdateChecker check(m_server->address(), &mainWindow);
    // Both spies must exist before start(), since a spy counts only what is emitted after it was
    // made.
    QSignalSpy accepted(&check, &UpdateChecker::updateAccepted);
    QSignalSpy finished(&check, &UpdateChecker::finished);
    check.start();
    QTRY_VERIFY(check.isFinished());

    QCOMPARE(check.outcome(), outcome);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(accepted.count(), outcome == Outcome::Accepted ? 1 : 0);
    // Exactly one request, even in the rows that name an archive: the check itself never downloads
    // it.
    QCOMPARE(m_server->requests(), QStringList{u"GET "_s + versionPath});

    if (outcome == Outcome::UpToDate || outcome == Outcome::BadAnswer) {
        QVERIFY(messages.requests().isEmpty());
    } else {
        QCOMPARE(messages.requests().size(), 1);
        const tapbill::MessageRequest &question = messages.requests().constFirst();
        QCOMPARE(question.text, u"软件有新版本，现在就升级软件吗？"_s);
        QCOMPARE(question.title, u"提示信息"_s);
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    }

    // Ver.ini stays only for the update window that is about to open, exactly as it was served.
    QCOMPARE(QFile::exists(verIni()), outcome == Outcome::Accepted);
    if (outcome == Outcome::Accepted) {
        QFile file(verIni());
        // Opened without the Text flag, so line ends are compared byte for byte.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), versionFile);
    }
}

void TestUpdateChecker::silentFailures_data()
{
    QTest::addColumn<QString>("address"); // "server" stands for the local server
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("connection refused") << tapbill::test::LocalHttpServer::unreachableAddress()
                                        << Outcome::FetchFailed;
    // Nothing is put on the new server, so the connection works but the file is not found. That
    // ends as FetchFailed, like a refused connection.
    QTest::newRow("no version file on the server") << u"server"_s << Outcome::FetchFailed;
    // The .invalid top-level domain is reserved and never resolves, so the name lookup has to
    // fail.
    QTest::newRow("unknown host") << u"http://no-such-host.invalid/upd/"_s << Outcome::Unreachable;
    QTest::newRow("empty address") << QString() << Outcome::Unreachable;
    // A well-formed address with a host, turned down for its scheme alone.
    QTest::newRow("not an http address") << u"ftp://127.0.0.1/upd/"_s << Outcome::Unreachable;
}

void TestUpdateChecker::silentFailures()
{
    QFETCH(QString, address);
    QFETCH(Outcome, outcome);
    // The real address cannot stand in the table: the rows are built before init() has started the
    // server for them.
    if (address == u"server")
        address = m_server->address();

    tapbill::test::MessageRecorder messages;
    UpdateChecker check(address);
    QSignalSpy accepted(&check, &UpdateChecker::updateAccepted);
    check.start();
    // Far longer than the usual five seconds, because a failing name lookup can take the system a
    // while.
    QTRY_VERIFY_WITH_TIMEOUT(check.isFinished(), 30000);

    QCOMPARE(check.outcome(), outcome);
    QVERIFY(messages.requests().isEmpty());
    QCOMPARE(accepted.count(), 0);
    QVERIFY(!QFile::exists(verIni()));
}

void TestUpdateChecker::answerTooLongForAVersionFile_data()
{
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<int>("chunkSize");
    // With the length sent ahead the excess is known before the body arrives; the other two rows
    // can only be caught by counting the bytes received.
    QTest::newRow("announced") << true << 0;
    QTest::newRow("not announced") << false << 0;
    QTest::newRow("not announced, in pieces") << false << 1024;
}

void TestUpdateChecker::answerTooLongForAVersionFile()
{
    QFETCH(bool, sendLength);
    QFETCH(int, chunkSize);

    // A valid version file as far as it goes, but longer than a version file can be: none of it is read.
    QByteArray answer("[sVer]\r\nVer=1.56\r\n");
    while (answer.size() < 16 * 1024)
        answer += "; padding padding padding padding padding\r\n";
    tapbill::test::LocalHttpServer::Resource resource{answer};
    resource.sendLength = sendLength;
    resource.chunkSize = chunkSize;
    resource.chunkDelayMs = chunkSize ? 2 : 0;
    m_server->put(versionPath, resource);

    tapbill::test::MessageRecorder messages;
    UpdateChecker check(m_server->address());
    // Limits are the size in bytes, then the time in milliseconds. Ten seconds is ample for a
    // local answer, so the size decides, and it is still shorter than the 15 seconds the test
    // waits.
    check.setLimits({4096, 10000});
    check.start();
    QTRY_VERIFY_WITH_TIMEOUT(check.isFinished(), 15000);

    QCOMPARE(check.outcome(), Outcome::BadAnswer);
    QVERIFY(messages.requests().isEmpty());
    QVERIFY(!QFile::exists(verIni()));
}

void TestUpdateChecker::oneTimeOutForTheWholeCheck()
{
    // A byte every 200 ms: the server is never silent for long, and the whole file would take 20 s. The
    // check gives up at its one time-out, and the interface thread stays free all the while.
    QByteArray answer("[sVer]\r\nVer=1.56\r\n");
    // 18 bytes of version text plus 82 semicolons make 100 bytes, which at 200 ms each gives the
    // 20 seconds.
    answer += QByteArray(100 - answer.size(), ';');
    tapbill::test::LocalHttpServer::Resource resource{answer};
    resource.chunkSize = 1;
    resource.chunkDelayMs = 200;
    m_server->put(versionPath, resource);

    tapbill::test::MessageRecorder messages;
    UpdateChecker check(m_server->address());
    // The size limit stays at its normal value, so only the second of time can end the check. A
    // time-out restarted by every byte would never fire with gaps of 200 ms.
    check.setLimits({tapbill::update::MaxVersionFileBytes, 1000});
    int ticks = 0;
    QTimer ticker;
    // The ticks arrive through the same event loop the checker runs in, so a blocking wait inside
    // it would stop them.
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(50);
    check.start();
    QTRY_VERIFY_WITH_TIMEOUT(check.isFinished(), 10000);
    ticker.stop();

    QCOMPARE(check.outcome(), Outcome::TimedOut);
    QVERIFY(messages.requests().isEmpty());
    QVERIFY(!QFile::exists(verIni()));
    // About twenty ticks in the second the check ran; a handful shows the loop was never held.
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

// The one test that may use startOnce(): the first call of the process is the only one that checks.
void TestUpdateChecker::runsOncePerRunFromTheConfiguredAddress()
{
    QFile ini(QDir(m_folder->path()).filePath(u"System.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\r\nServerName=\r\n[port]\r\nupdateurl=" + m_server->address().toUtf8() + "\r\n");
    // Closing flushes the text to disk; the address has to be readable there before starter()
    // runs.
    ini.close();
    m_server->put(versionPath, QByteArray("[sVer]\r\nVer=1.60\r\n"));

    tapbill::test::MessageRecorder messages;
    messages.setDefaultAnswer(QMessageBox::Yes);
    QWidget mainWindow;
    // Left stopped here, so its becoming active shows that an accepted update started it.
    QTimer openUpdateWindow; // the main window's Timerupfrm
    openUpdateWindow.setInterval(300);
    const auto starter = tapbill::updateCheckStarter(&mainWindow, &openUpdateWindow);

    starter();
    QTRY_VERIFY(openUpdateWindow.isActive());
    QCOMPARE(messages.texts(), QStringList{u"软件有新版本，现在就升级软件吗？"_s});
    QCOMPARE(m_server->requests(), QStringList{u"GET "_s + versionPath});
    QVERIFY(QFile::exists(verIni()));

    // Later starts in the same run neither ask nor fetch again.
    openUpdateWindow.stop();
    starter();
    QVERIFY(!UpdateChecker::startOnce(&mainWindow));
    // Keeps the event loop running long enough for a wrongly started second check to reach the
    // server, and for a deferred deletion to be carried out.
    QTest::qWait(300);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(messages.requests().size(), 1);
    QVERIFY(!openUpdateWindow.isActive());
    // The check of the run has deleted itself.
    QVERIFY(mainWindow.findChildren<UpdateChecker *>().isEmpty());
}

// Creates the application object that the QWidget instances above need, and gives this file its
// own process, on which the once-per-run test depends.
QTEST_MAIN(TestUpdateChecker)
#include "test_updatechecker.moc"
