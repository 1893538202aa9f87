/*
 * Lists the tier schemes and hands the current row to the editor through the shared dataset
 * customerLists().jtlb, not through arguments. New and edit run the base class step first, then
 * open the editor by name and refresh the toolbar. Deletion goes to the database by scheme number.
 */
#include "customers/tiers/tierschemelist.h"

#include "core/helpers/formhelpers.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "customers/tiers/tier_service.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <algorithm>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {
const QString kEditor = u"Tjtjjeditfrm"_s;
}

Tjtjjfrm::Tjtjjfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"阶梯计价参数设置"_s);
    DBGridEh1->setColumns({GridColumn(u"bh"_s, u"编号"_s, 70), GridColumn(u"name"_s, u"阶梯名称"_s, 160),
                           GridColumn(u"meno"_s, u"备注"_s, 300)});
    resize(640, 440);
}

void Tjtjjfrm::FormCreate()
{
    RightCode = u"A030"_s;
    main_dbf->setDataSet(customerLists().jtlb);
    Tbaseform_one1::FormCreate();
}

void Tjtjjfrm::cmd_newClick()
{
    Tbaseform_one1::cmd_newClick();
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tjtjjfrm::cmd_editClick()
{
    Tbaseform_one1::cmd_editClick();
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tjtjjfrm::DBGridEh1DblClick()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // The row is not put into edit here, so the editor opens with its steps read-only until
    // editing starts there.
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tjtjjfrm::cmd_deleteClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->isEditing())
        return;
    if (!askYesNo(this, u"是否删除当前记录资料；确认吗?"_s)) {
        UpdateToolbar();
        return;
    }
    Database *db = ds->database();
    const QString bh = ds->value(u"bh"_s).toString().trimmed();
    QString error;
    // A failed delete is reported but does not return: the list is reopened either way and shows
    // what the database holds.
    if (!db || !deleteTierScheme(*db, bh, &error))
        ReportDatabaseFailure(this, u"删除失败，请检查原因！"_s, db ? error : u"数据库没有连接。"_s,
                              QMessageBox::Information);
    // The list as it now stands, near where it stood.
    const int recNo = ds->recNo();
    // The old position is limited to the new count: after deleting row 5 of 5, min(max(5, 1), 4)
    // selects row 4.
    if (!ds->reopen())
        ReportError(ds->lastError(), this);
    else
        ds->setRecNo(std::min(std::max(recNo, 1), ds->recordCount()));
    UpdateToolbar();
}

} // namespace tapbill
