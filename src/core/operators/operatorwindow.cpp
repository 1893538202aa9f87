/*
 * Edits the operators on a base form: the constructor lays out the grid and the bound editors,
 * FormCreate names the table and key and attaches the data module's login list, and
 * cmd_deleteClick replaces the delete step with DeleteOperator. The editors all work through
 * main_dbf, so they follow the current row of that shared list.
 */
#include "core/operators/operatorwindow.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/dbspinedit.h"
#include "core/operators/operatorrules.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QFormLayout>
#include <QGroupBox>

#include <limits>

namespace tapbill {

using namespace Qt::StringLiterals;

Tczyfrm::Tczyfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"操作员资料管理"_s);

    DBGridEh1->addColumn(u"dh"_s, u"编号"_s, 80);
    DBGridEh1->addColumn(u"xm"_s, u"名称"_s, 160);
    cxnew->setDataField(u"dh"_s);
    cxedit->setDataField(u"xm"_s);
    addEditorRow(u"Label1"_s, u"编号"_s, cxnew);
    addEditorRow(u"Label2"_s, u"名称"_s, cxedit);
    cnje = addBoundEditor<DbNumberEdit>(u"cnje"_s, u"cnje"_s, u"Label3"_s, u"违约金幅度"_s);

    GroupBox1 = new QGroupBox(u"票据打单的编号"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *counters = new QFormLayout(GroupBox1);
    lsh = new DbEdit(GroupBox1);
    lsh->setObjectName(u"lsh"_s);
    lsh->setDataSource(main_dbf);
    lsh->setDataField(u"lsh"_s);
    // Advanced by the counter alone: shown here, never typed over.
    lsh->setForcedReadOnly(true);
    lsh->setFocusPolicy(Qt::NoFocus);
    // The name serves as both object name and data field, so it must be spelled like the column.
    // The range runs from 0 to the largest int, which keeps negative numbers out.
    const auto spin = [this](const QString &name) {
        auto *e = new DbSpinEdit(GroupBox1);
        e->setObjectName(name);
        e->setRange(0, std::numeric_limits<int>::max());
        e->setDataSource(main_dbf);
        e->setDataField(name);
        return e;
    };
    sf_no = spin(u"sf_no"_s);
    wf_no = spin(u"wf_no"_s);
    counters->addRow(u"电脑流水编号"_s, lsh);
    counters->addRow(u"水费票据编号"_s, sf_no);
    counters->addRow(u"污处费票据编号"_s, wf_no);
    addEditorWidget(GroupBox1);

    // The two lists run in parallel: Label1 belongs to cxnew and Label2 to cxedit, as in the
    // addEditorRow calls above.
    setRequiredFields({u"Label1"_s, u"Label2"_s}, {u"cxnew"_s, u"cxedit"_s});
    resize(360, 470);
}

void Tczyfrm::FormCreate()
{
    RightCode = u"A010"_s;
    TableName = u"mmk"_s;
    KeyFieldName = u"dm"_s;
    // The list brings the new-row counters and the display formats.
    main_dbf->setDataSet(dataform().login);
    // Comes last, so that the base starts with the right code, table, key and list already in
    // place.
    Tbaseform_one::FormCreate();
}

void Tczyfrm::cmd_deleteClick()
{
    if (!askYesNo(this, u"是否删除当前记录资料；确认吗?"_s))
        return;
    DataSet *ds = main_dbf->dataSet();
    // Without a list there is nothing to delete and the failure is reported with an empty reason.
    // Otherwise DeleteOperator has left its reason in the list's lastError.
    if (!ds || !DeleteOperator(*ds))
        ReportDatabaseFailure(this, u"删除失败，请检查原因！"_s, ds ? ds->lastError() : QString(), QMessageBox::Information);
    // Runs after success and failure alike, since either may have changed the rows the buttons
    // depend on.
    UpdateToolbar();
}

} // namespace tapbill
