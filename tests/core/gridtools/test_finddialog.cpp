/*
 * Works the find and filter dialogs against the ten bills of the grid database. Fixture ties a
 * data set, its source and a grid together as a window would; prepare fills a dialog from that
 * grid, the tests set its boxes and press its buttons or call find, and the outcome is read from
 * the rows left and the current row. Where a miss or a refusal is expected, a MessageRecorder is
 * created first to take the message.
 */
#include "core/gridtools/filterdialog.h"
#include "core/gridtools/finddialog.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"

#include "platform/widgets/gridfixture.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

#define OPEN_GRID_DB(t) TAPBILL_OPEN_TEST_DB(t, u"grid"_s, gridfixture::install)

// A miss gives this same text whether the search ran over all data or only downwards.
const QString NotFound = u"数据没找到，请重新输入条件！"_s;

// A window's grid over the bills with the columns the dialogs offer.
struct Fixture
{
    // The order of these members matters: source is built from the address of ds, and grid is
    // handed source in open. Destruction runs backwards, so nothing outlives what it points to.
    DataSet ds{gridfixture::billSql()};
    DataSource source{&ds};
    DataGrid grid;

    // Kept apart from construction because the test database has to be open first. Returns false
    // when the query fails, and the grid is then left without source and columns.
    bool open()
    {
        if (!ds.open())
            return false;
        grid.setDataSource(&source);
        grid.setColumns({GridColumn(u"code"_s, u"用户编号"_s), GridColumn(u"hm"_s, u"户名"_s),
                         GridColumn(u"sysl"_s, u"水量"_s), GridColumn(u"cbrq"_s, u"抄表日期"_s),
                         GridColumn(u"bz"_s, u"备注"_s), GridColumn(u"id"_s, u"序号"_s),
                         GridColumn(u"jkrq"_s, u"交款|日期"_s)});
        // The dialogs leave out hidden columns, so the column numbers in these tests count the
        // visible ones: 0 code, 1 hm, 2 sysl, 3 cbrq, 4 bz, and jkrq is 5 instead of 6.
        grid.setColumnVisible(u"id"_s, false);
        return true;
    }

    // Lists the ids of the rows the filter lets through, in order, such as 1,3. It reads by row
    // number and leaves the current row where it is.
    QString ids() const
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.append(ds.valueAt(r, u"id"_s).toString());
        return out.join(u',');
    }
    int currentId() const { return ds.value(u"id"_s).toInt(); }
};

} // namespace

class TestFindDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { gridfixture::declare(); }
    void initTestCase_data() { test::addDialects(); }

    void offersTheVisibleColumns()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        TFindPublicForm d;
        d.prepare(&f.grid, u"x"_s, 2);
        QCOMPARE(d.windowTitle(), u"万能查找"_s);
        QCOMPARE(d.edtCaption->count(), 6);
        // The bar that splits a two-level grid title is shown as a dash.
        QCOMPARE(d.edtCaption->itemText(5), u"交款-日期"_s);
        // edtField runs parallel to edtCaption: the same index gives the field name behind the
        // caption, here sysl for index 2.
        QCOMPARE(d.edtField->itemText(2), u"sysl"_s);
        QCOMPARE(d.edtCaption->currentIndex(), 2);
        QCOMPARE(d.edtName->text(), u"x"_s);
        QCOMPARE(d.edtDirection->currentText(), u"全部数据"_s);
        QVERIFY(d.CHKfiter->isChecked());
        QVERIFY(!d.checkAll->isChecked());
        // isVisibleTo asks whether the box would show once the dialog does. Plain isVisible is
        // false for every child of a dialog not yet shown and would prove nothing.
        QVERIFY(!d.edtField->isVisibleTo(&d));
        // Without a remembered column, passed as -1, the first one is chosen.
        d.prepare(&f.grid, QString(), -1);
        QCOMPARE(d.edtCaption->currentIndex(), 0);
    }

    // 过滤查询 on a data set in filtered mode shows only the matching rows; 清除 brings all back.
    void narrowingAndClearing()
    {
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.ds.setFiltered(true));
        // Starting at row 6 shows that the search goes back to the top and lands on the first
        // match.
        QVERIFY(f.ds.setRecNo(6));
        TFindPublicForm d;
        d.prepare(&f.grid, u"张"_s, 1);
        d.show();
        d.bbFind->click();
        QVERIFY(!d.isVisible()); // found: the dialog closes
        QCOMPARE(f.ids(), u"1,3"_s);
        QCOMPARE(f.currentId(), 1);
        QCOMPARE(f.grid.currentRow(), 0);
        d.show();
        d.bbClear->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(f.ds.recordCount(), 10);
        QVERIFY(messages.requests().isEmpty());
    }

    void withoutNarrowingAnOldFilterIsCleared()
    {
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.ds.setFilter(u"yslb = '02'"_s));
        QVERIFY(f.ds.setFiltered(true));
        QCOMPARE(f.ds.recordCount(), 3);
        TFindPublicForm d;
        d.prepare(&f.grid, u"周十"_s, 1);
        d.CHKfiter->setChecked(false);
        // The argument is the direction: 0 searches all data from the top, 1 starts below the
        // current row. With the narrowing box unticked the old filter is dropped first, so the hit
        // is looked for among all ten bills.
        QVERIFY(d.find(0));
        QCOMPARE(f.ds.recordCount(), 10);
        QCOMPARE(f.currentId(), 8);
        // Also when nothing is found.
        QVERIFY(f.ds.setFilter(u"yslb = '02'"_s));
        d.edtName->setText(u"无此人"_s);
        QVERIFY(!d.find(0));
        QCOMPARE(f.ds.recordCount(), 10);
        QCOMPARE(messages.last(), NotFound);
    }

    void matching_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("hits"); // ids found by find, then 下一个 until a miss
        // Bill 1 has the code 00001023 and bill 2 the code 00010230; both contain 1023.
        QTest::newRow("partial 1023 finds both codes") << 0 << u"1023"_s << false << u"1,2"_s;
        QTest::newRow("whole value matches only itself") << 0 << u"00001023"_s << true << u"1"_s;
        QTest::newRow("whole value is not a part") << 0 << u"1023"_s << true << u""_s;
        QTest::newRow("case-sensitive") << 4 << u"abc"_s << false << u"6"_s;
        QTest::newRow("case-sensitive other way") << 4 << u"aBc"_s << false << u"5"_s;
        QTest::newRow("quote") << 4 << u"O'B"_s << false << u"3"_s;
        QTest::newRow("asterisk stands for itself") << 4 << u"50*"_s << false << u"2"_s;
        QTest::newRow("percent stands for itself") << 4 << u"5%"_s << false << u"4"_s;
        QTest::newRow("numbers: no wildcards") << 2 << u"10"_s << false << u"1"_s;
        QTest::newRow("number text that is no number") << 2 << u"1x"_s << false << u""_s;
        // A date matches on its written form, so a year and month are enough to find the days in
        // it.
        QTest::newRow("partial date") << 3 << u"2024-03"_s << false << u"5,6"_s;
        QTest::newRow("date and time") << 5 << u"2024-03-05"_s << false << u"4,5"_s;
    }

    void matching()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QString, hits);
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.ds.setFiltered(true));
        // Row 7 is the mark for the misses: with nothing found the current row must be bill 7
        // again at the end.
        QVERIFY(f.ds.setRecNo(7));
        TFindPublicForm d;
        d.prepare(&f.grid, text, column);
        d.checkAll->setChecked(whole);
        QStringList found;
        // The first call finds the topmost match and each later call must move below the last hit,
        // so the loop ends with a miss. The not-found message is therefore expected even when
        // there were hits.
        bool ok = d.find(0);
        while (ok) {
            found.append(QString::number(f.currentId()));
            ok = d.find(1);
        }
        QCOMPARE(found.join(u','), hits);
        QCOMPARE(messages.last(), NotFound);
        if (hits.isEmpty())
            QCOMPARE(f.currentId(), 7); // a miss returns to the starting row
    }

    void nextStartsBelowAndKeepsTheDialogOpen()
    {
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.ds.setRecNo(1)); // on 张三 itself
        TFindPublicForm d;
        d.prepare(&f.grid, u"张"_s, 1);
        d.show();
        // The current row matches too, but the search starts one row below it and so reaches bill
        // 3, not bill 1. Unlike bbFind, this button leaves the dialog open on a hit.
        d.bbFindDown->click();
        QVERIFY(d.isVisible());
        QCOMPARE(f.currentId(), 3);
        d.bbFindDown->click();
        QVERIFY(d.isVisible());
        QCOMPARE(messages.last(), NotFound);
        QCOMPARE(f.currentId(), 3); // back where the search started
        // On the last row there is nothing below.
        QVERIFY(f.ds.last());
        // This text matches the last row, where the cursor already stands. Searching downwards
        // must miss it, while the search from the top further on finds it.
        d.edtName->setText(u"郑"_s);
        messages.clear();
        QVERIFY(!d.find(1));
        QCOMPARE(messages.last(), NotFound);
        QCOMPARE(f.currentId(), 10);
        // 全部数据 from the direction box searches from the top again.
        d.edtDirection->setCurrentIndex(0);
        d.bbFind->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(f.currentId(), 10);
    }

    void theWindowKeepsTextAndColumn()
    {
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        QString text;
        int column = 0;
        // The answer has to be set up before FindInGrid is called, since that call does not return
        // until the dialog is closed.
        test::ModalAnswer<TFindPublicForm> find([](TFindPublicForm *d) {
            d->edtName->setText(u"李"_s);
            d->edtCaption->setCurrentIndex(1);
            d->bbFind->click();
        });
        // text and column belong to the caller, who keeps them between searches; the call writes
        // back what the operator entered, and the second call offers it again.
        FindInGrid(&f.grid, text, column);
        QVERIFY(find.came());
        QCOMPARE(text, u"李"_s);
        QCOMPARE(column, 1);
        QCOMPARE(f.currentId(), 2);
        bool seen = false;
        // A failed comparison in here leaves only the lambda, so seen is set after both and
        // checked outside.
        test::ModalAnswer<TFindPublicForm> again([&seen](TFindPublicForm *d) {
            QCOMPARE(d->edtName->text(), u"李"_s);
            QCOMPARE(d->edtCaption->currentIndex(), 1);
            seen = true;
            d->bbNo->click();
        });
        FindInGrid(&f.grid, text, column);
        QVERIFY(seen);
    }

    // --- the filter dialog

    void filterDialogLayout()
    {
        OPEN_GRID_DB(t);
        // The date pickers start on today's date, so the clock is fixed to make that 2024-03-10.
        test::FixedClock clock(QDate(2024, 3, 10));
        Fixture f;
        QVERIFY(f.open());
        TFilterPublicForm d;
        d.prepare(&f.grid);
        QCOMPARE(d.windowTitle(), u"万能过滤"_s);
        QCOMPARE(d.edtRow1->count(), 6);
        QCOMPARE(d.edtRow1->currentText(), u"用户编号"_s);
        QCOMPARE(d.edtComp1->currentText(), u"等于"_s);
        // The operators lie in lists parallel to the captions: index 0 is shown as 等于 and stands
        // for like. The spaces around them let the parts be joined into an expression directly.
        QCOMPARE(d.edtCompValue->itemText(0), u" like "_s);
        QCOMPARE(d.edtAndValue->itemText(1), u" or "_s);
        QCOMPARE(d.edtAnd2->currentText(), u"并且"_s);
        // A date column swaps the value box for a date picker, in every row.
        for (int row : {0, 1, 4}) {
            // Column 3 is the date cbrq and column 2 the number sysl, so each row is switched to
            // the picker and back again.
            d.rowColumn(row)->setCurrentIndex(3);
            QVERIFY(!d.rowValue(row)->isVisibleTo(&d));
            QVERIFY(d.rowDate(row)->isVisibleTo(&d));
            QCOMPARE(d.rowDate(row)->date(), QDate(2024, 3, 10));
            d.rowColumn(row)->setCurrentIndex(2);
            QVERIFY(d.rowValue(row)->isVisibleTo(&d));
            QVERIFY(!d.rowDate(row)->isVisibleTo(&d));
        }
        // A text column sets the comparison back to 等于.
        d.edtComp1->setCurrentIndex(2);
        d.edtRow1->setCurrentIndex(1);
        QCOMPARE(d.edtComp1->currentIndex(), 0);
    }

    void pickingADate()
    {
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        TFilterPublicForm d;
        d.prepare(&f.grid);
        d.edtRow1->setCurrentIndex(3);
        QVERIFY(d.edtValue1->text().isEmpty()); // nothing picked yet
        // The picked date goes as text into the hidden value box. Merely showing today's date does
        // not fill it, so an untouched picker adds no condition.
        d.edtDate1->setDate(QDate(2024, 4, 1));
        QCOMPARE(d.edtValue1->text(), u"2024-04-01"_s);
        d.edtComp1->setCurrentIndex(2); // 大于等于
        d.show();
        d.bbYes->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(f.ids(), u"7,8,9,10"_s);
        // The test did not switch filtered mode on; bbYes did that along with setting the filter.
        QVERIFY(f.ds.isFiltered());
        QVERIFY(messages.requests().isEmpty());
    }

    void firstFilledRowTakesNoConnective()
    {
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        TFilterPublicForm d;
        d.prepare(&f.grid);
        // Row 1 stays empty, so row 2 is the first with a value. A connective in front of it would
        // have nothing on its left to join.
        d.edtRow2->setCurrentIndex(1);
        d.edtValue2->setText(u"张"_s);
        d.edtAnd2->setCurrentIndex(0);
        d.edtRow3->setCurrentIndex(4);
        d.edtComp3->setCurrentIndex(1); // 不等于 on text: does not contain
        d.edtValue3->setText(u"代缴"_s);
        QString e, error;
        // expression only builds the text; the data set is unchanged until bbYes is pressed.
        QVERIFY(d.expression(&e, &error));
        QVERIFY2(!e.trimmed().startsWith(u"and"_s, Qt::CaseInsensitive), qPrintable(e));
        d.show();
        d.bbYes->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(f.ids(), u"1,3"_s);
        QVERIFY(messages.requests().isEmpty());
    }

    void refusedFilterIsReportedAndChangesNothing()
    {
        OPEN_GRID_DB(t);
        test::MessageRecorder messages;
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.ds.setFilter(u"yslb = '01'"_s));
        QVERIFY(f.ds.setFiltered(true));
        TFilterPublicForm d;
        d.prepare(&f.grid);
        d.edtRow1->setCurrentIndex(2);
        // sysl is a number field and this text is no number, so no filter can be made from it.
        d.edtValue1->setText(u"十吨"_s);
        d.show();
        d.bbYes->click();
        QVERIFY(d.isVisible()); // stays open for a correction
        QCOMPARE(messages.requests().size(), 1);
        // The earlier filter is still in force with its five rows; a refusal neither replaces nor
        // clears it.
        QCOMPARE(f.ds.filter(), u"yslb = '01'"_s);
        QCOMPARE(f.ds.recordCount(), 5);

        d.edtValue1->setText(u"10"_s);
        // Strictly greater, so bill 1 with exactly 10 is left out of the result.
        d.edtComp1->setCurrentIndex(4); // 大于
        d.bbYes->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(f.ids(), u"3,5,7,8,10"_s); // the new filter replaces the old one
    }

    void clearingKeepsTheDialogOpen()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.ds.setFilter(u"yslb = '01'"_s));
        QVERIFY(f.ds.setFiltered(true));
        TFilterPublicForm d;
        d.prepare(&f.grid);
        // Values in the first and in a later row show that clearing reaches beyond row 1.
        d.edtValue1->setText(u"1"_s);
        d.edtValue4->setText(u"2"_s);
        d.show();
        d.bbClear->click();
        QVERIFY(d.isVisible());
        QVERIFY(d.edtValue1->text().isEmpty());
        QVERIFY(d.edtValue4->text().isEmpty());
        QVERIFY(d.bbYes->isEnabled());
        // Clearing empties the filter of the data set as well as the boxes, so all ten bills are
        // back while the dialog is still open.
        QCOMPARE(f.ds.filter(), QString());
        QCOMPARE(f.ds.recordCount(), 10);
    }

    void filterGridShowsTheDialog()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        test::ModalAnswer<TFilterPublicForm> filter([](TFilterPublicForm *d) {
            d->edtRow1->setCurrentIndex(1);
            d->edtValue1->setText(u"'"_s); // a lone quote is a name's letter, not a syntax error
            d->bbYes->click();
        });
        FilterGrid(&f.grid);
        QVERIFY(filter.came());
        // Bill 3 is the only one with a quote in its name, so the quote was searched for as a
        // plain letter.
        QCOMPARE(f.ids(), u"3"_s);
    }
};

QTEST_MAIN(TestFindDialog)
#include "test_finddialog.moc"
