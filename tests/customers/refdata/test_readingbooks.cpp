/*
 * Runs the area, reading-book and master-meter windows against a freshly opened office database
 * and checks both what they show and what ends up in the tables. Each test opens its office first,
 * logs in with the rights it needs, and only then opens a window, either directly through Opened
 * or as a dialog answered by a ModalAnswer prepared in advance. Clicks go to the real buttons and
 * views, messages are collected by a recorder, and results are read back with SQL or from the
 * window's list. The data slots supply the cases, and several of them lean on particular rows of
 * seedOffice.
 */
#include "customers/refdata/mastermeters.h"
#include "customers/refdata/nodetree.h"
#include "customers/refdata/readingbooks.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "core/forms/codetableform.h"
#include "customers/refdata/refdata_windows.h"
#include "support/modalanswer.h"
#include "support/officefixture.h"
#include "support/messagerecorder.h"
#include "customers/services/customer_lists.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;
using test::ModalAnswer;
using test::Opened;

namespace {

// Two areas; A1 holds book B1 (empty), B2 (one customer) and B3 (a node below it); A2 holds no book
// but a customer names it as his area. Master meter Z1 has a customer.
bool seedOffice(Database &db)
{
    // Parents come before their children: A1 before its books, B3 before B3X. The tests depend on
    // these links, so B1 has to stay without customer or child, and A2 without a book.
    const QStringList statements{
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('A1', '城东片区', 0, NULL, 0, 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES ('A2', '城西片区', 0, NULL, 0, 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('B1', '人民路一册', 1, 'A1', 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('B2', '人民路二册', 1, 'A1', 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('B3', '解放路册', 1, 'A1', 1)"_s,
        u"INSERT INTO cbjda (bh, name, lb, parent, cbid) VALUES ('B3X', '解放路分册', 1, 'B3', 1)"_s,
        u"INSERT INTO jmda (code, hm, cbch, qhbh, zbbh) VALUES ('00000001', '张三', 'B2', 'A1', 'Z1')"_s,
        u"INSERT INTO jmda (code, hm, cbch, qhbh) VALUES ('00000002', '李四', NULL, 'A2')"_s,
        u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z1', '一号总表')"_s,
        u"INSERT INTO zbzl (zbbh, zbmc) VALUES ('Z2', '二号总表')"_s,
    };
    // The first insert that fails ends the seeding with false, so a half-filled office is not
    // reported as ready.
    for (const QString &s : statements)
        if (!db.exec(s))
            return false;
    return true;
}

// A double click as the mouse makes it: a click, then the second press that makes it double.
void doubleClick(QAbstractItemView *view, QPoint at)
{
    // Item views take mouse input on their viewport, and `at` comes from visualItemRect or
    // visualRect, which use viewport coordinates as well.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Lists the column 0 texts of the direct children in tree order. Deeper nodes are left out, so A1
// yields its three books but not B3X, and a leaf yields an empty list. The item must not be null.
QStringList childrenOf(QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

} // namespace

// Every test function opens its own office, so a row deleted or added by one case cannot affect
// the next. A slot ending in _data feeds the slot of the same name, one run for each of its rows.
class TestReadingBooks : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data are global to QTest: every test function runs again for each
    // of them, combined with its own data rows.
    void initTestCase_data() { test::addDialects(); }
    // The tests name windows by class, as in "Tqhfrm", so the registration has to come before the
    // first window is opened.
    void initTestCase() { registerReferenceWindows(); }

    // Pairs a window and a seeded row with the messages its delete button must raise. A refusal
    // replaces the question, so each case expects exactly one message.
    void deleteGuards_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");

        // The question is expected just where the row may go; a guarded row gets its refusal
        // without being asked about first.
        const QString ask = u"是否删除当前记录资料；确认吗?"_s;
        const QString used = u"已经使用，不能删除！"_s;
        // A2 has no book below it and is refused here all the same, while the area window further
        // down deletes that very row.
        QTest::newRow("book tree: an area") << u"Tqhfrm"_s << u"cbjda"_s << u"bh"_s << u"A2"_s << QStringList{used}
                                            << false;
        // B3 has no customer, but B3X names it as parent. This refusal has its own text, which
        // differs from the other one by the letter A.
        QTest::newRow("book tree: a book with a node below") << u"Tqhfrm"_s << u"cbjda"_s << u"bh"_s << u"B3"_s
                                                             << QStringList{u"已经使用，不能删除A！"_s} << false;
        // Customer 00000001 has B2 in cbch, which is enough to keep the book.
        QTest::newRow("book tree: a book with a customer") << u"Tqhfrm"_s << u"cbjda"_s << u"bh"_s << u"B2"_s
                                                           << QStringList{used} << false;
        QTest::newRow("book tree: an unused book") << u"Tqhfrm"_s << u"cbjda"_s << u"bh"_s << u"B1"_s
                                                   << QStringList{ask} << true;
        // B1, B2 and B3 name A1 as their parent, and that blocks the delete in the area window.
        QTest::newRow("areas: an area with books") << u"Tqhbhfrm"_s << u"cbjda"_s << u"bh"_s << u"A1"_s
                                                   << QStringList{used} << false;
        // A customer naming the area as his does not keep it.
        QTest::newRow("areas: an area without books") << u"Tqhbhfrm"_s << u"cbjda"_s << u"bh"_s << u"A2"_s
                                                      << QStringList{ask} << true;
        // Customer 00000001 has Z1 in zbbh, yet the delete goes through after the question.
        QTest::newRow("master meters: no guard") << u"Tzbbhfrm"_s << u"zbzl"_s << u"zbbh"_s << u"Z1"_s
                                                 << QStringList{ask} << true;
    }

    // Positions the window's list on the row, clicks delete, and compares the messages and then
    // the table. The table is counted with SQL, so a row that vanished only from the screen would
    // not pass.
    void deleteGuards()
    {
        QFETCH(QString, cls);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, code);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"A100"_s, test::AllRights}, {u"A080"_s, test::AllRights}}));
        Opened<Tbaseform_one> w(cls);
        QVERIFY(w.list()->locate(key, code));
        // The recorder has to exist before the click, because the messages come up while the click
        // is being handled.
        test::MessageRecorder recorder;
        w->cmd_delete->click();
        QCOMPARE(recorder.texts(), messages);
        const QVariantMap k{{u"k"_s, code}};
        // The code picks out a single row, so the count is 1 when the row was kept and 0 when it
        // went.
        QCOMPARE(test::rowCount(*t.db(), table, key + u" = :k"_s, k), deleted ? 0 : 1);
        if (!deleted) {
            QCOMPARE(w.list()->value(key).toString(), code); // still there, still current
            QCOMPARE(recorder.requests().first().title, u"提示信息"_s);
        }
    }

    // Areas and books share their codes; what is added in each window is of its own kind.
    void addingNodes_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // -1 marks an add that must be refused. Otherwise this is the value the new row must
        // carry, 1 from the book window and 0 from the area window, as in the seeded rows.
        QTest::addColumn<int>("lb");

        QTest::newRow("a book with an area's code") << u"Tqhfrm"_s << u"A1"_s << u"此编号以存在！"_s << -1;
        QTest::newRow("an area with a book's code") << u"Tqhbhfrm"_s << u"B1"_s << u"此编号以存在！"_s << -1;
        QTest::newRow("a new book") << u"Tqhfrm"_s << u"B4"_s << QString() << 1;
        QTest::newRow("a new area") << u"Tqhbhfrm"_s << u"A3"_s << QString() << 0;
    }

    // cmd_new has two roles: the first click starts a new row, the second saves it. The code and
    // name have to be filled in between the two.
    void addingNodes()
    {
        QFETCH(QString, cls);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(int, lb);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"A100"_s, test::AllRights}}));
        // Counted before the window opens, so a refused add must give the same number and a saved
        // one exactly one more.
        const int before = test::rowCount(*t.db(), u"cbjda"_s);
        Opened<Tbaseform_one> w(cls);
        test::MessageRecorder recorder;
        w->cmd_new->click();
        test::fill(w->cxnew, code);
        test::fill(w->cxedit, u"新节点"_s);
        // Only the tree window has a parent box; for the area window the cast gives null and the
        // step is skipped. A2 has no children in the seed, so the new book will be its only one.
        if (auto *books = qobject_cast<Tqhfrm *>(w.w.data()))
            books->parentBox->setKeyValue(u"A2"_s);
        w->cmd_new->click();
        QCOMPARE(recorder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (lb < 0) {
            // After a refusal the window is still adding: mode N, list in Insert state and nothing
            // written, so the user can correct the code and save again.
            QCOMPARE(w->EditMode, u"N"_s);
            QCOMPARE(w.list()->state(), DataSet::State::Insert);
            QCOMPARE(test::rowCount(*t.db(), u"cbjda"_s), before);
            return;
        }
        QCOMPARE(test::rowCount(*t.db(), u"cbjda"_s), before + 1);
        const QVariantMap k{{u"k"_s, code}};
        QCOMPARE(t->scalar(u"SELECT lb FROM cbjda WHERE bh = :k"_s, k).toInt(), lb);
        QCOMPARE(t->scalar(u"SELECT cbid FROM cbjda WHERE bh = :k"_s, k).toInt(), 1);
        if (lb == 1) {
            // Trimmed so that padding spaces in the stored code do not count as a difference.
            QCOMPARE(t->scalar(u"SELECT parent FROM cbjda WHERE bh = :k"_s, k).toString().trimmed(), u"A2"_s);
            // The new book hangs below its area in the tree.
            auto *tree = qobject_cast<Tqhfrm *>(w.w.data())->DBTreeView1;
            QCOMPARE(childrenOf(tree->nodeOf(u"A2"_s)), QStringList{u"新节点"_s});
        }
    }

    // The tree follows the parent links whatever order the rows come in (the two databases put rows
    // without a parent first and last respectively).
    void treeFromParentLinks()
    {
        // Checks the tree's shape first, then how it works together with the list and the edit
        // buttons.
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        QVERIFY(t.logIn({{u"A100"_s, test::AllRights}}));
        Opened<Tqhfrm> w(u"Tqhfrm"_s);
        DbNodeTree *tree = w->DBTreeView1;
        QVERIFY(tree->isVisible());
        QVERIFY(!w->DBGridEh1->isVisible());
        // A1 and A2 are the only rows with a NULL parent, so they alone make up the top level.
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), u"城东片区"_s);
        QCOMPARE(tree->topLevelItem(1)->text(0), u"城西片区"_s);
        // B3X must not turn up among A1's children, since its parent is B3. The next check finds
        // it one level down.
        QCOMPARE(childrenOf(tree->topLevelItem(0)), (QStringList{u"人民路一册"_s, u"人民路二册"_s, u"解放路册"_s}));
        QCOMPARE(childrenOf(tree->nodeOf(u"B3"_s)), QStringList{u"解放路分册"_s});
        // The parent here is B3, itself below A1, so nodes under the top level must start expanded
        // too.
        QVERIFY(tree->nodeOf(u"B3X"_s)->parent()->isExpanded());

        // Choosing a node moves the list; while a node is edited the tree cannot be used.
        tree->setCurrentItem(tree->nodeOf(u"B2"_s));
        QCOMPARE(w.list()->value(u"bh"_s).toString().trimmed(), u"B2"_s);
        QCOMPARE(w->cxnew->text().trimmed(), u"B2"_s);
        // The first click on cmd_edit starts the edit and the second leaves it. Meanwhile the tree
        // is disabled, so the current row cannot change under the edit, and the code box is
        // locked.
        w->cmd_edit->click();
        QVERIFY(!tree->isEnabled());
        QVERIFY(!w->cxnew->isEnabled());
        w->cmd_edit->click();
        QVERIFY(tree->isEnabled());
        // A disabled widget cannot hold the focus in Qt, so the window has to give it back to the
        // tree when the edit ends.
        QCOMPARE(QApplication::focusWidget(), tree);
    }

    void pickers_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("code");
        // False means the row is made current and then taken with the TBsel button.
        QTest::addColumn<bool>("byDoubleClick");

        QTest::newRow("a book, double click") << u"Tqhfrm"_s << u"B2"_s << true;
        QTest::newRow("an area, double click") << u"Tqhfrm"_s << u"A1"_s << true;
        QTest::newRow("a book, 选中") << u"Tqhfrm"_s << u"B3X"_s << false;
        QTest::newRow("a master meter, double click") << u"Tzbbhfrm"_s << u"Z2"_s << true;
        QTest::newRow("a master meter, 选中") << u"Tzbbhfrm"_s << u"Z1"_s << false;
    }

    // Opens the window as a picker, chooses a row in one of two ways, and checks the returned
    // code, the shared list and that the window is gone.
    void pickers()
    {
        QFETCH(QString, cls);
        QFETCH(QString, code);
        QFETCH(bool, byDoubleClick);
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        // Logs in without a single right: choosing a book or a meter must work for such a user
        // too.
        QVERIFY(t.logIn({}));
        bool selectShown = false;
        // Set up before the pick call, which does not return until the dialog closes; the lambda
        // acts while the dialog is open.
        ModalAnswer<Tbaseform_one> picker([&](Tbaseform_one *w) {
            selectShown = w->TBsel->isVisible();
            const QString key = cls == u"Tqhfrm" ? u"bh"_s : u"zbbh"_s;
            if (auto *books = qobject_cast<Tqhfrm *>(w); books && byDoubleClick) {
                QTreeWidgetItem *node = books->DBTreeView1->nodeOf(code);
                // The node is made current before its rectangle is read, because that can scroll
                // the tree and move the rectangle.
                books->DBTreeView1->setCurrentItem(node);
                const QRect at = books->DBTreeView1->visualItemRect(node);
                doubleClick(books->DBTreeView1, at.center());
                return;
            }
            // Reached for meters and for the tree window's button case. Moving the data set is
            // enough there, as TBsel takes the current row.
            w->main_dbf->dataSet()->locate(key, code);
            if (byDoubleClick) {
                // The click position is worked out from the data set's current row, so the double
                // click lands on the row just located.
                const int row = w->main_dbf->dataSet()->currentRow();
                const QRect at = w->DBGridEh1->visualRect(w->DBGridEh1->model()->index(row, 1));
                doubleClick(w->DBGridEh1, at.center());
            } else {
                w->TBsel->click();
            }
        });
        const QString picked = cls == u"Tqhfrm" ? pickReadingBook() : pickMasterMeter();
        // Starts out false, so this also fails when the lambda never ran.
        QVERIFY(selectShown);
        QCOMPARE(picked, code);
        // Callers may read the choice from the shared list as well.
        DataSet *shared = cls == u"Tqhfrm" ? customerLists().cbjda : customerLists().zbzl;
        QCOMPARE(shared->value(cls == u"Tqhfrm" ? u"bh"_s : u"zbbh"_s).toString().trimmed(), code);
        // Objects released with deleteLater go only when their DeferredDelete event is delivered.
        // Sending those events now lets the next line see whether the window has left the
        // registry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::instance().window(cls));
    }

    // Outside picker mode a double click on a node still closes the tree with OK; a meter list
    // double-clicked outside picker mode stays open.
    void doubleClickOutsidePickerMode()
    {
        TAPBILL_OPEN_OFFICE(t, seedOffice);
        // The user holds A100 with nothing but "run", enough to open the window through the
        // checked call below.
        QVERIFY(t.logIn({{u"A100"_s, u"run"_s}}));
        // Starts out true, the opposite of what is expected, so the later check cannot pass unless
        // the lambda ran.
        bool selectShown = true;
        ModalAnswer<Tqhfrm> tree([&](Tqhfrm *w) {
            selectShown = w->TBsel->isVisible();
            QTreeWidgetItem *node = w->DBTreeView1->nodeOf(u"B1"_s);
            doubleClick(w->DBTreeView1, w->DBTreeView1->visualItemRect(node).center());
        });
        QCOMPARE(ShowModalFormChecked(u"Tqhfrm"_s, 0, u"A100"_s), int(QDialog::Accepted));
        QVERIFY(!selectShown);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Adds a master meter with all its details, first without a name to see the refusal, then
    // completed.
    void masterMeterCalibreAndReading()
    {
        TAPBILL_OPEN_OFFICE(t);
        // The office is opened without seedOffice, so calibre 20 is inserted before the window
        // that uses it opens.
        QVERIFY(t->exec(u"INSERT INTO ratesb (sbxh) VALUES ('20')"_s));
        QVERIFY(t.logIn({{u"A080"_s, test::AllRights}}));
        Opened<Tzbbhfrm> w(u"Tzbbhfrm"_s);
        test::MessageRecorder messages;
        w->cmd_new->click();
        test::fill(w->cxnew, u"Z9"_s);
        w->cmd_new->click();
        // The refused save leaves the new row open with Z9 still entered. That is why the next
        // cmd_new click saves it instead of starting another row.
        QCOMPARE(messages.texts(), QStringList{u"总表名称不能为空！"_s});
        // Without this the first refusal would still be in the recorder and the empty check after
        // the second save would fail.
        messages.clear();
        test::fill(w->cxedit, u"九号总表"_s);
        test::fill(w->sbxh, u"20"_s);
        test::fill(w->byxzds, u"1234"_s);
        test::fill(w->dz, u"水厂路"_s);
        w->cmd_new->click();
        QVERIFY(messages.texts().isEmpty());
        // Read back by SQL, so the values are proved to be in the table and not just in the boxes;
        // the typed text "1234" must arrive as the number 1234.
        const QVariantMap k{{u"k"_s, u"Z9"_s}};
        QCOMPARE(t->scalar(u"SELECT sbxh FROM zbzl WHERE zbbh = :k"_s, k).toString().trimmed(), u"20"_s);
        QCOMPARE(t->scalar(u"SELECT byxzds FROM zbzl WHERE zbbh = :k"_s, k).toInt(), 1234);
        QCOMPARE(t->scalar(u"SELECT dz FROM zbzl WHERE zbbh = :k"_s, k).toString(), u"水厂路"_s);
    }
};

QTEST_MAIN(TestReadingBooks)
#include "test_readingbooks.moc"
