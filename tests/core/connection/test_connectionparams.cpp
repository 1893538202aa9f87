/*
 * Checks how the settings in System.ini and the registry turn into a database connection, and how
 * the registration dialog edits them. Each test runs in a fresh temporary folder that serves as
 * program folder and also holds the registry storage file, so the embedded database, the settings
 * and the marker file land there and vanish afterwards. Settings travel from the ini file through
 * LoadSystemIni into process-wide globals such as DbServerName, and from there into
 * ConnectionParams and ConnectDatabase. Those globals outlive a test, so a test that depends on
 * them sets or loads them first. Messages are caught by a recorder and compared as text.
 */
#include "core/connection/connection.h"
#include "core/connection/regeditform.h"
#include "core/settings/registryvalues.h"
#include "core/settings/scrambler.h"
#include "core/settings/systemini.h"
#include "core/windows/windowregistry.h"
#include "platform/ini/inifile.h"
#include "support/messagerecorder.h"
#include "support/readonlyfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// A missing file reads as empty, the same as an empty one, so a comparison with non-empty content
// also proves that the file is still there.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY returns from this helper only: the test is marked as failed, but its caller
// carries on. The file is closed, and so flushed, when f goes out of scope, before the caller can
// read it back.
void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Compared whole with the recorded message, so a change of wording in the program has to be made
// here too.
const QString kLoginFailed = u"数据库登陆失败，请检查原因ii！"_s;

} // namespace

// The connection settings without a database server: how settings become connection parameters, what
// happens around a connection, and the dialog's own behaviour.
class TestConnectionParams : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Usable only between init and cleanup, because m_dir is null outside them.
    QString iniPath() const { return m_dir->filePath(u"System.ini"_s); }

    // Connects to the embedded database in the program folder.
    void setEmbeddedGlobals()
    {
        // The empty server name is what selects the embedded database. The other globals are
        // cleared because they keep their values between tests; paramsFromGlobals, for one, leaves
        // a user and a password behind.
        DbServerName.clear();
        DbDatabaseName = u"office.db"_s;
        DbUserName.clear();
        DbPassword.clear();
        DbLoginMode.clear();
    }

private slots:
    // Qt Test calls this before every test function and every data row. The folder has to exist
    // before its path is handed out as program folder and as the place of the registry storage.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Database::setProgramFolder(m_dir->path());
        registry::setStorageFile(m_dir->filePath(u"registry.ini"_s));
        resetConnectionHooks();
    }

    // The order matters. The dialog and the database go first, since the embedded database file
    // lies in the folder that m_dir.reset() removes. System.ini gets its write permission back
    // because confirmRefusals leaves it read-only, which can stop the removal on some platforms;
    // where there is no such file the call merely returns false. m_dir goes last because iniPath()
    // still needs it.
    void cleanup()
    {
        // A dialog left alive would be handed out again by ensureRegeditForm with the texts of the
        // previous test. Deleting is harmless when no dialog was made.
        delete RegeditForm;
        MainDatabase()->close();
        resetConnectionHooks();
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        Database::setProgramFolder({});
        registry::setStorageFile({});
        m_dir.reset();
    }

    void paramsFromGlobals_data()
    {
        // The sent columns are what the parameters must carry, in contrast to what the globals
        // hold: with mode NT, "sa" and "pw" in the globals become two empty strings.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("integrated");
        QTest::addColumn<QString>("sentUser");
        QTest::addColumn<QString>("sentPassword");
        QTest::newRow("NT with empty user") << u"db01"_s << QString() << QString() << u"NT"_s << true << QString()
                                            << QString();
        QTest::newRow("NT ignores user and password") << u"db01"_s << u"sa"_s << u"pw"_s << u"NT"_s << true
                                                      << QString() << QString();
        QTest::newRow("nt is no integrated security") << u"db01"_s << u"sa"_s << u"pw"_s << u"nt"_s << false
                                                      << u"sa"_s << u"pw"_s;
        QTest::newRow("SQL login") << u"db01"_s << u"sa"_s << u"pw"_s << u"SQL"_s << false << u"sa"_s << u"pw"_s;
        QTest::newRow("unknown mode is a SQL login") << u"db01"_s << u"sa"_s << u"pw"_s << QString() << false
                                                     << u"sa"_s << u"pw"_s;
        // Three blanks go in and three must come out; trimming anywhere on the way would turn them
        // into an empty password and fail the row.
        QTest::newRow("blank password sent unchanged") << u"db01"_s << u"sa"_s << u"   "_s << u"SQL"_s << false
                                                       << u"sa"_s << u"   "_s;
        QTest::newRow("empty server is embedded") << QString() << QString() << QString() << QString() << false
                                                  << QString() << QString();
    }
    void paramsFromGlobals()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, mode);
        QFETCH(bool, integrated);
        QFETCH(QString, sentUser);
        QFETCH(QString, sentPassword);
        // All five globals are set in each row, so nothing from the previous row can leak into the
        // result.
        DbServerName = server;
        DbDatabaseName = u"water"_s;
        DbUserName = user;
        DbPassword = password;
        DbLoginMode = mode;
        const ConnectionParams p = ConnectionParamsFromGlobals();
        QCOMPARE(p.server, server);
        QCOMPARE(p.database, u"water"_s);
        QCOMPARE(p.integratedSecurity, integrated);
        QCOMPARE(p.user, sentUser);
        QCOMPARE(p.password, sentPassword);
        // Whether the connection is embedded follows from the server name alone; the database name
        // is "water" in every row and plays no part.
        QCOMPARE(p.isEmbedded(), server.isEmpty());
    }

    // With no settings at all the workstation opens the embedded database beside the program.
    void noSettingsOpensEmbeddedFile()
    {
        // The new folder has no System.ini. The load must still replace what earlier tests left in
        // the globals, otherwise their server or database name would decide where the connection
        // goes instead of tapbill.db.
        LoadSystemIni();
        test::MessageRecorder messages;
        QVERIFY(ConnectDatabase());
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(IsConnected());
        QCOMPARE(Database::current(), MainDatabase());
        QVERIFY(MainDatabase()->kind() == Database::Kind::SQLite);
        QVERIFY(QFile::exists(m_dir->filePath(u"tapbill.db"_s)));
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("readOnlyFolder"); // the program folder may only be read
        QTest::addColumn<QString>("why");         // the start of the message's detail; %1 the program folder
        // A relative database name is resolved against the program folder, as the "%1/office.db"
        // of the last row shows.
        QTest::newRow("database file in a missing folder")
            << QString() << u"no/such/folder/office.db"_s << false << u"数据库文件所在的文件夹不存在"_s;
        // "." resolves to the program folder itself, so the message names that folder with nothing
        // after it.
        QTest::newRow("database file where a folder is") << QString() << u"."_s << false << u"不能读写数据库文件 %1"_s;
        // Port 1 on the loopback address normally has no listener, so the attempt is refused
        // without needing a network.
        QTest::newRow("unreachable server") << u"127.0.0.1:1"_s << u"water"_s << false
                                            << u"连接不上数据库服务器"_s;
        QTest::newRow("new database in a read-only program folder")
            << QString() << u"office.db"_s << true << u"不能创建数据库文件 %1/office.db"_s;
    }
    void connectFailures()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(bool, readOnlyFolder);
        QFETCH(QString, why);
        // There is no jmbj line, so keys and values stand in plain text. The exact bytes are kept
        // for the last check, which shows that a failed connection does not rewrite the file.
        const QByteArray ini = "[Database]\r\nServerName=" + server.toUtf8() + "\r\nDatabaseName="
                               + database.toUtf8() + "\r\nUserName=sa\r\nPassword=x\r\n[UserDesktop]\r\nUImeName=ime\r\n";
        writeAll(iniPath(), ini);
        LoadSystemIni();
        // The registry holds a different input method name from the file's "ime", so the check
        // further down can tell which source won.
        QVERIFY(registry::writeString(registry::PersonalKey, registry::ImeNameValue, u"registry-ime"_s));
        // The guards are optional because just one row needs them. They are set up only after
        // System.ini and the registry value have been written, since both go into the folder that
        // becomes read-only.
        std::optional<test::ReadOnly> readOnly;
        std::optional<test::FileModesHonoured> honoured;
        if (readOnlyFolder) {
            readOnly.emplace(m_dir->path());
            honoured.emplace();
        }
        test::MessageRecorder messages;
        QVERIFY(!ConnectDatabase());
        // Released in the reverse order of their creation, before the checks look into the folder.
        honoured.reset();
        readOnly.reset();
        QCOMPARE(messages.texts(), QStringList{kLoginFailed});
        // Below it, why, in the office's words where it can be said (the file named).
        const QString detail = messages.requests().first().detail;
        QVERIFY(!detail.isEmpty());
        // Rows without %1 skip arg(), which would otherwise warn about a missing place marker.
        // With the program folder /tmp/x the last row expects the detail to begin "不能创建数据库文件
        // /tmp/x/office.db". Only the start is compared, so further text may follow it.
        const QString expected = why.contains(u"%1"_s) ? why.arg(QDir::toNativeSeparators(m_dir->path())) : why;
        QVERIFY2(detail.startsWith(expected), qPrintable(detail));
        // A refused connection must not leave a new, empty database file behind.
        QVERIFY(!QFile::exists(m_dir->filePath(u"office.db"_s)));
        QCOMPARE(messages.requests().first().title, u"提示信息"_s);
        QCOMPARE(messages.requests().first().icon, QMessageBox::Information);
        QVERIFY(!IsConnected());
        QCOMPARE(ImeName, u"ime"_s); // the registry is read only once connected
        QCOMPARE(readAll(iniPath()), ini);
    }

    // Once connected, the personal registry values take effect: the input method always, the picture
    // only when it exists and the built-in background is not kept.
    void registryValuesAfterConnect_data()
    {
        // A null keepBuiltIn means that the flag is not written to the registry at all, which is a
        // different case from writing some other text. The column handed tells whether the picture
        // path must reach the handlers.
        QTest::addColumn<bool>("pictureExists");
        QTest::addColumn<QString>("keepBuiltIn");
        QTest::addColumn<bool>("handed");
        QTest::newRow("picture shown") << true << u"False"_s << true;
        QTest::newRow("built-in kept") << true << u"True"_s << false;
        QTest::newRow("only the exact False shows it") << true << u"false"_s << false;
        QTest::newRow("no flag") << true << QString() << false;
        QTest::newRow("picture missing") << false << u"False"_s << false;
    }
    void registryValuesAfterConnect()
    {
        QFETCH(bool, pictureExists);
        QFETCH(QString, keepBuiltIn);
        QFETCH(bool, handed);
        const QString picture = m_dir->filePath(u"背景.png"_s);
        // The content is no image, yet the path is expected to be handed on: existence is what
        // counts at this stage, not whether the picture can be loaded.
        if (pictureExists)
            writeAll(picture, "not really a picture");
        QVERIFY(registry::writeString(registry::PersonalKey, registry::MainFile, picture));
        if (!keepBuiltIn.isNull())
            QVERIFY(registry::writeString(registry::PersonalKey, registry::MainFileFlag, keepBuiltIn));
        setEmbeddedGlobals();
        // Preset to a visible value, because an empty one could not show that connecting replaced
        // it.
        ImeName = u"from System.ini"_s;
        QStringList received;
        // The handler holds a reference to a local list, so it must not be called once this
        // function has returned.
        addBackgroundPictureHandler([&](const QString &p) { received.append(p); });
        QVERIFY(ConnectDatabase());
        QCOMPARE(ImeName, QString()); // replaced also when the registry holds none
        QCOMPARE(received, handed ? QStringList{picture} : QStringList());
        QCOMPARE(StartupBackgroundPicture(), handed ? picture : QString());
        // The main window may register after the connection was made.
        QStringList late;
        // A handler added after connecting is called during registration with the picture already
        // found, or not at all when there is none. Both lists therefore end up equal in every row.
        addBackgroundPictureHandler([&](const QString &p) { late.append(p); });
        QCOMPARE(late, received);
    }

    void imeNameFromRegistry()
    {
        // Written before connecting, because the registry value is taken over as part of
        // ConnectDatabase.
        QVERIFY(registry::writeString(registry::PersonalKey, registry::ImeNameValue, u"五笔"_s));
        setEmbeddedGlobals();
        QVERIFY(ConnectDatabase());
        QCOMPARE(ImeName, u"五笔"_s);
    }

    void markerFile()
    {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        // Both answers are collected first and checked only after the old current folder is back.
        // A failing QVERIFY returns at once and would leave the process in a folder that cleanup
        // removes.
        const bool without = ConnectionDialogSuppressed();
        // The file is empty: its presence is the signal, not its content.
        writeAll(m_dir->filePath(u"ketovanet.dll"_s), QByteArray());
        const bool with = ConnectionDialogSuppressed();
        QDir::setCurrent(previous);
        QVERIFY(!without);
        QVERIFY(with);
    }

    // The dialog shows what System.ini holds, unscrambled, with the tick set exactly for "NT".
    void dialogShowsSettings_data()
    {
        QTest::addColumn<QByteArray>("logfs");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("NT") << QByteArray("NT") << true;
        QTest::newRow("nt") << QByteArray("nt") << false;
        QTest::newRow("SQL") << QByteArray("SQL") << false;
    }
    void dialogShowsSettings()
    {
        QFETCH(QByteArray, logfs);
        QFETCH(bool, ticked);
        // Builds one ini line in the scrambled form: key and value are scrambled separately with
        // the same key and joined by a plain "=". The section name, jmbj and logfs stay readable
        // in the file written below.
        auto line = [](const QString &k, const QString &v) {
            return QByteArray(scrambleText(k, SettingsScrambleKey) + '=' + scrambleText(v, SettingsScrambleKey) + "\r\n");
        };
        writeAll(iniPath(), "[Database]\r\njmbj=Y\r\n" + line(u"ServerName"_s, u"host:5432"_s)
                                + line(u"DatabaseName"_s, u"水务"_s) + line(u"UserName"_s, u"clerk"_s)
                                + line(u"Password"_s, u"secret"_s) + "logfs=" + logfs + "\r\n");
        DbServerName = u"stale"_s; // the dialog re-reads the section itself
        TRegeditForm *form = ensureRegeditForm();
        QCOMPARE(form, RegeditForm.data());
        QCOMPARE(form->windowTitle(), u"数据库注册"_s);
        QCOMPARE(form->findChild<QLineEdit *>(u"server"_s)->text(), u"host:5432"_s);
        QCOMPARE(form->findChild<QLineEdit *>(u"database"_s)->text(), u"水务"_s);
        QCOMPARE(form->findChild<QLineEdit *>(u"user"_s)->text(), u"clerk"_s);
        QCOMPARE(form->findChild<QLineEdit *>(u"password"_s)->text(), u"secret"_s);
        QCOMPARE(form->findChild<QLineEdit *>(u"password"_s)->echoMode(), QLineEdit::Password);
        QCOMPARE(form->findChild<QCheckBox *>(u"chkSafe"_s)->isChecked(), ticked);
        // 确认 starts disabled and is enabled by a successful connection test, as enterMovesFocus
        // shows.
        QVERIFY(!form->findChild<QAbstractButton *>(u"cmd_run"_s)->isEnabled());
        // Opening the dialog also refreshes the globals: "stale" has given way to the value from
        // the file.
        QCOMPARE(DbServerName, u"host:5432"_s);
        // Created once and kept: the next opening finds the same dialog with the texts it last held.
        form->findChild<QLineEdit *>(u"server"_s)->setText(u"typed"_s);
        // Closing must hide the dialog without destroying it, and ensureRegeditForm must not load
        // the file again, or "typed" would be lost.
        form->close();
        QCOMPARE(ensureRegeditForm(), form);
        QCOMPARE(form->findChild<QLineEdit *>(u"server"_s)->text(), u"typed"_s);
    }

    // Enter walks server → database → user → password → 确认 (the test button while 确认 is not offered).
    void enterMovesFocus()
    {
        TRegeditForm *form = ensureRegeditForm();
        form->show();
        // Keyboard focus is reported only for the active window; without activation focusWidget()
        // would return null and the comparisons below would fail.
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        auto *server = form->findChild<QLineEdit *>(u"server"_s);
        auto *database = form->findChild<QLineEdit *>(u"database"_s);
        auto *user = form->findChild<QLineEdit *>(u"user"_s);
        auto *password = form->findChild<QLineEdit *>(u"password"_s);
        auto *testButton = form->findChild<QAbstractButton *>(u"SpdConnect"_s);
        auto *run = form->findChild<QAbstractButton *>(u"cmd_run"_s);
        server->setFocus();
        // Key_Return is the main key and Key_Enter the one on the number pad. Qt reports them as
        // different keys, so the walk uses both.
        QTest::keyClick(server, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), database);
        QTest::keyClick(database, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), user);
        QTest::keyClick(user, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClick(password, Qt::Key_Return);
        // No connection has been tested yet, so 确认 is disabled and cannot take the focus.
        QCOMPARE(QApplication::focusWidget(), testButton);
        QVERIFY(form->isVisible()); // Enter in a box never closes the dialog

        // After a successful test Enter in the password box goes to 确认.
        server->clear();
        // With the server cleared the test runs against an embedded file in the temporary folder
        // and succeeds without a database server. The recorder is in place before the click to
        // take the message.
        database->setText(u"office.db"_s);
        test::MessageRecorder messages;
        testButton->click();
        QVERIFY(run->isEnabled());
        password->setFocus();
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), run);
    }

    // 确认 refuses, with a message and without writing, what the file could not hold or take.
    void confirmRefusals()
    {
        // Compared byte for byte after each refusal, so even a partial write would show.
        const QByteArray before = "[Database]\r\njmbj=N\r\n";
        writeAll(iniPath(), before);
        TRegeditForm *form = ensureRegeditForm();
        form->show();
        form->findChild<QLineEdit *>(u"server"_s)->clear();
        form->findChild<QLineEdit *>(u"database"_s)->setText(u"office.db"_s);
        form->findChild<QLineEdit *>(u"user"_s)->setText(u"用户😀"_s); // no such character in GBK
        test::MessageRecorder messages;
        // The embedded connection succeeds whatever the user name is, so 确认 becomes enabled and
        // the refusal comes from its own check. Clicking a disabled button does nothing, and the
        // last message would then be the one from the test.
        form->findChild<QAbstractButton *>(u"SpdConnect"_s)->click();
        form->findChild<QAbstractButton *>(u"cmd_run"_s)->click();
        QCOMPARE(messages.last(), u"用户名称中含有不能保存到 System.ini 的字符，请修改后重新测试！"_s);
        QVERIFY(form->isVisible());
        QCOMPARE(readAll(iniPath()), before);

        form->findChild<QLineEdit *>(u"user"_s)->clear();
        // Tested again after the edit, as the refusal message asks, so that 确认 is enabled for the
        // second attempt.
        form->findChild<QAbstractButton *>(u"SpdConnect"_s)->click();
        // Now the text could be stored but the file cannot be opened for writing. The dialog stays
        // open, so the user's input is not lost. cleanup restores the permission.
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner));
        form->findChild<QAbstractButton *>(u"cmd_run"_s)->click();
        QVERIFY(messages.last().startsWith(u"不能写入 "_s));
        QVERIFY(form->isVisible());
        QCOMPARE(readAll(iniPath()), before);
    }

    void registeredForTheMenu()
    {
        // The test has its own main function, so the registration is called by hand. The registry
        // must then create the dialog through the same path as ensureRegeditForm; a second
        // instance would hold texts of its own.
        registerConnectionWindows();
        QVERIFY(WindowRegistry::instance().isRegistered(u"TRegeditForm"_s));
        QWidget *w = WindowRegistry::instance().ensure(u"TRegeditForm"_s);
        QCOMPARE(w, static_cast<QWidget *>(ensureRegeditForm()));
        QCOMPARE(WindowRegistry::instance().window(u"TRegeditForm"_s), w);
    }
};

// Supplies a main function with a QApplication, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestConnectionParams)
#include "test_connectionparams.moc"
