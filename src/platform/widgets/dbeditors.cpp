/*
 * Connects Qt input controls to one field of a data source's current record through a FieldLink.
 * The link's signals drive refresh() and updateState(), which show the field and set what the
 * control accepts; in the other direction the operator's input first gets the record into editing
 * through ensureEditing() and is then written through the link. The line editor, the memo and the
 * plain combo box also answer the link's commit request, so that text still in the box reaches the
 * field before a post. Where an editor has m_updating, it marks changes made by the code so that
 * they are not taken for input.
 */
#include "platform/widgets/dbeditors.h"

#include "platform/widgets/messages.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tapbill {

QLabel *buddyLabelOf(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    // Searches from the top-level window downwards, so a label in another container than the
    // widget is found too. The first match wins.
    const QList<QLabel *> labels = widget->window()->findChildren<QLabel *>();
    for (QLabel *l : labels)
        if (l->buddy() == widget)
            return l;
    return nullptr;
}

namespace {

// Keys that change an editor's text (as opposed to moving in it).
bool changesText(const QKeyEvent *event)
{
    // Tested before the modifiers below, because these shortcuts usually carry Ctrl: Ctrl+V
    // returns true here, while Ctrl+C falls through to the modifier test and returns false.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)
        || event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord)
        || event->matches(QKeySequence::DeleteEndOfLine))
        return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    // Arrows and function keys carry no text, and control characters are not printable, so neither
    // starts an edit.
    return !text.isEmpty() && text.at(0).isPrint();
}

// Makes sure the link's record is being edited, starting the edit through the source when its
// auto-edit allows it.
bool ensureEditing(FieldLink *link)
{
    // Checked before the source is asked, so that a key in a locked field does not put the record
    // into editing for nothing.
    if (!link->isActive() || !link->canModify())
        return false;
    if (link->isEditing())
        return true;
    DataSource *source = link->dataSource();
    return source && source->edit();
}

// The caption the window shows beside an editor, without its spaces and closing colon; empty when it
// has none.
QString captionBeside(const QWidget *editor)
{
    const QLabel *l = buddyLabelOf(editor);
    if (!l)
        return {};
    QString caption = l->text();
    // Spaces go first, inner ones included, so that one after the colon cannot hide it: "编 号： "
    // becomes "编号：" and then "编号".
    caption.removeIf([](QChar c) { return c.isSpace(); });
    while (caption.endsWith(u':') || caption.endsWith(u'：'))
        caption.chop(1);
    return caption;
}

// Shows why a value was refused: the given reason as it stands, else the link's last error, else a
// fixed sentence. The editor's text is left alone here; each caller decides whether to keep it or
// to show the field again.
void reportRefusal(QWidget *editor, FieldLink *link, const QString &reason = {})
{
    // Marked before the message: while it shows, a box losing the focus must not try its own text.
    const bool stopsPost = link->stopPost();
    // A field without a label of its own is named as the window names its box, not by its column.
    const QString why = reason.isEmpty() ? link->lastError(captionBeside(editor)) : reason;
    showWarning(editor, why.isEmpty() ? QStringLiteral("输入的值无效！") : why);
    // The operator corrects the value where it was refused.
    if (stopsPost)
        editor->setFocus();
}

} // namespace

// --- DbEdit -----------------------------------------------------------------------------------------

DbEdit::DbEdit(QWidget *parent)
    : DataAwareEditor(parent)
{
    followField();
    connect(m_link, &FieldLink::editingChanged, this, [this](bool editing) {
        // A post asks for the typed text first, so text still unwritten when editing ends belonged
        // to a cancelled row: it goes with the row, and the editor shows the field again.
        if (!editing)
            m_dirty = false;
        updateState();
        // Shows the field after a cancel only because m_dirty is already false: refresh() leaves a
        // dirty editor alone.
        refresh();
    });
    connect(m_link, &FieldLink::commitRequested, this, [this] { commit(); });
    // textEdited comes from the operator's changes and not from setText(), so refresh() never
    // marks the editor dirty.
    connect(this, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    updateState();
}

// Runs whenever the field changes, so it must not overwrite typing. Dirty text stays, even text
// the field has refused, until commit() succeeds or editing ends.
void DbEdit::refresh()
{
    if (m_updating || m_dirty)
        return;
    // An editor bound to nothing serves as a plain box (a criterion): what it holds is its own.
    if (!m_link->dataSource() || m_link->fieldName().isEmpty())
        return;
    // Focus alone is not enough: a record that is only being browsed keeps its display form, and
    // the box changes to the edit form when editingChanged reports that editing has begun.
    const bool showEdit = hasFocus() && m_link->isEditing();
    const QString shown = m_link->isActive() ? (showEdit ? m_link->editText() : m_link->displayText()) : QString();
    if (shown == text())
        return; // keeps the cursor where the operator put it
    m_updating = true;
    setText(shown);
    m_updating = false;
}

void DbEdit::updateState()
{
    // Setting the length again drops the selection: typing over a selected value that starts the
    // edit would then add to it instead of replacing it.
    const int width = m_link->maxLength() > 0 ? m_link->maxLength() : 32767;
    if (maxLength() != width)
        setMaxLength(width);
    setReadOnly(m_forcedReadOnly || !m_link->canModify());
}

bool DbEdit::startEditing() { return ensureEditing(m_link); }

// True also when there was nothing to write. After false the typed text and m_dirty both remain,
// so the next commit tries the same text again.
bool DbEdit::commit()
{
    if (!m_dirty || m_updating)
        return true;
    // One refusal has already stopped this post. Trying again here, for instance when the message
    // box takes the focus, would open a second message over the first.
    if (m_link->postStopped())
        return false;
    // Without an active record there is nowhere to write, so the flag is dropped and the text left
    // in the box does not count as a failure.
    if (!m_link->isActive()) {
        m_dirty = false;
        return true;
    }
    if (!m_link->setText(text())) {
        reportRefusal(this, m_link);
        return false;
    }
    // Until here m_dirty is true, so a refresh set off by setText() leaves the box alone. It has
    // to be cleared before refresh(), which then shows the value in the field's own form.
    m_dirty = false;
    refresh();
    return true;
}

// Changes the display text to the edit text on entering a record that is already being edited;
// refused text that was kept is not replaced.
void DbEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!m_dirty && m_link->isEditing())
        refresh();
}

// The base class goes first because its editingFinished runs commit(). m_dirty then tells the
// outcome: still true after a refusal, in which case the typed text stays for correction.
void DbEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event); // emits editingFinished, which commits
    // Back to the display form; an editor bound to nothing keeps whatever text it was given.
    if (!m_dirty && m_link->isActive())
        refresh();
}

void DbEdit::keyPressEvent(QKeyEvent *event)
{
    // The edit has to start before the base class sees the key: editingChanged refreshes the box,
    // so the key then works on the edit text and not on the display text. If the edit is refused,
    // the key changes nothing.
    if (!isReadOnly() && changesText(event) && !m_link->isEditing() && !startEditing()) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- DbNumberEdit -----------------------------------------------------------------------------------

DbNumberEdit::DbNumberEdit(QWidget *parent)
    : DbEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Lets "-1,234.5" through and stops "1.2.3". The empty text and a lone "-" match as well,
    // since they occur while typing, so a match does not prove a complete number.
    setValidator(new QRegularExpressionValidator(QRegularExpression(u"^[+-]?[0-9,]*\\.?[0-9]*$"_s), this));
}

// --- DbDateEdit -------------------------------------------------------------------------------------

DbDateEdit::DbDateEdit(QWidget *parent)
    : DataAwareEditor(parent)
{
    setDisplayFormat(u"yyyy-MM-dd"_s);
    setCalendarPopup(true);
    // QDateEdit shows the special value text when the date equals the minimum, so the minimum
    // stands for null. The text is one space because an empty one would switch the feature off.
    setMinimumDate(nullDate());
    setSpecialValueText(u" "_s);
    // Set before dateChanged is connected, so the starting value is not handled as a change by the
    // operator.
    setDate(nullDate());
    followField();
    connect(m_link, &FieldLink::editingChanged, this, &DbDateEdit::updateState);
    connect(this, &QDateEdit::dateChanged, this, &DbDateEdit::onUserChange);
    updateState();
}

QDate DbDateEdit::nullDate() { return QDate(1800, 1, 1); }

bool DbDateEdit::isNull() const { return date() == nullDate(); }

void DbDateEdit::refresh()
{
    // setDate() emits dateChanged at once; without the flag onUserChange() would write the value
    // just read back into the field and could start an edit.
    m_updating = true;
    const QVariant v = m_link->isActive() ? m_link->value() : QVariant();
    QDate d;
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        d = v.toDateTime().date();
    else
        d = v.toDate();
    // A null value or one that is no date, and a source that is not active, all give an invalid
    // date here and show as blank.
    setDate(d.isValid() ? d : nullDate());
    m_updating = false;
}

void DbDateEdit::updateState() { setReadOnly(m_forcedReadOnly || !m_link->canModify()); }

void DbDateEdit::onUserChange(QDate date)
{
    if (m_updating || !m_link->isActive())
        return;
    // dateChanged arrives when the box already shows the new date, so refusing the edit means
    // putting the field's date back.
    if (!ensureEditing(m_link)) {
        refresh();
        return;
    }
    const QVariant value = date == nullDate() ? QVariant() : QVariant(date);
    if (!m_link->setValue(value)) {
        reportRefusal(this, m_link);
        // Unlike DbEdit, the refused value is not kept for correction: the box returns to what the
        // field holds.
        refresh();
    }
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    // The arrow and page keys carry no text but step the date, so they need the edit as much as
    // digits do.
    const bool changes = changesText(event) || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down
        || event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    if (changes && !m_link->isEditing() && !ensureEditing(m_link)) {
        event->ignore();
        return;
    }
    // Applies to a full selection or a box that is already blank. With only the "05" of 2024-05-31
    // selected, the base class handles the key. Otherwise setDate() emits dateChanged if the date
    // differs, and onUserChange() writes null.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && (lineEdit()->selectedText() == lineEdit()->text() || isNull())) {
        setDate(nullDate()); // clearing the whole date empties the field
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

// --- DbCheckBox -------------------------------------------------------------------------------------

DbCheckBox::DbCheckBox(QWidget *parent)
    : DbCheckBox(QString(), parent)
{
}

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent)
    : DataAwareEditor(text, parent)
{
    followField();
    connect(m_link, &FieldLink::editingChanged, this, &DbCheckBox::updateState);
    updateState();
}

void DbCheckBox::setValues(const QVariant &checked, const QVariant &unchecked)
{
    m_checkedValue = checked;
    m_uncheckedValue = unchecked;
    // The same stored value may mean the other state under the new pair, so the box is worked out
    // again.
    refresh();
}

void DbCheckBox::refresh()
{
    // Keeps toggled() silent while the field is shown. Since nextCheckState() also sets the box
    // through refresh(), a click does not emit toggled() either.
    const QSignalBlocker block(this);
    Field *f = m_link->field();
    if (!f || f->isNull()) {
        setChecked(false);
        return;
    }
    // For other types only the checked value counts, without regard to case or outer spaces: with
    // the default "1", a stored " 1 " is checked, while "0" and "2" are both unchecked.
    if (f->type() == FieldType::Boolean)
        setChecked(f->asBoolean());
    else
        setChecked(f->asString().trimmed().compare(m_checkedValue.toString().trimmed(), Qt::CaseInsensitive) == 0);
}

void DbCheckBox::updateState()
{
    // A check box has no read-only look of its own; refusing the click keeps it readable.
    setFocusPolicy(m_forcedReadOnly || !m_link->canModify() ? Qt::NoFocus : Qt::StrongFocus);
}

// Replaces Qt's own toggling on a click or the space bar. The box never flips by itself: the
// opposite state is written to the field, and refresh() then shows what the field holds, so a
// refused click leaves the mark as it was.
void DbCheckBox::nextCheckState()
{
    if (m_forcedReadOnly || !ensureEditing(m_link))
        return;
    Field *f = m_link->field();
    const bool checked = !isChecked();
    const QVariant value = f && f->type() == FieldType::Boolean ? QVariant(checked)
                                                                  : (checked ? m_checkedValue : m_uncheckedValue);
    if (!m_link->setValue(value)) {
        reportRefusal(this, m_link);
        refresh();
        return;
    }
    refresh();
}

// --- DbMemo -----------------------------------------------------------------------------------------

DbMemo::DbMemo(QWidget *parent)
    : DataAwareEditor(parent)
{
    followField();
    connect(m_link, &FieldLink::editingChanged, this, [this](bool editing) {
        // Text still unwritten when editing ends belonged to a cancelled row (see DbEdit).
        if (!editing && m_dirty) {
            m_dirty = false;
            refresh();
        }
        updateState();
    });
    connect(m_link, &FieldLink::commitRequested, this, [this] { commit(); });
    // Unlike QLineEdit::textEdited, textChanged also fires for setPlainText(), so m_updating has
    // to separate refresh() from typing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating)
            m_dirty = true;
    });
    updateState();
}

void DbMemo::refresh()
{
    if (m_dirty)
        return;
    const QString text = m_link->isActive() ? m_link->editText() : QString();
    if (text == toPlainText())
        return; // keeps the cursor where the operator put it
    m_updating = true;
    setPlainText(text);
    m_updating = false;
}

void DbMemo::updateState() { setReadOnly(m_forcedReadOnly || !m_link->canModify()); }

bool DbMemo::startEditing() { return ensureEditing(m_link); }

bool DbMemo::commit()
{
    if (!m_dirty)
        return true;
    if (m_link->postStopped())
        return false;
    if (!m_link->isActive()) {
        m_dirty = false;
        return true;
    }
    // QPlainTextEdit has no length limit of its own, so the width is enforced here and not while
    // typing: with a width of 20, 20 characters pass and 21 are refused. size() counts UTF-16
    // units, so an emoji outside the basic plane counts as two.
    const int width = m_link->maxLength();
    if (width > 0 && toPlainText().size() > width) {
        reportRefusal(this, m_link, QStringLiteral("输入的内容超过 %1 个字符！").arg(width));
        return false;
    }
    if (!m_link->setText(toPlainText())) {
        reportRefusal(this, m_link);
        return false;
    }
    m_dirty = false;
    return true;
}

void DbMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // QPlainTextEdit has no editingFinished signal, so leaving the box commits directly. After a
    // refusal m_dirty stays set and refresh() keeps the typed text.
    commit();
}

void DbMemo::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly() && changesText(event) && !m_link->isEditing() && !startEditing()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Text pasted from the context menu or dropped with the mouse does not pass through
// keyPressEvent(), so the edit is started here as well; if it is refused, nothing is inserted.
void DbMemo::insertFromMimeData(const QMimeData *source)
{
    if (!m_link->isEditing() && !startEditing())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

// --- DbComboBox -------------------------------------------------------------------------------------

DbComboBox::DbComboBox(QWidget *parent)
    : DataAwareEditor(parent)
{
    followField();
    connect(m_link, &FieldLink::editingChanged, this, &DbComboBox::updateState);
    connect(m_link, &FieldLink::commitRequested, this, [this] { commit(); });
    // activated is emitted for the operator's choice, not for setCurrentIndex(), so showing the
    // field does not write it back.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_updating)
            writeText(itemText(index));
    });
    updateState();
}

void DbComboBox::refresh()
{
    m_updating = true;
    const QString text = m_link->isActive() ? m_link->displayText() : QString();
    const int i = findText(text);
    if (isEditable())
        setEditText(text);
    setCurrentIndex(i);
    // For a value missing from the list findText() gives -1, and setCurrentIndex(-1) empties the
    // line edit. Setting the text again keeps such a value visible; a box that is not editable
    // shows nothing chosen.
    if (isEditable())
        setEditText(text);
    m_updating = false;
}

void DbComboBox::updateState()
{
    // Only an editable box has a line edit. For the others, keyPressEvent(), showPopup() and
    // writeText() do the refusing.
    if (lineEdit()) {
        const int width = m_link->maxLength();
        lineEdit()->setMaxLength(width > 0 ? width : 32767);
        lineEdit()->setReadOnly(m_forcedReadOnly || !m_link->canModify());
    }
}

bool DbComboBox::writeText(const QString &text)
{
    if (!m_link->isActive())
        return true;
    // There is no dirty flag here and commit() runs each time the focus leaves, so this comparison
    // is what keeps tabbing through an untouched box from starting an edit.
    if (text == m_link->displayText())
        return true;
    if (m_link->postStopped())
        return false;
    // Without permission to edit, the field's text is put back. A value refused further down stays
    // in the box instead, to be corrected.
    if (m_forcedReadOnly || !ensureEditing(m_link)) {
        refresh();
        return false;
    }
    if (!m_link->setText(text)) {
        reportRefusal(this, m_link);
        return false;
    }
    return true;
}

// A box that is not editable has nothing pending: its choices were written when activated fired.
bool DbComboBox::commit() { return isEditable() ? writeText(currentText()) : true; }

void DbComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    commit();
}

void DbComboBox::keyPressEvent(QKeyEvent *event)
{
    const bool moves = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp
        || event->key() == Qt::Key_PageDown || event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    // Up, Down and the like choose another item without opening the list, so the edit must be
    // possible before the base class moves the selection.
    if ((changesText(event) || moves) && (m_forcedReadOnly || (!m_link->isEditing() && !ensureEditing(m_link)))) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbComboBox::wheelEvent(QWheelEvent *event)
{
    // The wheel never changes a stored value by accident.
    event->ignore();
}

void DbComboBox::showPopup()
{
    // Opening the list already starts the edit, even if nothing is chosen afterwards; a list whose
    // choice could not be written is not opened.
    if (m_forcedReadOnly || (!m_link->isEditing() && !ensureEditing(m_link)))
        return;
    QComboBox::showPopup();
}

// --- DbLookupComboBox -------------------------------------------------------------------------------

DbLookupComboBox::DbLookupComboBox(QWidget *parent)
    : DataAwareEditor(parent)
    , m_listModel(new DataSetModel(this))
{
    m_listModel->setReadOnly(true);
    setModel(m_listModel);
    // Without a placeholder an empty box would take the first row as soon as the list fills.
    setPlaceholderText(u" "_s);
    setCurrentIndex(-1);
    // Rows that load, come, go or are reordered change the row a key stands in, so the key is
    // looked up again. These connections follow setModel() so that the combo box has adjusted its
    // own index before the key is shown.
    auto reshow = [this] { showKey(keyValue()); };
    connect(m_listModel, &QAbstractItemModel::modelReset, this, reshow);
    connect(m_listModel, &QAbstractItemModel::rowsInserted, this, reshow);
    connect(m_listModel, &QAbstractItemModel::rowsRemoved, this, reshow);
    connect(m_listModel, &QAbstractItemModel::layoutChanged, this, reshow);
    followField();
    connect(m_link, &FieldLink::editingChanged, this, &DbLookupComboBox::updateState);
    connect(this, &QComboBox::activated, this, &DbLookupComboBox::onActivated);
}

// Takes the data set the source has at this moment; a data set given to the source later is not
// picked up.
void DbLookupComboBox::setListSource(DataSource *source) { setListDataSet(source ? source->dataSet() : nullptr); }

void DbLookupComboBox::setListDataSet(DataSet *dataSet)
{
    // Assigned before the model gets the data set, because a model reset runs showKey(), which
    // searches m_listDataSet.
    m_listDataSet = dataSet;
    m_listModel->setDataSet(dataSet);
    rebuildList();
}

DataSet *DbLookupComboBox::listDataSet() const { return m_listDataSet; }

void DbLookupComboBox::setKeyField(const QString &field)
{
    m_keyField = field;
    showKey(keyValue());
}

QString DbLookupComboBox::keyField() const { return m_keyField; }

void DbLookupComboBox::setListFields(const QString &fields)
{
    m_listFields = fields;
    rebuildList();
}

QString DbLookupComboBox::listFields() const { return m_listFields; }

void DbLookupComboBox::setDisplayField(const QString &field)
{
    m_displayField = field;
    rebuildList();
}

QString DbLookupComboBox::displayField() const { return m_displayField; }

void DbLookupComboBox::rebuildList()
{
    QStringList columns = m_listFields.split(QRegularExpression(u"[;,]"_s), Qt::SkipEmptyParts);
    for (QString &c : columns)
        c = c.trimmed();
    const QString display = m_displayField.isEmpty() ? (columns.isEmpty() ? QString() : columns.first()) : m_displayField;
    int displayColumn = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(display, Qt::CaseInsensitive) == 0)
            displayColumn = i;
    }
    // Counts only the listed columns, before a display field outside the list is added. With
    // "code;name" and display field "spec", shown is 2 and "spec" becomes column 2: the box shows
    // it, and the drop-down hides it since 2 >= shown.
    const int shown = int(columns.size());
    if (displayColumn < 0 && !display.isEmpty()) {
        columns.append(display);
        displayColumn = int(columns.size()) - 1;
    }
    m_updating = true;
    m_listModel->setColumns(columns);
    // With no fields set at all displayColumn is still -1, and column 0 is used.
    setModelColumn(std::max(displayColumn, 0));
    if (shown > 1) {
        // Several list fields: the drop-down shows them as columns.
        auto *table = qobject_cast<QTableView *>(view());
        if (!table) {
            table = new QTableView(this);
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->horizontalHeader()->hide();
            table->verticalHeader()->hide();
            table->setShowGrid(false);
            table->setWordWrap(false);
            setView(table);
        }
        // Set for each column every time, because the table is reused and may still hide columns
        // from an earlier field list.
        for (int c = 0; c < m_listModel->columnCount(); ++c)
            table->setColumnHidden(c, c >= shown);
        table->resizeColumnsToContents();
    }
    m_updating = false;
    showKey(keyValue());
}

// A box counts as bound once it has both a field name and a source. The link alone then supplies
// the key and m_key is ignored, even while the source is inactive.
QVariant DbLookupComboBox::keyValue() const
{
    if (!m_link->fieldName().isEmpty() && m_link->dataSource())
        return m_link->isActive() ? m_link->value() : QVariant();
    return m_key;
}

void DbLookupComboBox::setKeyValue(const QVariant &key)
{
    // In a bound box the key goes to the field and keyValueChanged is not emitted. The forced
    // read-only choice holds back the operator's input, not this call.
    if (!m_link->fieldName().isEmpty() && m_link->dataSource()) {
        if (ensureEditing(m_link))
            m_link->setValue(key);
        return;
    }
    m_key = key;
    showKey(key);
    emit keyValueChanged(key);
}

void DbLookupComboBox::clearValue() { setKeyValue(QVariant()); }

QString DbLookupComboBox::displayText() const { return currentIndex() >= 0 ? currentText() : QString(); }

void DbLookupComboBox::showKey(const QVariant &key)
{
    int row = -1;
    // The data set's row number serves directly as the combo box index, so the list model must
    // keep the data set's rows and order. A null key is not searched for and shows nothing chosen.
    if (m_listDataSet && m_listDataSet->isActive() && !m_keyField.isEmpty() && key.isValid() && !key.isNull())
        row = m_listDataSet->findRow(m_keyField, {key});
    m_updating = true;
    setCurrentIndex(row);
    m_updating = false;
}

void DbLookupComboBox::refresh() { showKey(keyValue()); }

void DbLookupComboBox::updateState()
{
    // The box keeps its look; writes are refused in showPopup()/keyPressEvent().
}

void DbLookupComboBox::onActivated(int row)
{
    if (m_updating || !m_listDataSet || m_keyField.isEmpty())
        return;
    // Read before ensureEditing(), because starting the edit may refresh the box and move its
    // index away from the chosen row.
    const QVariant key = row >= 0 ? m_listDataSet->valueAt(row, m_keyField) : QVariant();
    if (!m_link->fieldName().isEmpty() && m_link->dataSource()) {
        if (m_forcedReadOnly || !ensureEditing(m_link)) {
            refresh();
            return;
        }
        if (!m_link->setValue(key))
            reportRefusal(this, m_link);
        // Runs after success and refusal alike, so the box ends on the row of the key the field
        // really holds.
        refresh();
        return;
    }
    // An unbound box keeps the key itself and emits the signal even when the same row is chosen
    // again.
    m_key = key;
    showKey(key);
    emit keyValueChanged(key);
}

void DbLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    const bool bound = !m_link->fieldName().isEmpty() && m_link->dataSource();
    const bool changes = changesText(event) || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down
        || event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    // An unbound box has no record to put into editing, so only the forced read-only choice can
    // refuse its keys.
    if (changes && (m_forcedReadOnly || (bound && !m_link->isEditing() && !ensureEditing(m_link)))) {
        event->ignore();
        return;
    }
    // Only an unbound box is emptied this way; in a bound one these keys go on to the base class.
    if (!bound && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        clearValue(); // an empty criterion box means "no condition"
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbLookupComboBox::wheelEvent(QWheelEvent *event) { event->ignore(); }

void DbLookupComboBox::showPopup()
{
    const bool bound = !m_link->fieldName().isEmpty() && m_link->dataSource();
    if (m_forcedReadOnly || (bound && !m_link->isEditing() && !ensureEditing(m_link)))
        return;
    QComboBox::showPopup();
}

} // namespace tapbill
