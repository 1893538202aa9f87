#pragma once

#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/datasource.h"

#include <QColor>
#include <QPointer>
#include <QTableView>

#include <functional>

class QMenu;

namespace tapbill {

class GridHeader;
class GridFooterBar;
class GridIndicator;
class GridDelegate;

// What the footer row shows under one column.
struct GridFooter
{
    enum class Kind {
        None,
        Text,  // a fixed text, such as "合计"
        Sum,   // the sum of a field over the visible rows (the column's own field unless named)
        Count, // the number of visible rows
    };
    Kind kind = Kind::None;
    QString text;      // Text
    QString fieldName; // Sum: the field summed; empty: the column's field
    QString format;    // Sum and Count: number format; empty: the column's display format

    static GridFooter label(const QString &text) { return {Kind::Text, text, {}, {}}; }
    static GridFooter sum(const QString &fieldName = {}, const QString &format = {})
    {
        return {Kind::Sum, {}, fieldName, format};
    }
    static GridFooter count() { return {Kind::Count, {}, {}, {}}; }
};

// One column of a DataGrid: a field of the data set and how the grid shows it.
struct GridColumn
{
    QString fieldName;
    // Title; "|" separates levels: adjacent columns whose titles start alike share the upper cell
    // ("所属月份|年", "所属月份|月"). Empty: the field's display label.
    QString title;
    int width = 0;          // pixels; 0: from the field's display width or the title
    bool visible = true;
    QString displayFormat;  // number or date pattern; empty: the field's own
    Qt::Alignment alignment = {}; // empty: the field's own
    bool readOnly = false;  // never edited in place, even in an editable grid
    bool checkBox = false;  // a Boolean field drawn and toggled as a check box
    QStringList pickList;   // editing chooses one of these texts
    GridFooter footer;

    GridColumn() = default;
    GridColumn(const QString &field, const QString &columnTitle = {}, int pixels = 0)
        : fieldName(field), title(columnTitle), width(pixels)
    {
    }
    // An amount that always shows its cents, in the rows and in the sum under it, so the columns line up.
    static GridColumn money(const QString &field, const QString &columnTitle = {}, int pixels = 0)
    {
        GridColumn c(field, columnTitle, pixels);
        c.displayFormat = QStringLiteral("0.00");
        c.footer = GridFooter::sum({}, QStringLiteral("0.00"));
        return c;
    }
};

// A grid's columns written one to a line: columns.add("code", "用户编号", 80, GridFooter::label("合计")).
class GridColumns : public QList<GridColumn>
{
public:
    GridColumn &add(const QString &field, const QString &title, int width, const GridFooter &footer = {},
                    const QString &format = {})
    {
        GridColumn c(field, title, width);
        c.footer = footer;
        c.displayFormat = format;
        append(c);
        return last();
    }
    GridColumn &add(const QString &field, const QString &title, int width, const QString &format)
    {
        return add(field, title, width, GridFooter{}, format);
    }
    GridColumn &money(const QString &field, const QString &title, int width)
    {
        append(GridColumn::money(field, title, width));
        return last();
    }
    // An amount in `format` (",0.00" groups the thousands) with its sum in the same format beneath.
    GridColumn &money(const QString &field, const QString &title, int width, const QString &format)
    {
        GridColumn &c = money(field, title, width);
        c.displayFormat = format;
        c.footer = GridFooter::sum({}, format);
        return c;
    }
    // A column the operator ticks to choose rows: a check box in the middle of the cell.
    GridColumn &tick(const QString &field, const QString &title, int width)
    {
        GridColumn &c = add(field, title, width);
        c.checkBox = true;
        c.alignment = Qt::AlignCenter;
        return c;
    }
    // A column shown but never edited in place, even in a grid the operator types into.
    GridColumn &readOnly(const QString &field, const QString &title, int width, const QString &format = {})
    {
        GridColumn &c = add(field, title, width, format);
        c.readOnly = true;
        return c;
    }
};

// What the operator has marked in a grid beyond the current row.
struct GridSelection
{
    enum class Kind {
        None,    // nothing marked: the whole data counts
        Rows,    // whole rows (row selection with Ctrl/Shift, or selectRows())
        Columns, // whole columns
        Rect,    // a block of cells
        All,     // everything (Ctrl+A)
    };
    Kind kind = Kind::None;
    QList<int> rows;    // Rows and Rect: the rows, ascending
    QList<int> columns; // Columns and Rect: the columns (grid column indexes) in the order shown
};

// The data grid of the office windows: a table over a data set through a DataSource.
//
// Columns are the grid's own list (addColumn/setColumns), each naming a field; without a list the grid
// shows the data set's visible fields. Column index = position in that list (hidden columns keep their
// index). Rows are the data set's visible records: row + 1 is the record number, and the current row
// follows the data set's current record both ways.
//
// Rows alternate colours by record number (odd rows oddRowColor(), white; even rows evenRowColor(),
// the info-background colour #FFFFE1); a selected row keeps the highlight. Titles may have several
// levels separated by "|"; a footer row shows texts, sums and counts per column; leading columns can be
// frozen. The grid is read only unless setReadOnly(false) and row selection is off; then Enter can move
// to the next cell (setEnterMovesToNextCell). Clicking a title sorts the data set by that column when
// setSortOnTitleClick(true), clicking again reverses the order.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    static QColor defaultEvenRowColor() { return QColor(0xFF, 0xFF, 0xE1); } // the info background
    static QColor defaultOddRowColor() { return QColor(Qt::white); }

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // --- data
    DataSource *dataSource() const;
    void setDataSource(DataSource *source);
    DataSet *dataSet() const; // the source's data set, or nullptr
    DataSetModel *dataModel() const;

    // --- columns
    void setColumns(const QList<GridColumn> &columns);
    int addColumn(const GridColumn &column); // returns its index
    int addColumn(const QString &fieldName, const QString &title = {}, int width = 0);
    void clearColumns(); // back to the data set's visible fields
    QList<GridColumn> columns() const;
    int columnCount() const;
    GridColumn column(int index) const;
    void setColumn(int index, const GridColumn &column);
    int columnIndex(const QString &fieldName) const; // -1 when absent
    Field *columnField(int index) const;              // nullptr when the data set lacks it
    QString columnTitle(int index) const;             // as written, with "|" between levels
    bool isColumnVisible(int index) const;
    void setColumnVisible(int index, bool visible);
    void setColumnVisible(const QString &fieldName, bool visible);
    void setColumnTitle(const QString &fieldName, const QString &title);
    void setColumnFooter(const QString &fieldName, const GridFooter &footer);
    void setColumnDisplayFormat(const QString &fieldName, const QString &format);
    // Indexes of the columns shown, in the order shown.
    QList<int> visibleColumns() const;

    // --- presentation and behaviour
    void setFrozenColumns(int count); // leading columns that stay in place when scrolling sideways
    int frozenColumns() const;
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setIndicatorVisible(bool visible); // the narrow column marking the current row
    void setZebra(bool on);
    bool zebra() const;
    void setRowColors(const QColor &odd, const QColor &even);
    QColor oddRowColor() const;
    QColor evenRowColor() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setRowSelect(bool on); // the whole row is the cursor; no editing in place
    bool rowSelect() const;
    void setMultiSelect(bool on); // Ctrl/Shift mark several rows or a block
    bool multiSelect() const;
    void setEnterMovesToNextCell(bool on);
    bool enterMovesToNextCell() const;
    void setSortOnTitleClick(bool on);
    bool sortOnTitleClick() const;
    void setPopupMenu(QMenu *menu); // shown on right click (the grid does not own it)
    QMenu *popupMenu() const;

    // --- cells, as the grid shows them
    QString cellText(int row, int column) const; // display text with the column's format
    QVariant cellValue(int row, int column) const; // typed value
    QString footerText(int column) const;
    // The background a row gets when it is not selected.
    QColor rowColor(int row) const;
    // The text colour of a row's cells when it is not selected, from `colour` (an invalid colour, or
    // no function, keeps the palette's text colour). For rows that stand out by their values.
    void setRowTextColor(std::function<QColor(int row)> colour);
    QColor rowTextColor(int row) const;

    // --- current position and selection
    int currentRow() const;
    int currentColumn() const;
    void setCurrentColumn(int column);
    GridSelection selection() const;
    void selectRows(const QList<int> &rows);
    void selectColumns(const QList<int> &columns);
    void selectRect(int topRow, int leftColumn, int bottomRow, int rightColumn);
    void selectAll() override;
    void clearMarks(); // forgets every mark; the current row stays

    // Preferred width of a column from its field and title.
    int defaultColumnWidth(int index) const;

signals:
    void dblClick(); // a double click on a row (the windows' DBGridEh1DblClick)
    void cellDoubleClicked(int row, int column);
    void titleClicked(int column);
    void contextMenuRequested(const QPoint &globalPos);
    void currentColumnChanged(int column);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void scrollContentsBy(int dx, int dy) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class GridHeader;
    friend class GridFooterBar;
    friend class GridIndicator;
    friend class GridDelegate;
    friend class GridFrozenView;

    void applyColumns();
    void rebuildColumnMap();
    int toModel(int gridColumn) const;  // -1 when the model does not show it
    int toGrid(int modelColumn) const;  // -1 when out of range
    bool isFrozenModel(int modelColumn) const;
    void applyColumnLayout(QTableView *view);
    void applyEditTriggers();
    void syncFromDataSet();
    void onModelReset();
    void onTitleClicked(int logicalIndex);
    void invalidateFooter();
    void computeFooter() const;
    void layoutOverlays();
    void updateFrozenGeometry();
    int frozenWidth() const;
    bool moveToNextCell();
    void showPopup(const QPoint &globalPos);
    int sortedColumn(bool *descending) const;

    QPointer<DataSource> m_source;
    DataSetModel *m_model = nullptr;
    GridHeader *m_header = nullptr;
    GridIndicator *m_indicator = nullptr;
    GridDelegate *m_delegate = nullptr;
    GridFooterBar *m_footer = nullptr;
    QTableView *m_frozenView = nullptr;
    GridDelegate *m_frozenDelegate = nullptr;
    QPointer<QMenu> m_popup;

    QList<GridColumn> m_columns;
    QList<int> m_modelOfGrid; // per grid column: its model column or -1
    QList<int> m_gridOfModel; // per model column: its grid column
    bool m_autoColumns = true;
    int m_frozenCount = 0;
    bool m_footerVisible = false;
    bool m_zebra = true;
    QColor m_oddColor = defaultOddRowColor();
    QColor m_evenColor = defaultEvenRowColor();
    std::function<QColor(int)> m_rowTextColor;
    bool m_readOnly = true;
    bool m_rowSelect = true;
    bool m_multiSelect = true;
    bool m_enterNext = false;
    bool m_sortOnTitle = true;
    bool m_syncing = false;
    bool m_inGeometry = false;
    mutable bool m_marked = false; // the selection holds marks beyond the current row
    mutable bool m_footerDirty = true;
    mutable QStringList m_footerTexts;
};

} // namespace tapbill
