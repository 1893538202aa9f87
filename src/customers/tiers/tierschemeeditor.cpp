#include "customers/tiers/tierschemeeditor.h"

#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "customers/tiers/tier_service.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace tapbill {

using namespace Qt::StringLiterals;

Tjtjjeditfrm::Tjtjjeditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"阶梯计价资料维护"_s);

    // The key box and the box edited first, named as their fields.
    new_->setObjectName(u"bh"_s);
    new_->setDataField(u"bh"_s);
    new_->setMaximumWidth(110);
    edit->setObjectName(u"name"_s);
    edit->setDataField(u"name"_s);

    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter).setColumns(2);
    b.place(u"编号"_s, new_);
    b.place(u"名称"_s, edit);
    rs = b.add<DbNumberEdit>(u"rs"_s, u"定额人数"_s);
    sl = b.make<DbNumberEdit>(u"sl"_s);
    b.place(u"每增加一人增加"_s, b.cell({sl, b.label(u"方水量"_s, u"lbl_sl_unit"_s)}));
    meno = b.add<DbEdit>(u"meno"_s, u"备注"_s, 2);

    // The steps of the scheme, on their own source: editable only while the scheme is.
    jtbhs_s = new DataSource(customerLists().jtbhs, this);
    jtbhs_s->setObjectName(u"jtbhs_s"_s);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(jtbhs_s);
    DBGridEh1->setRowSelect(false); // cells are typed in place
    DBGridEh1->setSortOnTitleClick(false);
    DBGridEh1->setEnterMovesToNextCell(true);
    GridColumns columns;
    columns.add(u"jb"_s, u"级别"_s, 44);
    columns.add(u"name"_s, u"名称"_s, 110);
    columns.add(u"st"_s, u"起始数量"_s, 100);
    columns.add(u"ed"_s, u"终止数量"_s, 110);
    columns.add(u"bl"_s, u"参数"_s, 70, u"0.000"_s);
    columns.add(u"meno"_s, u"备注"_s, 150);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setMinimumHeight(150);
    b.addWide(DBGridEh1);
    b.layout()->setRowStretch(b.layout()->rowCount() - 1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    N_new = PopupMenu1->addAction(u"新增"_s);
    N_new->setObjectName(u"N_new"_s);
    N_delete = PopupMenu1->addAction(u"删除"_s);
    N_delete->setObjectName(u"N_delete"_s);
    DBGridEh1->setPopupMenu(PopupMenu1);
    connect(N_new, &QAction::triggered, this, [this] { N_newClick(); });
    connect(N_delete, &QAction::triggered, this, [this] { N_deleteClick(); });

    resize(640, 420);
}

Tjtjjeditfrm::~Tjtjjeditfrm()
{
    dropPendingSteps();
}

void Tjtjjeditfrm::dropPendingSteps()
{
    // Steps typed for a scheme that was not saved go with the window: the shared steps list must not
    // carry them into the next window that reads it.
    if (DataSet *steps = jtbhs_s->dataSet()) {
        if (steps->isEditing())
            steps->cancel();
        if (steps->updatesPending())
            steps->cancelUpdates();
    }
}

void Tjtjjeditfrm::FormClose(CloseAction &action)
{
    Tbaseform_one2::FormClose(action);
    if (action != CloseAction::None)
        dropPendingSteps();
}

void Tjtjjeditfrm::FormCreate()
{
    RightCode = u"A030"_s;
    TableName = u"jtlb"_s;
    KeyFieldName = u"bh"_s;
    main_dbf->setDataSet(customerLists().jtlb);
    Tbaseform_one2::FormCreate();
    // Opened by the list on a new or corrected scheme: its steps are edited with it.
    loadSteps();
    UpdateToolbar();
}

bool Tjtjjeditfrm::stepsEditable() const
{
    const DataSet::State state = main_dbf->state();
    return state == DataSet::State::Edit || state == DataSet::State::Insert;
}

void Tjtjjeditfrm::UpdateToolbar()
{
    Tbaseform_one2::UpdateToolbar();
    const bool editable = stepsEditable();
    DBGridEh1->setReadOnly(!editable);
    jtbhs_s->setAutoEdit(editable);
    N_new->setEnabled(editable);
    N_delete->setEnabled(editable);
}

void Tjtjjeditfrm::loadSteps()
{
    DataSet *steps = jtbhs_s->dataSet();
    const DataSet *scheme = main_dbf->dataSet();
    if (!steps)
        return;
    if (steps->isEditing())
        steps->cancel();
    steps->close(); // drops steps not saved
    // A new scheme has no number yet, and so no steps.
    const QString bh = scheme && scheme->isActive() ? scheme->value(u"bh"_s).toString().trimmed() : QString();
    steps->setParam(u"bh"_s, bh);
    if (!steps->open())
        ReportError(steps->lastError(), this);
}

void Tjtjjeditfrm::cmd_newClick()
{
    Tbaseform_one2::cmd_newClick();
    loadSteps();
    UpdateToolbar();
}

void Tjtjjeditfrm::cmd_editClick()
{
    Tbaseform_one2::cmd_editClick();
    UpdateToolbar();
}

void Tjtjjeditfrm::commitTyping()
{
    // Text still in a box or in a cell of the steps is taken as typed.
    if (QWidget *focused = focusWidget(); focused && DBGridEh1->isAncestorOf(focused))
        cmd_save->setFocus();
    for (DbEdit *box : {new_, edit, static_cast<DbEdit *>(rs), static_cast<DbEdit *>(sl), meno})
        box->commit();
}

void Tjtjjeditfrm::cmd_saveClick()
{
    DataSet *scheme = main_dbf->dataSet();
    DataSet *steps = jtbhs_s->dataSet();
    if (!scheme || !scheme->isEditing() || !steps)
        return;
    commitTyping();
    if (!CheckRequiredFields(1, this, {u"lbl_bh"_s}, {u"bh"_s}))
        return;
    // A step being typed joins the others; an untouched new one is dropped.
    if (!steps->checkBrowseMode()) {
        reportSaveFailure(steps->lastError());
        return;
    }
    Database *db = scheme->database();
    if (!db) {
        reportSaveFailure(u"数据库没有连接。"_s);
        return;
    }
    const TierSchemeValues values = tierSchemeOf(*scheme);
    const bool isNew = scheme->state() == DataSet::State::Insert;
    QString reason;
    switch (saveTierScheme(*db, values, isNew, tierStepsOf(*steps), &reason)) {
    case TierSchemeSave::NumberExists:
        ShowInfo(reason, this);
        new_->setFocus();
        return; // the typed scheme and its steps stay as they are
    case TierSchemeSave::Refused:
        ShowInfo(reason, this);
        DBGridEh1->setFocus();
        return;
    case TierSchemeSave::Failed:
        reportSaveFailure(reason);
        return;
    case TierSchemeSave::Saved:
        break;
    }
    // Written: the list shows the scheme as stored, and the steps are read back.
    const int recNo = scheme->recNo();
    scheme->cancel();
    if (!scheme->reopen())
        ReportError(scheme->lastError(), this);
    else if (!scheme->locate(u"bh"_s, values.bh))
        scheme->setRecNo(std::min(std::max(recNo, 1), scheme->recordCount()));
    loadSteps();
    continueAfterSave();
    UpdateToolbar();
}

void Tjtjjeditfrm::cmd_undoClick()
{
    Tbaseform_one2::cmd_undoClick();
    loadSteps();
    UpdateToolbar();
}

void Tjtjjeditfrm::cmd_priorClick()
{
    Tbaseform_one2::cmd_priorClick();
    loadSteps();
}

void Tjtjjeditfrm::cmd_nextClick()
{
    Tbaseform_one2::cmd_nextClick();
    loadSteps();
}

void Tjtjjeditfrm::N_newClick()
{
    DataSet *steps = jtbhs_s->dataSet();
    if (!steps || !stepsEditable())
        return;
    if (!steps->isActive())
        loadSteps();
    if (!steps->append() && !steps->lastError().isEmpty())
        ReportError(steps->lastError(), this);
    DBGridEh1->setFocus();
}

void Tjtjjeditfrm::N_deleteClick()
{
    DataSet *steps = jtbhs_s->dataSet();
    if (!steps || !stepsEditable() || !steps->isActive() || steps->isEmpty())
        return;
    if (!steps->deleteRecord() && !steps->lastError().isEmpty())
        ReportError(steps->lastError(), this);
}

} // namespace tapbill
