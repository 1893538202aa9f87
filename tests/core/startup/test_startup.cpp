#include "core/connection/connection.h"
#include "core/connection/regeditform.h"
#include "core/datamodule/datamodule.h"
#include "core/login/loginform.h"
#include "core/mainwindow/mainwindow.h"
#include "core/operators/operatorwindow.h"
#include "core/schema/schema_step.h"
#include "core/session/session.h"
#include "core/settings/registryvalues.h"
#include "core/settings/systemini.h"
#include "core/startup/startupsequence.h"
#include "core/startup/version.h"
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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

const QString kConnectFailed = u"数据库登陆失败，请检查原因ii！"_s;
const QString kTestOk = u"恭喜，数据库服务器连接成功。"_s;
const QString kTestFailed = u"测试连接失败,请重新测试或选用其他的服务器"_s;
const QString kNoConnection = u"数据库没有连接，是否设置服务器连接？"_s;
const QString kRightNotSet = u"您无权执行该功能（没设置）。"_s;

// System.ini with plain connection settings (and a workstation prefix for the title).
void writeSettings(const QString &folder, const ConnectionParams &p)
{
    QFile f(QDir(folder).filePath(u"System.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString text = u"[Database]\r\njmbj=N\r\nServerName=%1\r\nDatabaseName=%2\r\nUserName=%3\r\nPassword=%4\r\n"
                         u"logfs=SQL\r\n\r\n[port]\r\nAppName=A1\r\n"_s.arg(p.server, p.database, p.user, p.password);
    f.write(text.toUtf8());
}

// A server that is not there.
ConnectionParams unreachableServer()
{
    ConnectionParams p;
    p.server = u"/nonexistent-tapbill-socket:5432"_s;
    p.database = u"office"_s;
    p.user = u"postgres"_s;
    return p;
}

// Settings nobody can connect with: a socket folder that is not there, or a database file whose folder
// is missing.
ConnectionParams unreachable()
{
    if (test::currentDialect() == Database::Kind::PostgreSQL)
        return unreachableServer();
    ConnectionParams p;
    p.database = u"/nonexistent-tapbill-folder/office.db"_s;
    return p;
}

// What the operator types into the connection dialog.
void typeInto(TRegeditForm *form, const ConnectionParams &p)
{
    form->server->setText(p.server);
    form->database->setText(p.database);
    form->user->setText(p.user);
    form->password->setText(p.password);
    form->chkSafe->setChecked(false);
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

    // Starts the program on `params`, logged in as the supervisor: its main window (closing without the
    // question), or nullptr when it is not working.
    Tmainform *startWorking(StartupSequence &startup, const ConnectionParams &params)
    {
        writeSettings(m_program->path(), params);
        logInAs(u"00001"_s, QString());
        if (startup.run() != StartupSequence::Result::Running)
            return nullptr;
        Tmainform *main = startup.mainWindow();
        main->setAskBeforeExit(false);
        return main;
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

    // At start-up, with settings nobody can connect with, the dialog's successful test is taken by 确认
    // alone: the database then gets its tables before the login. 取消 after it leaves the program
    // without a connection, and it ends.
    void testedAtStartup_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("确认") << true;
        QTest::newRow("取消") << false;
    }
    void testedAtStartup()
    {
        QFETCH(bool, confirm);
        TAPBILL_OPEN_TEST_DB(t);
        writeSettings(m_program->path(), unreachable());
        const ConnectionParams target = t.params();
        whenShown<TRegeditForm>([target, confirm](TRegeditForm *form) {
            typeInto(form, target);
            form->SpdConnect->click();
            (confirm ? form->cmd_run : form->cmd_cancel)->click();
        });
        cancelLogin();
        test::MessageRecorder messages;
        StartupSequence startup(steps());
        QCOMPARE(startup.run(),
                 confirm ? StartupSequence::Result::LoginCancelled : StartupSequence::Result::NoConnection);
        const QStringList dialog{u"splash"_s, u"connect"_s, u"connection dialog"_s};
        QCOMPARE(startup.trace(), confirm ? dialog + QStringList({u"schema step"_s, u"login"_s}) : dialog);
        QCOMPARE(messages.texts(), (QStringList{kConnectFailed, kTestOk}));
        QCOMPARE(IsConnected(), confirm);
        QCOMPARE(t->tableExists(u"mmk"_s), confirm);
        if (confirm)
            QCOMPARE(t->scalar(u"SELECT xm FROM mmk WHERE dm = '00001'"_s).toString(), u"系统管理员"_s);
    }

    // 服务器连接设置 of the running program: the program's connection changes only when 确认 takes a
    // connection that tested well (boxes not tested are tested first); emptied boxes, a file or a server
    // that is not there, and 取消 leave the program on its own session. Either way the operator's windows
    // open afterwards with his rights.
    void connectionDialogWhileWorking_data()
    {
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<bool>("tested"); // 连接服务器 first
        QTest::addColumn<bool>("confirm"); // 确认, also where it is not offered; otherwise 取消
        QTest::addColumn<bool>("taken");   // the program works on the other database afterwards
        QTest::newRow("emptied boxes, 取消") << u"emptied"_s << true << false << false;
        QTest::newRow("wrong file, 取消") << u"wrong file"_s << true << false << false;
        QTest::newRow("wrong server, 取消") << u"wrong server"_s << true << false << false;
        QTest::newRow("wrong file tested, 确认") << u"wrong file"_s << true << true << false;
        QTest::newRow("emptied boxes untested, 确认") << u"emptied"_s << false << true << false;
        QTest::newRow("wrong server untested, 确认") << u"wrong server"_s << false << true << false;
        QTest::newRow("other database, 取消") << u"other database"_s << true << false << false;
        QTest::newRow("other database, 确认") << u"other database"_s << true << true << true;
        QTest::newRow("other database untested, 确认") << u"other database"_s << false << true << true;
    }
    void connectionDialogWhileWorking()
    {
        QFETCH(QString, boxes);
        QFETCH(bool, tested);
        QFETCH(bool, confirm);
        QFETCH(bool, taken);
        TAPBILL_OPEN_TEST_DB(t);
        TAPBILL_OPEN_TEST_DB(other);
        QVERIFY2(RunSchemaStep(*other.db(), AppVersion()), qPrintable(other->error().text));
        QVERIFY(other->exec(u"UPDATE mmk SET xm = '另一个库' WHERE dm = '00001'"_s));
        const auto closeFirst = qScopeGuard([] { MainDatabase()->close(); });
        StartupSequence startup(steps());
        Tmainform *main = startWorking(startup, t.params());
        QVERIFY(main);
        // Lives only as long as the program's session on its database.
        QVERIFY(MainDatabase()->exec(u"CREATE TEMP TABLE session_mark (x INTEGER)"_s));

        ConnectionParams typed; // emptied: the embedded database, whose file is not there
        if (boxes == u"wrong file"_s)
            typed.database = m_program->filePath(u"missing/office.db"_s);
        else if (boxes == u"wrong server"_s)
            typed = unreachableServer();
        else if (boxes == u"other database"_s)
            typed = other.params();
        bool dialogShown = false;
        {
            test::ModalAnswer<TRegeditForm> dialog([&](TRegeditForm *form) {
                dialogShown = true;
                typeInto(form, typed);
                if (tested)
                    form->SpdConnect->click();
                if (confirm)
                    form->cmd_runClick();
                if (form->isVisible())
                    form->cmd_cancel->click();
            });
            test::MessageRecorder messages;
            messages.setDefaultAnswer(QMessageBox::No); // a database that is not there is not made
            main->menuActionByText(u"服务器连接设置"_s)->trigger();
            QVERIFY(dialogShown);
            const bool good = boxes == u"other database"_s;
            QCOMPARE(messages.contains(kTestOk), good);
            QCOMPARE(messages.contains(kTestFailed), !good);
        }
        QVERIFY(IsConnected());
        QCOMPARE(MainDatabase()->scalar(u"SELECT xm FROM mmk WHERE dm = '00001'"_s).toString(),
                 taken ? u"另一个库"_s : u"系统管理员"_s);
        QCOMPARE(MainDatabase()->exec(u"SELECT COUNT(*) FROM session_mark"_s), !taken);
        LoadDatabaseSettings();
        QCOMPARE(DbDatabaseName, (taken ? other.params() : t.params()).database);
        QCOMPARE(DbServerName, (taken ? other.params() : t.params()).server);

        // A window asked for now opens under the operator's rights.
        test::MessageRecorder messages;
        bool opened = false;
        {
            test::ModalAnswer<Tczyfrm> window([&opened](Tczyfrm *) { opened = true; });
            main->menuActionByText(u"操作员管理"_s)->trigger();
        }
        QVERIFY2(opened, qPrintable(messages.texts().join(u" | "_s)));
        QVERIFY(!messages.contains(kRightNotSet));
        main->close();
    }

    // A running program left without a connection says so when a window is asked for and offers the
    // connection dialog; it never answers with a missing right. 服务器连接设置 itself opens the dialog.
    void windowWithoutConnection_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("yes");     // the answer to the question
        QTest::addColumn<bool>("confirm"); // in the dialog: 连接服务器 and 确认 on the saved settings; or 取消
        QTest::newRow("window, 否") << u"操作员管理"_s << false << false;
        QTest::newRow("window, 是, 取消") << u"操作员管理"_s << true << false;
        QTest::newRow("window, 是, 确认") << u"操作员管理"_s << true << true;
        QTest::newRow("服务器连接设置, 取消") << u"服务器连接设置"_s << true << false;
        QTest::newRow("服务器连接设置, 确认") << u"服务器连接设置"_s << true << true;
    }
    void windowWithoutConnection()
    {
        QFETCH(QString, item);
        QFETCH(bool, yes);
        QFETCH(bool, confirm);
        TAPBILL_OPEN_TEST_DB(t);
        const auto closeFirst = qScopeGuard([] { MainDatabase()->close(); });
        StartupSequence startup(steps());
        Tmainform *main = startWorking(startup, t.params());
        QVERIFY(main);
        MainDatabase()->close();

        const bool window = item != u"服务器连接设置"_s;
        test::MessageRecorder messages;
        messages.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        bool dialogShown = false;
        bool opened = false;
        {
            test::ModalAnswer<TRegeditForm> dialog([&](TRegeditForm *form) {
                dialogShown = true;
                if (confirm) {
                    form->SpdConnect->click();
                    form->cmd_run->click();
                } else {
                    form->cmd_cancel->click();
                }
            });
            test::ModalAnswer<Tczyfrm> operators([&opened](Tczyfrm *) { opened = true; });
            main->menuActionByText(item)->trigger();
        }
        QVERIFY2(!messages.contains(kRightNotSet), qPrintable(messages.texts().join(u" | "_s)));
        QCOMPARE(messages.contains(kNoConnection), window);
        QCOMPARE(dialogShown, !window || yes);
        QCOMPARE(IsConnected(), dialogShown && confirm);
        QCOMPARE(opened, window && yes && confirm);
        if (!IsConnected())
            return;
        // Connected again, the operator's rights are back.
        opened = false;
        {
            test::ModalAnswer<Tczyfrm> operators([&opened](Tczyfrm *) { opened = true; });
            main->menuActionByText(u"操作员管理"_s)->trigger();
        }
        QVERIFY(opened);
        QVERIFY(!messages.contains(kRightNotSet));
        main->close();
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
