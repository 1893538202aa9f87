/*
 * Drives the search over a grid's data set: the caller's text and column go into the widgets, a
 * button starts the search, and the text and column last searched for go back to the caller. Both
 * search buttons end in the same routine, which settles a pending edit, picks a starting row,
 * scans the cell texts and then moves the cursor to the hit. prepare has to run first, since
 * without a data set a search can only report that nothing was found. The shown captions and the
 * hidden field names sit in two combo boxes that share one index.
 */
#include "core/gridtools/finddialog.h"

#include "core/gridtools/gridfilter.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

TFindPublicForm::TFindPublicForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"万能查找"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    edtCaption = new QComboBox(this);
    edtCaption->setObjectName(u"edtCaption"_s);
    edtField = new QComboBox(this);
    edtField->setObjectName(u"edtField"_s);
    edtField->hide();
    edtDirection = new QComboBox(this);
    edtDirection->setObjectName(u"edtDirection"_s);
    // bbFindClick takes index 1 as the search downwards, so the order of these two entries
    // matters.
    edtDirection->addItems({u"全部数据"_s, u"当前行向下"_s});
    checkAll = new QCheckBox(u"全字匹配"_s, this);
    checkAll->setObjectName(u"checkAll"_s);
    CHKfiter = new QCheckBox(u"过滤查询"_s, this);
    CHKfiter->setObjectName(u"CHKfiter"_s);
    CHKfiter->setChecked(true);
    bbFind = new QPushButton(u"查  找(&F)"_s, this);
    bbFind->setObjectName(u"bbFind"_s);
    bbFind->setDefault(true);
    bbFindDown = new QPushButton(u"下一个(&D)"_s, this);
    bbFindDown->setObjectName(u"bbFindDown"_s);
    bbNo = new QPushButton(u"取  消(&F)"_s, this);
    bbNo->setObjectName(u"bbNo"_s);
    bbClear = new QPushButton(u"清  除(&C)"_s, this);
    bbClear->setObjectName(u"bbClear"_s);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(u"查找内容："_s, this), 0, 0);
    form->addWidget(edtName, 0, 1, 1, 2);
    form->addWidget(new QLabel(u"查找字段："_s, this), 1, 0);
    form->addWidget(edtCaption, 1, 1, 1, 2);
    form->addWidget(new QLabel(u"搜索方向："_s, this), 2, 0);
    form->addWidget(edtDirection, 2, 1, 1, 2);
    form->addWidget(checkAll, 3, 1);
    form->addWidget(CHKfiter, 3, 2);
    form->setColumnMinimumWidth(1, 110);
    form->setColumnMinimumWidth(2, 110);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(bbFind);
    buttons->addWidget(bbFindDown);
    buttons->addWidget(bbClear);
    buttons->addWidget(bbNo);
    buttons->addStretch();

    auto *main = new QHBoxLayout(this);
    main->addLayout(form, 1);
    main->addLayout(buttons);

    connect(bbFind, &QPushButton::clicked, this, &TFindPublicForm::bbFindClick);
    connect(bbFindDown, &QPushButton::clicked, this, &TFindPublicForm::bbFindDownClick);
    connect(bbNo, &QPushButton::clicked, this, &TFindPublicForm::bbNoClick);
    connect(bbClear, &QPushButton::clicked, this, &TFindPublicForm::bbClearClick);
}

// The column counts the visible columns as listed here, not the grid's own column numbers: with
// grid columns 0, 2 and 5 visible, column 1 selects grid column 2. An index outside the list falls
// back to the first entry.
void TFindPublicForm::prepare(DataGrid *grid, const QString &text, int column)
{
    m_grid = grid;
    m_dataSet = grid ? grid->dataSet() : nullptr;
    m_text = text;
    m_column = column;
    edtDirection->setCurrentIndex(0);
    edtName->setText(text);
    edtCaption->clear();
    edtField->clear();
    if (grid) {
        for (int c : grid->visibleColumns()) {
            edtCaption->addItem(grid->columnTitle(c).replace(u'|', u'-'));
            edtField->addItem(grid->column(c).fieldName);
        }
    }
    if (edtCaption->count() > 0) {
        edtCaption->setCurrentIndex(0);
        if (column >= 0 && column < edtCaption->count())
            edtCaption->setCurrentIndex(column);
    }
}

bool TFindPublicForm::find(int direction)
{
    // Stored before any check, so a search that fails is still the one FindInGrid hands back.
    m_column = edtCaption->currentIndex();
    m_text = edtName->text();
    DataSet *ds = m_dataSet;
    auto notFound = [this] {
        showInformation(this, u"数据没找到，请重新输入条件！"_s);
        return false;
    };
    if (!ds || !ds->isActive() || m_column < 0 || m_column >= edtField->count())
        return notFound();
    Field *field = ds->field(edtField->itemText(m_column));
    // A row being edited is posted (or dropped when untouched) before the cursor moves.
    if (!ds->checkBrowseMode()) {
        showWarning(this, ds->lastError());
        return false;
    }
    // Read once the pending edit is settled, so that position and filter describe the state a
    // failed search returns to.
    const int startRecNo = ds->recNo();
    const bool narrowing = direction == 0 && !m_text.isEmpty() && CHKfiter->isChecked();
    const QString oldFilter = ds->filter();
    const bool oldFiltered = ds->isFiltered();

    int from = 0;
    if (direction == 1) {
        // Below the last row there is nothing left to search.
        if (startRecNo >= ds->recordCount())
            return notFound();
        // From record 3 of 5 the scan starts at record 4, so repeated searches step from hit to
        // hit instead of finding the current row again.
        ds->setRecNo(startRecNo + 1);
        from = ds->currentRow();
    } else {
        const QString e = narrowing ? gridfilter::findExpression(field, m_text) : QString();
        if (!ds->setFilter(e)) {
            showWarning(this, ds->lastError());
            return false;
        }
        ds->first();
        from = 0;
    }

    // The scan is needed even after narrowing, because the filter expression is built without
    // regard to checkAll and may let partial matches through. It reads cells by row index and
    // leaves the cursor alone until there is a hit. An empty text is contained in every cell, so
    // it hits the first row scanned; with checkAll it hits the first blank cell.
    int found = -1;
    if (field && ds->recordCount() > 0) {
        const int fi = field->index();
        const bool whole = checkAll->isChecked();
        for (int row = std::max(from, 0); row < ds->recordCount(); ++row) {
            const QString cell = gridfilter::plainText(field, ds->valueAt(row, fi));
            if (whole ? cell == m_text : cell.contains(m_text)) {
                found = row;
                break;
            }
        }
    }
    if (found >= 0) {
        // Rows count from 0 and record numbers from 1.
        ds->setRecNo(found + 1);
        return true;
    }
    // The filter goes back before the record number, which was counted under the old filter.
    if (narrowing) {
        ds->setFilter(oldFilter);
        ds->setFiltered(oldFiltered);
    }
    ds->setRecNo(startRecNo);
    return notFound();
}

// Closes the dialog only on a hit; after a failure it stays open for another try.
void TFindPublicForm::bbFindClick()
{
    if (find(edtDirection->currentIndex() == 1 ? 1 : 0))
        accept();
}

void TFindPublicForm::bbFindDownClick() { find(1); }

void TFindPublicForm::bbNoClick() { reject(); }

void TFindPublicForm::bbClearClick()
{
    if (m_dataSet)
        m_dataSet->setFilter(QString());
    reject();
}

// Text and column are written back even when the dialog is cancelled. If no search ran, they are
// the values prepare stored, so the caller's values come back unchanged.
void FindInGrid(DataGrid *grid, QString &text, int &column)
{
    TFindPublicForm dialog(grid ? grid->window() : nullptr);
    dialog.prepare(grid, text, column);
    dialog.exec();
    text = dialog.searchText();
    column = dialog.columnIndex();
}

} // namespace tapbill
