/*
 * Shows a data set as a table and keeps the table's cursor and the data set's current row in step.
 * Data arrives from the DataSource through the DataSetModel; two maps translate between grid
 * columns and model columns, so each column index must be known to be one or the other. The helper
 * classes paint headers, cells, footer and frozen columns by reading the DataGrid they point at.
 * Cursor moves reach the data set through currentChanged, moves of the data set come back through
 * syncFromDataSet, and m_syncing stops one from setting off the other.
 */
#include "platform/widgets/datagrid.h"

#include "platform/data/displayformat.h"
#include "platform/data/valuekind.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Picks the formatter by the type the value really holds, so the pattern must suit that type: a
// number pattern for money, integers and reals, a date pattern for dates. Other kinds fall back to
// toString() and the pattern has no effect on them.
QString formatWithPattern(const QVariant &value, const QString &pattern)
{
    // A null gives an empty text here; passed on, it would convert to 0 and be shown as a real
    // amount.
    if (!value.isValid() || value.isNull())
        return {};
    switch (valueKind(value.metaType())) {
    case ValueKind::Money:
        return formatFloat(pattern, value.value<Money>());
    case ValueKind::Integer:
        return formatFloat(pattern, value.toLongLong());
    case ValueKind::Real:
        return formatFloat(pattern, value.toDouble());
    case ValueKind::Date:
        // startOfDay() turns the date into a date-time, so dates and date-times share one
        // formatter.
        return formatDateTime(pattern, value.toDate().startOfDay());
    case ValueKind::DateTime:
        return formatDateTime(pattern, value.toDateTime());
    default:
        return value.toString();
    }
}

// Decides which fields a Sum footer may add up; for the other types computeFooter leaves the cell
// blank.
bool isNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Money || t == FieldType::Float;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Titles with levels: "A|B" puts A above B; adjacent columns whose upper parts agree share one cell.
class GridHeader : public QHeaderView
{
public:
    GridHeader(DataGrid *grid, QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
        , m_grid(grid)
    {
        // QHeaderView emits sectionClicked only for clickable sections, and onTitleClicked depends
        // on it both for sorting and for the titleClicked signal.
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
        // The user can drag a column down to 8 pixels and no further.
        setMinimumSectionSize(8);
        // A stretched last section would report its stretched size through sectionResized, and the
        // grid would store that as the column's width.
        setStretchLastSection(false);
        setSectionResizeMode(QHeaderView::Interactive);
        setTextElideMode(Qt::ElideRight);
    }

    // The header counts in model columns, so the index goes through toGrid before the title is
    // fetched. The list has at least one entry, even for a detached header or an unmapped column,
    // and paintSection relies on that when it takes last() as the column's own caption.
    QStringList parts(int logical) const
    {
        if (!m_grid)
            return {QString()};
        const QString title = m_grid->columnTitle(m_grid->toGrid(logical));
        return title.split(u'|');
    }

    // The grid is going away: from now on the header draws nothing of it.
    void detach() { m_grid = nullptr; }

    // The deepest title among the visible columns sets the number of rows: hiding the only "A|B"
    // column brings the header back from two to one. The result starts at 1, so paintSection can
    // divide by it.
    int levels() const
    {
        int n = 1;
        for (int i = 0; i < count(); ++i) {
            if (!isSectionHidden(i))
                n = std::max<int>(n, int(parts(i).size()));
        }
        return n;
    }

    int levelHeight() const { return fontMetrics().height() + 6; }

    QSize sizeHint() const override
    {
        // The height rests on the font metrics, and the style may still change the font until the
        // widget is polished.
        ensurePolished();
        return QSize(length(), levels() * levelHeight());
    }

protected:
    // Draws the upper title parts first, each as a piece of a group cell that may reach over its
    // neighbours, and then the column's own caption below them. Qt asks for one section at a time,
    // so each member of a group draws the whole group cell clipped to its own rectangle, and the
    // pieces join into one wide cell.
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        if (!rect.isValid() || !m_grid)
            return;
        const QStringList p = parts(logical);
        const int total = levels();
        // Multiplying before dividing makes adjoining levels share an edge and the last one end at
        // the bottom: a height of 41 with three levels gives edges at 0, 13, 27 and 41. Rounding a
        // single level height first would lose two pixels.
        auto top = [&](int level) { return rect.top() + level * rect.height() / total; };
        const int v = visualIndex(logical);

        // The last part is left out: it belongs to this column alone and gets all the height that
        // remains, so a title without levels beside a two-level one fills both rows.
        for (int level = 0; level + 1 < p.size(); ++level) {
            // A neighbour belongs to the group only if it agrees on all parts from the top down to
            // this level and has a further part below. "A|B|C" and "A|B|D" share levels 0 and 1;
            // "A|B|C" and "X|B|D" share nothing, although both have B in the middle.
            auto sameGroup = [&](int visual) {
                const int li = logicalIndex(visual);
                if (li < 0)
                    return false;
                const QStringList o = parts(li);
                if (o.size() <= level + 1)
                    return false;
                for (int k = 0; k <= level; ++k) {
                    if (o[k] != p[k])
                        return false;
                }
                return true;
            };
            int first = v, last = v;
            // Both searches go by visual position, because a group is what stands side by side on
            // the screen. A hidden section is stepped over without ending the group, while the
            // first visible column with another title ends it.
            for (int i = v - 1; i >= 0; --i) {
                if (isSectionHidden(logicalIndex(i)))
                    continue;
                if (!sameGroup(i))
                    break;
                first = i;
            }
            for (int i = v + 1; i < count(); ++i) {
                if (isSectionHidden(logicalIndex(i)))
                    continue;
                if (!sameGroup(i))
                    break;
                last = i;
            }
            // The rectangle covers the whole group and may begin outside the viewport. It has to
            // come out the same for each member, or the centred text would not line up where the
            // pieces meet.
            const int left = sectionViewportPosition(logicalIndex(first));
            const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
            const QRect group(left, top(level), right - left, top(level + 1) - top(level));
            paintCell(painter, rect, group, logical, p[level], QStyleOptionHeader::None);
        }
        const int ownTop = top(int(p.size()) - 1);
        // bottom() is the last pixel inside the rectangle, hence the + 1: with top 0, height 40
        // and two levels, ownTop is 20 and the height is 39 + 1 - 20 = 20.
        const QRect own(rect.left(), ownTop, rect.width(), rect.bottom() + 1 - ownTop);
        bool descending = false;
        const int sortedAt = m_grid->sortedColumn(&descending);
        // Both calls can answer -1, one for "no single sort column" and the other for an unmapped
        // section; testing sortedAt first keeps these from matching and showing an arrow.
        const bool sorted = sortedAt >= 0 && sortedAt == m_grid->toGrid(logical);
        paintCell(painter, rect, own, logical, p.last(),
                  sorted ? (descending ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp)
                         : QStyleOptionHeader::None);
    }

private:
    void paintCell(QPainter *painter, const QRect &clip, const QRect &cell, int logical, const QString &text,
                   QStyleOptionHeader::SortIndicator sort) const
    {
        painter->save();
        // A group cell is wider than the section being painted, and only their overlap may be
        // touched here. The save() and restore() around the drawing keep this clip from reaching
        // the next section.
        painter->setClipRect(clip.intersected(cell));
        QStyleOptionHeader opt;
        opt.initFrom(this);
        // initFrom copies the focus state of the whole header, which would otherwise be drawn on
        // each title.
        opt.state &= ~QStyle::State_HasFocus;
        if (isEnabled())
            opt.state |= QStyle::State_Enabled;
        opt.state |= QStyle::State_Raised;
        opt.rect = cell;
        opt.section = logical;
        opt.orientation = Qt::Horizontal;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        opt.sortIndicator = sort;
        // Six pixels are kept back for the margins; a cell narrower than that asks for a width of
        // 0, not a negative one.
        opt.text = fontMetrics().elidedText(text, Qt::ElideRight, std::max(cell.width() - 6, 0));
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }

    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------------
// The narrow column left of the rows: a marker on the current row.
class GridIndicator : public QHeaderView
{
public:
    explicit GridIndicator(DataGrid *grid)
        : QHeaderView(Qt::Vertical, grid)
        , m_grid(grid)
    {
        // Rows cannot be dragged to another height. They all take the default section size that
        // the DataGrid constructor sets, and the frozen view copies that size to stay level with
        // them.
        setSectionResizeMode(QHeaderView::Fixed);
        setHighlightSections(false);
        setSectionsClickable(true);
    }

    QSize sizeHint() const override { return QSize(12, 0); }
    void detach() { m_grid = nullptr; }

protected:
    // CE_HeaderSection draws the frame without a label, so no row numbers appear. The marker's
    // place is read from the model at paint time, which is why syncFromDataSet and currentChanged
    // both ask this header's viewport for a repaint.
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = rect;
        opt.orientation = Qt::Vertical;
        opt.section = logical;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        if (!m_grid || logical != m_grid->currentRow())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        // The triangle is at most 8 pixels high and shrinks in low rows. In a section 12 wide and
        // 20 high, h is 8 and the width 4, so it starts 4 pixels from the left and 6 from the top.
        const int h = std::min(rect.height() - 4, 8);
        const int x = rect.left() + (rect.width() - h / 2) / 2;
        const int y = rect.top() + (rect.height() - h) / 2;
        const QPoint tri[3] = {{x, y}, {x + h / 2, y + h / 2}, {x, y + h}};
        painter->drawPolygon(tri, 3);
        painter->restore();
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------------
// Cell painting (row colours, column formats, check boxes) and editors.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(DataGrid *grid, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_grid(grid)
    {
    }

    // An unmapped column counts as no check box. So once this has answered true, the caller may
    // index m_columns with toGrid() without testing for -1, as editorEvent does.
    bool isCheckBox(const QModelIndex &index) const
    {
        const int c = m_grid->toGrid(index.column());
        return c >= 0 && m_grid->m_columns[c].checkBox;
    }

    // Lays the grid's column settings over what the model supplies: displayFormat replaces the
    // text, alignment the model's alignment, and the zebra colour the background. Both paint paths
    // begin here, so a setting added here reaches text cells and check box cells alike. The
    // pattern is applied to the raw edit value, since the display text is formatted already.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int c = m_grid->toGrid(index.column());
        if (c >= 0) {
            const GridColumn &col = m_grid->m_columns[c];
            if (!col.displayFormat.isEmpty())
                option->text = formatWithPattern(index.data(Qt::EditRole), col.displayFormat);
            if (col.alignment)
                option->displayAlignment = col.alignment;
        }
        // The text is placed by this value on both axes. No alignment at all becomes left and
        // centred in height; a horizontal one alone, such as AlignRight, gains AlignVCenter,
        // without which the text would stick to the top of the row.
        if (!option->displayAlignment)
            option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        else if (!(option->displayAlignment & Qt::AlignVertical_Mask))
            option->displayAlignment |= Qt::AlignVCenter;
        option->features &= ~QStyleOptionViewItem::WrapText;
        if (m_grid->m_zebra && !(option->state & QStyle::State_Selected))
            option->backgroundBrush = m_grid->rowColor(index.row());
    }

    // Painting and clicking must agree on where the box is, so both take it from here: the style's
    // indicator size, centred in the cell. A box of 14 by 14 in a cell of 60 by 20 starts 23
    // pixels from the left and 3 from the top.
    QRect checkRect(const QStyleOptionViewItem &option, const QWidget *widget) const
    {
        const QStyle *style = widget ? widget->style() : QApplication::style();
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget);
        return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(w, h), option.rect);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!isCheckBox(index)) {
            paintText(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        // With both features off the style draws just the cell itself, its background and
        // selection. Left on, it could add the value as text or a second indicator beside the box
        // drawn below.
        opt.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem check = opt;
        check.rect = checkRect(opt, widget);
        check.state &= ~QStyle::State_HasFocus;
        // A null or invalid value converts to false and is shown unticked.
        check.state |= index.data(Qt::EditRole).toBool() ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }

    // A plain text cell drawn directly: the style's item drawing lays every text out in a text layout,
    // which costs most of a page's painting time and gives nothing a one-line cell needs.
    void paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = option.widget;
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (opt.state & QStyle::State_Active)                                ? QPalette::Normal
                                                                                : QPalette::Inactive;
        // A selected cell takes the highlight and ignores its row colour. With zebra off the brush
        // is normally unset, nothing is filled, and the viewport's own background shows through.
        if (selected)
            painter->fillRect(opt.rect, opt.palette.brush(group, QPalette::Highlight));
        else if (opt.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(opt.rect, opt.backgroundBrush);
        if (!opt.text.isEmpty()) {
            const QRect r = opt.rect.adjusted(3, 0, -3, 0);
            QString text = opt.text;
            // Eliding costs more than measuring, so it is done only for text that does not fit. A
            // cell 80 wide leaves 74 pixels for the text after the margin of 3 on either side.
            if (opt.fontMetrics.horizontalAdvance(text) > r.width())
                text = opt.fontMetrics.elidedText(text, Qt::ElideRight, r.width());
            // The row's own colour is asked for only when the row is not selected, because it
            // might be unreadable on the highlight. An invalid colour, which is also the answer
            // when no callback is set, falls back to the palette.
            const QColor own = selected ? QColor() : m_grid->rowTextColor(index.row());
            painter->setPen(own.isValid() ? own
                                          : opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            painter->setFont(opt.font);
            painter->drawText(r, int(opt.displayAlignment) | Qt::TextSingleLine, text);
        }
        if ((opt.state & QStyle::State_HasFocus) && widget) {
            QStyleOptionFocusRect focus;
            // Only the part common to all style options is copied, as the two option classes
            // cannot be assigned to each other as a whole. The rectangle and background colour are
            // then set for the frame.
            focus.QStyleOption::operator=(opt);
            focus.rect = opt.rect.adjusted(1, 1, -1, -1);
            // Some styles draw the frame only when focus came by the keyboard; this flag makes it
            // show after a mouse click too.
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.backgroundColor = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
            widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }

    // A check box cell opens no editor: a click on the box, or the space or select key, writes the
    // opposite value straight to the model. False hands the event back to the view as not used
    // here.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (!isCheckBox(index))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // isCheckBox has found a grid column for this index, so toGrid cannot answer -1 here. The
        // model's read-only flag has to be asked because toggling does not depend on the view's
        // edit triggers.
        if (!m_grid->m_model || m_grid->m_model->isReadOnly() || m_grid->m_columns[m_grid->toGrid(index.column())].readOnly)
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() != Qt::LeftButton || !checkRect(option, option.widget).contains(me->position().toPoint()))
                return false;
        } else if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress) {
            // A press or double click on the box is claimed without changing anything. The value
            // flips at the release, and only if the left button is released on the box as well.
            return checkRect(option, option.widget).contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
        } else {
            return false;
        }
        // A null reads as false, so the first toggle of an empty cell writes true.
        return model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int c = m_grid->toGrid(index.column());
        // Returning null makes the view open no editor; check boxes are excluded since editorEvent
        // deals with them.
        if (c < 0 || isCheckBox(index) || m_grid->m_columns[c].readOnly)
            return nullptr;
        Field *field = m_grid->columnField(c);
        // A read-only lookup field is still let through, because setModelData changes the record
        // through it by a chosen name and never sends it to the model as a plain value.
        if (!field || (field->isReadOnly() && field->kind() != Field::Kind::Lookup))
            return nullptr;
        const GridColumn &col = m_grid->m_columns[c];
        if (field->kind() == Field::Kind::Lookup || !col.pickList.isEmpty()) {
            auto *combo = new QComboBox(parent);
            combo->setFrame(false);
            // A lookup offers the result texts of its list and takes no others, so the box is not
            // editable; without a list or result field it stays empty. A pick list only makes
            // suggestions, and the user may type something else.
            if (field->kind() == Field::Kind::Lookup) {
                DataSet *list = field->lookupDataSet();
                const int result = list ? list->fieldIndex(field->lookupResultField()) : -1;
                if (list && result >= 0) {
                    for (int r = 0; r < list->recordCount(); ++r)
                        combo->addItem(list->displayTextAt(r, result));
                }
            } else {
                combo->setEditable(true);
                combo->addItems(col.pickList);
            }
            return combo;
        }
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        // Stops the typing at the field's size, before the data set sees the text. A size of 0 or
        // less sets no limit.
        if (field->type() == FieldType::String && field->size() > 0)
            edit->setMaxLength(field->size());
        edit->setAlignment(col.alignment ? col.alignment : field->alignment());
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        Field *field = m_grid->columnField(m_grid->toGrid(index.column()));
        // A value missing from an editable pick list is still shown, as it goes in as free text
        // and not as a selected entry.
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QString text = index.data(Qt::DisplayRole).toString();
            const int i = combo->findText(text);
            if (i >= 0)
                combo->setCurrentIndex(i);
            else if (combo->isEditable())
                combo->setEditText(text);
            return;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // The text comes from the raw value through the field and not from the column's
            // displayFormat, so a pattern meant for display does not get into the text being
            // edited. With all of it selected, the first key typed replaces the old value.
            edit->setText(field ? field->formatValue(index.data(Qt::EditRole), true) : index.data().toString());
            edit->selectAll();
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text;
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            text = combo->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            text = edit->text();
        else
            return;
        // Opening a combo and leaving it as it was must not write: for a lookup, the steps below
        // would put the record into edit state for nothing.
        if (text == index.data(Qt::DisplayRole).toString() && qobject_cast<QComboBox *>(editor))
            return;
        Field *field = m_grid->columnField(m_grid->toGrid(index.column()));
        if (field && field->kind() == Field::Kind::Lookup) {
            // The model never writes a lookup; choosing a name sets the key it was looked up by.
            DataSet *ds = field->dataSet();
            // setValue works on the data set's current record, so that must first become the row
            // being edited, and the data set must then be editing. Either step may be refused, and
            // in that case nothing is written.
            if (!m_grid->m_model->setCurrentRow(index.row()))
                return;
            if (!ds->isEditing()) {
                DataSource *source = m_grid->dataSource();
                if (!(source ? source->edit() : ds->edit()))
                    return;
            }
            field->setValue(text);
            return;
        }
        model->setData(index, text, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------------
// The footer row: one cell per column, under the rows and above the scroll bar.
class GridFooterBar : public QWidget
{
public:
    explicit GridFooterBar(DataGrid *grid)
        : QWidget(grid)
        , m_grid(grid)
    {
        // With this attribute Qt does not clear the background first, so paintEvent has to cover
        // the whole widget itself; the fillRect at its start does so.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // Draws the scrolling columns first and the frozen ones over them at the left, so a cell that
    // has scrolled under the frozen part is covered just as the rows are. Widths and positions are
    // read from the grid's header, which keeps each footer cell under its column.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QHeaderView *header = m_grid->horizontalHeader();
        // The footer begins at the frame, the rows only after the indicator, so header positions
        // have to be shifted. With the viewport at 14 and the footer at 1, left is 13, and a
        // section at viewport position 100 is drawn at 113.
        const int left = m_grid->viewport()->geometry().left() - geometry().left();
        const QColor line = palette().color(QPalette::Mid);
        auto paintCell = [&](int modelColumn, int x) {
            const int column = m_grid->toGrid(modelColumn);
            const int w = header->sectionSize(modelColumn);
            const QRect cell(x, 0, w, height());
            p.fillRect(cell, palette().color(QPalette::Button));
            p.setPen(line);
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.drawLine(cell.topLeft(), cell.topRight());
            // After a change of data the first cell painted here makes footerText work out the
            // totals for all columns; the other cells then read the finished texts.
            const QString text = m_grid->footerText(column);
            if (text.isEmpty())
                return;
            const GridFooter &f = m_grid->m_columns[column].footer;
            // A fixed text follows the column's alignment, or the left if it has none, while
            // counts and sums stand at the right. Only the horizontal part is kept, since a footer
            // cell is centred in height in any case.
            Qt::Alignment align = f.kind == GridFooter::Kind::Text
                ? (m_grid->m_columns[column].alignment ? m_grid->m_columns[column].alignment : Qt::AlignLeft)
                : Qt::AlignRight;
            align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            p.setPen(palette().color(QPalette::ButtonText));
            const QRect inner = cell.adjusted(3, 0, -3, 0);
            p.drawText(inner, int(align), p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
        };
        // A column scrolled partly off to the left would otherwise be drawn over the corner below
        // the indicator.
        p.setClipRect(QRect(left, 0, width() - left, height()));
        for (int v = 0; v < header->count(); ++v) {
            const int c = header->logicalIndex(v);
            if (c < 0 || m_grid->toGrid(c) < 0 || header->isSectionHidden(c) || m_grid->isFrozenModel(c))
                continue;
            paintCell(c, left + header->sectionViewportPosition(c));
        }
        int x = left;
        // Frozen columns come first in the model, because the model keeps the grid's order, so the
        // walk can stop at the first one that is not frozen. They are placed side by side from the
        // left edge, whatever the scroll position.
        for (int c = 0; c < header->count() && m_grid->isFrozenModel(c); ++c) {
            if (header->isSectionHidden(c))
                continue;
            paintCell(c, x);
            x += header->sectionSize(c);
        }
        p.setClipping(false);
        p.setPen(line);
        p.drawLine(0, 0, width(), 0);
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------------
// The frozen leading columns: a second view laid over the main one, sharing its model and selection.
class GridFrozenView : public QTableView
{
public:
    explicit GridFrozenView(DataGrid *grid)
        : QTableView(grid)
        , m_grid(grid)
    {
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *event) const override
    {
        return m_grid->selectionCommand(index, event); // marks follow the main grid's rules
    }
    // Clicks on the overlay do not reach the grid, so its two signals are emitted from here; a
    // listener needs to connect only to the DataGrid. The row is the same in both views, and the
    // column is translated into a grid index.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        QTableView::mouseDoubleClickEvent(event);
        if (index.isValid()) {
            emit m_grid->cellDoubleClicked(index.row(), m_grid->toGrid(index.column()));
            emit m_grid->dblClick();
        }
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        emit m_grid->contextMenuRequested(event->globalPos());
        m_grid->showPopup(event->globalPos());
        event->accept();
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    m_header = new GridHeader(this, this);
    setHorizontalHeader(m_header);
    m_indicator = new GridIndicator(this);
    setVerticalHeader(m_indicator);
    m_delegate = new GridDelegate(this, this);
    setItemDelegate(m_delegate);
    m_model = new DataSetModel(this);
    setModel(m_model);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAlternatingRowColors(false);
    setWordWrap(false);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(true);
    const int rowHeight = fontMetrics().height() + 5;
    m_indicator->setMinimumSectionSize(8);
    m_indicator->setDefaultSectionSize(rowHeight);

    m_footer = new GridFooterBar(this);
    m_footer->hide();

    // Connected after setModel() on purpose: slots run in the order of their connection, so the
    // view and its headers have taken in the reset before onModelReset sets widths and hides
    // columns on them.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::invalidateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::invalidateFooter);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &DataGrid::invalidateFooter);
    // A new title can add or remove a level and so change the header's height; the layout is
    // therefore worked out again before the repaint.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this] {
        m_header->updateGeometry();
        updateGeometries();
        m_header->viewport()->update();
    });
    connect(m_model, &DataSetModel::currentRowChanged, this, [this] { syncFromDataSet(); });
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    // Keeps a dragged width in m_columns, so the next layout applies it again and not the default.
    // The size goes on to the frozen view too, whose own handler ignores it once both headers
    // agree. applyColumnLayout blocks the header's signals while it sets widths, so those do not
    // arrive here.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (const int g = toGrid(logical); g >= 0)
            m_columns[g].width = size;
        if (m_frozenView)
            m_frozenView->setColumnWidth(logical, size);
        updateFrozenGeometry();
        m_footer->update();
    });
    // The footer is a widget of its own outside the viewport, so scrolling the rows sideways does
    // not move its cells.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    applyEditTriggers();
}

DataGrid::~DataGrid()
{
    // The base classes still send hide and layout events to the headers once this part is gone.
    delete m_frozenView;
    m_frozenView = nullptr;
    m_header->detach();
    m_indicator->detach();
    // The model is a child object and outlives this destructor until QObject deletes it. Still
    // connected, its signals could run slots that use members of the grid already destroyed.
    m_model->disconnect(this);
}

// --- data -------------------------------------------------------------------------------------------

DataSource *DataGrid::dataSource() const { return m_source; }

// The model gets the source before applyColumns runs, since matching the columns to their fields
// needs the model's new field list. The sync comes last, when there are columns for the cursor to
// stand in.
void DataGrid::setDataSource(DataSource *source)
{
    m_source = source;
    m_model->setDataSource(source);
    applyColumns();
    syncFromDataSet();
}

DataSet *DataGrid::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

DataSetModel *DataGrid::dataModel() const { return m_model; }

// --- columns ----------------------------------------------------------------------------------------

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    // An empty list does not mean a grid without columns: it turns on automatic mode, in which
    // applyColumns makes one column for each visible field.
    m_autoColumns = columns.isEmpty();
    applyColumns();
}

// The first column added by hand throws away the automatic ones; later calls append. The result is
// a grid index, which differs from the model's index as soon as the data set lacks an earlier
// column's field.
int DataGrid::addColumn(const GridColumn &column)
{
    if (m_autoColumns)
        m_columns.clear();
    m_autoColumns = false;
    m_columns.append(column);
    applyColumns();
    return int(m_columns.size()) - 1;
}

int DataGrid::addColumn(const QString &fieldName, const QString &title, int width)
{
    return addColumn(GridColumn(fieldName, title, width));
}

void DataGrid::clearColumns()
{
    m_columns.clear();
    m_autoColumns = true;
    applyColumns();
}

QList<GridColumn> DataGrid::columns() const { return m_columns; }

int DataGrid::columnCount() const { return int(m_columns.size()); }

GridColumn DataGrid::column(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns[index] : GridColumn();
}

// Another field means other data, so the model must be rebuilt and automatic mode ends; any other
// change needs only a new layout and a repaint. Names are compared without case, so going from
// "amount" to "AMOUNT" takes the short way. The setters for visibility, title, footer and display
// format pass a changed copy through here.
void DataGrid::setColumn(int index, const GridColumn &column)
{
    if (index < 0 || index >= m_columns.size())
        return;
    const bool fieldChanged = m_columns[index].fieldName.compare(column.fieldName, Qt::CaseInsensitive) != 0;
    m_columns[index] = column;
    if (fieldChanged) {
        m_autoColumns = false;
        applyColumns();
        return;
    }
    applyColumnLayout(this);
    if (m_frozenView)
        applyColumnLayout(m_frozenView);
    invalidateFooter();
    updateGeometries();
    m_header->viewport()->update();
    viewport()->update();
}

// Case does not matter, and the first match wins: if a field is shown in two columns, the second
// can be reached only by its index.
int DataGrid::columnIndex(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Looks the field up anew on each call and keeps no pointer, so a change of data set leaves
// nothing stale behind. Callers must expect null, for instance when no data set is connected.
Field *DataGrid::columnField(int index) const
{
    DataSet *ds = dataSet();
    if (!ds || index < 0 || index >= m_columns.size())
        return nullptr;
    return ds->field(m_columns[index].fieldName);
}

// Falls back from the column's own title to the field's label and then to the bare field name, so
// a column whose field is missing still has a name. GridHeader splits whichever is returned at
// "|", so a label can bring levels as well.
QString DataGrid::columnTitle(int index) const
{
    if (index < 0 || index >= m_columns.size())
        return {};
    if (!m_columns[index].title.isEmpty())
        return m_columns[index].title;
    if (Field *f = columnField(index))
        return f->displayLabel();
    return m_columns[index].fieldName;
}

bool DataGrid::isColumnVisible(int index) const
{
    return index >= 0 && index < m_columns.size() && m_columns[index].visible;
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= m_columns.size())
        return;
    GridColumn c = m_columns[index];
    c.visible = visible;
    setColumn(index, c);
}

void DataGrid::setColumnVisible(const QString &fieldName, bool visible)
{
    // An unknown name gives -1, which the version taking an index ignores.
    setColumnVisible(columnIndex(fieldName), visible);
}

void DataGrid::setColumnTitle(const QString &fieldName, const QString &title)
{
    const int i = columnIndex(fieldName);
    if (i < 0)
        return;
    GridColumn c = m_columns[i];
    c.title = title;
    setColumn(i, c);
}

void DataGrid::setColumnFooter(const QString &fieldName, const GridFooter &footer)
{
    const int i = columnIndex(fieldName);
    if (i < 0)
        return;
    GridColumn c = m_columns[i];
    c.footer = footer;
    setColumn(i, c);
}

void DataGrid::setColumnDisplayFormat(const QString &fieldName, const QString &format)
{
    const int i = columnIndex(fieldName);
    if (i < 0)
        return;
    GridColumn c = m_columns[i];
    c.displayFormat = format;
    setColumn(i, c);
}

// Returns grid indices in the order seen on the screen, which can differ from the order of
// m_columns if sections have been moved. A column whose field the data set lacks has no section
// and is left out, even if it is marked visible.
QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int g = toGrid(h->logicalIndex(v));
        if (g >= 0 && m_columns[g].visible)
            out.append(g);
    }
    return out;
}

// The wider of the field's display width and the title wins, kept within 24 to 400. A display
// width of 10 at 7 pixels a character gives 78; a caption 90 wide needs 102, so 102 is taken. Only
// the last title part counts, as the upper ones are spread over their group.
int DataGrid::defaultColumnWidth(int index) const
{
    if (index < 0 || index >= m_columns.size())
        return 64;
    const QFontMetrics fm = fontMetrics();
    int width = 0;
    if (Field *f = columnField(index); f && f->displayWidth() > 0)
        width = f->displayWidth() * fm.averageCharWidth() + 8;
    const QStringList parts = columnTitle(index).split(u'|');
    width = std::max(width, fm.horizontalAdvance(parts.last()) + 12);
    return std::clamp(width, 24, 400);
}

// One pass is enough because both lists run in the same order: a grid column that does not match
// the next model field is one the data set lacks, and it stays at -1. Grid columns A, X, B over
// model fields A, B give m_modelOfGrid 0, -1, 1 and m_gridOfModel 0, 2.
void DataGrid::rebuildColumnMap()
{
    // The model shows the grid's fields in the grid's order, leaving out those the data set lacks.
    m_modelOfGrid.fill(-1, m_columns.size());
    m_gridOfModel.fill(-1, m_model->columnCount());
    int mc = 0;
    for (int g = 0; g < m_columns.size() && mc < m_model->columnCount(); ++g) {
        Field *f = m_model->fieldAt(mc);
        if (f && f->name().compare(m_columns[g].fieldName, Qt::CaseInsensitive) == 0) {
            m_modelOfGrid[g] = mc;
            m_gridOfModel[mc] = g;
            ++mc;
        }
    }
}

// Takes any number and answers -1 both for an index out of range and for a column without a field.
// Callers test for that, or pass it to index(), which then gives an invalid index.
int DataGrid::toModel(int gridColumn) const
{
    return gridColumn >= 0 && gridColumn < m_modelOfGrid.size() ? m_modelOfGrid[gridColumn] : -1;
}

int DataGrid::toGrid(int modelColumn) const
{
    return modelColumn >= 0 && modelColumn < m_gridOfModel.size() ? m_gridOfModel[modelColumn] : -1;
}

// The count applies to grid columns, hidden or missing ones included: with two frozen columns of
// which the second is hidden, only the first is seen as frozen.
bool DataGrid::isFrozenModel(int modelColumn) const
{
    const int g = toGrid(modelColumn);
    return g >= 0 && g < m_frozenCount;
}

void DataGrid::applyColumns()
{
    DataSet *ds = dataSet();
    if (m_autoColumns) {
        QList<GridColumn> cols;
        if (ds) {
            for (Field *f : ds->fields()) {
                if (!f->isVisible())
                    continue;
                GridColumn c(f->name());
                const int old = columnIndex(f->name());
                // A field that already had a column keeps it with its width, title and footer. The
                // search runs over the old m_columns, so the new list is built apart and put in
                // place only after the loop.
                if (old >= 0)
                    c = m_columns[old];
                cols.append(c);
            }
        }
        m_columns = cols;
    }
    QStringList names;
    for (const GridColumn &c : std::as_const(m_columns))
        names.append(c.fieldName);
    m_model->setColumns(names); // resets the model, which lays the columns out again
    applyColumnLayout(this);
    if (m_frozenView)
        applyColumnLayout(m_frozenView);
    invalidateFooter();
    updateGeometries();
}

// Brings one view, the grid or its frozen copy, into line with m_columns. The maps are rebuilt
// first, as the loop finds its grid columns through them. For the grid itself the width in use is
// written back, so a width of 0 asks for the default just once; the frozen copy also hides the
// columns from m_frozenCount on.
void DataGrid::applyColumnLayout(QTableView *view)
{
    rebuildColumnMap();
    const bool frozen = view == m_frozenView;
    for (int mc = 0; mc < m_model->columnCount(); ++mc) {
        const int i = toGrid(mc);
        if (i < 0) {
            view->setColumnHidden(mc, true);
            continue;
        }
        const GridColumn &c = m_columns[i];
        const int w = c.width > 0 ? c.width : defaultColumnWidth(i);
        if (!frozen)
            m_columns[i].width = w;
        // Hiding a section makes the header report a size of 0. Unblocked, the handler connected
        // to sectionResized would store that as the column's width, and the one on the frozen view
        // would shrink the grid's own column.
        const QSignalBlocker block(view->horizontalHeader());
        view->setColumnWidth(mc, w);
        view->setColumnHidden(mc, !c.visible || (frozen && i >= m_frozenCount));
    }
    view->horizontalHeader()->updateGeometry();
    if (!frozen)
        updateFrozenGeometry();
}

// --- presentation -----------------------------------------------------------------------------------

void DataGrid::setFrozenColumns(int count)
{
    m_frozenCount = std::max(count, 0);
    if (m_frozenCount == 0) {
        // The delegate was created as a child of the view and is deleted with it, so both pointers
        // are cleared together. The other methods take a null m_frozenView to mean that nothing is
        // frozen.
        delete m_frozenView;
        m_frozenView = nullptr;
        m_frozenDelegate = nullptr;
        updateGeometries();
        return;
    }
    if (!m_frozenView) {
        auto *view = new GridFrozenView(this);
        m_frozenView = view;
        view->setObjectName(u"frozenColumns"_s);
        view->setHorizontalHeader(new GridHeader(this, view));
        view->setModel(m_model);
        // One selection model for both views means one current cell and one set of marks. It has
        // to come after setModel(), which installs a new selection model of its own and would undo
        // this.
        view->setSelectionModel(selectionModel());
        m_frozenDelegate = new GridDelegate(this, view);
        view->setItemDelegate(m_frozenDelegate);
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
        // The rows of both views must be equally high, or the frozen cells would drift away from
        // the rest of their row.
        view->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll bars exchange their raw values below, so both views must count in the same
        // unit, rows or pixels.
        view->setVerticalScrollMode(verticalScrollMode());
        view->setFrameShape(QFrame::NoFrame);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(selectionBehavior());
        view->setSelectionMode(selectionMode());
        view->setWordWrap(false);
        // Keys stay with the grid even after a click on the frozen part, so moveCursor and
        // keyPressEvent go on working there.
        view->setFocusPolicy(Qt::NoFocus);
        view->setStyleSheet(u"QTableView { border: none; border-right: 1px solid palette(mid); }"_s);
        // The overlay has to lie above the rows, since the grid goes on painting its own frozen
        // columns beneath it.
        viewport()->stackUnder(view);
        // The scroll bars drive each other without a loop, because setValue() emits valueChanged
        // only if the value really changes.
        connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, view->verticalScrollBar(), &QAbstractSlider::setValue);
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            // Each header passes its resizes on to the other; this test ends the exchange as soon
            // as both have the same size.
            if (horizontalHeader()->sectionSize(logical) != size)
                setColumnWidth(logical, size);
        });
        // The frozen view's own header learns of a reset after the grid does and gives new columns the
        // default width: its widths are set again once it has.
        connect(m_model, &QAbstractItemModel::modelReset, view, [this] {
            if (m_frozenView) {
                applyColumnLayout(m_frozenView);
                updateFrozenGeometry();
            }
        });
        view->show();
    }
    // Needed for an existing view too: a new count changes which of its columns are hidden.
    applyColumnLayout(m_frozenView);
    updateGeometries();
}

int DataGrid::frozenColumns() const { return m_frozenCount; }

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    // The strip for the footer is made or given back in updateGeometries, through the viewport's
    // bottom margin.
    updateGeometries();
}

bool DataGrid::isFooterVisible() const { return m_footerVisible; }

void DataGrid::setIndicatorVisible(bool visible)
{
    m_indicator->setVisible(visible);
    updateGeometries();
}

void DataGrid::setZebra(bool on)
{
    m_zebra = on;
    viewport()->update();
}

bool DataGrid::zebra() const { return m_zebra; }

void DataGrid::setRowColors(const QColor &odd, const QColor &even)
{
    m_oddColor = odd;
    m_evenColor = even;
    viewport()->update();
    if (m_frozenView)
        m_frozenView->viewport()->update();
}

QColor DataGrid::oddRowColor() const { return m_oddColor; }

QColor DataGrid::evenRowColor() const { return m_evenColor; }

void DataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyEditTriggers();
}

bool DataGrid::isReadOnly() const { return m_readOnly; }

void DataGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (m_frozenView)
        m_frozenView->setSelectionBehavior(selectionBehavior());
    applyEditTriggers();
    syncFromDataSet();
}

bool DataGrid::rowSelect() const { return m_rowSelect; }

void DataGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (m_frozenView)
        m_frozenView->setSelectionMode(selectionMode());
}

bool DataGrid::multiSelect() const { return m_multiSelect; }

void DataGrid::setEnterMovesToNextCell(bool on) { m_enterNext = on; }

bool DataGrid::enterMovesToNextCell() const { return m_enterNext; }

void DataGrid::setSortOnTitleClick(bool on) { m_sortOnTitle = on; }

bool DataGrid::sortOnTitleClick() const { return m_sortOnTitle; }

void DataGrid::setPopupMenu(QMenu *menu) { m_popup = menu; }

QMenu *DataGrid::popupMenu() const { return m_popup; }

void DataGrid::applyEditTriggers()
{
    // Selecting whole rows rules out editing, whatever m_readOnly says. The model is told as well,
    // because check boxes are toggled in GridDelegate::editorEvent, which asks the model and is
    // not held back by the edit triggers.
    const bool editable = !m_readOnly && !m_rowSelect;
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
    m_model->setReadOnly(!editable);
}

// --- cells ------------------------------------------------------------------------------------------

QString DataGrid::cellText(int row, int column) const
{
    const int mc = toModel(column);
    // A column without data gives an empty text. Otherwise the rule is the one the delegate paints
    // by, the column's pattern over the raw value or else the model's own text, so a caller reads
    // what the user sees. A row out of range ends in an empty text too.
    if (mc < 0)
        return {};
    const QModelIndex index = m_model->index(row, mc);
    if (!m_columns[column].displayFormat.isEmpty())
        return formatWithPattern(index.data(Qt::EditRole), m_columns[column].displayFormat);
    return index.data(Qt::DisplayRole).toString();
}

QVariant DataGrid::cellValue(int row, int column) const
{
    const int mc = toModel(column);
    if (mc < 0)
        return {};
    return m_model->index(row, mc).data(Qt::EditRole);
}

QColor DataGrid::rowColor(int row) const
{
    // The record number is row + 1: odd record numbers take the odd colour.
    return (row + 1) % 2 == 1 ? m_oddColor : m_evenColor;
}

void DataGrid::setRowTextColor(std::function<QColor(int row)> colour)
{
    // The function is called during painting, for each unselected cell that has text, so it should
    // be quick and must not change the data it looks at. An invalid colour from it means the usual
    // text colour.
    m_rowTextColor = std::move(colour);
    viewport()->update();
    if (m_frozenView)
        m_frozenView->viewport()->update();
}

QColor DataGrid::rowTextColor(int row) const
{
    return m_rowTextColor ? m_rowTextColor(row) : QColor();
}

// Only marks the texts as out of date; the sums are worked out when footerText is next asked. A
// run of changes between two paints therefore costs one pass over the records, and a hidden footer
// costs none.
void DataGrid::invalidateFooter()
{
    m_footerDirty = true;
    if (m_footerVisible)
        m_footer->update();
}

// Fills m_footerTexts with one entry for each grid column, an empty one where there is no footer,
// so that a grid index finds its text. The records are read straight from the data set, without
// moving its current row.
void DataGrid::computeFooter() const
{
    m_footerDirty = false;
    m_footerTexts.clear();
    DataSet *ds = dataSet();
    // A closed data set counts as having no rows: a Count footer shows 0 and a Sum footer stays
    // blank.
    const int rows = ds && ds->isActive() ? ds->recordCount() : 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &col = m_columns[c];
        const GridFooter &f = col.footer;
        Field *columnFieldPtr = columnField(c);
        // The footer's own format comes first, then the column's, then the field's.
        QString pattern = !f.format.isEmpty() ? f.format
            : !col.displayFormat.isEmpty()    ? col.displayFormat
            : columnFieldPtr                  ? columnFieldPtr->displayFormat()
                                              : QString();
        QString text;
        switch (f.kind) {
        case GridFooter::Kind::None:
            break;
        case GridFooter::Kind::Text:
            text = f.text;
            break;
        case GridFooter::Kind::Count:
            // A count looks only at the footer's own format: a column pattern with two decimals
            // suits the amounts above but would show 12 rows as 12.00.
            text = f.format.isEmpty() ? QString::number(rows) : formatFloat(f.format, qlonglong(rows));
            break;
        case GridFooter::Kind::Sum: {
            // The sum may come from another field than the column shows, so a total can stand
            // below a text column. The type that must be numeric is therefore that of the summed
            // field.
            Field *summed = f.fieldName.isEmpty() ? columnFieldPtr : (ds ? ds->field(f.fieldName) : nullptr);
            if (!summed || !ds || !ds->isActive() || !isNumericType(summed->type()))
                break;
            // The column's own field has had its format tried above, so only a different summed
            // field can still supply one.
            if (pattern.isEmpty() && summed != columnFieldPtr)
                pattern = summed->displayFormat();
            const int fi = summed->index();
            switch (summed->type()) {
            case FieldType::Money: {
                // Summed without a throw: the footer is worked out while the grid paints.
                std::optional<Money> total = Money();
                // The loop stops at the first addition without a result. The cell then shows the
                // out-of-range text, not the sum of the rows added so far.
                for (int r = 0; r < rows && total; ++r)
                    total = Money::checkedAdd(*total, Money::fromVariant(ds->valueAt(r, fi)));
                text = total ? formatFloat(pattern, *total) : u"超出范围"_s;
                break;
            }
            case FieldType::Float: {
                double total = 0;
                // A null converts to 0 and adds nothing.
                for (int r = 0; r < rows; ++r)
                    total += ds->valueAt(r, fi).toDouble();
                text = formatFloat(pattern, total);
                break;
            }
            default: {
                qlonglong total = 0;
                for (int r = 0; r < rows; ++r)
                    total += ds->valueAt(r, fi).toLongLong();
                text = formatFloat(pattern, total);
                break;
            }
            }
            break;
        }
        }
        m_footerTexts.append(text);
    }
}

QString DataGrid::footerText(int column) const
{
    // The dirty flag is tested here and not by the callers, so the texts are up to date for
    // whoever asks. An unmapped column, passed as -1, gets an empty text.
    if (m_footerDirty)
        computeFooter();
    return column >= 0 && column < m_footerTexts.size() ? m_footerTexts[column] : QString();
}

// --- current position and selection -----------------------------------------------------------------

int DataGrid::currentRow() const { return m_model->currentRow(); }

// Answers with a grid index. Without a current cell it names the first visible column, so -1 means
// that no column is visible, or that the current cell's column is not mapped.
int DataGrid::currentColumn() const
{
    const QModelIndex i = currentIndex();
    if (i.isValid())
        return toGrid(i.column());
    const QList<int> cols = visibleColumns();
    return cols.isEmpty() ? -1 : cols.first();
}

void DataGrid::setCurrentColumn(int column)
{
    const int row = currentRow();
    const int mc = toModel(column);
    if (row < 0 || mc < 0)
        return;
    // NoUpdate moves the cursor and leaves the selection as it is, so rows the user has marked
    // stay marked.
    selectionModel()->setCurrentIndex(m_model->index(row, mc), QItemSelectionModel::NoUpdate);
    scrollTo(m_model->index(row, mc));
}

// Carries the data set's position to the view: the cursor goes to the model's current row and
// stays in its column if that can still be seen. While m_syncing is set, currentChanged knows that
// the move came from the data set and does not send it back.
void DataGrid::syncFromDataSet()
{
    m_indicator->viewport()->update();
    if (m_syncing || !selectionModel())
        return;
    const int row = m_model->currentRow();
    const QModelIndex cur = currentIndex();
    // Without a current record neither cursor nor selection may remain, or the view would point at
    // a row the data set is not on.
    if (row < 0) {
        if (cur.isValid()) {
            m_syncing = true;
            selectionModel()->clear();
            m_syncing = false;
        }
        m_marked = false;
        return;
    }
    // The cursor is on the right row already. Going on would run ClearAndSelect and wipe out the
    // rows the user has marked.
    if (cur.isValid() && cur.row() == row)
        return;
    int column = cur.isValid() ? cur.column() : -1;
    // The column is kept from row to row, unless there was none or it has been hidden since; then
    // the first visible one is taken.
    if (column < 0 || isColumnHidden(column)) {
        const QList<int> cols = visibleColumns();
        column = cols.isEmpty() ? 0 : toModel(cols.first());
    }
    // Catches a model without columns, where column 0 does not exist and there is no cell to point
    // at.
    if (column >= m_model->columnCount())
        return;
    const QModelIndex index = m_model->index(row, column);
    m_syncing = true;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_rowSelect)
        flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(index, flags);
    m_marked = false;
    m_syncing = false;
    scrollTo(index);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    m_indicator->viewport()->update();
    // The user or other code has moved the cursor, so the data set is asked to follow. m_syncing
    // keeps the model's currentRowChanged from reaching back into the selection while it is still
    // being changed.
    if (!m_syncing && current.isValid() && current.row() != m_model->currentRow()) {
        m_syncing = true;
        const bool moved = m_model->setCurrentRow(current.row());
        m_syncing = false;
        // The cursor is put back from a timer, because the selection model is still in the middle
        // of the change that led here.
        if (!moved) // the data set refused to leave its row (a post failed): show where it stands
            QTimer::singleShot(0, this, [this] { syncFromDataSet(); });
    }
    if (current.column() != previous.column() && current.isValid())
        emit currentColumnChanged(toGrid(current.column()));
}

// Qt selects the current row as well, so a selection alone does not show whether the user marked
// anything; m_marked keeps that apart. Ctrl or Shift with a selecting click or key sets it, and a
// plain one that clears the old selection resets it. Calls without a mouse or key event leave it
// alone, so selectRows and the like set it themselves.
QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    const auto command = QTableView::selectionCommand(index, event);
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool fromUser = false;
    if (event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            modifiers = static_cast<const QMouseEvent *>(event)->modifiers();
            fromUser = true;
            break;
        case QEvent::KeyPress:
            modifiers = static_cast<const QKeyEvent *>(event)->modifiers();
            fromUser = true;
            break;
        default:
            break;
        }
    }
    if (fromUser) {
        if (m_multiSelect && (modifiers & (Qt::ControlModifier | Qt::ShiftModifier))
            && (command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle)))
            m_marked = true;
        else if (command & QItemSelectionModel::Clear)
            m_marked = false;
    }
    return command;
}

// Reduces Qt's list of ranges to one shape: everything, whole rows, whole columns or a block. The
// tests go in that order and the first that fits wins. Rows are counted as in the model, columns
// are returned as grid indices, and a selection the user has not marked gives the default result.
GridSelection DataGrid::selection() const
{
    GridSelection s;
    if (!m_marked || !selectionModel() || !selectionModel()->hasSelection())
        return s;
    const QItemSelection sel = selectionModel()->selection();
    const int rows = m_model->rowCount();
    const QList<int> cols = visibleColumns();
    if (rows == 0 || cols.isEmpty())
        return s;

    // Only visible columns need to be covered, so a hidden one at the edge does not turn whole
    // rows into a block.
    auto spansAllColumns = [&](const QItemSelectionRange &r) {
        return std::all_of(cols.begin(), cols.end(), [&](int c) {
            const int mc = toModel(c);
            return mc >= r.left() && mc <= r.right();
        });
    };
    auto spansAllRows = [&](const QItemSelectionRange &r) { return r.top() == 0 && r.bottom() >= rows - 1; };

    // Ticking off rows and columns joins ranges that overlap or were marked out of order: each
    // index comes out once, rows ascending and columns in screen order.
    std::vector<bool> rowMarked(size_t(rows), false);
    std::vector<bool> colMarked(size_t(m_model->columnCount()), false);
    bool allColumnsEverywhere = true, allRowsEverywhere = true;
    int top = rows, bottom = -1, left = INT_MAX, right = -1;
    for (const QItemSelectionRange &r : sel) {
        for (int i = r.top(); i <= r.bottom() && i < rows; ++i)
            rowMarked[size_t(i)] = true;
        for (int c = r.left(); c <= r.right() && c < int(colMarked.size()); ++c)
            colMarked[size_t(c)] = true;
        allColumnsEverywhere = allColumnsEverywhere && spansAllColumns(r);
        allRowsEverywhere = allRowsEverywhere && spansAllRows(r);
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    }
    const bool everyRow = std::all_of(rowMarked.begin(), rowMarked.end(), [](bool b) { return b; });
    // Five rows marked over all columns as ranges 0-1 and 2-4 give All; the first range alone
    // gives Rows with 0 and 1. In row mode the columns need no test, since rows are all that can
    // be marked.
    if ((m_rowSelect || allColumnsEverywhere) && everyRow) {
        s.kind = GridSelection::Kind::All;
        return s;
    }
    if (m_rowSelect || allColumnsEverywhere) {
        s.kind = GridSelection::Kind::Rows;
        for (int i = 0; i < rows; ++i) {
            if (rowMarked[size_t(i)])
                s.rows.append(i);
        }
        return s;
    }
    if (allRowsEverywhere) {
        s.kind = GridSelection::Kind::Columns;
        for (int c : cols) {
            if (colMarked[size_t(toModel(c))])
                s.columns.append(c);
        }
        return s;
    }
    // Separate blocks end up in the one rectangle around them: rows 1-2 in model column 0 together
    // with rows 5-6 in column 3 give rows 1 to 6 and the visible columns from 0 to 3.
    s.kind = GridSelection::Kind::Rect;
    for (int i = top; i <= bottom; ++i)
        s.rows.append(i);
    for (int c : cols) {
        if (toModel(c) >= left && toModel(c) <= right)
            s.columns.append(c);
    }
    return s;
}

// Replaces the selection and skips rows that do not exist. No mouse or key event passes through
// selectionCommand here, so m_marked is set by hand; otherwise selection() would report nothing.
// An empty list clears both.
void DataGrid::selectRows(const QList<int> &rows)
{
    QItemSelection sel;
    const int last = m_model->columnCount() - 1;
    for (int r : rows) {
        if (r >= 0 && r < m_model->rowCount() && last >= 0)
            sel.select(m_model->index(r, 0), m_model->index(r, last));
    }
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    m_marked = !sel.isEmpty();
}

void DataGrid::selectColumns(const QList<int> &columns)
{
    QItemSelection sel;
    // An empty table gives -1 here, so no column can be selected and the marks are cleared.
    const int last = m_model->rowCount() - 1;
    for (int c : columns) {
        const int mc = toModel(c);
        if (mc >= 0 && last >= 0)
            sel.select(m_model->index(0, mc), m_model->index(last, mc));
    }
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    m_marked = !sel.isEmpty();
}

void DataGrid::selectRect(int topRow, int leftColumn, int bottomRow, int rightColumn)
{
    const QModelIndex tl = m_model->index(topRow, toModel(leftColumn));
    const QModelIndex br = m_model->index(bottomRow, toModel(rightColumn));
    // If a corner does not exist, the old selection and its marks stay as they are.
    if (!tl.isValid() || !br.isValid())
        return;
    selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
    m_marked = true;
}

void DataGrid::selectAll()
{
    QTableView::selectAll();
    m_marked = selectionModel() && selectionModel()->hasSelection();
}

// Removes the marks, not the cursor: clearSelection() leaves the current index in place, so the
// data set keeps its row. In row mode that row is selected again to stay highlighted.
void DataGrid::clearMarks()
{
    m_marked = false;
    const int row = currentRow();
    m_syncing = true;
    selectionModel()->clearSelection();
    if (row >= 0 && m_rowSelect && m_model->columnCount() > 0)
        selectionModel()->select(m_model->index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_syncing = false;
}

// --- sorting ----------------------------------------------------------------------------------------

int DataGrid::sortedColumn(bool *descending) const
{
    // The order is read back from the data set's sort text, so the arrow is right however the sort
    // was set. Only one field with an optional direction counts: "amount desc" gives that column
    // with descending true, while "a,b" or a text of three words gives -1.
    DataSet *ds = dataSet();
    if (!ds)
        return -1;
    const QString sortText = ds->sort().trimmed();
    if (sortText.isEmpty() || sortText.contains(u','))
        return -1;
    const QStringList words = sortText.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || words.size() > 2)
        return -1;
    // The flag is not written when an earlier test has failed, so callers set it to false
    // beforehand.
    if (descending)
        *descending = words.size() == 2 && words[1].compare(u"desc"_s, Qt::CaseInsensitive) == 0;
    return columnIndex(words[0]);
}

void DataGrid::onTitleClicked(int logical)
{
    const int logicalIndex = toGrid(logical);
    if (logicalIndex < 0)
        return;
    // Sent before the tests for sorting, so a listener hears of the click even when titles do not
    // sort or the data set is closed.
    emit titleClicked(logicalIndex);
    DataSet *ds = dataSet();
    if (!m_sortOnTitle || !ds || !ds->isActive())
        return;
    Field *f = columnField(logicalIndex);
    if (!f)
        return;
    bool descending = false;
    // Repeated clicks alternate: the first on "amount" sorts by "amount", the second by "amount
    // desc", the third by "amount" again. A click on another title starts ascending.
    const bool again = sortedColumn(&descending) == logicalIndex;
    // The data set may refuse here, and the sort then stays as it was.
    if (!ds->checkBrowseMode())
        return;
    ds->setSort(again && !descending ? f->name() + u" desc"_s : f->name());
    // Both headers draw the sort arrow, and the old arrow has to vanish as well as the new one
    // appear.
    m_header->viewport()->update();
    if (m_frozenView)
        m_frozenView->horizontalHeader()->viewport()->update();
    if (!m_rowSelect)
        clearMarks();
}

// --- model following --------------------------------------------------------------------------------

void DataGrid::onModelReset()
{
    // A reset can mean that the data set now has other fields. In automatic mode their names and
    // order are compared with the columns shown, and a difference leads to a new list.
    if (m_autoColumns) {
        DataSet *ds = dataSet();
        QStringList wanted;
        if (ds) {
            for (Field *f : ds->fields()) {
                if (f->isVisible())
                    wanted.append(f->name());
            }
        }
        QStringList have;
        for (const GridColumn &c : std::as_const(m_columns))
            have.append(c.fieldName);
        if (wanted != have) {
            // Re-entering applyColumns() resets the model once more with the new list.
            QTimer::singleShot(0, this, [this] {
                // Columns may have been set by hand before the timer fires, and they must not be
                // replaced.
                if (m_autoColumns)
                    applyColumns();
            });
        }
    }
    // Done at once even when a new column list is on its way, because painting may come first and
    // needs maps that fit the model as it is now.
    applyColumnLayout(this);
    if (m_frozenView)
        applyColumnLayout(m_frozenView);
    // The marks belonged to the rows before the reset.
    m_marked = false;
    invalidateFooter();
    m_header->updateGeometry();
    updateGeometries();
    syncFromDataSet();
}

// --- geometry ---------------------------------------------------------------------------------------

int DataGrid::frozenWidth() const
{
    // Adds up the visible frozen sections as the grid's header has them: three frozen columns of
    // 80, hidden and 60 give 140.
    int w = 0;
    for (int c = 0; c < horizontalHeader()->count() && isFrozenModel(c); ++c) {
        if (!horizontalHeader()->isSectionHidden(c))
            w += horizontalHeader()->sectionSize(c);
    }
    return w;
}

void DataGrid::updateGeometries()
{
    // The base class comes first because it sets the margins for the headers. The bottom margin is
    // then added to what it left, and only if it differs, as setting margins lays the view out
    // again.
    QTableView::updateGeometries();
    // The footer sits between the rows and the horizontal scroll bar, in the viewport's bottom margin.
    const int footer = m_footerVisible ? verticalHeader()->defaultSectionSize() + 3 : 0;
    const QMargins m = viewportMargins();
    if (m.bottom() != footer)
        setViewportMargins(m.left(), m.top(), m.right(), footer);
    layoutOverlays();
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutOverlays();
}

void DataGrid::layoutOverlays()
{
    const QRect vp = viewport()->geometry();
    if (m_footerVisible) {
        const int left = frameWidth();
        // The footer starts at the frame and so runs below the indicator as well, filling the
        // margin that updateGeometries made. With a frame of 1 and a viewport from 14 to 413, it
        // starts at 1 and is 413 wide, ending where the rows end.
        m_footer->setGeometry(left, vp.bottom() + 1, vp.right() + 1 - left, viewportMargins().bottom());
        m_footer->raise();
        m_footer->update();
    }
    updateFrozenGeometry();
}

void DataGrid::updateFrozenGeometry()
{
    if (!m_frozenView)
        return;
    const QRect vp = viewport()->geometry();
    // In a narrow window the frozen part is cut to the viewport, so it does not cover the vertical
    // scroll bar.
    const int w = std::min(frozenWidth(), vp.width());
    // The overlay has a header of its own, so it starts at the frame and is as high as the grid's
    // header and rows together. The extra pixel is for the border line on its right.
    m_frozenView->setGeometry(vp.left(), frameWidth(), w + 1, vp.height() + horizontalHeader()->height());
    // The frozen titles alone may need fewer levels than the grid's; with a lower header the
    // frozen rows would sit higher than the rows they belong to.
    m_frozenView->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozenView->setVisible(w > 0);
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx)
        m_footer->update();
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // The overlay hides the first frozenWidth() pixels of the viewport, so a step to the left can
    // end beneath it. With 140 frozen pixels, a cell at 100 and a scroll value of 300, the new
    // value is 300 + 100 - 140 = 260, and the cell comes to stand at 140.
    if (m_frozenView && cursorAction == MoveLeft && !isFrozenModel(current.column())) {
        const int x = visualRect(current).left();
        if (x < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth());
    }
    return current;
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_frozenView || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    if (isFrozenModel(index.column())) {
        // Frozen cells are always in sight sideways: scroll the rows only.
        const int h = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(h);
        return;
    }
    QTableView::scrollTo(index, hint);
    // The base class knows nothing of the overlay and takes a cell beneath it as visible, so the
    // rest of the way is scrolled here, by the same sum as in moveCursor.
    const int x = visualRect(index).left();
    if (x < frozenWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth());
}

// --- keys and mouse ---------------------------------------------------------------------------------

bool DataGrid::moveToNextCell()
{
    // Follows the order on the screen and goes from the last visible column to the first one in
    // the next row. With columns shown as 0, 2, 1, Enter in 2 leads to 1, and in 1 to column 0 one
    // row down. In the last cell of the last row there is nowhere to go, and the answer is false.
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return false;
    const QList<int> cols = visibleColumns();
    const int pos = int(cols.indexOf(toGrid(cur.column())));
    QModelIndex next;
    if (pos >= 0 && pos + 1 < cols.size())
        next = m_model->index(cur.row(), toModel(cols[pos + 1]));
    else if (cur.row() + 1 < m_model->rowCount() && !cols.isEmpty())
        next = m_model->index(cur.row() + 1, toModel(cols.first()));
    if (!next.isValid())
        return false;
    // A step to another row runs through currentChanged and so moves the data set too. True means
    // that a next cell was found, not that the data set agreed to leave its row.
    setCurrentIndex(next);
    return true;
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_enterNext
        && state() != QAbstractItemView::EditingState) {
        // The result is ignored and the key accepted even in the last cell, so Enter does not
        // travel on to the window around the grid. While an editor is open the key is left to it,
        // and closeEditor does the moving.
        moveToNextCell();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // SubmitModelCache is the hint Qt's delegate sends when Enter ends an editor. The editor is
    // closed with no further action, and the cursor then moves on as it does for Enter outside an
    // editor; other hints, such as those for Tab, pass unchanged.
    if (m_enterNext && hint == QAbstractItemDelegate::SubmitModelCache) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveToNextCell();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The cell is looked up before the base class handles the event, since that may open an editor
    // or run slots that scroll the rows under the mouse.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid()) {
        emit cellDoubleClicked(index.row(), toGrid(index.column()));
        emit dblClick();
    }
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // The signal goes out before the menu opens, so a directly connected listener can still adapt
    // the menu to the cell or replace it with setPopupMenu.
    emit contextMenuRequested(event->globalPos());
    showPopup(event->globalPos());
    event->accept();
}

void DataGrid::showPopup(const QPoint &globalPos)
{
    // popup() returns at once, unlike exec(), so the event handler finishes while the menu is
    // still open.
    if (m_popup)
        m_popup->popup(globalPos);
}

} // namespace tapbill
