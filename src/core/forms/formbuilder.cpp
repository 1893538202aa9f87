/*
 * Places captions and editors on a QGridLayout in which pair p takes grid columns 2p (caption) and
 * 2p + 1 (editor). The cursor is m_firstRow plus m_next, the pairs used since that row; take()
 * moves it and hands the place functions a cell to turn into grid coordinates. Full-width rows,
 * row breaks and a new column count fold the rows used into m_firstRow and restart m_next at 0.
 * Groups and side-by-side columns are child builders on grids of their own, starting from this
 * builder's source and caption settings.
 */
#include "core/forms/formbuilder.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace tapbill {

namespace {

// The part of a cell that its caption points at.
constexpr char kCellLead[] = "formCellLead";

// Finds the widget a caption should have as its buddy: the first part of a frame made by cell(),
// otherwise the editor itself. Without the property the variant converts to a null pointer and the
// cast fails harmlessly.
QWidget *captionTarget(QWidget *editor)
{
    if (!editor)
        return nullptr;
    if (auto *lead = qobject_cast<QWidget *>(editor->property(kCellLead).value<QObject *>()))
        return lead;
    return editor;
}

// The field a data-aware control shows, else an empty string.
QString fieldOf(QWidget *w)
{
    if (auto *e = qobject_cast<DbEdit *>(w))
        return e->dataField();
    if (auto *e = qobject_cast<DbDateEdit *>(w))
        return e->dataField();
    if (auto *e = qobject_cast<DbLookupComboBox *>(w))
        return e->dataField();
    if (auto *e = qobject_cast<DbCheckBox *>(w))
        return e->dataField();
    if (auto *e = qobject_cast<DbMemo *>(w))
        return e->dataField();
    if (auto *e = qobject_cast<DbComboBox *>(w))
        return e->dataField();
    return {};
}

} // namespace

FormBuilder::FormBuilder(QWidget *area, DataSource *source, int columns)
    : m_area(area)
    , m_grid(new QGridLayout(area))
    , m_source(source)
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    setColumns(columns);
}

FormBuilder::FormBuilder(QGridLayout *grid, DataSource *source, int columns)
    : m_area(grid->parentWidget())
    , m_grid(grid)
    , m_source(source)
{
    // An empty grid still reports one row.
    m_firstRow = grid->count() == 0 ? 0 : grid->rowCount();
    setColumns(columns);
}

// Starts at row 0, so the grid handed in has to be empty; group() and beside() pass one they have
// just made.
FormBuilder::FormBuilder(QWidget *area, QGridLayout *grid, const FormBuilder &settingsOf, int columns)
    : m_area(area)
    , m_grid(grid)
    , m_source(settingsOf.m_source)
    , m_labelPrefix(settingsOf.m_labelPrefix)
    , m_labelAlignment(settingsOf.m_labelAlignment)
    , m_lookupWidth(settingsOf.m_lookupWidth)
{
    setColumns(columns);
}

FormBuilder &FormBuilder::setColumns(int columns)
{
    // Must come before m_columns changes, because rowsUsed() divides by the old width. With 3
    // pairs placed two to a row, 2 rows are closed and the new width begins below them. In a
    // constructor m_next is still 0, so nothing moves.
    m_firstRow += rowsUsed();
    m_next = 0;
    m_columns = qMax(1, columns);
    // The editor columns share the spare width, unless told otherwise before (a grid asked about a
    // column it does not have yet reads past its end).
    for (int pair = 0; pair < m_columns; ++pair) {
        const int column = 2 * pair + 1;
        if (column >= m_grid->columnCount() || m_grid->columnStretch(column) == 0)
            m_grid->setColumnStretch(column, 1);
    }
    return *this;
}

FormBuilder &FormBuilder::setEditorStretch(int pair, int stretch)
{
    m_grid->setColumnStretch(2 * pair + 1, stretch);
    return *this;
}

FormBuilder &FormBuilder::setLabelPrefix(const QString &prefix)
{
    m_labelPrefix = prefix;
    return *this;
}

FormBuilder &FormBuilder::setLabelAlignment(Qt::Alignment alignment)
{
    m_labelAlignment = alignment;
    return *this;
}

FormBuilder &FormBuilder::setLookupWidth(int minimum)
{
    m_lookupWidth = minimum;
    return *this;
}

// Rounds up, so a row begun counts as used: with 2 columns, 3 pairs give (3 + 1) / 2 = 2 rows, and
// 0 pairs give 0.
int FormBuilder::rowsUsed() const
{
    return (m_next + m_columns - 1) / m_columns;
}

// Reserves the next `span` pairs and returns where they start; a span never breaks across rows.
// With 2 columns, m_next = 1 and span 2, the pair left over is skipped (m_next = 2), the cell is
// row m_firstRow + 1, pair 0, and m_next ends at 4.
FormBuilder::Cell FormBuilder::take(int span)
{
    span = qBound(1, span, m_columns);
    const int pair = m_next % m_columns;
    if (pair + span > m_columns)
        m_next += m_columns - pair; // does not fit the rest of the row
    const Cell cell{m_firstRow + m_next / m_columns, m_next % m_columns};
    m_next += span;
    return cell;
}

// Prefers the bound field to the object name, so a control bound to a field of another name has
// its caption named after the field.
QString FormBuilder::captionName(QWidget *editor) const
{
    if (m_labelPrefix.isEmpty() || !editor)
        return {};
    QWidget *target = captionTarget(editor);
    const QString field = fieldOf(target);
    return m_labelPrefix + (field.isEmpty() ? target->objectName() : field);
}

QLabel *FormBuilder::label(const QString &text, const QString &name, QWidget *buddy)
{
    auto *l = new QLabel(text, m_area);
    l->setObjectName(name);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QFrame *FormBuilder::cell(std::initializer_list<QWidget *> parts, int stretchPart)
{
    auto *frame = new QFrame(m_area);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    int index = 0;
    for (QWidget *part : parts)
        row->addWidget(part, index++ == stretchPart ? 1 : 0);
    // Also reached when stretchPart is past the last part: a closing stretch takes the spare width
    // and the parts keep to the left.
    if (stretchPart < 0 || stretchPart >= index)
        row->addStretch(1);
    // Read back by captionTarget(); an empty cell gets no property and is its own caption target.
    if (parts.size() > 0)
        frame->setProperty(kCellLead, QVariant::fromValue<QObject *>(*parts.begin()));
    return frame;
}

QLabel *FormBuilder::place(const QString &caption, QWidget *editor, int span, const QString &labelName)
{
    // The pairs are used up even when no caption or editor follows, which keeps later controls in
    // their places.
    const Cell at = take(span);
    QLabel *l = nullptr;
    // A name without text still makes a label, which can be given its text later.
    if (!caption.isEmpty() || !labelName.isEmpty()) {
        l = label(caption, labelName.isEmpty() ? captionName(editor) : labelName, captionTarget(editor));
        l->setAlignment(m_labelAlignment);
        m_grid->addWidget(l, at.row, 2 * at.pair);
    }
    // Clamped the same way as in take(), so that the width matches the pairs reserved. A span of 2
    // covers 2 * 2 - 1 = 3 grid columns: its own editor column and both columns of the next pair.
    if (editor)
        m_grid->addWidget(editor, at.row, 2 * at.pair + 1, 1, 2 * qBound(1, span, m_columns) - 1);
    return l;
}

void FormBuilder::place(QWidget *captionControl, QWidget *editor, int span)
{
    const Cell at = take(span);
    m_grid->addWidget(captionControl, at.row, 2 * at.pair, m_labelAlignment);
    if (editor)
        m_grid->addWidget(editor, at.row, 2 * at.pair + 1, 1, 2 * qBound(1, span, m_columns) - 1);
}

// Starts in the caption column, so a span of 2 covers 4 grid columns, one more than an editor
// placed with the same span.
void FormBuilder::placeWhole(QWidget *widget, int span)
{
    const Cell at = take(span);
    m_grid->addWidget(widget, at.row, 2 * at.pair, 1, 2 * qBound(1, span, m_columns));
}

void FormBuilder::addWide(QWidget *widget)
{
    const int row = m_firstRow + rowsUsed();
    // A column span of -1 reaches to the grid's right edge. The row is the one after any
    // half-filled row, whose free pairs stay empty.
    m_grid->addWidget(widget, row, 0, 1, -1);
    m_firstRow = row + 1;
    m_next = 0;
}

// Not limited to the present row: with 2 columns, skipping 3 pairs from a row's start leaves the
// cursor at the second pair of the next row.
FormBuilder &FormBuilder::skip(int pairs)
{
    m_next += qMax(0, pairs);
    return *this;
}

FormBuilder &FormBuilder::nextRow()
{
    m_firstRow += rowsUsed();
    m_next = 0;
    return *this;
}

void FormBuilder::addStretch()
{
    const int row = m_firstRow + rowsUsed();
    m_grid->setRowStretch(row, 1);
    // The stretching row is used up as well, so anything placed afterwards lands below the gap.
    m_firstRow = row + 1;
    m_next = 0;
}

FormBuilder FormBuilder::group(const QString &name, const QString &title, int columns)
{
    auto *box = new QGroupBox(title, m_area);
    box->setObjectName(name);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // The box takes its row here, before it has contents; the builder returned fills it later
    // without moving this builder's cursor.
    addWide(box);
    return FormBuilder(box, grid, *this, columns);
}

std::vector<FormBuilder> FormBuilder::beside(const QList<int> &stretches)
{
    auto *row = new QWidget(m_area);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    std::vector<FormBuilder> columns;
    for (int stretch : stretches) {
        auto *column = new QWidget(row);
        auto *grid = new QGridLayout(column);
        grid->setContentsMargins(0, 0, 0, 0);
        h->addWidget(column, stretch);
        // The column's builder takes over the settings as they stand now; later changes to this
        // builder do not reach it.
        columns.push_back(FormBuilder(column, grid, *this, 1));
    }
    addWide(row);
    return columns;
}

QGroupBox *FormBuilder::groupBox() const
{
    return qobject_cast<QGroupBox *>(m_area);
}

QLabel *FormBuilder::captionOf(QWidget *editor)
{
    if (!editor)
        return nullptr;
    // The first part of a cell is asked about first, since place() makes that the buddy; the frame
    // itself is the fallback.
    if (QLabel *l = buddyLabelOf(captionTarget(editor)))
        return l;
    return buddyLabelOf(editor);
}

// An unticked criterion returns before the box is read; otherwise `box` must not be null. An
// invalid or null key gives an empty string too.
QString tickedKey(const QCheckBox *tick, const DbLookupComboBox *box)
{
    if (tick && !tick->isChecked())
        return {};
    const QVariant key = box->keyValue();
    return key.isValid() && !key.isNull() ? key.toString() : QString();
}

} // namespace tapbill
