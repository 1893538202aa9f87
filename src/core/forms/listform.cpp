/*
 * Shows a data set in a grid and prepares it for an editor that a descendant opens. FormCreate
 * loads the rights and reopens the list, FormShow sets the starting mode, and UpdateToolbar turns
 * rights and row count into enabled buttons and menu entries. New and Edit first record the
 * current row in SavedRecNo and set EditMode, then switch the data set's state, which the editor
 * finds when it opens on the same data set. Tool buttons and context menu share the same virtual
 * handlers.
 */
#include "core/forms/listform.h"

#include "core/forms/formparts_p.h"
#include "core/gridtools/gridexport.h"
#include "core/helpers/formhelpers.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

Tbaseform_one1::Tbaseform_one1(QWidget *parent)
    : Tbaseform(parent)
{
    setWindowTitle(u"基本表单"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // Shown as an MDI child, a list fills the main window's work area.
    setProperty("tapbillMaximized", true);

    setEscapeCloses(true);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    CoolBar1 = formparts::coolBar(this, &ToolBar2);
    ToolBar2->setButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar2->setButtonMinimumSize(QSize(63, 26));
    cmd_sele = formparts::toolButton(ToolBar2, u"cmd_sele"_s, u"选中"_s, ImgSelect);
    // FormShow decides whether this is shown, once the tag is known.
    cmd_sele->setVisible(false);
    cmd_new = formparts::toolButton(ToolBar2, u"cmd_new"_s, u"新增&N"_s, ImgNew);
    cmd_edit = formparts::toolButton(ToolBar2, u"cmd_edit"_s, u"修改&E"_s, ImgEdit);
    cmd_delete = formparts::toolButton(ToolBar2, u"cmd_delete"_s, u"删除&D"_s, ImgDelete);
    cmd_printer = formparts::toolButton(ToolBar2, u"cmd_printer"_s, u"打印&P"_s, ImgPrint);
    Cmd_out = formparts::toolButton(ToolBar2, u"Cmd_out"_s, u"输出"_s, ImgExport);
    cmd_find = formparts::toolButton(ToolBar2, u"cmd_find"_s, u"查找&F"_s, ImgFind);
    cmd_Filter = formparts::toolButton(ToolBar2, u"cmd_Filter"_s, u"过滤"_s, ImgFilter);
    cmd_refresh = formparts::toolButton(ToolBar2, u"cmd_refresh"_s, u"刷新"_s, ImgRefresh);
    cmd_exit = formparts::toolButton(ToolBar2, u"cmd_exit"_s, u"返回&X"_s, ImgReturn);
    m_root->addWidget(CoolBar1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    DBGridEh1 = formparts::grid(Panel1, main_dbf);
    panelLayout->addWidget(DBGridEh1);
    m_root->addWidget(Panel1, 1);

    StatusBar1 = formparts::statusBar(this);
    m_root->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    N_new = PopupMenu1->addAction(u"新增(&N)"_s);
    N_new->setObjectName(u"N_new"_s);
    N_edit = PopupMenu1->addAction(u"修改(&E)"_s);
    N_edit->setObjectName(u"N_edit"_s);
    PopupMenu1->addSeparator();
    N_delete = PopupMenu1->addAction(u"删除(&D)"_s);
    N_delete->setObjectName(u"N_delete"_s);
    PopupMenu1->addSeparator();
    N_true = PopupMenu1->addAction(u"审核"_s);
    N_true->setObjectName(u"N_true"_s);
    // Only visibility is set here; UpdateToolbar still keeps the entry's enabled state, so a
    // descendant that shows it gets the right applied.
    N_true->setVisible(false);
    N_untrue = PopupMenu1->addAction(u"反审核"_s);
    N_untrue->setObjectName(u"N_untrue"_s);
    N_untrue->setVisible(false);
    DBGridEh1->setPopupMenu(PopupMenu1);

    connect(cmd_sele, &QToolButton::clicked, this, [this] { cmd_seleClick(); });
    connect(cmd_new, &QToolButton::clicked, this, [this] { cmd_newClick(); });
    connect(cmd_edit, &QToolButton::clicked, this, [this] { cmd_editClick(); });
    connect(cmd_delete, &QToolButton::clicked, this, [this] { cmd_deleteClick(); });
    connect(Cmd_out, &QToolButton::clicked, this, [this] { Cmd_outClick(); });
    bindSharedCommands(cmd_find, cmd_Filter, cmd_refresh, cmd_exit);
    // Same handler as the tool button, so one override serves both ways in.
    connect(N_new, &QAction::triggered, this, [this] { cmd_newClick(); });
    connect(N_edit, &QAction::triggered, this, [this] { cmd_editClick(); });
    connect(N_delete, &QAction::triggered, this, [this] { cmd_deleteClick(); });
    connect(N_true, &QAction::triggered, this, [this] { N_trueClick(); });
    connect(N_untrue, &QAction::triggered, this, [this] { N_untrueClick(); });
    connect(DBGridEh1, &DataGrid::dblClick, this, [this] { DBGridEh1DblClick(); });

    resize(800, 560);
}

void Tbaseform_one1::FormCreate()
{
    Tbaseform::FormCreate();
    LoadRights();
    // No data set is allowed here: a list filled by a later search just loads its rights.
    if (DataSet *ds = main_dbf->dataSet())
        ReopenDataSet(ds); // stands on the first row
}

void Tbaseform_one1::FormShow()
{
    Tbaseform::FormShow();
    // A picker list keeps its tag (unlike a code table).
    cmd_sele->setVisible(tag() != 0);
    EditMode = u"R"_s;
    UpdateToolbar();
}

// Works through visibility alone, which UpdateToolbar does not touch, so the buttons stay hidden
// when their enabled state is recomputed.
void Tbaseform_one1::hideEditCommands()
{
    for (QWidget *button : {static_cast<QWidget *>(cmd_new), static_cast<QWidget *>(cmd_edit),
                            static_cast<QWidget *>(cmd_delete)})
        button->setVisible(false);
}

// Starts from the rights and then takes away what an empty list cannot do. With CanEdit and
// CanDelete set and 0 rows, cmd_edit, N_edit and cmd_delete end up disabled while N_delete stays
// enabled. A closed or absent data set removes nothing, since emptiness is only tested on an
// active one.
void Tbaseform_one1::UpdateToolbar()
{
    cmd_new->setEnabled(CanNew);
    cmd_edit->setEnabled(CanEdit);
    cmd_delete->setEnabled(CanDelete);
    cmd_printer->setEnabled(CanPrint);
    Cmd_out->setEnabled(CanExport);
    N_new->setEnabled(CanNew);
    N_edit->setEnabled(CanEdit);
    N_delete->setEnabled(CanDelete);
    N_true->setEnabled(CanAudit);
    N_untrue->setEnabled(CanUnaudit);
    const DataSet *ds = main_dbf->dataSet();
    if (ds && ds->isActive() && ds->isEmpty()) {
        cmd_edit->setEnabled(false);
        cmd_delete->setEnabled(false);
    }
    // The context menu's Delete keeps the right alone, also on an empty list.
    N_new->setEnabled(cmd_new->isEnabled());
    // Copied from the button after the empty test, which overrides the value set from CanEdit
    // above.
    N_edit->setEnabled(cmd_edit->isEnabled());
}

void Tbaseform_one1::cmd_newClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    // Taken before append() moves the cursor to the new row, so it still names the row the
    // operator stood on.
    SavedRecNo = ds->recNo();
    EditMode = u"N"_s;
    UpdateToolbar();
    main_dbf->setAutoEdit(true);
    // On failure the handler reports and returns normally, so an override that continues after the
    // inherited call has to check the data set's state itself.
    if (!ds->append() && !ds->lastError().isEmpty())
        ReportFailed(u"新增记录失败，请检查原因！"_s, ds->lastError(), this);
}

void Tbaseform_one1::cmd_editClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    SavedRecNo = ds->recNo();
    // EditMode and the data set's state stay as they were; only SavedRecNo has been written by
    // now.
    if (formparts::hasNoRows(ds))
        return; // nothing to edit; an editor opened now opens browsing
    EditMode = u"M"_s;
    main_dbf->setAutoEdit(true);
    // Reported only if the edit was refused, the data set is not editing already and there is an
    // error text; a click while a row is being edited is therefore no failure.
    if (!main_dbf->edit() && !ds->isEditing() && !ds->lastError().isEmpty())
        ReportFailed(u"修改记录失败，请检查原因！"_s, ds->lastError(), this);
    UpdateToolbar();
}

void Tbaseform_one1::Cmd_outClick()
{
    ExportGrid(DBGridEh1, this);
}

void Tbaseform_one1::cmd_seleClick()
{
    // Ends a modal exec() with QDialog::Accepted; the chosen row is simply the data set's current
    // one.
    accept();
}

void Tbaseform_one1::DBGridEh1DblClick()
{
}

void Tbaseform_one1::N_trueClick()
{
}

void Tbaseform_one1::N_untrueClick()
{
}

// The inherited handling runs only for an open data set, so the close inside a reopen does not
// wipe what the panels show.
void Tbaseform_one1::main_dbfDataChange()
{
    const DataSet *ds = main_dbf->dataSet();
    if (ds && ds->isActive())
        Tbaseform::main_dbfDataChange();
}

// Same guard as main_dbfDataChange, here for state changes such as the one to closed.
void Tbaseform_one1::main_dbfStateChange()
{
    const DataSet *ds = main_dbf->dataSet();
    if (ds && ds->isActive())
        Tbaseform::main_dbfStateChange();
}

} // namespace tapbill
