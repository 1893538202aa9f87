/*
 * Drives a DataGrid as an operator would, with mouse clicks, keys and painting, and checks that
 * the grid and its DataSet stay in step. Each test opens a database filled by
 * gridfixture::install, then a Fixture that links data set, data source and grid. Control runs
 * both ways: record moves, filters and edits in the data set must show in the grid, and clicks,
 * title sorting and editors must reach the data set. Record numbers count from 1 and grid rows
 * from 0, so row 4 is record 5.
 */
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"

#include "gridfixture.h"
#include "support/testdatabase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

// Lets QVariant carry the enum. The macro specialises a Qt template, so it has to stand outside
// any namespace and use the full name.
Q_DECLARE_METATYPE(tapbill::GridSelection::Kind)

namespace {

// Passes gridfixture::install as the function that fills the database. The tests use t to query
// the tables directly, past the data set. It comes before the Fixture in each test, so the grid
// and data set are destroyed before it.
#define OPEN_GRID_DB(t) TAPBILL_OPEN_TEST_DB(t, u"grid"_s, gridfixture::install)

// A grid over the fixture's bills, shown offscreen.
struct Fixture
{
    // The order of these members matters: source takes the address of ds, and grid, declared last,
    // is destroyed first, while the source it was given still exists.
    DataSet ds{gridfixture::billSql()};
    DataSource source{&ds};
    DataGrid grid;

    // An empty list makes the grid build its columns from the data set. A false result means
    // either that the query failed, with the reason in ds.lastError(), or that the window did not
    // appear in time. Waiting for the window matters because clicks and pictures depend on a
    // finished layout.
    bool open(const QList<GridColumn> &columns = {})
    {
        if (!ds.open())
            return false;
        grid.setDataSource(&source);
        grid.setColumns(columns);
        grid.resize(900, 400);
        grid.show();
        return QTest::qWaitForWindowExposed(&grid);
    }

    QModelIndex index(int row, int gridColumn) const
    {
        // Goes through the field name, so tests can use the position in the column list whatever
        // column the model gives that field.
        return grid.dataModel()->index(row, grid.dataModel()->columnOf(grid.column(gridColumn).fieldName));
    }

    // A point inside a cell, clear of its text (texts are short and sit at the left).
    QPoint cellPoint(int row, int gridColumn) const
    {
        // Four pixels in from the right edge. Colour checks would otherwise risk hitting a letter
        // instead of the background.
        const QRect r = grid.visualRect(index(row, gridColumn));
        return QPoint(r.right() - 4, r.center().y());
    }

    QColor colourAt(const QImage &image, int row, int gridColumn) const
    {
        // The picture shows the whole grid, header included, while cell positions are relative to
        // the viewport, so the point has to be shifted before reading it.
        return image.pixelColor(grid.viewport()->mapTo(&grid, cellPoint(row, gridColumn)));
    }

    void click(int row, int gridColumn, Qt::KeyboardModifiers modifiers = {})
    {
        // Mouse events go to the viewport, since that is the widget of a scroll area that receives
        // them.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cellPoint(row, gridColumn));
    }
};

QList<GridColumn> basicColumns()
{
    // Tests refer to these by position: 0 code, 1 hm, 2 sysl, 3 sfje, 4 cbrq. The widths add up to
    // 500, which fits the 900 pixels that open() sets, so no cell needs scrolling into view.
    return {GridColumn(u"code"_s, u"用户编号"_s, 90), GridColumn(u"hm"_s, u"户名"_s, 160),
            GridColumn(u"sysl"_s, u"水量"_s, 70), GridColumn(u"sfje"_s, u"水费"_s, 80),
            GridColumn(u"cbrq"_s, u"抄表日期"_s, 100)};
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { gridfixture::declare(); }
    // Rows added in initTestCase_data are global to the class: QTest runs each test function once
    // per row, so the whole set repeats for each dialect.
    void initTestCase_data() { test::addDialects(); }

    // Odd record numbers are white, even ones the info background; the current row keeps the
    // highlight whatever its number.
    void zebraRowsReadBackFromThePicture()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY2(f.open(basicColumns()), qPrintable(f.ds.lastError()));
        QVERIFY(f.ds.setRecNo(2));
        const QImage image = f.grid.grab().toImage();
        const QColor white(Qt::white), info(0xFF, 0xFF, 0xE1);
        // Rows 0 and 2 are records 1 and 3, rows 3 and 5 are records 4 and 6. Row 1 is left out
        // here because it is the current one.
        QCOMPARE(f.colourAt(image, 0, 1), white);
        QCOMPARE(f.colourAt(image, 2, 1), white);
        QCOMPARE(f.colourAt(image, 3, 1), info);
        QCOMPARE(f.colourAt(image, 5, 1), info);
        // Record 2 is even and would have the info background, so a colour that is neither of the
        // two shows that the highlight wins. The exact colour depends on the style and is not
        // compared.
        const QColor selected = f.colourAt(image, 1, 1);
        QVERIFY2(selected != white && selected != info, qPrintable(selected.name()));

        // The window may choose other colours (the base window sets them when shown).
        f.grid.setRowColors(Qt::white, QColor(Qt::cyan));
        const QImage again = f.grid.grab().toImage();
        QCOMPARE(f.colourAt(again, 3, 1), QColor(Qt::cyan));
        f.grid.setZebra(false);
        QCOMPARE(f.colourAt(f.grid.grab().toImage(), 3, 1), white);
    }

    void titlesWithLevels()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open(basicColumns()));
        // One level is measured rather than written as a number of pixels, because the height
        // depends on font and style.
        const int oneLevel = f.grid.horizontalHeader()->height();
        f.grid.setColumns({GridColumn(u"code"_s), GridColumn(u"cyear"_s, u"所属月份|年"_s),
                           GridColumn(u"cmonth"_s, u"所属月份|月"_s), GridColumn(u"sysl"_s, u"抄表情况|计费水量"_s)});
        // The column with the most levels sets the height for the whole header, even though code
        // has a single one. QTRY leaves time for a layout that happens after the call.
        QTRY_COMPARE(f.grid.horizontalHeader()->height(), 2 * oneLevel);
        // Without a title of its own a column shows the field's label, "|" and all.
        f.ds.field(u"code"_s)->setDisplayLabel(u"用户|编号"_s);
        QCOMPARE(f.grid.columnTitle(0), u"用户|编号"_s);
        f.grid.setColumns({GridColumn(u"code"_s, u"一|二|三"_s)});
        QTRY_COMPARE(f.grid.horizontalHeader()->height(), 3 * oneLevel);
    }

    void footerSumsCountsAndTexts()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QList<GridColumn> cols = basicColumns();
        cols[0].footer = GridFooter::label(u"合计"_s);
        cols[1].footer = GridFooter::count();
        cols[2].footer = GridFooter::sum();
        // An empty field name means the column's own field; the second argument is the format of
        // the total.
        cols[3].footer = GridFooter::sum({}, u"0.00"_s);
        cols[4].footer = GridFooter::sum(u"wwf"_s); // a column may show the sum of another field
        QVERIFY(f.open(cols));
        f.grid.setFooterVisible(true);
        QCOMPARE(f.grid.footerText(0), u"合计"_s);
        QCOMPARE(f.grid.footerText(1), u"10"_s);
        QCOMPARE(f.grid.footerText(2), u"198"_s);
        QCOMPARE(f.grid.footerText(3), u"248.45"_s);
        QCOMPARE(f.grid.footerText(4), u"7.65"_s);

        // The footer follows the visible rows and edits.
        QVERIFY(f.ds.setFilter(u"yslb = '01'"_s));
        QVERIFY(f.ds.setFiltered(true));
        // Five bills have yslb 01, and 10 + 100 + 3 + 12 + 20 = 145.
        QCOMPARE(f.grid.footerText(1), u"5"_s);
        QCOMPARE(f.grid.footerText(2), u"145"_s);
        QVERIFY(f.ds.edit());
        // The current record is the first bill, with sysl 10, so the sum becomes 145 - 10 + 15 =
        // 150 before anything is posted. Cancelling has to bring 145 back.
        QVERIFY(f.ds.setValue(u"sysl"_s, 15));
        QCOMPARE(f.grid.footerText(2), u"150"_s);
        QVERIFY(f.ds.cancel());
        QCOMPARE(f.grid.footerText(2), u"145"_s);

        // A sum beyond what an amount holds says so; it is worked out while the grid paints.
        QVERIFY(f.ds.edit());
        // The largest amount plus the other visible bills is more than Money can hold. The footer
        // must show the message instead of a wrapped number, and grab() makes the painting code go
        // through the same case.
        QVERIFY(f.ds.setValue(u"sfje"_s, QVariant::fromValue(Money::max())));
        QCOMPARE(f.grid.footerText(3), u"超出范围"_s);
        f.grid.grab();
        QVERIFY(f.ds.cancel());
        QVERIFY(f.grid.footerText(3) != u"超出范围"_s);
    }

    void footerLeavesTheLastRowInSight()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QList<GridColumn> cols = basicColumns();
        cols[2].footer = GridFooter::sum();
        QVERIFY(f.open(cols));
        f.grid.resize(500, 150); // fewer rows than the data set holds
        f.grid.setFooterVisible(true);
        // Lets pending layout work finish, so that the positions read below are final.
        QApplication::processEvents();
        QWidget *footer = nullptr;
        for (QWidget *w : f.grid.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The footer is found by its place, not by name. QRect::bottom() is the last row of
            // pixels inside the rectangle, so a widget directly below starts at bottom() + 1.
            if (w->isVisible() && w->geometry().top() == f.grid.viewport()->geometry().bottom() + 1)
                footer = w;
        }
        QVERIFY2(footer, "the footer lies right under the rows");
        QVERIFY(footer->height() > 0);
        f.grid.scrollToBottom();
        // Row 9 is the tenth and last bill. The viewport must hold the whole of it, so a footer
        // laid over the rows instead of taking space from them would fail here.
        const QRect last = f.grid.visualRect(f.index(9, 0));
        QVERIFY(f.grid.viewport()->rect().contains(last));
    }

    void currentRowFollowsBothWays()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open(basicColumns()));
        QCOMPARE(f.grid.currentRow(), 0);
        // Record 5 is row 4. In the other direction the click on row 6 gives record 7, and the
        // Down key goes on to 8.
        QVERIFY(f.ds.setRecNo(5));
        QCOMPARE(f.grid.currentIndex().row(), 4);
        f.click(6, 1);
        QCOMPARE(f.ds.recNo(), 7);
        QTest::keyClick(f.grid.viewport(), Qt::Key_Down);
        QCOMPARE(f.ds.recNo(), 8);
        QVERIFY(f.ds.first());
        QCOMPARE(f.grid.currentIndex().row(), 0);
    }

    void titleClickSortsThroughTheDataSet()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open(basicColumns()));
        QSignalSpy titles(&f.grid, &DataGrid::titleClicked);
        QHeaderView *h = f.grid.horizontalHeader();
        // Ten pixels into the section keeps the click away from its edge, where a press would
        // start a resize instead of a sort.
        const QPoint onSysl(h->sectionViewportPosition(2) + 10, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onSysl);
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.first().first().toInt(), 2);
        QCOMPARE(f.ds.sort(), u"sysl"_s);
        QCOMPARE(f.grid.cellText(0, 2), u"0"_s); // numbers, not texts: 0, 3, 8, 9, 10 ...
        // Sorted as text, "10" would come second, ahead of "3".
        QCOMPARE(f.grid.cellText(1, 2), u"3"_s);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onSysl);
        QCOMPARE(f.ds.sort(), u"sysl desc"_s);
        QCOMPARE(f.grid.cellText(0, 2), u"100"_s);

        f.grid.setSortOnTitleClick(false);
        // A click on another title leaves the sort as it was but still emits titleClicked, which
        // makes three signals in all.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 10, h->height() / 2));
        QCOMPARE(f.ds.sort(), u"sysl desc"_s);
        QCOMPARE(titles.count(), 3);
    }

    void selectionKinds()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open(basicColumns()));
        // The current row alone is no selection: an export then takes every row.
        f.click(2, 1);
        QCOMPARE(f.grid.selection().kind, GridSelection::Kind::None);
        // The first Ctrl+click keeps the current row 2 as part of the selection, so two such
        // clicks give three rows.
        f.click(4, 1, Qt::ControlModifier);
        f.click(6, 1, Qt::ControlModifier);
        GridSelection s = f.grid.selection();
        QCOMPARE(s.kind, GridSelection::Kind::Rows);
        QCOMPARE(s.rows, (QList<int>{2, 4, 6}));
        f.click(7, 1, Qt::ShiftModifier);
        s = f.grid.selection();
        QCOMPARE(s.kind, GridSelection::Kind::Rows);
        QVERIFY(s.rows.contains(7));
        // A plain click drops the marks again and leaves just a current row.
        f.click(1, 1);
        QCOMPARE(f.grid.selection().kind, GridSelection::Kind::None);
        f.grid.selectAll();
        QCOMPARE(f.grid.selection().kind, GridSelection::Kind::All);
        f.grid.clearMarks();
        QCOMPARE(f.grid.selection().kind, GridSelection::Kind::None);

        // Rectangles and columns need single cells to be selectable, so whole-row selection is
        // switched off first.
        f.grid.setRowSelect(false);
        // The arguments are top row, left column, bottom row and right column, both ends included:
        // rows 1 to 3 and columns 1 to 2. Each select call below replaces the selection before it.
        f.grid.selectRect(1, 1, 3, 2);
        s = f.grid.selection();
        QCOMPARE(s.kind, GridSelection::Kind::Rect);
        QCOMPARE(s.rows, (QList<int>{1, 2, 3}));
        QCOMPARE(s.columns, (QList<int>{1, 2}));
        f.grid.selectColumns({3});
        s = f.grid.selection();
        QCOMPARE(s.kind, GridSelection::Kind::Columns);
        QCOMPARE(s.columns, (QList<int>{3}));
        f.grid.selectRows({0, 9});
        s = f.grid.selection();
        QCOMPARE(s.kind, GridSelection::Kind::Rows);
        QCOMPARE(s.rows, (QList<int>{0, 9}));
    }

    void editingInPlaceAndEnterToTheNextCell()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open(basicColumns()));
        // A read-only grid starts no edit whatever is typed.
        f.grid.setCurrentIndex(f.index(0, 1));
        QTest::keyClicks(f.grid.viewport(), u"x"_s);
        QCOMPARE(f.ds.state(), DataSet::State::Browse);

        // In-place editing needs both the read-only state and the whole-row selection switched
        // off; the third switch makes Enter move on.
        f.grid.setReadOnly(false);
        f.grid.setRowSelect(false);
        f.grid.setEnterMovesToNextCell(true);
        f.grid.setCurrentIndex(f.index(0, 1));
        QTest::keyClick(f.grid.viewport(), Qt::Key_F2);
        // An open editor is a child of the viewport, which is how the tests tell whether a cell is
        // being edited.
        auto *editor = f.grid.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 20); // the field's declared width
        editor->setText(u"新户名"_s); // typed Chinese arrives through the input method as a whole
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(f.ds.state(), DataSet::State::Edit); // the editor commits after the key
        // The new name is in the edited record but not yet in the table. It is written when the
        // current row changes, further down.
        QCOMPARE(f.ds.value(u"hm"_s).toString(), u"新户名"_s);
        QCOMPARE(f.grid.currentColumn(), 2); // Enter went on to the next cell

        // Enter outside an editor moves too, and from the last column to the next row.
        f.grid.setCurrentIndex(f.index(0, 4));
        QTest::keyClick(f.grid.viewport(), Qt::Key_Return);
        QCOMPARE(f.grid.currentIndex().row(), 1);
        QCOMPARE(f.grid.currentColumn(), 0);
        // Leaving the row posted it.
        QCOMPARE(f.ds.state(), DataSet::State::Browse);
        // Read straight from the table, because the data set would show the new name even if the
        // post had not reached the database.
        QCOMPARE(t->scalar(u"select hm from gridbill where code = '00001023'"_s).toString(), u"新户名"_s);
    }

    void checkBoxColumn()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        GridColumn flag(u"jtbz"_s, u"阶梯"_s, 60);
        flag.checkBox = true;
        QVERIFY(f.open({GridColumn(u"code"_s, {}, 90), flag}));
        // The click goes to the centre, where the box is, and not to cellPoint near the right
        // edge.
        const QRect cell = f.grid.visualRect(f.index(0, 1));
        QVERIFY(f.ds.value(u"jtbz"_s).toBool());
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(f.ds.value(u"jtbz"_s).toBool()); // read-only grid: no change
        f.grid.setReadOnly(false);
        f.grid.setRowSelect(false);
        // One click is enough to toggle; no editor is opened first. The change stays pending in
        // the data set until post() writes it.
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!f.ds.value(u"jtbz"_s).toBool());
        QVERIFY(f.ds.post());
        QCOMPARE(t->scalar(u"select jtbz from gridbill where code = '00001023'"_s).toInt(), 0);
    }

    // Columns written one to a line: in a grid the operator types into, a plain column opens its editor,
    // a read-only one never does, a tick column toggles with a click; an amount keeps its format in its
    // rows and in its sum.
    void columnsWrittenOneToALine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("edits");
        QTest::newRow("plain") << u"add"_s << true;
        QTest::newRow("read-only") << u"readOnly"_s << false;
    }
    void columnsWrittenOneToALine()
    {
        QFETCH(QString, kind);
        QFETCH(bool, edits);
        OPEN_GRID_DB(t);
        Fixture f;
        GridColumns cols;
        cols.add(u"code"_s, u"用户编号"_s, 90);
        // Column 1 is the same field with the same title and width in both cases, so the read-only
        // flag is the one difference under test.
        if (kind == u"readOnly"_s)
            cols.readOnly(u"hm"_s, u"户名"_s, 160);
        else
            cols.add(u"hm"_s, u"户名"_s, 160);
        cols.tick(u"jtbz"_s, u"阶梯"_s, 40);
        cols.money(u"sfje"_s, u"水费"_s, 80, u"0.000"_s);
        QVERIFY(f.open(cols));
        f.grid.setFooterVisible(true);
        f.grid.setReadOnly(false);
        f.grid.setRowSelect(false);

        f.grid.setCurrentIndex(f.index(0, 1));
        QTest::keyClick(f.grid.viewport(), Qt::Key_F2);
        // F2 must open an editor for the plain column and none for the read-only one. Typing is
        // tried as well below, since it is a second way to start an edit.
        QCOMPARE(f.grid.viewport()->findChild<QLineEdit *>() != nullptr, edits);
        if (!edits) {
            QTest::keyClicks(f.grid.viewport(), u"x"_s);
            QCOMPARE(f.ds.state(), DataSet::State::Browse);
        }

        QCOMPARE(f.grid.column(2).alignment, Qt::Alignment(Qt::AlignCenter));
        QVERIFY(f.ds.value(u"jtbz"_s).toBool());
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.visualRect(f.index(0, 2)).center());
        QVERIFY(!f.ds.value(u"jtbz"_s).toBool());
        // Drops the toggled flag, so the totals and texts checked next come from the stored rows.
        QVERIFY(f.ds.cancel());

        // The column's own format applies to the sum as well: 248.45 with three decimals is
        // 248.450.
        QCOMPARE(f.grid.footerText(3), u"248.450"_s);
        QVERIFY2(QRegularExpression(u"^[0-9]+\\.[0-9]{3}$"_s).match(f.grid.cellText(0, 3)).hasMatch(),
                 qPrintable(f.grid.cellText(0, 3)));
    }

    // A column whose field the data set lacks shows nothing and shifts no other column.
    void columnOfAMissingField()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open({GridColumn(u"code"_s), GridColumn(u"nosuch"_s, u"无"_s), GridColumn(u"hm"_s)}));
        QCOMPARE(f.grid.cellText(0, 2), u"张三"_s);
        QCOMPARE(f.grid.cellText(0, 1), QString());
        // The numbers are positions in the list given to the grid. The column without a field
        // keeps its number 1, so hm is still column 2.
        QCOMPARE(f.grid.visibleColumns(), (QList<int>{0, 2}));
        f.grid.setColumnVisible(u"code"_s, false);
        QCOMPARE(f.grid.visibleColumns(), (QList<int>{2}));
        // The view counts by model column, so the field is looked up in the model before asking
        // whether it is hidden.
        QVERIFY(f.grid.isColumnHidden(f.grid.dataModel()->columnOf(u"code"_s)));
    }

    void columnFormatsAndAutomaticColumns()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open());
        // Without a list the grid shows the data set's visible fields.
        QCOMPARE(f.grid.columnCount(), f.ds.fieldCount());
        f.ds.field(u"id"_s)->setVisible(false);
        // Hiding a field in the data set must remove its column although setColumns was not
        // called. QTRY allows the grid to rebuild a little later.
        QTRY_COMPARE(f.grid.columnCount(), f.ds.fieldCount() - 1);
        QVERIFY(f.grid.columnIndex(u"id"_s) < 0);

        QList<GridColumn> cols = basicColumns();
        cols[3].displayFormat = u"#,##0.00"_s;
        cols[4].displayFormat = u"yyyy年m月d日"_s;
        f.grid.setColumns(cols);
        // The third bill has an amount of 130.00 and the date 2024-02-15. The date format uses
        // single letters, so the month shows as 2 and not 02.
        QVERIFY(f.ds.setRecNo(3));
        QCOMPARE(f.grid.cellText(2, 3), u"130.00"_s);
        QCOMPARE(f.grid.cellText(2, 4), u"2024年2月15日"_s);
        // The format affects the shown text alone; the cell value is still a Money.
        QCOMPARE(f.grid.cellValue(2, 3).value<Money>(), Money::fromYuan(130));
    }

    void frozenColumnsStayInPlace()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QList<GridColumn> cols = basicColumns();
        // Six more columns of 160 bring the total to 500 + 960 = 1460 pixels, so a 500 pixel wide
        // grid has something to scroll.
        for (const char *extra : {"cyear", "cmonth", "wwf", "jkrq", "bz", "yslb"})
            cols.append(GridColumn(QString::fromLatin1(extra), {}, 160));
        QVERIFY(f.open(cols));
        f.grid.resize(500, 300);
        f.grid.setFrozenColumns(2);
        QApplication::processEvents();
        auto *frozen = f.grid.findChild<QTableView *>(u"frozenColumns"_s);
        QVERIFY(frozen);
        QVERIFY(frozen->isVisible());
        // The widths of code and hm, plus one pixel.
        QCOMPARE(frozen->width(), 90 + 160 + 1);
        const int x = frozen->x();
        f.grid.horizontalScrollBar()->setValue(f.grid.horizontalScrollBar()->maximum());
        QApplication::processEvents();
        QCOMPARE(frozen->x(), x);
        QVERIFY(!frozen->isColumnHidden(f.grid.dataModel()->columnOf(u"hm"_s)));
        // The frozen part is a second view in which the columns that are not frozen are hidden.
        QVERIFY(frozen->isColumnHidden(f.grid.dataModel()->columnOf(u"sysl"_s)));
        // A click in the frozen part moves the data set as well.
        const QRect r = frozen->visualRect(frozen->model()->index(3, 1));
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(f.ds.recNo(), 4);
        f.grid.setFrozenColumns(0);
        // Checked without running the event loop, so the view has to be gone as soon as the count
        // is set to 0.
        QVERIFY(!f.grid.findChild<QTableView *>(u"frozenColumns"_s));
    }

    void frozenColumnsOfAListOpenedLater()
    {
        // A window lays out its grid before its first search: the frozen part keeps the widths it was
        // given once the rows come.
        OPEN_GRID_DB(t);
        Fixture f;
        // Set up by hand instead of with open(), which opens the data set first. Here columns,
        // widths and the frozen count come before any rows exist.
        f.grid.setDataSource(&f.source);
        f.grid.setColumns(basicColumns());
        f.grid.setFrozenColumns(2);
        f.grid.resize(500, 300);
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        QVERIFY(f.ds.open());
        QApplication::processEvents();
        auto *frozen = f.grid.findChild<QTableView *>(u"frozenColumns"_s);
        QVERIFY(frozen);
        for (const QString &field : {u"code"_s, u"hm"_s}) {
            const int mc = f.grid.dataModel()->columnOf(field);
            // Both views are compared by model column, so a width reset in either one when the
            // data set opens would show.
            QCOMPARE(frozen->columnWidth(mc), f.grid.columnWidth(mc));
        }
        QCOMPARE(frozen->width(), 90 + 160 + 1);
    }

    void doubleClickAndContextMenu()
    {
        OPEN_GRID_DB(t);
        Fixture f;
        QVERIFY(f.open(basicColumns()));
        QSignalSpy dbl(&f.grid, &DataGrid::dblClick);
        QSignalSpy cell(&f.grid, &DataGrid::cellDoubleClicked);
        QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, f.cellPoint(3, 1));
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(cell.first().at(0).toInt(), 3);
        QCOMPARE(cell.first().at(1).toInt(), 1);
        // Below the last row there is nothing to choose.
        f.grid.resize(900, 600);
        QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, QPoint(20, f.grid.viewport()->height() - 5));
        QCOMPARE(dbl.count(), 1);

        QMenu menu;
        menu.addAction(u"新增(&N)"_s);
        f.grid.setPopupMenu(&menu);
        QSignalSpy context(&f.grid, &DataGrid::contextMenuRequested);
        // The event carries the position twice, relative to the viewport and on the screen. It is
        // sent directly, because a simulated right click would not produce a context menu event on
        // every platform.
        QContextMenuEvent event(QContextMenuEvent::Mouse, f.cellPoint(1, 1), f.grid.viewport()->mapToGlobal(f.cellPoint(1, 1)));
        QApplication::sendEvent(f.grid.viewport(), &event);
        QCOMPARE(context.count(), 1);
        QTRY_VERIFY(menu.isVisible());
        // Closes the popup so that it does not hold the mouse and keyboard after the test.
        menu.hide();
    }

    void lookupColumnEditsTheKey()
    {
        OPEN_GRID_DB(t);
        // Declared before the Fixture because the lookup field keeps using it; this way it is
        // destroyed after the data set that refers to it.
        DataSet rates(u"select * from gridrate order by yslb"_s);
        QVERIFY(rates.open());
        Fixture f;
        // yhlb becomes an extra field of the bills: their yslb is matched with yslb in rates, and
        // yhlb from there is shown. It is added before the data set opens.
        f.ds.addLookupField(u"yhlb"_s, u"yslb"_s, &rates, u"yslb"_s, u"yhlb"_s);
        QVERIFY(f.open({GridColumn(u"code"_s, {}, 90), GridColumn(u"yhlb"_s, u"用水性质"_s, 120)}));
        // The second bill has yslb 02, which gridrate translates to this text.
        QCOMPARE(f.grid.cellText(1, 1), u"行政事业"_s);
        f.grid.setReadOnly(false);
        f.grid.setRowSelect(false);
        f.grid.setCurrentIndex(f.index(0, 1));
        f.grid.edit(f.index(0, 1));
        auto *combo = f.grid.viewport()->findChild<QComboBox *>();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        combo->setCurrentIndex(combo->findText(u"经营服务"_s));
        QTest::keyClick(combo, Qt::Key_Return);
        // Choosing a text stores its key: the third entry writes 03 into yslb, and the shown text
        // then follows from the key.
        QTRY_COMPARE(f.ds.value(u"yslb"_s).toString(), u"03"_s);
        QCOMPARE(f.grid.cellText(0, 1), u"经营服务"_s);
    }
};

// Widgets need a full QApplication, so this test uses the main macro that creates one.
QTEST_MAIN(TestDataGrid)
#include "test_datagrid.moc"
