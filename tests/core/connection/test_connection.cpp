#include "core/connection/connection.h"
#include "core/connection/regeditform.h"
#include "core/schema/schema_step.h"
#include "core/settings/registryvalues.h"
#include "core/settings/systemini.h"
#include "platform/ini/inifile.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

const QString kTestOk = u"恭喜，数据库服务器连接成功。"_s;
const QString kTestFailed = u"测试连接失败,请重新测试或选用其他的服务器"_s;

// Settings a workstation had before the dialog: another server, and sections the dialog must keep.
const QByteArray kBefore = "; counter 2\r\n[Database]\r\njmbj=N\r\nServerName=old-server\r\nlogfs=SQL\r\n"
                           "\r\n[port]\r\nck_port=COM3\r\n";

} // namespace

// Connecting and the connection dialog against a real database of each dialect.
class TestConnection : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_hookCalls = 0;
    bool m_openInHook = false;

    QString iniPath() const { return m_dir->filePath(u"System.ini"_s); }

    TRegeditForm *openDialog()
    {
        TRegeditForm *form = ensureRegeditForm();
        form->show();
        return form;
    }

    static QLineEdit *box(TRegeditForm *form, const char *name)
    {
        return form->findChild<QLineEdit *>(QLatin1StringView(name));
    }
    static QAbstractButton *button(TRegeditForm *form, const char *name)
    {
        return form->findChild<QAbstractButton *>(QLatin1StringView(name));
    }

    // Types the test database's settings into the dialog, with blanks around them as an operator might.
    static void typeTarget(TRegeditForm *form, const ConnectionParams &p)
    {
        box(form, "server")->setText(p.server.isEmpty() ? QString() : u" "_s + p.server + u" "_s);
        box(form, "database")->setText(p.database + u"  "_s);
        box(form, "user")->setText(p.user.isEmpty() ? QString() : u" "_s + p.user);
        box(form, "password")->setText(p.password);
        form->findChild<QCheckBox *>(u"chkSafe"_s)->setChecked(false);
    }

private slots:
    void initTestCase() { registerCoreTables(); }
    void initTestCase_data() { test::addDialects(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Database::setProgramFolder(m_dir->path());
        registry::setStorageFile(m_dir->filePath(u"registry.ini"_s));
        writeAll(iniPath(), kBefore);
        LoadSystemIni();
        resetConnectionHooks();
        m_hookCalls = 0;
        addConnectionDialogClosedHook([this] {
            ++m_hookCalls;
            m_openInHook = IsConnected();
        });
    }

    void cleanup()
    {
        delete RegeditForm;
        MainDatabase()->close();
        resetConnectionHooks();
        Database::setProgramFolder({});
        registry::setStorageFile({});
        m_dir.reset();
    }

    // The saved settings connect at start-up, also with a blank-only password sent unchanged where the
    // server does not ask for one.
    void connectWithSettings()
    {
        TAPBILL_OPEN_TEST_DB(t);
        auto closeFirst = qScopeGuard([] { MainDatabase()->close(); });
        const ConnectionParams p = t.params();
        DbServerName = p.server;
        DbDatabaseName = p.database;
        DbUserName = p.user;
        DbPassword = p.password;
        DbLoginMode = u"SQL"_s;
        test::MessageRecorder messages;
        QVERIFY(ConnectDatabase());
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(IsConnected());
        QCOMPARE(Database::current(), MainDatabase());
        QCOMPARE(MainDatabase()->kind(), test::currentDialect());
        QCOMPARE(MainDatabase()->scalar(u"SELECT 1 + 1"_s).toInt(), 2);
    }

    // 连接服务器 then 确认: the program takes the tested connection only on 确认; the settings are
    // written scrambled, read back by the next start-up and connect.
    void testThenConfirm()
    {
        TAPBILL_OPEN_TEST_DB(t);
        auto closeFirst = qScopeGuard([] { MainDatabase()->close(); });
        TRegeditForm *form = openDialog();
        typeTarget(form, t.params());
        test::MessageRecorder messages;
        button(form, "SpdConnect")->click();
        QCOMPARE(messages.texts(), QStringList{kTestOk});
        QVERIFY(!IsConnected());
        QVERIFY(button(form, "cmd_run")->isEnabled());
        button(form, "cmd_run")->click();
        QVERIFY(IsConnected());
        QCOMPARE(MainDatabase()->kind(), test::currentDialect());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(!form->isVisible());
        QCOMPARE(m_hookCalls, 1);
        QVERIFY(m_openInHook);

        const QByteArray after = readAll(iniPath());
        QVERIFY(after.startsWith("; counter 2\r\n[Database]\r\njmbj=Y\r\nServerName=old-server\r\nlogfs=SQL\r\n"));
        QVERIFY(after.contains("\r\n[port]\r\nck_port=COM3\r\n"));
        QVERIFY(!after.contains(t.params().database.toUtf8()));

        DbServerName = DbDatabaseName = DbUserName = DbPassword = DbLoginMode = u"<stale>"_s;
        LoadSystemIni();
        QCOMPARE(DbServerName, t.params().server);
        QCOMPARE(DbDatabaseName, t.params().database);
        QCOMPARE(DbUserName, t.params().user);
        QCOMPARE(DbPassword, t.params().password);
        QCOMPARE(DbLoginMode, u"SQL"_s);
        QCOMPARE(CardReaderPort, u"COM3"_s);
        MainDatabase()->close();
        QVERIFY(ConnectDatabase());
        QCOMPARE(MainDatabase()->kind(), test::currentDialect());
    }

    // Cancel writes nothing and leaves the program without the connection it did not have, tested or not.
    void cancelWritesNothing_data()
    {
        QTest::addColumn<bool>("tested");
        QTest::newRow("after a successful test") << true;
        QTest::newRow("without a test") << false;
    }
    void cancelWritesNothing()
    {
        QFETCH(bool, tested);
        TAPBILL_OPEN_TEST_DB(t);
        auto closeFirst = qScopeGuard([] { MainDatabase()->close(); });
        TRegeditForm *form = openDialog();
        typeTarget(form, t.params());
        test::MessageRecorder messages;
        if (tested)
            button(form, "SpdConnect")->click();
        button(form, "cmd_cancel")->click();
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QCOMPARE(readAll(iniPath()), kBefore);
        QVERIFY(!IsConnected());
        QCOMPARE(m_hookCalls, 0); // the hook runs only with an open connection
        LoadSystemIni();
        QCOMPARE(DbServerName, u"old-server"_s);
    }

    // What is saved is what was tested: any change after the test withdraws 确认.
    void editAfterTestWithdrawsConfirm_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("server") << u"server"_s;
        QTest::newRow("database") << u"database"_s;
        QTest::newRow("user") << u"user"_s;
        QTest::newRow("password") << u"password"_s;
        QTest::newRow("security tick") << u"chkSafe"_s;
    }
    void editAfterTestWithdrawsConfirm()
    {
        QFETCH(QString, control);
        TAPBILL_OPEN_TEST_DB(t);
        auto closeFirst = qScopeGuard([] { MainDatabase()->close(); });
        TRegeditForm *form = openDialog();
        typeTarget(form, t.params());
        test::MessageRecorder messages;
        button(form, "SpdConnect")->click();
        QVERIFY(button(form, "cmd_run")->isEnabled());
        if (auto *tick = form->findChild<QCheckBox *>(control))
            tick->click();
        else
            QTest::keyClicks(form->findChild<QLineEdit *>(control), u"x"_s);
        QVERIFY(!button(form, "cmd_run")->isEnabled());
        button(form, "cmd_run")->click();
        QVERIFY(form->isVisible());
        QCOMPARE(readAll(iniPath()), kBefore);
        // Testing again offers it again.
        if (control != u"chkSafe"_s) {
            typeTarget(form, t.params());
            button(form, "SpdConnect")->click();
            QVERIFY(button(form, "cmd_run")->isEnabled());
        }
    }

    // A database that is not there (an embedded file that is missing, a server without a database of
    // that name) is offered to be made: agreed, it is made (on a server as the user typed, owned by
    // him, in UTF-8) and gets its tables; refused, nothing is made and the test fails as before.
    void missingDatabaseMadeWhenAgreed_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("agreed") << true;
        QTest::newRow("refused") << false;
    }
    void missingDatabaseMadeWhenAgreed()
    {
        QFETCH(bool, agree);
        TAPBILL_OPEN_TEST_DB(t);
        auto closeFirst = qScopeGuard([] { MainDatabase()->close(); });
        const bool server = test::currentDialect() == Database::Kind::PostgreSQL;
        ConnectionParams target = t.params();
        const QString suffix = QString::number(QCoreApplication::applicationPid()) + (agree ? u"y"_s : u"n"_s);
        QString role;
        if (server) {
            // An office user that may make databases, and no more.
            role = u"office_clerk_"_s + suffix;
            QVERIFY2(t->exec(u"CREATE ROLE %1 LOGIN CREATEDB"_s.arg(role)), qPrintable(t->error().text));
            target.user = role;
            target.database = u"New_Office_"_s + suffix; // kept as typed: capitals too
        } else {
            target.database = m_dir->filePath(u"新水务.db"_s);
        }
        auto dropAfter = qScopeGuard([&] {
            MainDatabase()->close();
            if (server) {
                t->exec(u"DROP DATABASE IF EXISTS \"%1\""_s.arg(target.database));
                t->exec(u"DROP ROLE IF EXISTS %1"_s.arg(role));
            }
        });
        TRegeditForm *form = openDialog();
        typeTarget(form, target);
        test::MessageRecorder messages;
        messages.answer(agree ? QMessageBox::Yes : QMessageBox::No);
        button(form, "SpdConnect")->click();
        QCOMPARE(messages.texts().size(), 2);
        QVERIFY2(messages.texts().first().contains(server ? u"还没有数据库"_s : u"不存在"_s), qPrintable(messages.texts().first()));
        QCOMPARE(messages.requests().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(messages.last(), agree ? kTestOk : kTestFailed);
        QVERIFY(!IsConnected());
        QCOMPARE(button(form, "cmd_run")->isEnabled(), agree);
        if (server) {
            QSqlQuery q;
            QVERIFY(t->exec(u"SELECT pg_get_userbyid(datdba), pg_encoding_to_char(encoding) FROM pg_database "
                            u"WHERE datname = :d"_s,
                            {{u"d"_s, target.database}}, &q));
            QCOMPARE(q.next(), agree);
            if (agree) {
                QCOMPARE(q.value(0).toString(), role);
                QCOMPARE(q.value(1).toString(), u"UTF8"_s);
            }
        } else {
            QCOMPARE(QFile::exists(target.database), agree);
        }
        if (!agree)
            return;
        button(form, "cmd_run")->click();
        QCOMPARE(form->result(), int(QDialog::Accepted));
        // The program works on it now, and the schema step filled it: the supervisor can log in.
        QVERIFY(IsConnected());
        QCOMPARE(MainDatabase()->scalar(u"SELECT xm FROM mmk WHERE dm = '00001'"_s).toString(), u"系统管理员"_s);
        LoadSystemIni();
        QCOMPARE(DbDatabaseName, target.database);
    }

    // A failed test says so, shows why and withdraws 确认; the program goes on on its own connection.
    void failedTest()
    {
        TAPBILL_OPEN_TEST_DB(t);
        auto closeFirst = qScopeGuard([] { MainDatabase()->close(); });
        QVERIFY(MainDatabase()->open(t.params()));
        // Lives only as long as the program's session on the database.
        QVERIFY(MainDatabase()->exec(u"CREATE TEMP TABLE session_mark (x INTEGER)"_s));
        TRegeditForm *form = openDialog();
        typeTarget(form, t.params());
        test::MessageRecorder messages;
        button(form, "SpdConnect")->click();
        QVERIFY(button(form, "cmd_run")->isEnabled());
        if (test::currentDialect() == Database::Kind::SQLite)
            box(form, "database")->setText(m_dir->filePath(u"missing/office.db"_s));
        else
            box(form, "database")->setText(u"no_such_database_here"_s);
        messages.setDefaultAnswer(QMessageBox::No); // a database that is not there is not made
        button(form, "SpdConnect")->click();
        QCOMPARE(messages.last(), kTestFailed);
        QVERIFY(!button(form, "cmd_run")->isEnabled());
        auto *reason = form->findChild<QLabel *>(u"reasonLabel"_s);
        QVERIFY(!reason->isHidden());
        QVERIFY(reason->text().size() > 3);
        button(form, "cmd_cancel")->click();
        QCOMPARE(readAll(iniPath()), kBefore);
        QVERIFY(IsConnected());
        QVERIFY2(MainDatabase()->exec(u"SELECT COUNT(*) FROM session_mark"_s),
                 qPrintable(MainDatabase()->error().text));
    }
};

QTEST_MAIN(TestConnection)
#include "test_connection.moc"
