/*
 * Shows the rights of the operator chosen on the left and lets them be edited as one batch. A row
 * change in DataSource1 reaches operatorChanged(), which has openRights() reopen useright1 for
 * that operator's code; m_shownOperator remembers which code was last asked for. m_editing is the
 * state everything else follows: cmd_editClick() sets it, a successful save or cancel clears it,
 * and UpdateToolbar() must run after each of these changes because it derives buttons and grid
 * access from it. While it is set, the operator list stays locked, so the pending changes belong
 * to one operator.
 */
#include "core/operators/rightswindow.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/operators/operatorrules.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Builds a bound box that displays a field of the current row. Qt::NoFocus keeps it out of the tab
// order and stops a click from focusing it, so the keyboard stays with the grids.
DbEdit *shownOnly(const QString &name, DataSource *source, const QString &field, QWidget *parent)
{
    auto *e = new DbEdit(parent);
    e->setObjectName(name);
    e->setDataSource(source);
    e->setDataField(field);
    e->setForcedReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

Trightfrm::Trightfrm(QWidget *parent)
    : Tbaseform_one3(parent)
{
    setWindowTitle(u"权限管理"_s);
    cmd_delete->setVisible(false);
    cmd_printer->setVisible(false);

    // The inherited grid lists the operators; the rights get a grid of their own on main_dbf.
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(u"DataSource1"_s);
    DataSource1->setAutoEdit(false);
    // The base form has already put this grid in its body layout. It is taken out here because the
    // splitter becomes its parent below and manages its size from then on.
    bodyLayout()->removeWidget(DBGridEh1);
    DBGridEh1->setDataSource(DataSource1);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setEnterMovesToNextCell(false);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->addColumn(u"dh"_s, u"编号"_s, 60);
    DBGridEh1->addColumn(u"xm"_s, u"姓名"_s, 100);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(u"Splitter1"_s);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(DBGridEh1);

    auto *right = new QWidget(Splitter1);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *who = new QHBoxLayout;
    auto *codeLabel = new QLabel(u"编号："_s, right);
    codeLabel->setObjectName(u"Label1"_s);
    dh = shownOnly(u"dh"_s, DataSource1, u"dh"_s, right);
    dh->setMaximumWidth(90);
    auto *nameLabel = new QLabel(u"姓名："_s, right);
    nameLabel->setObjectName(u"Label2"_s);
    DBEdit1 = shownOnly(u"DBEdit1"_s, DataSource1, u"xm"_s, right);
    DBEdit1->setMaximumWidth(140);
    who->addWidget(codeLabel);
    who->addWidget(dh);
    who->addSpacing(12);
    who->addWidget(nameLabel);
    who->addWidget(DBEdit1);
    who->addStretch(1);
    rightLayout->addLayout(who);

    DBGridEh2 = new DataGrid(right);
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setDataSource(main_dbf);
    DBGridEh2->setRowSelect(false);
    DBGridEh2->setSortOnTitleClick(false);
    DBGridEh2->setReadOnly(true);
    GridColumns rights;
    rights.readOnly(u"pcname"_s, u"名称"_s, 220);
    const std::pair<QString, QString> ticks[] = {{u"run"_s, u"运行"_s},  {u"new"_s, u"新增"_s}, {u"edit"_s, u"修改"_s},
                                                 {u"del"_s, u"删除"_s},  {u"prn"_s, u"打印"_s}, {u"out"_s, u"输出"_s},
                                                 {u"true"_s, u"审核"_s}, {u"untrue"_s, u"反审"_s}};
    // One tick column per kind of action; the first string of each pair is the field name in
    // useright1, the second the heading.
    for (const auto &[field, title] : ticks)
        rights.tick(field, title, 44);
    DBGridEh2->setColumns(rights);
    rightLayout->addWidget(DBGridEh2, 1);

    Splitter1->addWidget(right);
    // Factor 0 against 1 gives extra width to the rights when the window grows; the operator list
    // keeps its width until the splitter is dragged.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 600});
    bodyLayout()->addWidget(Splitter1, 1);

    // The code or name box changing means another operator is current.
    connect(DataSource1, &DataSource::currentChanged, this, [this] { operatorChanged(); });
    // A reopened list can bring up another operator as well. Being told twice does no harm, since
    // operatorChanged() compares codes before it reloads.
    connect(DataSource1, &DataSource::reset, this, [this] { operatorChanged(); });

    setWindowState(windowState() | Qt::WindowMaximized);
    resize(860, 560);
}

// main_dbf gets its list before the base class sets itself up. The operators are attached and
// opened afterwards, and openRights() comes last because it reads the code from the current
// operator row.
void Trightfrm::FormCreate()
{
    RightCode = u"A020"_s;
    Tdataform &dm = dataform();
    main_dbf->setDataSet(dm.useright1);
    Tbaseform_one3::FormCreate();
    DataSource1->setDataSet(dm.login1);
    ReopenDataSet(dm.login1); // the first operator is current
    m_shownOperator.clear();
    openRights();
}

// Reloads the rights for the current operator. With the operator list closed or empty the code is
// an empty string, and the query is still opened with it. The code is noted before opening; after
// a failure the list is inactive, so the next notification for the same operator tries again.
void Trightfrm::openRights()
{
    DataSet *rights = dataform().useright1;
    DataSet *operators = dataform().login1;
    const QString code = operators->isActive() && !operators->isEmpty() ? operators->value(u"dh"_s).toString()
                                                                         : QString();
    rights->close();
    rights->setParam(u"id"_s, code);
    m_shownOperator = code;
    if (!rights->open()) {
        ReportFailed(u"操作员权限读取失败，请检查原因！"_s, rights->lastError(), this);
        return;
    }
    rights->first();
}

// Reloads only if the code differs from the one shown or the rights list is closed. If "02" is
// shown and "02" is reported again, nothing happens; "03" leads to a reload.
void Trightfrm::operatorChanged()
{
    // While one operator's rights are edited the operator grid is disabled: nobody else can come up.
    if (m_editing || !main_dbf->dataSet())
        return;
    DataSet *operators = dataform().login1;
    const QString code = operators->isActive() && !operators->isEmpty() ? operators->value(u"dh"_s).toString()
                                                                         : QString();
    if (code == m_shownOperator && main_dbf->dataSet()->isActive())
        return;
    openRights();
    cmd_new->setEnabled(false);
    cmd_edit->setEnabled(CanEdit);
}

// Sets the buttons from m_editing alone, not from the data set's state, and does not call the base
// version. Posting a single row while moving through the grid therefore does not end the editing:
// the batch is still open until it is saved or cancelled.
void Trightfrm::UpdateToolbar()
{
    cmd_delete->setVisible(false);
    cmd_printer->setVisible(false);
    if (!m_editing) {
        cmd_new->setText(u"新增&N"_s);
        cmd_new->setImageIndex(ImgNew);
        cmd_edit->setText(u"修改&E"_s);
        cmd_edit->setImageIndex(ImgEdit);
        // 新增 only ever saves; 修改 is there even for an operator without rows (it makes them).
        cmd_new->setEnabled(false);
        cmd_edit->setEnabled(CanEdit);
        cmd_find->setEnabled(true);
        cmd_Filter->setEnabled(true);
        cmd_refresh->setEnabled(true);
        cmd_exit->setEnabled(true);
        main_dbf->setAutoEdit(false);
        DBGridEh2->setReadOnly(true);
        return;
    }
    // The same two buttons now save and cancel. Their handlers test m_editing, so caption and
    // action agree only if this runs whenever the flag changes.
    cmd_new->setText(u"保存&S"_s);
    cmd_new->setImageIndex(ImgSave);
    cmd_edit->setText(u"取消&R"_s);
    cmd_edit->setImageIndex(ImgCancel);
    cmd_new->setEnabled(true);
    cmd_edit->setEnabled(true);
    cmd_find->setEnabled(false);
    cmd_Filter->setEnabled(false);
    cmd_refresh->setEnabled(false);
    cmd_exit->setEnabled(false);
    DBGridEh2->setReadOnly(false);
}

void Trightfrm::setOperatorGridEnabled(bool enabled)
{
    DBGridEh1->setEnabled(enabled);
    if (enabled)
        DBGridEh1->setFocus();
}

// Cancels when editing is under way, otherwise starts it. Each early return on the way in leaves
// m_editing false, so a failed start leaves the window in viewing mode.
void Trightfrm::cmd_editClick()
{
    DataSet *rights = main_dbf->dataSet();
    if (!rights)
        return;
    if (m_editing) {
        if (!discardChanges()) {
            ShowInfo(u"取消操作失败！"_s, this);
            return;
        }
        m_editing = false;
        UpdateToolbar();
        setOperatorGridEnabled(true);
        return;
    }
    // Rows for operators and functions added since are made before anybody edits.
    const int recNo = rights->recNo();
    // Closed before the rows are made; openRights() below then reads the list anew, including the
    // rows just added.
    rights->close();
    Tdataform &dm = dataform();
    Database *db = dm.ADOConnection1();
    if (!db || !PrepareOperatorRights(*db)) {
        ReportError(db ? db->error().text : u"数据库没有连接"_s, this);
        // The list was closed above, so it is reopened to show the rights again after the message.
        openRights();
        return;
    }
    openRights();
    if (!rights->isActive())
        return;
    // openRights() ends on the first row; this goes back to the row number that was current before
    // the reload.
    rights->setRecNo(recNo);
    main_dbf->setAutoEdit(true);
    m_editing = true;
    // An empty list has no row to put into edit state, yet the window still enters editing mode
    // and offers save and cancel.
    if (!rights->isEmpty())
        main_dbf->edit();
    UpdateToolbar();
    setOperatorGridEnabled(false);
    DBGridEh2->setFocus();
}

// Returns true only if no change is pending at the end; cmd_editClick() stays in editing mode
// otherwise. A row in edit state is cancelled through the data set; if the last row was already
// posted there is nothing to cancel, so the after-cancel handling is run directly.
bool Trightfrm::discardChanges()
{
    DataSet *rights = main_dbf->dataSet();
    if (!rights)
        return false;
    // The list's own cancel handling throws away the row being edited and the whole batch.
    if (rights->isEditing()) {
        if (!rights->cancel())
            return false;
    } else {
        rights->runAfterCancel();
    }
    // Covers changes that are still pending after the cancel handling.
    if (rights->updatesPending())
        rights->cancelUpdates();
    return !rights->updatesPending();
}

void Trightfrm::cmd_newClick()
{
    if (!m_editing)
        return;
    DataSet *rights = main_dbf->dataSet();
    if (!rights)
        return;
    // The row being edited must be posted first, or its ticks would not be part of the batch. If
    // post() fails, applyUpdates() is not called.
    if (!rights->post() || !rights->applyUpdates()) {
        reportSaveFailure(rights->lastError());
        return; // the changes stay pending; still editing
    }
    m_editing = false;
    UpdateToolbar();
    setOperatorGridEnabled(true);
}

void Trightfrm::FormKeyDown(QKeyEvent *event)
{
    // Esc must not leave with rights half edited.
    if (m_editing && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    Tbaseform_one3::FormKeyDown(event);
}

// The base class settles the close action first. Clearing m_editing here also returns the window
// to viewing mode for the code that runs afterwards.
void Trightfrm::FormClose(CloseAction &action)
{
    Tbaseform_one3::FormClose(action);
    // Closed from the title bar while editing: nothing half-made stays in the shared list.
    if (m_editing) {
        discardChanges();
        m_editing = false;
    }
}

} // namespace tapbill
