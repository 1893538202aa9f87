/*
 * Runs a dataset against a fixture database and checks what its table model and its field links
 * show and write back. The slots share no objects: each opens its own database and builds its own
 * dataset, with a model, a link or a view on top. Control runs both ways, since dataset calls must
 * surface as model signals and link text, while model and link writes must put the dataset into
 * edit state. Values reach the database only on post, so several checks read it with SQL before
 * and after.
 */
#include "platform/data/datasetmodel.h"
#include "platform/data/datasource.h"

#include "datasetfixture.h"
#include "support/testdatabase.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// Declares t in the calling slot; later code reaches the database through t.db().
#define OPEN_FIXTURE(t) TAPBILL_OPEN_TEST_DB(t, u"dataset"_s, fixture::install)

class TestDataSetModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { fixture::declare(); }
    // Rows added here are global test data, so Qt Test runs every slot once per row.
    void initTestCase_data() { test::addDialects(); }

    void columnsAndRoles()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        // Visibility is set before the model is built, because the default column list leaves
        // hidden fields out. With id hidden, code becomes the first column.
        ds.field(u"id"_s)->setVisible(false);
        ds.field(u"bz"_s)->setVisible(false);
        ds.field(u"code"_s)->setDisplayLabel(u"用户|编号"_s);
        ds.field(u"sfje"_s)->setDisplayFormat(u"0.00"_s);
        DataSetModel model(&ds);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columns().first(), u"code"_s);
        QVERIFY(!model.columns().contains(u"id"_s));
        QVERIFY(!model.columns().contains(u"bz"_s));
        const int code = model.columnOf(u"code"_s);
        const int sfje = model.columnOf(u"sfje"_s);
        const int jtbz = model.columnOf(u"jtbz"_s);
        // The bar in a label is a line break for display; TitleRole still returns the label as it
        // was set.
        QCOMPARE(model.headerData(code, Qt::Horizontal).toString(), u"用户\n编号"_s);
        QCOMPARE(model.headerData(code, Qt::Horizontal, DataSetModel::TitleRole).toString(), u"用户|编号"_s);
        QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3); // row + 1 is the record number
        QCOMPARE(model.data(model.index(0, sfje)).toString(), u"12.30"_s);
        QCOMPARE(model.data(model.index(0, sfje), Qt::EditRole).value<Money>(), Money::parse(u"12.3").value());
        // The mask ignores any vertical alignment flag that comes along with the horizontal one.
        QCOMPARE(model.data(model.index(0, sfje), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
        QCOMPARE(model.data(model.index(4, sfje)).toString(), QString()); // null
        QCOMPARE(model.data(model.index(0, jtbz)).toString(), u"True"_s);
        // Without check boxes a boolean cell has text only. The check state role stays invalid
        // until they are switched on.
        QVERIFY(!model.data(model.index(0, jtbz), Qt::CheckStateRole).isValid());
        model.setCheckBoxes(true);
        QCOMPARE(model.data(model.index(0, jtbz), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.data(model.index(1, jtbz), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(model.flags(model.index(0, jtbz)).testFlag(Qt::ItemIsUserCheckable));
        QCOMPARE(model.data(model.index(0, code), DataSetModel::FieldNameRole).toString(), u"code"_s);

        // Chosen columns come in the chosen order, hidden fields included.
        model.setColumns({u"hm"_s, u"code"_s, u"bz"_s, u"nosuch"_s});
        // The unknown name is dropped, so four requested names give three columns and hm moves to
        // section 0.
        QCOMPARE(model.columns(), (QStringList{u"hm"_s, u"code"_s, u"bz"_s}));
        // A label changed at run time reaches the header.
        ds.field(u"hm"_s)->setDisplayLabel(u"户名"_s);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"户名"_s);
        ds.close();
        QCOMPARE(model.rowCount(), 0);
    }

    void changesUpdateOnlyWhatChanged()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        ds.setBatchMode(true);
        QVERIFY(ds.open());
        DataSetModel model(&ds);
        // The spies start after the dataset is open, so their counts cover only the changes below.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        // Record numbers start at 1 and model rows at 0, so record 3 is row 2 in the checks that
        // follow.
        QVERIFY(ds.setRecNo(3));
        QVERIFY(ds.edit());
        QVERIFY(ds.setValue(u"hm"_s, u"新"_s));
        QCOMPARE(resets.count(), 0);
        QVERIFY(!changed.isEmpty());
        for (const auto &args : std::as_const(changed)) {
            QCOMPARE(args.at(0).toModelIndex().row(), 2);
            QCOMPARE(args.at(1).toModelIndex().row(), 2);
        }
        QCOMPARE(model.data(model.index(2, model.columnOf(u"hm"_s))).toString(), u"新"_s); // the edit buffer shows
        QVERIFY(ds.post());

        // The new record goes in at the current position, so row 2 is reported and the count rises
        // from 5 to 6. Cancelling takes that same row out again.
        QVERIFY(ds.insert());
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(model.rowCount(), 6);
        QVERIFY(ds.cancel());
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(ds.append());
        QVERIFY(ds.setValue(u"code"_s, u"X"_s));
        QVERIFY(ds.post());
        QCOMPARE(model.rowCount(), 6);
        QVERIFY(ds.first());
        QVERIFY(ds.deleteRecord());
        QCOMPARE(model.rowCount(), 5);
        // Edit, insert, cancel, append and delete must all use fine-grained signals, because a
        // reset would cost an attached view its selection.
        QCOMPARE(resets.count(), 0);

        // Setting the filter text and switching it on give one reset between them.
        QVERIFY(ds.setFilter(u"cyear = 2012"_s));
        QVERIFY(ds.setFiltered(true));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), ds.recordCount());
        // Sorting is passed on to the dataset, which records the field name and direction, and it
        // adds one more reset.
        model.sort(model.columnOf(u"hm"_s), Qt::DescendingOrder);
        QCOMPARE(resets.count(), 2);
        QCOMPARE(ds.sort(), u"hm desc"_s);
    }

    void setDataEditsAndPostsWhenTheRowIsLeft()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        QVERIFY(ds.open());
        DataSetModel model(&ds);
        model.setCheckBoxes(true);
        QSignalSpy current(&model, &DataSetModel::currentRowChanged);
        const int hm = model.columnOf(u"hm"_s);
        // Writing to row 1 first moves the dataset to record 2, which gives the single row change,
        // and then starts an edit. The database keeps the old name until the post.
        QVERIFY(model.setData(model.index(1, hm), u"新名字"_s));
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(current.count(), 1);
        QCOMPARE(t.db()->scalar(u"select hm from bill where code = '00000002'"_s).toString(), u"李四"_s);
        QVERIFY(model.setCurrentRow(0)); // leaving the row posts it
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(t.db()->scalar(u"select hm from bill where code = '00000002'"_s).toString(), u"新名字"_s);
        // A check box is written through its own role; unchecked is stored as 0.
        QVERIFY(model.setData(model.index(0, model.columnOf(u"jtbz"_s)), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(ds.post());
        QCOMPARE(t.db()->scalar(u"select jtbz from bill where code = '00000001'"_s).toInt(), 0);
        QVERIFY(!model.setData(model.index(0, model.columnOf(u"sfje"_s)), u"abc"_s)); // refused by the field
        QVERIFY(ds.cancel());

        model.setReadOnly(true);
        // Read-only mode has to block direct writes as well as clear the editable flag, since
        // setData can be called without an editor.
        QVERIFY(!model.setData(model.index(0, hm), u"x"_s));
        QVERIFY(!model.flags(model.index(0, hm)).testFlag(Qt::ItemIsEditable));
    }

    void sourceSwitchesGovernEditors()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        DataSource source(&ds);
        // The link is bound by field name before the dataset is open, so it starts inactive and
        // wakes up once on opening.
        FieldLink link(&source, u"hm"_s);
        QSignalSpy active(&link, &FieldLink::activeChanged);
        QVERIFY(!link.isActive());
        QVERIFY(ds.open());
        QVERIFY(link.isActive());
        QCOMPARE(active.count(), 1);
        QCOMPARE(link.displayText(), u"张三"_s);
        QCOMPARE(link.maxLength(), 20);
        QSignalSpy changed(&link, &FieldLink::changed);
        QVERIFY(ds.next());
        QVERIFY(changed.count() >= 1);
        QCOMPARE(link.displayText(), u"李四"_s);

        QVERIFY(link.setText(u"李四"_s)); // unchanged: no edit starts
        QCOMPARE(ds.state(), DataSet::State::Browse);
        // With auto-edit off and the dataset browsing, a write fails, leaves an error text and
        // does not change the state.
        source.setAutoEdit(false);
        QVERIFY(!link.canModify());
        QVERIFY(!link.setText(u"李小四"_s));
        QVERIFY(!link.lastError().isEmpty());
        QCOMPARE(ds.state(), DataSet::State::Browse);
        source.setAutoEdit(true);
        QVERIFY(link.canModify());
        QVERIFY(link.setText(u"李小四"_s)); // auto-edit from browse
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QVERIFY(link.isEditing());

        // An editor still holding text is asked for it before the row is posted.
        QObject::connect(&link, &FieldLink::commitRequested, &link, [&link] { link.setText(u"最后的字"_s); });
        QVERIFY(ds.post());
        QCOMPARE(t.db()->scalar(u"select hm from bill where code = '00000002'"_s).toString(), u"最后的字"_s);

        // Disabling the source blanks the link although the dataset stays open.
        source.setEnabled(false);
        QVERIFY(!link.isActive());
        QCOMPARE(link.displayText(), QString());
        source.setEnabled(true);

        // The alias gives this query a field called hm, so the same link finds it after the switch
        // and takes over its value and length limit.
        DataSet other(u"select dm, xm as hm from mmk order by dm"_s);
        QVERIFY(other.open());
        source.setDataSet(&other);
        QCOMPARE(link.displayText(), u"张三"_s);
        QCOMPARE(link.maxLength(), 14);
    }

    void viewSurvivesChangesWhileControlsAreDisabled()
    {
        OPEN_FIXTURE(t);
        DataSet ds(u"select * from bill order by id"_s);
        ds.setBatchMode(true);
        QVERIFY(ds.open());
        DataSetModel model(&ds);
        QTableView view;
        view.setModel(&model);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The view follows the dataset's current record only through this connection; the last
        // check depends on it.
        connect(&model, &DataSetModel::currentRowChanged, &view,
                [&](int row) { view.setCurrentIndex(model.index(row, 0)); });
        // The model holds its old count of 5 while three deletes leave 2 records, and catches up
        // when controls are enabled.
        ds.disableControls();
        QVERIFY(ds.last());
        QVERIFY(ds.deleteRecord());
        QVERIFY(ds.deleteRecord());
        QVERIFY(ds.deleteRecord());
        view.viewport()->grab(); // paints with the old row count: must not read past the rows
        ds.enableControls();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(view.model()->rowCount(), 2);
        view.viewport()->grab();
        QVERIFY(ds.first());
        QCOMPARE(view.currentIndex().row(), 0);
    }
};

// The table view needs a full widget application, which this macro creates when Qt Widgets is in
// use.
QTEST_MAIN(TestDataSetModel)
#include "test_datasetmodel.moc"
