#include "core/connection/connection.h"
#include "core/connection/regeditform.h"
#include "core/datamodule/datamodule.h"
#include "core/login/loginform.h"
#include "core/mainwindow/mainwindow.h"
#include "core/session/session.h"
#include "core/settings/registryvalues.h"
#include "core/settings/systemini.h"
#include "core/startup/startupsequence.h"
#include "core/windows/apptitle.h"
#include "core/windows/waitform.h"
#include "core/windows/windowregistry.h"
#include "platform/ini/inifile.h"
#include "platform/widgets/dbeditors.h"
#include "support/fullschema.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

const QString kConnectFailed = u"数据库登陆失败，请检查原因ii！"_s;

// System.ini with plain connection settings (and a workstation prefix for the title).
void writeSettings(const QString &folder, const ConnectionParams &p)
{
    QFile f(QDir(folder).filePath(u"System.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString text = u"[Database]\r\njmbj=N\r\nServerName=%1\r\nDatabaseName=%2\r\nUserName=%3\r\nPassword=%4\r\n"
                         u"logfs=SQL\r\n\r\n[port]\r\nAppName=A1\r\n"_s.arg(p.server, p.database, p.user, p.password);
    f.write(text.toUtf8());
}

// Settings nobody can connect with: a socket folder that is not there, or a database file whose folder
// is missing.
ConnectionParams unreachable()
{
    ConnectionParams p;
    if (test::currentDialect() == Database::Kind::PostgreSQL) {
        p.server = u"/nonexistent-tapbill-socket:5432"_s;
        p.database = u"office"_s;
        p.user = u"postgres"_s;
    } else {
        p.database = u"/nonexistent-tapbill-folder/office.db"_s;
    }
    return p;
}

} // namespace

// The entry sequence with the real connection, connection dialog, schema step and login, each dialog
// answered the way an operator would.
class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QTemporaryDir> m_current;
    QString m_oldCurrent;
    std::vector<std::shared_ptr<void>> m_answers;

    // Runs `action` on the first modal dialog of class T that comes up during the test; a dialog it
    // leaves open waits for the next answer.
    template <class T>
    void whenShown(std::function<void(T *)> action)
    {
        m_answers.push_back(
            std::make_shared<test::ModalAnswer<T>>(std::move(action), test::AfterAnswer::LeaveOpen, 600000));
    }

    void logInAs(const QString &code, const QString &password)
    {
        whenShown<TloginForm>([code, password](TloginForm *form) {
            form->user->setKeyValue(code);
            form->password->setText(password);
            form->ok->click();
        });
    }

    void cancelLogin()
    {
        whenShown<TloginForm>([](TloginForm *form) { form->Cancel->click(); });
    }

    static StartupSequence::Steps steps()
    {
        StartupSequence::Steps s = StartupSequence::defaultSteps();
        s.armUpdateCheck = [](Tmainform *) {}; // no network in tests
        return s;
    }

private slots:
    void initTestCase()
    {
        test::registerAllTables();
        registerCoreWindows();
    }
    void initTestCase_data() { test::addDialects(); }

    void init()
    {
        m_program = std::make_unique<QTemporaryDir>();
        m_current = std::make_unique<QTemporaryDir>();
        Database::setProgramFolder(m_program->path());
        registry::setStorageFile(m_program->filePath(u"registry.ini"_s));
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(m_current->path());
        resetConnectionHooks();
        resetSession();
    }

    void cleanup()
    {
        m_answers.clear();
        delete RegeditForm;
        MainDatabase()->close();
        resetConnectionHooks();
        setRightsLookup({});
        QDir::setCurrent(m_oldCurrent);
        Database::setProgramFolder({});
        registry::setStorageFile({});
        m_program.reset();
        m_current.reset();
    }

    // A new database gets its tables, the supervisor logs in, the main window comes up maximised.
    void supervisorReachesMainWindow()
    {
        TAPBILL_OPEN_TEST_DB(t);
        writeSettings(m_program->path(), t.params());
        test::MessageRecorder messages;
        logInAs(u"00001"_s, QString());
        StartupSequence startup(steps());
        QCOMPARE(startup.run(), StartupSequence::Result::Running);
        QCOMPARE(startup.trace(),
                 (QStringList{u"splash"_s, u"connect"_s, u"schema step"_s, u"login"_s, u"main window"_s}));
        QVERIFY(messages.texts().isEmpty());
        Tmainform *main = startup.mainWindow();
        QCOMPARE(mainform(), main);
        QVERIFY(main->isVisible());
        QVERIFY(main->windowState() & Qt::WindowMaximized);
        QCOMPARE(main->statusPanel(3)->text(), u"操作员：系统管理员"_s);
        QCOMPARE(main->statusPanel(2)->text(), FormatShortDate(QDate::currentDate()));
        QVERIFY(main->Timer1->isActive());
        QVERIFY(dataform().pn->isActive());
        // The busy window exists hidden; shown twice and hidden once it is hidden (no nesting).
        QVERIFY(waitform() && !waitform()->isVisible());
        waitform()->Show();
        waitform()->Show();
        waitform()->Hide();
        QVERIFY(!waitform()->isVisible());
        QCOMPARE(applicationTitle(), u"A1_Ketova水务管理系统V6版"_s);
        QVERIFY(t->tableExists(u"jmda"_s));
        // The supervisor holds every right; the rights test reads his rows.
        QVERIFY(TestRight(u"C010"_s));
        // The core's own windows are live in the menu; 重新登录 cancelled keeps the session.
        for (const QString &item : {u"关于系统"_s, u"服务器连接设置"_s, u"软件在线升级"_s})
            QVERIFY2(main->menuActionByText(item)->isEnabled(), qPrintable(item));
        cancelLogin();
        main->menuActionByText(u"重新登录"_s)->trigger();
        QCOMPARE(OperatorName, u"系统管理员"_s);
        QCOMPARE(main->statusPanel(3)->text(), u"操作员：系统管理员"_s);
        QVERIFY(main->isVisible());
        main->grab().save(QDir::temp().filePath(u"tapbill-mainwindow-%1.png"_s.arg(int(test::currentDialect()))));
        main->setAskBeforeExit(false);
        main->close();
    }

    // Cancelling the login ends the program without the exit question.
    void loginCancelled()
    {
        TAPBILL_OPEN_TEST_DB(t);
        writeSettings(m_program->path(), t.params());
        test::MessageRecorder messages;
        cancelLogin();
        StartupSequence startup(steps());
        QCOMPARE(startup.run(), StartupSequence::Result::LoginCancelled);
        QCOMPARE(startup.trace().last(), u"login"_s);
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(!startup.mainWindow()->isVisible());
        QVERIFY(OperatorName.isEmpty());
    }

    // An unreachable database: the failure message, then the settings dialog unless the marker file
    // lies in the current directory; cancelled without a test, the program ends.
    void unreachableDatabase_data()
    {
        QTest::addColumn<bool>("marker");
        QTest::newRow("marker file present") << true;
        QTest::newRow("no marker file") << false;
    }
    void unreachableDatabase()
    {
        QFETCH(bool, marker);
        if (test::currentDialect() == Database::Kind::PostgreSQL && !test::postgresConfigured())
            QSKIP("PostgreSQL not configured (TAPBILL_TEST_PG)");
        writeSettings(m_program->path(), unreachable());
        if (marker) {
            QFile f(QDir::current().filePath(u"ketovanet.dll"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        test::MessageRecorder messages;
        bool dialogShown = false;
        whenShown<TRegeditForm>([&dialogShown](TRegeditForm *form) {
            dialogShown = true;
            form->cmd_cancel->click();
        });
        StartupSequence startup(steps());
        QCOMPARE(startup.run(), StartupSequence::Result::NoConnection);
        QCOMPARE(dialogShown, !marker);
        QCOMPARE(startup.trace().contains(u"connection dialog"_s), !marker);
        QVERIFY(!startup.trace().contains(u"schema step"_s));
        QVERIFY(!startup.trace().contains(u"login"_s));
        QCOMPARE(messages.texts(), QStringList{kConnectFailed});
        QVERIFY(!IsConnected());
    }

    // A successful test in the settings dialog followed by Cancel goes on with the tested connection,
    // and the database gets its tables before the login.
    void testedThenCancelled()
    {
        TAPBILL_OPEN_TEST_DB(t);
        writeSettings(m_program->path(), unreachable());
        const ConnectionParams target = t.params();
        whenShown<TRegeditForm>([target](TRegeditForm *form) {
            form->server->setText(target.server);
            form->database->setText(target.database);
            form->user->setText(target.user);
            form->password->setText(target.password);
            form->chkSafe->setChecked(false);
            form->SpdConnect->click();
            form->cmd_cancel->click();
        });
        cancelLogin();
        test::MessageRecorder messages;
        StartupSequence startup(steps());
        QCOMPARE(startup.run(), StartupSequence::Result::LoginCancelled);
        QCOMPARE(startup.trace(), (QStringList{u"splash"_s, u"connect"_s, u"connection dialog"_s, u"schema step"_s,
                                               u"login"_s}));
        QCOMPARE(messages.texts().first(), kConnectFailed);
        QVERIFY(IsConnected());
        QVERIFY(t->tableExists(u"mmk"_s));
        QCOMPARE(t->scalar(u"SELECT xm FROM mmk WHERE dm = '00001'"_s).toString(), u"系统管理员"_s);
    }

    // A System.ini that cannot be read is reported and the connection dialog offered: a workstation
    // that worked on a server never falls back to a new embedded database on its own.
    void unreadableSettings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\x01\x80", 20) << u"已损坏"_s;
        QTest::newRow("empty file") << QByteArray() << u"是空的"_s;
        QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n") << u"是空的"_s;
        QTest::newRow("Database section without keys")
            << QByteArray("[Database]\r\n\r\n[port]\r\nck_port=COM1\r\n") << u"没有可用的数据库连接设置"_s;
        QTest::newRow("scrambled mark without scrambled keys")
            << QByteArray("[Database]\r\njmbj=Y\r\nServerName=db01\r\nlogfs=SQL\r\n") << u"没有可用的数据库连接设置"_s;
    }
    void unreadableSettings()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        if (test::currentDialect() != Database::Kind::SQLite)
            QSKIP("no database is involved: once is enough");
        QFile f(QDir(m_program->path()).filePath(u"System.ini"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        test::MessageRecorder messages;
        bool dialogShown = false;
        whenShown<TRegeditForm>([&dialogShown](TRegeditForm *form) {
            dialogShown = true;
            form->cmd_cancel->click();
        });
        StartupSequence startup(steps());
        QCOMPARE(startup.run(), StartupSequence::Result::NoConnection);
        QVERIFY(dialogShown);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.last().contains(says) && messages.last().contains(u"数据库注册"_s)
                     && messages.last().contains(QDir::toNativeSeparators(f.fileName())),
                 qPrintable(messages.last()));
        QVERIFY(!IsConnected());
        QVERIFY(!QFile::exists(m_program->filePath(u"tapbill.db"_s)));
    }

    // The embedded database is made without asking only on a first start: without System.ini, or with
    // one that names the embedded database and has recorded no first run yet. Once it was opened, a
    // missing database file is reported at the next start, and the dialog offered, instead of being
    // made again empty (which would also give supervisor 00001 an empty password again).
    void embeddedDatabaseMadeOnlyOnFirstStart_data()
    {
        QTest::addColumn<QByteArray>("delivered"); // System.ini before the first start; empty: none
        QTest::addColumn<QString>("fileName");
        QTest::newRow("no System.ini") << QByteArray() << u"tapbill.db"_s;
        QTest::newRow("delivered System.ini naming the embedded database")
            << QByteArray("[Database]\r\nServerName=\r\nDatabaseName=office.db\r\n\r\n[port]\r\nAppName=A1\r\n")
            << u"office.db"_s;
    }
    void embeddedDatabaseMadeOnlyOnFirstStart()
    {
        QFETCH(QByteArray, delivered);
        QFETCH(QString, fileName);
        if (test::currentDialect() != Database::Kind::SQLite)
            QSKIP("embedded database only");
        const QString iniPath = m_program->filePath(u"System.ini"_s);
        if (!delivered.isEmpty()) {
            QFile f(iniPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(delivered);
        }
        const QString file = m_program->filePath(fileName);
        {
            test::MessageRecorder messages;
            cancelLogin();
            StartupSequence startup(steps());
            QCOMPARE(startup.run(), StartupSequence::Result::LoginCancelled);
            QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
            QVERIFY(QFile::exists(file));
            QVERIFY(MainDatabase()->tableExists(u"jmda"_s));
            QVERIFY(MainDatabase()->exec(u"UPDATE mmk SET xm = '老库' WHERE dm = '00001'"_s));
        }
        MainDatabase()->close();
        IniFile ini(iniPath);
        QCOMPARE(ini.readString(u"Database"_s, u"FirstRun"_s), u"0"_s);
        if (!delivered.isEmpty())
            QCOMPARE(ini.readString(u"port"_s, u"AppName"_s), u"A1"_s);

        // The next start opens the same database.
        {
            test::MessageRecorder messages;
            cancelLogin();
            StartupSequence startup(steps());
            QCOMPARE(startup.run(), StartupSequence::Result::LoginCancelled);
            QVERIFY(messages.texts().isEmpty());
            QCOMPARE(MainDatabase()->scalar(u"SELECT xm FROM mmk WHERE dm = '00001'"_s).toString(), u"老库"_s);
        }
        MainDatabase()->close();

        // The file goes; the start after that says so and makes nothing.
        for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s})
            QFile::remove(file + suffix);
        test::MessageRecorder messages;
        bool dialogShown = false;
        whenShown<TRegeditForm>([&dialogShown](TRegeditForm *form) {
            dialogShown = true;
            form->cmd_cancel->click();
        });
        StartupSequence startup(steps());
        QCOMPARE(startup.run(), StartupSequence::Result::NoConnection);
        QVERIFY(dialogShown);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.last().contains(QDir::toNativeSeparators(file)) && messages.last().contains(u"没有新建"_s),
                 qPrintable(messages.last()));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!IsConnected());
    }

    // A database error in the schema step is shown and ends the program before the login.
    void schemaStepFails()
    {
        TAPBILL_OPEN_TEST_DB(t);
        // An operator table of another program: no operator code column.
        QVERIFY(t->exec(u"CREATE TABLE mmk (name VARCHAR(10))"_s));
        writeSettings(m_program->path(), t.params());
        test::MessageRecorder messages;
        StartupSequence startup(steps());
        QCOMPARE(startup.run(), StartupSequence::Result::SchemaFailed);
        QCOMPARE(startup.trace().last(), u"schema step"_s);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.last().contains(u"mmk"_s), qPrintable(messages.last()));
        QVERIFY(!t->tableExists(u"jmda"_s));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
