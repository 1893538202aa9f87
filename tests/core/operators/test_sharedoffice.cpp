#include "core/operators/operatorwindow.h"
#include "operatorsfixture.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "support/fullschema.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

using namespace tapbill;
using namespace tapbill::operatorstest;
using namespace Qt::StringLiterals;

namespace {

const QString kSaveFailed = u"存盘失败，请检查原因！"_s;

bool installOffice(Database &db)
{
    return test::installFullSchema(db) && addOperator(db, u"00002"_s, u"张收费"_s, u"abc"_s);
}

// The operator window over the office, opened by the supervisor.
struct Window : SupervisorWindow<Tczyfrm>
{
    using SupervisorWindow::SupervisorWindow;

    DataSet *list() const { return w->main_dbf->dataSet(); }

    // 修改 on operator `code`, the name typed over; the row is left in editing.
    bool retypeName(const QString &code, const QString &name)
    {
        if (!list()->locate(u"dh"_s, code))
            return false;
        w->cmd_edit->click();
        w->cxedit->setFocus();
        test::retype(w->cxedit, name);
        return list()->state() == DataSet::State::Edit;
    }
};

QString nameOf(Database &db, const QString &code)
{
    return db.scalar(u"SELECT xm FROM mmk WHERE dm = :d"_s, {{u"d"_s, code}}).toString();
}

} // namespace

// One office database shared by two workstations, seen through a real window: a row changed at the
// other workstation is never overwritten, and a server that ends the session costs one repeated click.
class TestSharedOffice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { test::registerAllTables(); }
    void initTestCase_data() { test::addDialects(); }

    // Both correct one operator's name: the later save is refused with the office's words, the window
    // stays in editing with what was typed, the other's name stays; after 刷新 the typed name saves.
    void rowChangedAtTheOtherWorkstation()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        Database other;
        QVERIFY(other.open(t.params()));
        test::MessageRecorder messages;
        Window f(t.db());
        QVERIFY(f.open());
        QVERIFY(f.retypeName(u"00002"_s, u"张会计"_s));
        QVERIFY(other.exec(u"UPDATE mmk SET xm = '张出纳' WHERE dm = '00002'"_s));
        f.w->cmd_new->click(); // 保存
        QCOMPARE(messages.texts(), QStringList{kSaveFailed});
        QCOMPARE(messages.requests().last().detail, u"此记录已被其他用户修改或删除，请刷新后重试！"_s);
        QCOMPARE(f.list()->state(), DataSet::State::Edit);
        QCOMPARE(f.w->cxedit->text(), u"张会计"_s);
        QCOMPARE(nameOf(other, u"00002"_s), u"张出纳"_s);

        f.w->cmd_edit->click(); // 取消
        f.w->cmd_refresh->click();
        QVERIFY(f.list()->locate(u"dh"_s, u"00002"_s));
        QCOMPARE(f.w->cxedit->text(), u"张出纳"_s);
        QVERIFY(f.retypeName(u"00002"_s, u"张会计"_s));
        messages.clear();
        f.w->cmd_new->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
        QCOMPARE(nameOf(other, u"00002"_s), u"张会计"_s);
    }

    // The server ends the window's session between two saves: the first says it did not happen and
    // may be done again, the window keeps what was typed, and the next click saves it.
    void serverEndsTheSessionBetweenTwoSaves()
    {
        if (test::currentDialect() != Database::Kind::PostgreSQL)
            QSKIP("a server connection only");
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        Database other;
        QVERIFY(other.open(t.params()));
        test::MessageRecorder messages;
        Window f(t.db());
        QVERIFY(f.open());
        QVERIFY(f.retypeName(u"00002"_s, u"张会计"_s));
        const QVariant pid = t->scalar(u"SELECT pg_backend_pid()"_s);
        QVERIFY(other.exec(u"SELECT pg_terminate_backend(:p)"_s, {{u"p"_s, pid}}));
        QDeadlineTimer deadline(10000);
        while (other.scalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :p"_s, {{u"p"_s, pid}}).toInt() > 0
               && !deadline.hasExpired())
            QThread::msleep(20);

        f.w->cmd_new->click(); // 保存
        QCOMPARE(messages.texts(), QStringList{kSaveFailed});
        QVERIFY2(messages.requests().last().detail.startsWith(
                     u"与数据库的连接已断开，这次操作没有完成，可以重新操作。"_s),
                 qPrintable(messages.requests().last().detail));
        QCOMPARE(f.list()->state(), DataSet::State::Edit);
        QCOMPARE(f.w->cxedit->text(), u"张会计"_s);
        QCOMPARE(nameOf(other, u"00002"_s), u"张收费"_s);

        messages.clear();
        f.w->cmd_new->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|') + u'|'
                                                        + (messages.requests().isEmpty() ? QString() : messages.requests().last().detail)));
        QCOMPARE(f.list()->state(), DataSet::State::Browse);
        QCOMPARE(nameOf(other, u"00002"_s), u"张会计"_s);
    }
};

QTEST_MAIN(TestSharedOffice)
#include "test_sharedoffice.moc"
