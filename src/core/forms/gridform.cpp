/*
 * Makes the grid itself the editor: New turns into Save and Edit into Cancel while a row is in
 * edit or insert state. The click handlers read a button's role from its picture, so UpdateToolbar
 * has to follow state changes to keep pictures, read-only flag and data set in step. FormCreate
 * loads the rights and reopens the data set, so main_dbf must be bound before it runs.
 */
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

    // Nothing else in this constructor assigns the cmd_ buttons, so this has to come before the
    // connects that use them.
    QVBoxLayout *root = formparts::inPlaceLayout(this);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(2, 2, 2, 2);
    DBGridEh1 = formparts::grid(this, main_dbf);
    DBGridEh1->setRowSelect(false);
    DBGridEh1->setEnterMovesToNextCell(true);
    m_body->addWidget(DBGridEh1, 1);
    root->addLayout(m_body, 1);

    StatusBar1 = formparts::statusBar(this);
    root->addWidget(StatusBar1);

    // The lambda makes a virtual call, so a descendant only overrides the handler; a second
    // connect would run it twice per click.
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
    // A closed data set is in neither state, so it takes the browsing branch as well.
    const DataSet::State state = main_dbf->state();
    if (state != DataSet::State::Edit && state != DataSet::State::Insert) {
        // Cleared so that typing cannot start an edit; cmd_newClick and cmd_editClick set it
        // again.
        main_dbf->setAutoEdit(false);
        DBGridEh1->setReadOnly(true);
        formparts::showBrowsing(formparts::inPlaceTools(this), CanNew, CanEdit, CanDelete, CanPrint,
                                formparts::hasNoRows(main_dbf->dataSet()));
        return;
    }
    DBGridEh1->setReadOnly(false);
    formparts::showEditing(formparts::inPlaceTools(this));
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
        // Read after the post and before the close: a row saved at record 7 puts the cursor back
        // on record 7 of the fresh rows, whichever row now stands there.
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
    // A refusal that leaves no error text is passed over silently.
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
            // The row is already posted, so no cancel() would trigger the after-cancel handling;
            // it is run directly.
            ds->runAfterCancel();
        }
        // Tested last, because that handling may already have emptied the batch.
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

// Posts the current row only; unlike Save in cmd_newClick it neither sends a batch nor rereads the
// list.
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
    // Deleting the last row changes which buttons apply, hence the update after a success.
    if (deleteCurrentRecord())
        UpdateToolbar();
}

void Tbaseform_one3::cmd_refreshClick()
{
    // Unlike the other bases, back to the first row.
    ReopenDataSet(main_dbf->dataSet());
}

} // namespace tapbill
