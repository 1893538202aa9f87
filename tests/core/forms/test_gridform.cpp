/*
 * Drives the grid editing base window, Tbaseform_one3, through a small subclass and a batch list
 * on the fmdm table. A test opens the database, creates the table, sets the rights and then opens
 * the window, in that order, because the button states depend on both rights and rows. Clicks and
 * cell changes go through the window, and results are read from the list and, past it, from the
 * table itself.
 */
#include "core/forms/gridform.h"
#include "scratchtables.h"
#include "support/windowtest.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "support/messagerecorder.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// Used both for the window's RightCode and for the rights the tests grant; with two different
// codes the granted rights would not reach the window.
const QString kRight = u"A020"_s;

// A grid editor over a batch list whose after-cancel handling drops the whole batch, as the shared
// rights list does.
class TfmGridfrm : public Tbaseform_one3
{
    Q_OBJECT
public:
    explicit TfmGridfrm(DataSet *list)
        : m_list(list)
    {
        setWindowTitle(u"用水性质成批修改"_s);
        // The column order counts: setName writes to model column 1, which is mc.
        DBGridEh1->addColumn(u"dm"_s, u"编号"_s, 60);
        DBGridEh1->addColumn(u"mc"_s, u"名称"_s, 200);
    }
    void FormCreate() override
    {
        // The right code and the list are set before the base method runs, so that it finds both
        // in place.
        RightCode = kRight;
        main_dbf->setDataSet(m_list);
        Tbaseform_one3::FormCreate();
    }

private:
    DataSet *m_list;
};

// Owns the list and the window opened on it. The destructor deletes the window in its body, before
// the members go, so the list outlives the window that points at it. The QPointer turns null if
// the window has deleted itself, and deleting null does nothing.
struct GridEditor
{
    DataSet list{u"select dm, mc from fmdm order by dm"_s};
    QPointer<TfmGridfrm> w;

    GridEditor()
    {
        list.setBatchMode(true);
        // Without this a cancel would not be sure to reach rows that were left earlier and whose
        // changes already wait in the batch.
        list.setAfterCancel([](DataSet &d) { d.cancelUpdates(); });
    }
    ~GridEditor() { delete w.data(); }
    TfmGridfrm *open()
    {
        w = CreateForm<TfmGridfrm>(&list);
        test::activate(w);
        return w;
    }
    // Types a name into the grid's cell of `row` (0-based), as the operator would.
    bool setName(int row, const QString &name)
    {
        // Goes through the model as a cell editor does; the result is false if the change is not
        // taken. The window must be open.
        QAbstractItemModel *m = w->DBGridEh1->model();
        return m->setData(m->index(row, 1), name, Qt::EditRole);
    }
};

// Reads the table directly, not the list, so it shows what was really written and not what is
// still pending.
QString nameIn(Database &db, const QString &code)
{
    return db.scalar(u"SELECT mc FROM fmdm WHERE dm = :dm"_s, {{u"dm"_s, code}}).toString();
}

} // namespace

class TestGridForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addDialects(); }

    void buttonStates_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("enabled");

        // These four need no right and no row while browsing, yet they go off during editing, as
        // the last case shows.
        const QStringList always{u"cmd_find"_s, u"cmd_Filter"_s, u"cmd_refresh"_s, u"cmd_exit"_s};
        // The names stand in the order in which buttonStates walks the buttons, because the two
        // lists are compared item by item.
        QTest::newRow("browse, every right")
            << test::AllRights << 3 << false
            << QStringList{u"cmd_new"_s, u"cmd_edit"_s, u"cmd_delete"_s, u"cmd_printer"_s} + always;
        QTest::newRow("browse, empty") << test::AllRights << 0 << false << QStringList{u"cmd_new"_s} + always;
        QTest::newRow("browse, only prn") << u"run,prn"_s << 3 << false << QStringList{u"cmd_printer"_s} + always;
        QTest::newRow("browse, no rights row") << u"none"_s << 3 << false << always;
        QTest::newRow("editing") << test::AllRights << 3 << true << QStringList{u"cmd_new"_s, u"cmd_edit"_s};
    }

    void buttonStates()
    {
        QFETCH(QString, rights);
        QFETCH(int, rows);
        QFETCH(bool, editing);
        QFETCH(QStringList, enabled);
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), rows));
        test::Rights r;
        r.set(kRight, rights);
        GridEditor g;
        TfmGridfrm *w = g.open();
        if (editing)
            w->cmd_edit->click();

        QStringList on;
        for (ImageToolButton *b : {w->cmd_new, w->cmd_edit, w->cmd_delete, w->cmd_printer, w->cmd_find,
                                   w->cmd_Filter, w->cmd_refresh, w->cmd_exit})
            if (b->isEnabled())
                on << b->objectName();
        QCOMPARE(on, enabled);
        QCOMPARE(w->DBGridEh1->isReadOnly(), !editing);
        // Two buttons serve both modes: new turns into save (image 1 to 3) and edit into cancel
        // (image 2 to 4), which is why these two stay enabled while editing.
        QCOMPARE(w->cmd_new->imageIndex(), editing ? 3 : 1);
        QCOMPARE(w->cmd_new->text(), editing ? u"保存&S"_s : u"新增&N"_s);
        QCOMPARE(w->cmd_edit->imageIndex(), editing ? 4 : 2);
        QCOMPARE(w->cmd_edit->text(), editing ? u"取消&R"_s : u"修改&E"_s);
        QVERIFY(!w->TBsel->isVisible());
        QCOMPARE(w->StatusBar1->panelText(1), editing ? u"修改状态"_s : u"浏览状态"_s);
    }

    void cancelDropsEveryUnsavedRow()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        GridEditor g;
        TfmGridfrm *w = g.open();
        w->cmd_edit->click();
        QVERIFY(g.setName(0, u"甲"_s));
        QVERIFY(g.setName(1, u"乙"_s)); // leaving row 1 kept its change in the batch
        QVERIFY(g.setName(2, u"丙"_s));
        w->cmd_edit->click(); // 取消&R

        QCOMPARE(g.list.state(), DataSet::State::Browse);
        QVERIFY(!g.list.updatesPending());
        // The names the table was created with; the list must show them again in all three rows.
        const auto rows = formstest::waterUseRows();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(g.list.valueAt(i, u"mc"_s).toString(), rows.at(i).second);
        QCOMPARE(nameIn(*t.db(), u"01"_s), rows.at(0).second);
        QVERIFY(w->DBGridEh1->isReadOnly());
        QCOMPARE(w->cmd_new->imageIndex(), 1);
    }

    void saveWritesEveryChangedRow()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        GridEditor g;
        TfmGridfrm *w = g.open();
        test::MessageRecorder messages;
        w->cmd_edit->click();
        QVERIFY(g.setName(0, u"居民用水"_s));
        QVERIFY(g.setName(2, u"工业生产用水"_s));
        w->cmd_new->click(); // 保存&S

        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(nameIn(*t.db(), u"01"_s), u"居民用水"_s);
        QCOMPARE(nameIn(*t.db(), u"03"_s), u"工业生产用水"_s);
        QCOMPARE(g.list.state(), DataSet::State::Browse);
        // The last change was made at row index 2, which is record 3; saving must not move the
        // operator away from it.
        QCOMPARE(g.list.recNo(), 3);
        QVERIFY(w->DBGridEh1->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), w->DBGridEh1);
    }

    void refusedSaveKeepsTheChanges()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        GridEditor g;
        TfmGridfrm *w = g.open();
        test::MessageRecorder messages;
        w->cmd_edit->click();
        // This change alone would be accepted. It is there to show that the refusal of the next
        // row takes it back in the table, while both stay pending in the window, still in edit
        // mode, to be corrected.
        QVERIFY(g.setName(0, u"改好"_s));
        QVERIFY(g.setName(1, u"坏"_s)); // the database refuses this one
        w->cmd_new->click();

        QCOMPARE(messages.texts(), QStringList{u"存盘失败，请检查原因！"_s});
        QCOMPARE(nameIn(*t.db(), u"01"_s), u"居民生活用水"_s); // all or nothing
        QVERIFY(g.list.updatesPending());
        QCOMPARE(w->cmd_new->imageIndex(), 3);
        QVERIFY(!w->DBGridEh1->isReadOnly());
    }

    void newRowInTheGrid()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        GridEditor g;
        TfmGridfrm *w = g.open();
        w->cmd_new->click();
        QCOMPARE(g.list.state(), DataSet::State::Insert);
        QCOMPARE(w->cmd_new->imageIndex(), 3);
        // The values go straight into the list's new row, without the grid; the second click on
        // the same button then saves.
        QVERIFY(g.list.setValue(u"dm"_s, u"09"_s));
        QVERIFY(g.list.setValue(u"mc"_s, u"临时用水"_s));
        w->cmd_new->click();
        QCOMPARE(nameIn(*t.db(), u"09"_s), u"临时用水"_s);
        QCOMPARE(g.list.recordCount(), 4);
    }

    void enterMovesToTheNextCell()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 3));
        test::Rights r;
        r.set(kRight, test::AllRights);
        GridEditor g;
        TfmGridfrm *w = g.open();
        w->cmd_edit->click();
        w->DBGridEh1->setFocus();
        w->DBGridEh1->setCurrentColumn(0);
        QTest::keyClick(w->DBGridEh1, Qt::Key_Return);
        QCOMPARE(w->DBGridEh1->currentColumn(), 1);
        QCOMPARE(QApplication::focusWidget(), w->DBGridEh1);
    }

    void refreshDeleteAndEscape()
    {
        TAPBILL_OPEN_TEST_DB(t);
        QVERIFY(formstest::createCodeTable(*t.db(), 4));
        test::Rights r;
        r.set(kRight, test::AllRights);
        GridEditor g;
        TfmGridfrm *w = g.open();
        QVERIFY(g.list.setRecNo(3));
        w->cmd_refresh->click();
        QCOMPARE(g.list.recNo(), 1); // back to the first row, unlike the other bases

        test::MessageRecorder messages;
        // No reply is laid down, so the recorder's own answer confirms the question and the four
        // rows become three.
        w->cmd_delete->click();
        QCOMPARE(messages.texts(), QStringList{u"是否删除当前记录资料；确认吗?"_s});
        QCOMPARE(g.list.recordCount(), 3);

        // Escape during editing leaves the window open. The next click on cmd_edit is therefore a
        // cancel, which returns to browsing, and there Escape closes the window.
        w->cmd_edit->click();
        QTest::keyClick(w->DBGridEh1, Qt::Key_Escape);
        // No event loop runs between these steps, so a deletion put off with deleteLater has to be
        // delivered by hand. Otherwise g.w would be set in either case and the check below would
        // prove nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(g.w);
        w->cmd_edit->click();
        QTest::keyClick(w->DBGridEh1, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!g.w);
    }
};

QTEST_MAIN(TestGridForm)
#include "test_gridform.moc"
