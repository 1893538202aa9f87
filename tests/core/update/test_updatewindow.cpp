// The update window driven offscreen against a local HTTP server.

#include "core/update/updatefiles.h"
#include "core/update/updaterlauncher.h"
#include "core/update/updatewindow.h"
#include "support/localhttpserver.h"
#include "core/update/searchanimation.h"
#include "core/windows/windowregistry.h"
#include "platform/data/database.h"
#include "platform/text/gbk.h"
#include "support/messagerecorder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tapbill::Tupfrm;
using tapbill::test::LocalHttpServer;

// Runs Tupfrm offscreen through whole updates. A test puts a version file and an archive on a
// local HTTP server, enters an address, clicks cmd_up and waits until isTransferring() is false.
// It then checks the list lines, the server's request log, the files in a temporary program folder
// and what RecordingLauncher was asked to start. init() and cleanup() surround each data row with
// a fresh folder, server and recorder, so the files and limits of a row must be set before its
// click. Resource is declared a metatype so that a data row can carry a whole server answer.
Q_DECLARE_METATYPE(tapbill::test::LocalHttpServer::Resource)

namespace {

// Records what would be started instead of starting it.
class RecordingLauncher final : public tapbill::UpdaterLauncher
{
public:
    bool startUpdater(const QString &program) override
    {
        // Recorded before the answer is returned, so a refused start counts as an attempt too;
        // updaterCannotStart() expects one entry although canStart is false.
        started.append(program);
        return canStart;
    }
    // Counts instead of ending the process, which has to live on to check the result.
    void terminateProgram() override { ++terminated; }

    QStringList started;
    int terminated = 0;
    bool canStart = true;
};

// Gives the same content for the same size, so the saved file can be compared byte for byte. i * 7
// alone would repeat every 256 bytes; adding i / 251 shifts the pattern, so byte 0 is 0 but byte
// 256 is (1792 + 1) & 0xff = 1, and a block saved at the wrong offset shows up.
QByteArray bytes(int size)
{
    // The buffer may start uninitialized because the loop below sets each byte.
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}

// The two lines, in this order, that end a run that failed or was cancelled.
const QString kFailed = u"升级文件检测失败!"_s;
const QString kChange = u"请更换升级网络地址!"_s;

} // namespace

class TestUpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addressList_data();
    void addressList();
    void editingTheAddressClearsTheMessages();
    void upToDate();
    void downloadsTheArchive_data();
    void downloadsTheArchive();
    void lengthUnknownStillDownloads();
    void unreachableAddress_data();
    void unreachableAddress();
    void archiveMissing();
    void cancelDuringDownload_data();
    void cancelDuringDownload();
    void unsafeArchiveName_data();
    void unsafeArchiveName();
    void updaterCannotStart();
    void versionFileNotBelieved_data();
    void versionFileNotBelieved();
    void archiveHeldToItsLimits_data();
    void archiveHeldToItsLimits();

private:
    Tupfrm *openWindow();
    void writeFile(const QString &name, const QByteArray &content);
    // Usable only between init() and cleanup(), as m_folder is null outside them.
    QString folderFile(const QString &name) const { return QDir(m_folder->path()).filePath(name); }
    QStringList lines() const;
    void clickUpdate();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<tapbill::test::MessageRecorder> m_messages;
    // Held by value, so the address handed to setUpdaterLauncher() stays the same from test to
    // test.
    RecordingLauncher m_launcher;
    // A QPointer because the window frees itself when a running download is cancelled; it then
    // turns null and cleanup() has nothing left to delete.
    QPointer<Tupfrm> m_window;
};

void TestUpdateWindow::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Has to come before a window is opened: OVer.ini, System.ini, Ver.ini, the archive and the
    // updater's path are all expected in this folder.
    tapbill::Database::setProgramFolder(m_folder->path());
    m_server = std::make_unique<LocalHttpServer>();
    QVERIFY(m_server->isListening());
    m_messages = std::make_unique<tapbill::test::MessageRecorder>();
    // Assigning a new value clears the recorded starts and sets canStart back to true after a test
    // that changed it.
    m_launcher = RecordingLauncher();
    tapbill::setUpdaterLauncher(&m_launcher);
}

void TestUpdateWindow::cleanup()
{
    // The window goes first, while the launcher, the recorder, the server and the folder it was
    // using still exist. Deleting a null pointer does nothing, so a test that closed its window
    // needs no special case.
    delete m_window;
    tapbill::setUpdaterLauncher(nullptr);
    m_messages.reset();
    m_server.reset();
    // The program folder is unset before the temporary directory is removed from disk by the reset
    // below.
    tapbill::Database::setProgramFolder({});
    m_folder.reset();
}

Tupfrm *TestUpdateWindow::openWindow()
{
    // The caller does not own the result: m_window tracks it and cleanup() deletes it.
    m_window = tapbill::CreateForm<Tupfrm>();
    m_window->show();
    return m_window;
}

// A failing QVERIFY here marks the test as failed but returns only from this helper, so the
// calling test runs on. The content is on disk once the function returns, because the QFile closes
// as it goes out of scope.
void TestUpdateWindow::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(folderFile(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList TestUpdateWindow::lines() const
{
    QStringList result;
    // Lets a QTRY_ macro poll the lines even after the window has gone. An empty result can
    // therefore mean no lines or no window.
    if (!m_window)
        return result;
    for (int i = 0; i < m_window->ListBox1->count(); ++i)
        result.append(m_window->ListBox1->item(i)->text());
    return result;
}

// Finds the button by its object name, so renaming the widget breaks the tests. The enabled check
// comes first because a disabled button would just ignore the click, and the failure would only
// appear later as missing lines.
void TestUpdateWindow::clickUpdate()
{
    auto *button = m_window->findChild<QPushButton *>(u"cmd_up"_s);
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestUpdateWindow::addressList_data()
{
    QTest::addColumn<QByteArray>("overIni"); // empty: no file
    QTest::addColumn<QByteArray>("systemIni");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");

    const QByteArray configured = "[port]\r\nupdateurl=http://10.1.1.9/up/\r\n";
    // Encoded as GBK, since the keys are Chinese. Only the [update] section feeds the list: exerar
    // under [chis] must not turn up as an address, and the configured address stays out while
    // OVer.ini offers some.
    QTest::newRow("two addresses: the first is chosen")
        << tapbill::toGbk(u"[chis]\r\nexerar=abc\r\n[update]\r\n电信=http://a.example/u/\r\n网通=http://b.example/u/\r\n"_s)
        << configured << QStringList{u"http://a.example/u/"_s, u"http://b.example/u/"_s} << u"http://a.example/u/"_s;
    // Only the first '=' separates key and value, so the one in "get?f=up" has to survive as part
    // of the address.
    QTest::newRow("an address holding '='")
        << QByteArray("[update]\r\n1=http://a.example/get?f=up\r\n") << configured
        << QStringList{u"http://a.example/get?f=up"_s} << u"http://a.example/get?f=up"_s;
    // The list stays empty here; the address appears only as the text of the edit field.
    QTest::newRow("no OVer.ini: the configured address") << QByteArray() << configured << QStringList()
                                                          << u"http://10.1.1.9/up/"_s;
    QTest::newRow("nothing configured: the built-in address")
        << QByteArray() << QByteArray() << QStringList() << tapbill::update::DefaultBaseAddress.toString();
}

void TestUpdateWindow::addressList()
{
    QFETCH(QByteArray, overIni);
    QFETCH(QByteArray, systemIni);
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    if (!overIni.isEmpty())
        writeFile(u"OVer.ini"_s, overIni);
    if (!systemIni.isEmpty())
        writeFile(u"System.ini"_s, systemIni);

    // Opened after both files are written, because the list is checked straight after opening with
    // no step that would reload it.
    openWindow();
    auto *box = m_window->findChild<QComboBox *>(u"Edit1"_s);
    QVERIFY(box);
    QStringList listed;
    for (int i = 0; i < box->count(); ++i)
        listed.append(box->itemText(i));
    QCOMPARE(listed, items);
    QCOMPARE(box->currentText(), text);
    QCOMPARE(m_window->windowTitle(), u"软件自动升级"_s);
    QVERIFY(!m_window->findChild<QWidget *>(u"Animate1"_s)->isVisible());
    // Opening the window alone must not leave a version file behind.
    QVERIFY(!QFile::exists(tapbill::update::verIniPath()));
}

void TestUpdateWindow::editingTheAddressClearsTheMessages()
{
    openWindow();
    // The unreachable address is used only to get two lines into the list quickly, so that there
    // is something to clear.
    m_window->Edit1->setEditText(LocalHttpServer::unreachableAddress());
    clickUpdate();
    QTRY_COMPARE(lines(), (QStringList{kFailed, kChange}));

    // Typed as real key events into the line edit; a single character must be enough to empty the
    // list.
    QTest::keyClicks(m_window->Edit1->lineEdit(), u"x"_s);
    QVERIFY(lines().isEmpty());
}

void TestUpdateWindow::upToDate()
{
    // 1.55 counts as up to date, while the 1.56 used in other tests counts as newer. An archive
    // name is given, yet the request log below must show that nothing was asked for beyond the
    // version file.
    m_server->put(u"/upd/mervik6_Ver.txt"_s, QByteArray("[sVer]\r\nVer=1.55\r\n[chis]\r\nexerar=abc\r\n"));
    openWindow();
    m_window->Edit1->setEditText(m_server->address());
    clickUpdate();
    // The click must have set isTransferring() by the time it returns, unless the run is already
    // over; otherwise this wait would end at once and the checks would meet a half-finished run.
    QTRY_VERIFY(!m_window->isTransferring());

    QCOMPARE(lines(), QStringList{u"已经是最新版本,不用升级!"_s});
    // Ver.ini is kept only when there is something to install.
    QVERIFY(!QFile::exists(tapbill::update::verIniPath()));
    QCOMPARE(m_server->requests(), QStringList{u"GET /upd/mervik6_Ver.txt"_s});
    QVERIFY(m_launcher.started.isEmpty());
    QVERIFY(m_window->cmd_up->isEnabled());
}

void TestUpdateWindow::downloadsTheArchive_data()
{
    QTest::addColumn<QByteArray>("overIni");
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<bool>("trailingSlash");

    // Both files name an archive and the server's name wins: the log must show abc.rar, not
    // old.rar.
    QTest::newRow("name from the version file")
        << QByteArray("[chis]\r\nexerar=old\r\n") << QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n") << true;
    QTest::newRow("name from OVer.ini when the server names none")
        << QByteArray("[chis]\r\nexerar=abc\r\n") << QByteArray("[sVer]\r\nVer=1.56\r\n") << true;
    // The slash has to be added before the file name is joined on, or the request would not reach
    // /upd/mervik6_Ver.txt.
    QTest::newRow("address typed without the closing slash")
        << QByteArray() << QByteArray("[sVer]\r\nVer=1.6\r\n[chis]\r\nexerar=abc\r\n") << false;
}

void TestUpdateWindow::downloadsTheArchive()
{
    QFETCH(QByteArray, overIni);
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, trailingSlash);

    // The odd 17 bytes make 307217, a multiple of neither 1 KB nor the 32 KB piece size, so the
    // last piece is a short one of 12305 bytes.
    const QByteArray archive = bytes(300 * 1024 + 17);
    m_server->put(u"/upd/mervik6_Ver.txt"_s, versionFile);
    m_server->put(u"/upd/abc.rar"_s, LocalHttpServer::Resource{archive, 200, true, true, 32 * 1024, 5});
    if (!overIni.isEmpty())
        writeFile(u"OVer.ini"_s, overIni);

    openWindow();
    QString address = m_server->address();
    if (!trailingSlash)
        address.chop(1);
    // The blanks around the address have to be dropped before it is used.
    m_window->Edit1->setEditText(u"  "_s + address + u" "_s);
    clickUpdate();
    // Checked right after the click: the button stays disabled during the run, so a second one
    // cannot be started on top.
    QVERIFY(!m_window->cmd_up->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isTransferring(), 20000);

    QCOMPARE(lines(), (QStringList{u"应下载升级新版文件!!!"_s, u"开始下载 请稍等..."_s, u"下载成功"_s}));
    // Row 2 is the third and last line, so the list follows the newest message.
    QCOMPARE(m_window->ListBox1->currentRow(), 2);
    // The order matters: HEAD asks for the archive's length before GET fetches it.
    QCOMPARE(m_server->requests(),
             (QStringList{u"GET /upd/mervik6_Ver.txt"_s, u"HEAD /upd/abc.rar"_s, u"GET /upd/abc.rar"_s}));
    QVERIFY(m_messages->requests().isEmpty());

    QFile saved(folderFile(u"abc.rar"_s));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), archive);
    // The updater reads Ver.ini, so it stays.
    QVERIFY(QFile::exists(tapbill::update::verIniPath()));

    QCOMPARE(m_window->ProgressBar1->value(), m_window->ProgressBar1->maximum());
    // The bar counts bytes, so its maximum is 307217, whereas the status text divides by 1024 and
    // rounds down to 300K.
    QCOMPARE(m_window->ProgressBar1->maximum(), archive.size());
    QCOMPARE(m_window->statusText(), u"已下载:300K字节,总共:300K字节,约100%"_s);
    QVERIFY(!m_window->Animate1->isVisible());
    QVERIFY(m_window->cmd_up->isEnabled());

    QCOMPARE(m_launcher.started, QStringList{tapbill::update::updaterPath()});
    // Compared as absolute paths, and value(0) yields an empty string instead of failing when
    // nothing was started.
    QCOMPARE(QFileInfo(m_launcher.started.value(0)).absolutePath(), QFileInfo(m_folder->path()).absoluteFilePath());
    // The program ends itself once, after the updater was started, so that the updater can replace
    // its files.
    QCOMPARE(m_launcher.terminated, 1);
}

void TestUpdateWindow::lengthUnknownStillDownloads()
{
    // A server that refuses HEAD: the operator is told, and the download goes on with the length the
    // transfer itself announces.
    const QByteArray archive = bytes(70000);
    m_server->put(u"/upd/mervik6_Ver.txt"_s, QByteArray("[sVer]\r\nVer=1.6\r\n[chis]\r\nexerar=abc\r\n"));
    // Only the body is given; the other fields keep the defaults of Resource.
    LocalHttpServer::Resource resource{archive};
    resource.headAllowed = false;
    m_server->put(u"/upd/abc.rar"_s, resource);

    openWindow();
    m_window->Edit1->setEditText(m_server->address());
    clickUpdate();
    QTRY_VERIFY(!m_window->isTransferring());

    // Exactly one message, and only an information: the failed HEAD does not end the run.
    QCOMPARE(m_messages->texts(), QStringList{u"文件检测失败,请检查下载地址!"_s});
    QCOMPARE(m_messages->requests().constFirst().icon, QMessageBox::Information);
    QCOMPARE(lines().constLast(), u"下载成功"_s);
    // 70000 / 1024 is 68.4, shown as 68K. The total is known here although HEAD gave none, because
    // the GET reply carries the length.
    QCOMPARE(m_window->statusText(), u"已下载:68K字节,总共:68K字节,约100%"_s);
    QFile saved(folderFile(u"abc.rar"_s));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), archive);
    QCOMPARE(m_launcher.terminated, 1);
}

void TestUpdateWindow::unreachableAddress_data()
{
    QTest::addColumn<QString>("address"); // "server": the local server without a version file

    QTest::newRow("connection refused") << LocalHttpServer::unreachableAddress();
    QTest::newRow("no version file") << u"server"_s;
    // A scheme without a host, so there is no server to ask.
    QTest::newRow("not an address") << u"http://"_s;
    QTest::newRow("empty") << QString();
}

void TestUpdateWindow::unreachableAddress()
{
    QFETCH(QString, address);
    // Replaced here and not in the data function, because Qt Test runs that one before init() has
    // created the server.
    if (address == u"server")
        address = m_server->address();

    openWindow();
    m_window->Edit1->setEditText(address);
    clickUpdate();
    QTRY_VERIFY(!m_window->isTransferring());

    QCOMPARE(lines(), (QStringList{kFailed, kChange}));
    // The window stays for another address.
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->cmd_up->isEnabled());
    QVERIFY(!QFile::exists(tapbill::update::verIniPath()));
    // These failures show in the list only; a message box is expected just when the archive's own
    // check fails.
    QVERIFY(m_messages->requests().isEmpty());
    QVERIFY(m_launcher.started.isEmpty());
}

void TestUpdateWindow::archiveMissing()
{
    m_server->put(u"/upd/mervik6_Ver.txt"_s, QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n"));
    openWindow();
    m_window->Edit1->setEditText(m_server->address());
    clickUpdate();
    QTRY_VERIFY(!m_window->isTransferring());

    // The same message as for a refused HEAD, but here the failure lines follow it because the
    // archive cannot be fetched either.
    QCOMPARE(m_messages->texts(), QStringList{u"文件检测失败,请检查下载地址!"_s});
    QCOMPARE(lines(), (QStringList{u"应下载升级新版文件!!!"_s, u"开始下载 请稍等..."_s, kFailed, kChange}));
    QVERIFY(!QFile::exists(folderFile(u"abc.rar"_s)));
    QVERIFY(m_launcher.started.isEmpty());
    QVERIFY(m_window->cmd_up->isEnabled());
    QVERIFY(!m_window->Animate1->isVisible());
}

void TestUpdateWindow::cancelDuringDownload_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("退出") << u"button"_s;
    QTest::newRow("close box") << u"close"_s;
    QTest::newRow("Esc") << u"escape"_s;
}

void TestUpdateWindow::cancelDuringDownload()
{
    QFETCH(QString, how);

    // 2 MB in pieces of 4096 bytes, 20 ms apart, is 512 pieces or about 10 seconds, which leaves
    // ample time to cancel in the middle.
    const QByteArray archive = bytes(2 * 1024 * 1024);
    m_server->put(u"/upd/mervik6_Ver.txt"_s, QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n"));
    m_server->put(u"/upd/abc.rar"_s, LocalHttpServer::Resource{archive, 200, true, true, 4096, 20});

    openWindow();
    m_window->Edit1->setEditText(m_server->address());
    clickUpdate();
    // Two pieces have arrived by then, so the download is well under way and not just requested.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->ProgressBar1->value() >= 8192, 20000);

    // While it runs: the animation shows, and the bar and the status text count the bytes received.
    QVERIFY(m_window->Animate1->isVisible());
    QVERIFY(m_window->Animate1->isRunning());
    QCOMPARE(m_window->ProgressBar1->maximum(), archive.size());
    QVERIFY(m_window->ProgressBar1->value() < archive.size());
    // Read once and used for both numbers below. No events are handled in between, so the bar and
    // the text still belong to the same moment. With 8192 bytes received the text reads 8K and 0%,
    // as 819200 / 2097152 rounds down.
    const int received = m_window->ProgressBar1->value();
    QCOMPARE(m_window->statusText(), u"已下载:%1K字节,总共:2048K字节,约%2%"_s.arg(received / 1024)
                                        .arg(qint64(received) * 100 / archive.size()));

    if (how == u"button")
        m_window->cmd_exit->click();
    else if (how == u"close")
        m_window->close();
    else
        QTest::keyClick(m_window, Qt::Key_Escape);

    // Closing must free the window later, not at once: the two failure lines are read from it
    // before control returns to the event loop.
    QVERIFY2(m_window, "the window went before its messages could be read");
    // Only the last two lines are compared, since the lines of the started download stand before
    // them.
    QCOMPARE(lines().mid(lines().size() - 2), (QStringList{kFailed, kChange}));
    QVERIFY(!m_window->isTransferring());
    QTRY_VERIFY(!m_window); // closed and freed

    // Gives a late reply or timer the chance to fire, so that a start after the cancel would be
    // noticed.
    QTest::qWait(100);
    QVERIFY(m_launcher.started.isEmpty());
    QCOMPARE(m_launcher.terminated, 0);
    // Nothing of the partial archive is left in the program folder.
    const QStringList left = QDir(m_folder->path()).entryList(QDir::Files);
    // Ver.ini remains because the version file had been accepted before the cancel.
    QCOMPARE(left, QStringList{u"Ver.ini"_s});
}

void TestUpdateWindow::unsafeArchiveName_data()
{
    QTest::addColumn<QByteArray>("versionFile");
    // Joined to the program folder, this name would lead to the folder above it.
    QTest::newRow("parent folder") << QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=../abc\r\n");
    // The C++ escape puts a single backslash in the file. It has to be refused on platforms where
    // it is no path separator as well.
    QTest::newRow("backslash path") << QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=..\\abc\r\n");
    QTest::newRow("absolute path") << QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=/tmp/abc\r\n");
    // No OVer.ini is written in this test, so the fallback has no name to offer either.
    QTest::newRow("no name anywhere") << QByteArray("[sVer]\r\nVer=1.56\r\n");
}

void TestUpdateWindow::unsafeArchiveName()
{
    QFETCH(QByteArray, versionFile);
    m_server->put(u"/upd/mervik6_Ver.txt"_s, versionFile);
    openWindow();
    m_window->Edit1->setEditText(m_server->address());
    clickUpdate();
    QTRY_VERIFY(!m_window->isTransferring());

    QCOMPARE(lines(), (QStringList{u"应下载升级新版文件!!!"_s, u"开始下载 请稍等..."_s, kFailed, kChange}));
    // The name is judged before it is used in a request: neither HEAD nor GET for an archive may
    // appear, although the list already says that the download starts.
    QCOMPARE(m_server->requests(), QStringList{u"GET /upd/mervik6_Ver.txt"_s});
    QVERIFY(m_launcher.started.isEmpty());
}

void TestUpdateWindow::updaterCannotStart()
{
    m_launcher.canStart = false;
    m_server->put(u"/upd/mervik6_Ver.txt"_s, QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n"));
    m_server->put(u"/upd/abc.rar"_s, QByteArray("archive"));
    openWindow();
    m_window->Edit1->setEditText(m_server->address());
    clickUpdate();
    QTRY_VERIFY(!m_window->isTransferring());

    QCOMPARE(lines().constLast(), u"下载成功"_s);
    // The start was tried once and not repeated after the refusal.
    QCOMPARE(m_launcher.started.size(), 1);
    // The program keeps running and says why nothing was installed.
    QCOMPARE(m_launcher.terminated, 0);
    // One message, which names the updater's path in the platform's own notation so that the
    // operator can find it.
    QCOMPARE(m_messages->requests().size(), 1);
    QVERIFY(m_messages->last().contains(QDir::toNativeSeparators(tapbill::update::updaterPath())));
    QVERIFY(m_window->isVisible());
}

void TestUpdateWindow::versionFileNotBelieved_data()
{
    QTest::addColumn<LocalHttpServer::Resource>("answer");

    // Sets the body alone, leaving status, lengths and timing at their defaults for the rows to
    // change.
    const auto answer = [](const QByteArray &body) {
        LocalHttpServer::Resource r;
        r.body = body;
        return r;
    };
    QTest::newRow("empty") << answer(QByteArray());
    QTest::newRow("no version") << answer("[chis]\r\nexerar=abc\r\n");
    QTest::newRow("a web page") << answer("<html><body>Please log in</body></html>");
    QTest::newRow("a version that is none") << answer("[sVer]\r\nVer=latest\r\n[chis]\r\nexerar=abc\r\n");

    // Valid as far as it goes, but longer than a version file can be (the limit is 4 KB here).
    QByteArray padded("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n");
    // The filling consists of lines starting with ';', comments in an ini file, so the length is
    // the only thing wrong. The result is at least 16384 bytes, four times the limit.
    while (padded.size() < 16 * 1024)
        padded += "; padding padding padding padding padding\r\n";
    QTest::newRow("too long, announced") << answer(padded);
    LocalHttpServer::Resource unannounced = answer(padded);
    // With no length in the reply, the limit can only be noticed by counting the bytes as they
    // arrive.
    unannounced.sendLength = false;
    QTest::newRow("too long, not announced") << unannounced;

    // A byte every 200 ms against a one-second limit; the whole file would take 20 s.
    LocalHttpServer::Resource trickle = answer(QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n")
                                                   .leftJustified(100, ';'));
    // Data keeps coming every 200 ms, so a timeout on silence would never strike; the one-second
    // limit has to cover the whole transfer.
    trickle.chunkSize = 1;
    trickle.chunkDelayMs = 200;
    QTest::newRow("too slow") << trickle;
}

void TestUpdateWindow::versionFileNotBelieved()
{
    QFETCH(LocalHttpServer::Resource, answer);
    m_server->put(u"/upd/mervik6_Ver.txt"_s, answer);
    // Offered so that a version file accepted by mistake would lead to further requests, which the
    // log check would catch.
    m_server->put(u"/upd/abc.rar"_s, QByteArray("archive"));

    openWindow();
    // The order is size and milliseconds for the version file, then size and milliseconds for the
    // archive. It must be set before the click.
    m_window->setLimits({4096, 1000, 1024 * 1024, 5000});
    m_window->Edit1->setEditText(m_server->address());
    clickUpdate();
    // Longer than the one-second limit but shorter than the 20 seconds the slow row would need, so
    // an ignored limit fails here.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isTransferring(), 10000);

    // As if the address were wrong: nothing downloaded, nothing started, the window stays for another.
    QCOMPARE(lines(), (QStringList{kFailed, kChange}));
    QCOMPARE(m_server->requests(), QStringList{u"GET /upd/mervik6_Ver.txt"_s});
    QVERIFY(!QFile::exists(tapbill::update::verIniPath()));
    QVERIFY(m_launcher.started.isEmpty());
    QVERIFY(m_messages->requests().isEmpty());
    QVERIFY(m_window->cmd_up->isEnabled());
}

void TestUpdateWindow::archiveHeldToItsLimits_data()
{
    QTest::addColumn<LocalHttpServer::Resource>("archive");

    const QByteArray body = bytes(64 * 1024);
    const auto archive = [&body] {
        LocalHttpServer::Resource r;
        r.body = body;
        return r;
    };
    // The limit is 32 KB here.
    QTest::newRow("too large, announced") << archive();
    // Eight pieces of 8 KB without a length: four make exactly 32 KB, so the fifth is the one that
    // goes over.
    LocalHttpServer::Resource unannounced = archive();
    unannounced.sendLength = false;
    unannounced.chunkSize = 8 * 1024;
    unannounced.chunkDelayMs = 2;
    QTest::newRow("too large, not announced") << unannounced;

    // Both 16 KB and 24 KB lie below the 32 KB limit, so only the missing 8 KB can make this row
    // fail.
    LocalHttpServer::Resource cut = archive();
    cut.body = body.left(16 * 1024);
    cut.announcedLength = 24 * 1024;
    QTest::newRow("cut short of its length") << cut;

    // No length of its own, but shorter than the server said it would be when asked.
    LocalHttpServer::Resource cutUnannounced = archive();
    cutUnannounced.body = body.left(16 * 1024);
    cutUnannounced.sendLength = false;
    cutUnannounced.headLength = 24 * 1024;
    QTest::newRow("cut short of the length asked before") << cutUnannounced;

    // A byte every 200 ms against a one-second limit.
    LocalHttpServer::Resource trickle = archive();
    trickle.body = body.left(100);
    trickle.chunkSize = 1;
    trickle.chunkDelayMs = 200;
    QTest::newRow("too slow") << trickle;
}

void TestUpdateWindow::archiveHeldToItsLimits()
{
    QFETCH(LocalHttpServer::Resource, archive);
    m_server->put(u"/upd/mervik6_Ver.txt"_s, QByteArray("[sVer]\r\nVer=1.56\r\n[chis]\r\nexerar=abc\r\n"));
    m_server->put(u"/upd/abc.rar"_s, archive);
    // An archive of an earlier download is there: a failed one must not replace it.
    writeFile(u"abc.rar"_s, QByteArray("earlier archive"));

    openWindow();
    // The version file gets five seconds and the archive one, so that the slow row fails on the
    // archive.
    m_window->setLimits({4096, 5000, 32 * 1024, 1000});
    m_window->Edit1->setEditText(m_server->address());
    clickUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isTransferring(), 10000);

    QCOMPARE(lines(), (QStringList{u"应下载升级新版文件!!!"_s, u"开始下载 请稍等..."_s, kFailed, kChange}));
    // The GET is expected in each row, also where the size is announced: HEAD alone does not end
    // the run.
    QCOMPARE(m_server->requests(),
             (QStringList{u"GET /upd/mervik6_Ver.txt"_s, u"HEAD /upd/abc.rar"_s, u"GET /upd/abc.rar"_s}));
    QFile kept(folderFile(u"abc.rar"_s));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Holds only if the new data is kept apart from abc.rar until the download is complete and
    // accepted.
    QCOMPARE(kept.readAll(), QByteArray("earlier archive"));
    QStringList files = QDir(m_folder->path()).entryList(QDir::Files);
    // Sorting by character code puts "Ver.ini" before "abc.rar", as capitals come first, whatever
    // order the directory listing uses.
    files.sort();
    QCOMPARE(files, (QStringList{u"Ver.ini"_s, u"abc.rar"_s})); // no partial download left beside them
    QVERIFY(m_launcher.started.isEmpty());
    QCOMPARE(m_launcher.terminated, 0);
    QVERIFY(!m_window->Animate1->isVisible());
    QVERIFY(m_window->cmd_up->isEnabled());
}

QTEST_MAIN(TestUpdateWindow)
#include "test_updatewindow.moc"
