// What the operator reads when the database refuses: a sentence in the office's words saying what did
// not happen, and below it the cause in the office's words (the file named where the file is the
// cause) and what the database answered. Nothing is written.

#include "core/forms/codetableform.h"
#include "scratchtables.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "support/messagerecorder.h"
#include "support/readonlyfiles.h"
#include "support/testdatabase.h"
#include "support/windowtest.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <optional>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

const QString kRight = u"A030"_s;

class TfmDmfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit TfmDmfrm(DataSet *list, QWidget *parent = nullptr)
        : Tbaseform_one(parent)
        , m_list(list)
    {
        setWindowTitle(u"用水性质资料维护"_s);
        DBGridEh1->addColumn(u"dm"_s, u"编号"_s, 60);
        DBGridEh1->addColumn(u"mc"_s, u"用水性质"_s, 200);
        cxnew->setDataField(u"dm"_s);
        cxedit->setDataField(u"mc"_s);
    }

    void FormCreate() override
    {
        RightCode = kRight;
        main_dbf->setDataSet(m_list);
        Tbaseform_one::FormCreate();
    }

private:
    DataSet *m_list;
};

} // namespace

class TestDatabaseFailures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }

    // A database that may only be read: a read-only database file, a read-only program folder holding
    // it (the file's write-ahead companions cannot be made, so not even reading works), a server that
    // allows reading only. The operator is told which file, and nothing is written.
    void readOnlyDatabase_data()
    {
        QTest::addColumn<QString>("what");    // "file", "folder" (SQLite), "server" (PostgreSQL)
        QTest::addColumn<QString>("failed");  // the message: what did not happen
        QTest::newRow("read-only file") << u"file"_s << u"存盘失败，请检查原因！"_s;
        QTest::newRow("read-only folder") << u"folder"_s << u"数据读取失败，请检查原因！"_s;
        QTest::newRow("read-only server") << u"server"_s << u"存盘失败，请检查原因！"_s;
    }
    void readOnlyDatabase()
    {
        QFETCH(QString, what);
        QFETCH(QString, failed);
        TAPBILL_OPEN_TEST_DB(t);
        if ((what == u"server") != (t->kind() == Database::Kind::PostgreSQL))
            QSKIP("a case of the other database");
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        const QString file = (t->kind() == Database::Kind::SQLite) ? QFileInfo(t->sql().databaseName()).absoluteFilePath() : QString();
        // The connection is opened again, as the program opens it, once the database may only be read.
        std::optional<test::ReadOnly> readOnly;
        std::optional<test::FileModesHonoured> honoured;
        if (what == u"server") {
            QVERIFY(t->exec(u"SET default_transaction_read_only = on"_s));
        } else {
            t->close(); // the last connection takes the write-ahead files away
            readOnly.emplace(what == u"file" ? file : QFileInfo(file).absolutePath());
            honoured.emplace();
            QVERIFY2(t->open(t->params()), qPrintable(t->error().text));
        }
        test::Rights r;
        r.set(kRight, test::AllRights);
        test::MessageRecorder messages;
        DataSet list(u"select dm, mc from fmdm order by dm"_s);
        std::unique_ptr<TfmDmfrm> w(CreateForm<TfmDmfrm>(&list));
        QVERIFY(test::activate(w.get()));
        if (list.isActive()) {
            QCOMPARE(list.recordCount(), 3);
            w->cmd_new->click();
            test::retype(w->cxnew, u"06"_s);
            test::retype(w->cxedit, u"消防用水"_s);
            w->cmd_new->click();
            // The typed row waits in the window.
            QCOMPARE(w->EditMode, u"N"_s);
            QCOMPARE(w->cxedit->text(), u"消防用水"_s);
        }

        QCOMPARE(messages.texts(), QStringList{failed});
        const QString detail = messages.requests().first().detail;
        const QString cause = detail.section(u'\n', 0, 0);
        if (what == u"server") {
            QCOMPARE(cause, u"数据库服务器只允许读取，数据没有写入。"_s);
            QVERIFY2(detail.contains(u"read-only transaction"_s), qPrintable(detail));
        } else {
            QVERIFY2(cause.startsWith(u"数据库文件 %1 只能读取、不能写入"_s.arg(QDir::toNativeSeparators(file))),
                     qPrintable(detail));
            QVERIFY2(detail.contains(u"readonly database"_s), qPrintable(detail));
        }
        w.reset();
        honoured.reset();
        readOnly.reset();
        QVERIFY(t->open(t->params()));
        QCOMPARE(test::rowCount(*t.db(), u"fmdm"_s), 3);
    }

    // A list read again after its table went away: what failed, and the database's own words below.
    void refreshOfAVanishedTable()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        DataSet list(u"select dm, mc from fmdm order by dm"_s);
        std::unique_ptr<TfmDmfrm> w(CreateForm<TfmDmfrm>(&list));
        QVERIFY(test::activate(w.get()));
        QVERIFY(t->exec(u"DROP TABLE fmdm"_s));
        test::MessageRecorder messages;
        w->cmd_refresh->click();
        QCOMPARE(messages.texts(), QStringList{u"数据刷新失败，请检查原因！"_s});
        const QString detail = messages.requests().first().detail;
        QVERIFY2(detail.contains(u"fmdm"_s), qPrintable(detail));
        QVERIFY2(detail.contains((t->kind() == Database::Kind::SQLite) ? u"no such table"_s : u"does not exist"_s), qPrintable(detail));
    }
};

QTEST_MAIN(TestDatabaseFailures)
#include "test_databasefailures.moc"
