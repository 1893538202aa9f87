#include "core/forms/gridform.h"

#include "core/forms/formparts_p.h"
#include "core/helpers/formhelpers.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

Tbaseform_one3::Tbaseform_one3(QWidget *parent)
    : Tbaseform(parent)
{
    setWindowTitle(u"基础表单"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    setEscapeCloses(true);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    CoolBar1 = formparts::coolBar(this, &ToolBar2);
    ToolBar2->setButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar2->setButtonMinimumSize(QSize(43, 35));
    TBsel = formparts::toolButton(ToolBar2, u"TBsel"_s, u"选中"_s, ImgSelect);
    TBsel->setVisible(false);
    cmd_new = formparts::toolButton(ToolBar2, u"cmd_new"_s, u"新增&N"_s, ImgNew);
    cmd_edit = formparts::toolButton(ToolBar2, u"cmd_edit"_s, u"修改&E"_s, ImgEdit);
    cmd_delete = formparts::toolButton(ToolBar2, u"cmd_delete"_s, u"删除&D"_s, ImgDelete);
    cmd_printer = formparts::toolButton(ToolBar2, u"cmd_printer"_s, u"打印&P"_s, ImgPrint);
    cmd_printer->setPopupMode(QToolButton::MenuButtonPopup);
    cmd_find = formparts::toolButton(ToolBar2, u"cmd_find"_s, u"查找&F"_s, ImgFind);
    cmd_Filter = formparts::toolButton(ToolBar2, u"cmd_Filter"_s, u"过滤"_s, ImgFilter);
    cmd_refresh = formparts::toolButton(ToolBar2, u"cmd_refresh"_s, u"刷新"_s, ImgRefresh);
    cmd_exit = formparts::toolButton(ToolBar2, u"cmd_exit"_s, u"返回&X"_s, ImgReturn);
    root->addWidget(CoolBar1);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(2, 2, 2, 2);
    DBGridEh1 = formparts::grid(this, main_dbf);
    DBGridEh1->setRowSelect(false);
    DBGridEh1->setEnterMovesToNextCell(true);
    m_body->addWidget(DBGridEh1, 1);
    root->addLayout(m_body, 1);

    StatusBar1 = formparts::statusBar(this);
    root->addWidget(StatusBar1);

    connect(cmd_new, &QToolButton::clicked, this, [this] { cmd_newClick(); });
    connect(cmd_edit, &QToolButton::clicked, this, [this] { cmd_editClick(); });
    connect(cmd_delete, &QToolButton::clicked, this, [this] { cmd_deleteClick(); });
    bindSharedCommands(cmd_find, cmd_Filter, cmd_refresh, cmd_exit);

    resize(640, 480);
}

void Tbaseform_one3::FormCreate()
{
    Tbaseform::FormCreate();
    LoadRights();
    if (DataSet *ds = main_dbf->dataSet())
        ReopenDataSet(ds);
}

void Tbaseform_one3::FormShow()
{
    Tbaseform::FormShow();
    UpdateToolbar();
}

void Tbaseform_one3::UpdateToolbar()
{
    const DataSet::State state = main_dbf->state();
    if (state != DataSet::State::Edit && state != DataSet::State::Insert) {
        main_dbf->setAutoEdit(false);
        DBGridEh1->setReadOnly(true);
        formparts::showBrowsing({cmd_new, cmd_edit, cmd_delete, cmd_printer, cmd_find, cmd_Filter, cmd_refresh, cmd_exit}, CanNew, CanEdit, CanDelete,
                                CanPrint, formparts::hasNoRows(main_dbf->dataSet()));
        return;
    }
    DBGridEh1->setReadOnly(false);
    formparts::showEditing({cmd_new, cmd_edit, cmd_delete, cmd_printer, cmd_find, cmd_Filter, cmd_refresh, cmd_exit});
}

void Tbaseform_one3::cmd_newClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    if (cmd_new->imageIndex() == ImgSave) {
        bool saved = ds->post();
        // Save means written: a batch is sent before the list is read again, or the re-read would
        // drop it.
        if (saved && ds->isBatchMode() && ds->updatesPending())
            saved = ds->applyUpdates();
        if (!saved) {
            reportSaveFailure(ds->lastError());
            return;
        }
        const int recNo = ds->recNo();
        ds->close();
        if (!ds->open())
            ReportFailed(u"数据刷新失败，请检查原因！"_s, ds->lastError(), this);
        else
            ds->setRecNo(recNo);
        UpdateToolbar();
        DBGridEh1->setFocus();
        return;
    }
    main_dbf->setAutoEdit(true);
    if (!ds->append() && !ds->lastError().isEmpty())
        ReportFailed(u"新增记录失败，请检查原因！"_s, ds->lastError(), this);
    UpdateToolbar();
}

void Tbaseform_one3::cmd_editClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    if (cmd_edit->imageIndex() == ImgCancel) {
        // Cancel drops every unsaved change of the grid: the row being edited (whose cancel runs the
        // data set's after-cancel handling) and, for a batch, whatever it still holds unsent.
        if (ds->isEditing()) {
            if (!ds->cancel()) {
                ShowInfo(u"取消操作失败！"_s, this);
                return;
            }
        } else {
            ds->runAfterCancel();
        }
        if (ds->isBatchMode() && ds->updatesPending())
            ds->cancelUpdates();
        UpdateToolbar();
        return;
    }
    main_dbf->setAutoEdit(true);
    if (!main_dbf->edit() && !ds->isEditing() && !ds->lastError().isEmpty())
        ReportFailed(u"修改记录失败，请检查原因！"_s, ds->lastError(), this);
    UpdateToolbar();
}

void Tbaseform_one3::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->post()) {
        reportSaveFailure(ds ? ds->lastError() : QString());
        return;
    }
    UpdateToolbar();
    DBGridEh1->setFocus();
}

void Tbaseform_one3::cmd_restoreClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->cancel()) {
        ShowInfo(u"取消操作失败！"_s, this);
        return;
    }
    UpdateToolbar();
}

void Tbaseform_one3::cmd_deleteClick()
{
    if (deleteCurrentRecord())
        UpdateToolbar();
}

void Tbaseform_one3::cmd_refreshClick()
{
    // Unlike the other bases, back to the first row.
    ReopenDataSet(main_dbf->dataSet());
}

} // namespace tapbill
