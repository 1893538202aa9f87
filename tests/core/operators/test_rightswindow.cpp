#include "core/operators/rightswindow.h"
#include "operatorsfixture.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "support/fullschema.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QTest>

using namespace tapbill;
using namespace tapbill::operatorstest;
using namespace Qt::StringLiterals;

namespace {

// The supervisor, the collector 00002 (password "abc") with only the right to run the counter, and
// 00003, added after the last rights pass and so without any rights row.
bool installOffice(Database &db)
{
    return test::installFullSchema(db) && addOperator(db, u"00002"_s, u"张收费"_s, u"abc"_s)
        && addRight(db, u"00002"_s, u"C010"_s, true) && addOperator(db, u"00003"_s, u"王新"_s);
}

// The rights editor, opened by the supervisor.
struct Window : SupervisorWindow<Trightfrm>
{
    using SupervisorWindow::SupervisorWindow;

    DataSet *operators() const { return dataform().login1; }
    DataSet *rights() const { return w->main_dbf->dataSet(); }
    bool choose(const QString &code) const
    {
        const int row = operators()->findRow(u"dh"_s, {code});
        if (row < 0)
            return false;
        w->DBGridEh1->selectRow(row);
        return w->dh->text() == code;
    }
    // Clicks the tick of `flag` in the row of function `pename`.
    bool tick(const QString &pename, const QString &flag) const
    {
        const int row = rights()->findRow(u"pename"_s, {pename});
        if (row < 0)
            return false;
        DataGrid *grid = w->DBGridEh2;
        const QModelIndex index = grid->dataModel()->index(row, grid->dataModel()->columnOf(flag));
        static_cast<QTableView *>(grid)->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        return true;
    }
    bool flagShown(const QString &pename, const QString &flag) const
    {
        return rights()->lookup(u"pename"_s, {pename}, flag).toBool();
    }
};

int stored(Database &db, const QString &user, const QString &pename, const QString &flag)
{
    return db.scalar(u"SELECT %1 FROM useright WHERE user_id = :u AND pename = :p"_s.arg(flag),
                     {{u"u"_s, user}, {u"p"_s, pename}})
        .toInt();
}

} // namespace

class TestRightsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { test::registerAllTables(); }
    void initTestCase_data() { test::addDialects(); }

    // The editor opens on the first operator; choosing another shows his rights; 删除 and 打印 are
    // hidden and 新增 stays disabled outside editing.
    void browsing()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        Window f(t.db());
        QVERIFY(f.open());
        QCOMPARE(f.w->windowTitle(), u"权限管理"_s);
        QCOMPARE(f.w->dh->text(), u"00001"_s);
        QCOMPARE(f.w->DBEdit1->text(), u"系统管理员"_s);
        QVERIFY(f.rights()->recordCount() > 40);
        QVERIFY(!f.w->cmd_delete->isVisible());
        QVERIFY(!f.w->cmd_printer->isVisible());
        QVERIFY(!f.w->cmd_new->isEnabled());
        QVERIFY(f.w->cmd_edit->isEnabled());
        QVERIFY(f.choose(u"00002"_s));
        QCOMPARE(f.rights()->recordCount(), 1);
        QCOMPARE(f.w->DBGridEh2->cellText(0, 0), u"营业厅收费作业"_s);
        // No rows yet: 修改 makes them.
        QVERIFY(f.choose(u"00003"_s));
        QCOMPARE(f.rights()->recordCount(), 0);
        QVERIFY(f.w->cmd_edit->isEnabled());
        QVERIFY(f.w->DBGridEh2->isReadOnly());
        f.w->cmd_new->click(); // does nothing outside editing
        QVERIFY(!f.w->isEditingRights());
        QVERIFY(f.w->grab().save(QDir::temp().filePath(u"tapbill-Trightfrm.png"_s)));
    }

    // 修改 gives the operator a row per function; 保存 writes the ticks, 取消 throws every one away.
    void editingPass_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("保存") << true;
        QTest::newRow("取消") << false;
    }
    void editingPass()
    {
        QFETCH(bool, save);
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        test::MessageRecorder messages;
        Window f(t.db());
        QVERIFY(f.open());
        QVERIFY(f.choose(u"00003"_s));
        const int functions = count(*t.db(), u"SELECT COUNT(*) FROM pn"_s);
        f.w->cmd_edit->click(); // 修改
        QVERIFY(f.w->isEditingRights());
        QCOMPARE(f.rights()->recordCount(), functions);
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM useright WHERE user_id = '00003'"_s), functions);
        // The operator cannot change while his rights are edited.
        QVERIFY(!f.w->DBGridEh1->isEnabled());
        QVERIFY(!f.w->DBGridEh2->isReadOnly());
        QVERIFY(f.w->cmd_new->isEnabled());
        QVERIFY(!f.w->cmd_exit->isEnabled());
        QVERIFY(f.tick(u"C010"_s, u"run"_s));
        QVERIFY(f.tick(u"C020"_s, u"run"_s));
        QVERIFY(f.tick(u"C020"_s, u"prn"_s));
        QVERIFY(f.tick(u"B010"_s, u"edit"_s));
        QVERIFY(f.tick(u"B010"_s, u"edit"_s)); // ticked and unticked again
        QVERIFY(f.flagShown(u"C020"_s, u"prn"_s));
        // Nothing reaches the table before 保存.
        QCOMPARE(stored(*t.db(), u"00003"_s, u"C010"_s, u"run"_s), 0);
        (save ? f.w->cmd_new : f.w->cmd_edit)->click();
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(!f.w->isEditingRights());
        QVERIFY(f.w->DBGridEh1->isEnabled());
        QVERIFY(f.w->DBGridEh2->isReadOnly());
        QCOMPARE(stored(*t.db(), u"00003"_s, u"C010"_s, u"run"_s), save ? 1 : 0);
        QCOMPARE(stored(*t.db(), u"00003"_s, u"C020"_s, u"run"_s), save ? 1 : 0);
        QCOMPARE(stored(*t.db(), u"00003"_s, u"C020"_s, u"prn"_s), save ? 1 : 0);
        QCOMPARE(stored(*t.db(), u"00003"_s, u"B010"_s, u"edit"_s), 0);
        QCOMPARE(f.flagShown(u"C010"_s, u"run"_s), save);
        QCOMPARE(f.flagShown(u"C020"_s, u"prn"_s), save);
        // The rows made by 修改 stay either way; the other operators keep theirs.
        QCOMPARE(count(*t.db(), u"SELECT COUNT(*) FROM useright WHERE user_id = '00003'"_s), functions);
        QCOMPARE(stored(*t.db(), u"00002"_s, u"C010"_s, u"run"_s), 1);
        QCOMPARE(stored(*t.db(), u"00001"_s, u"A010"_s, u"run"_s), 1);
    }

    // A pass the database refuses stays open with its ticks, to be saved once the cause is mended.
    void refusedSaveKeepsTheTicks()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        test::MessageRecorder messages;
        Window f(t.db());
        QVERIFY(f.open());
        QVERIFY(f.choose(u"00002"_s));
        f.w->cmd_edit->click();
        QVERIFY(f.tick(u"C030"_s, u"run"_s));
        QVERIFY(t->exec(u"ALTER TABLE useright RENAME TO useright_away"_s));
        f.w->cmd_new->click();
        QCOMPARE(messages.texts(), QStringList{u"存盘失败，请检查原因！"_s});
        QVERIFY(f.w->isEditingRights());
        QVERIFY(!f.w->DBGridEh1->isEnabled());
        QVERIFY(f.flagShown(u"C030"_s, u"run"_s));
        QVERIFY(t->exec(u"ALTER TABLE useright_away RENAME TO useright"_s));
        f.w->cmd_new->click();
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(!f.w->isEditingRights());
        QCOMPARE(stored(*t.db(), u"00002"_s, u"C030"_s, u"run"_s), 1);
    }

    // A granted right reaches the operator at his next login, not before.
    void grantTakesEffectAtNextLogin()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        test::MessageRecorder messages;
        Window f(t.db());
        QVERIFY(f.open());
        // The collector is working at the same time (the rights test reads the logged-in session).
        QVERIFY(logIn(u"00002"_s, u"abc"_s));
        QVERIFY(!LookupRights(u"C030"_s).run);
        QVERIFY(f.choose(u"00002"_s));
        f.w->cmd_edit->click();
        QVERIFY(f.tick(u"C030"_s, u"run"_s));
        f.w->cmd_new->click();
        QCOMPARE(stored(*t.db(), u"00002"_s, u"C030"_s, u"run"_s), 1);
        QVERIFY(!LookupRights(u"C030"_s).run);
        // His session still holds the rights he logged in with: not even a row for the code.
        QVERIFY(!TestRight(u"C030"_s));
        QCOMPARE(messages.last(), u"您无权执行该功能（没设置）。"_s);
        QVERIFY(logIn(u"00002"_s, u"abc"_s));
        QVERIFY(LookupRights(u"C030"_s).run);
        QVERIFY(TestRight(u"C010"_s));
    }

    // Esc does not leave a pass half done; closing the window throws the unsaved ticks away.
    void closingWhileEditing()
    {
        TAPBILL_OPEN_TEST_DB(t, "office", installOffice);
        Window f(t.db());
        QVERIFY(f.open());
        QVERIFY(f.choose(u"00002"_s));
        f.w->cmd_edit->click();
        QVERIFY(f.tick(u"C030"_s, u"run"_s));
        QTest::keyClick(f.w->DBGridEh2, Qt::Key_Escape);
        QVERIFY(f.w->isVisible());
        QVERIFY(f.w->isEditingRights());
        f.w->close();
        QVERIFY(!f.rights()->updatesPending());
        QCOMPARE(stored(*t.db(), u"00002"_s, u"C030"_s, u"run"_s), 0);
    }
};

QTEST_MAIN(TestRightsWindow)
#include "test_rightswindow.moc"
