#include "customers/refdata/readingbooks.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "customers/refdata/nodetree.h"
#include "customers/refdata/refdata_p.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "customers/services/customer_lists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

// --- 抄表册资料设置 -----------------------------------------------------------------------------------

Tqhfrm::Tqhfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"抄表册资料设置"_s);

    // The tree takes the grid's place; the grid stays (hidden) for what the base does with it, and
    // hands the focus on to the tree.
    DBTreeView1 = new DbNodeTree(this);
    DBTreeView1->setObjectName(u"DBTreeView1"_s);
    DBTreeView1->setKeyField(u"bh"_s);
    DBTreeView1->setParentField(u"parent"_s);
    DBTreeView1->setCaptionField(u"name"_s);
    DBTreeView1->setImageField(u"bmpid"_s);
    bodyLayout()->replaceWidget(DBGridEh1, DBTreeView1);
    // The tree shows the rows the window works on: the shared list, or its own view while narrowed.
    connect(main_dbf, &DataSource::dataSetChanged, DBTreeView1, &DbNodeTree::setDataSet);
    DBGridEh1->hide();
    DBGridEh1->setFocusProxy(DBTreeView1);
    connect(DBTreeView1, &DbNodeTree::nodeDoubleClicked, this, [this] {
        if (!DBTreeView1->isEnabled())
            return;
        TBselClick();
    });

    setEditorColumns(2);
    cxnew->setDataField(u"bh"_s);
    cxedit->setDataField(u"name"_s);
    addEditorRow(u"Label1"_s, u"抄表册号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"册名称："_s, cxedit);
    parentBox = addBoundEditor<DbLookupComboBox>(u"parent"_s, u"parent"_s, u"Label3"_s, u"所属区域："_s);
    parentBox->setKeyField(u"bh"_s);
    parentBox->setListFields(u"name"_s);
    cby = addBoundEditor<DbLookupComboBox>(u"cby"_s, u"cby"_s, u"Label4"_s, u"抄表员："_s);
    cby->setKeyField(u"bh"_s);
    cby->setListFields(u"name"_s);
    code1 = addBoundEditor<DbEdit>(u"code1"_s, u"code1"_s, u"Label5"_s, u"编号：从"_s);
    code2 = addBoundEditor<DbEdit>(u"code2"_s, u"code2"_s, u"Label6"_s, u"到"_s);
    setRequiredFields({u"Label1"_s}, {u"cxnew"_s});
    resize(480, 520);
}

void Tqhfrm::FormCreate()
{
    RightCode = u"A100"_s;
    TableName = u"cbjda"_s;
    KeyFieldName = u"bh"_s;
    // A node added here is a reading book with its first reading position: the list's new rows are.
    main_dbf->setDataSet(customerLists().cbjda);
    parentBox->setListDataSet(customerLists().qh);
    cby->setListDataSet(customerLists().cbyk);
    Tbaseform_one::FormCreate();
    ReopenDataSet(customerLists().cbyk);
    ReopenDataSet(customerLists().qh);
    DBTreeView1->expandAll();
}

void Tqhfrm::UpdateToolbar()
{
    Tbaseform_one::UpdateToolbar();
    // No moving to another node while one is being added or edited.
    const DataSet::State state = main_dbf->state();
    DBTreeView1->setEnabled(state != DataSet::State::Edit && state != DataSet::State::Insert);
}

void Tqhfrm::cmd_deleteClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    const QVariant bh = ds->value(u"bh"_s);
    // Areas are kept here whatever they hold; they go in the area window.
    if (ds->value(u"lb"_s).toInt() == 0) {
        ShowInfo(u"已经使用，不能删除！"_s, this);
        return;
    }
    const int below = refdata::countRows(u"select count(*) as hs from cbjda where parent = :parent"_s,
                                         {{u"parent"_s, bh}}, this);
    if (below < 0)
        return;
    if (below > 0) {
        ShowInfo(u"已经使用，不能删除A！"_s, this);
        return;
    }
    const int customers =
        refdata::countRows(u"select count(*) as hs from jmda where cbch = :cbch"_s, {{u"cbch"_s, bh}}, this);
    if (customers < 0)
        return;
    if (customers > 0) {
        ShowInfo(u"已经使用，不能删除！"_s, this);
        return;
    }
    Tbaseform_one::cmd_deleteClick();
}

// --- 区域资料维护 -------------------------------------------------------------------------------------

Tqhbhfrm::Tqhbhfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"区域资料维护"_s);
    DBGridEh1->addColumn(u"bh"_s, u"区域代号"_s, 80);
    DBGridEh1->addColumn(u"name"_s, u"区域名称"_s, 220);
    cxnew->setDataField(u"bh"_s);
    cxedit->setDataField(u"name"_s);
    addEditorRow(u"Label1"_s, u"区域代号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"区域名称："_s, cxedit);
    setRequiredFields({u"Label1"_s, u"Label2"_s}, {u"cxnew"_s, u"cxedit"_s});
    resize(420, 400);
}

void Tqhbhfrm::FormCreate()
{
    RightCode = u"A100"_s;
    TableName = u"cbjda"_s;
    KeyFieldName = u"bh"_s;
    // A node added here is an area: the list's new rows are.
    main_dbf->setDataSet(customerLists().qh);
    Tbaseform_one::FormCreate();
}

void Tqhbhfrm::setNewRowValues(DataSet &row)
{
    // Every node starts its reading-position counter at 1, areas too.
    row.setValue(u"cbid"_s, 1);
}

void Tqhbhfrm::cmd_deleteClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // An area that still holds books stays; customers that name it do not keep it.
    const int books = refdata::countRows(u"select count(*) from cbjda where lb = 1 and parent = :bh"_s,
                                         {{u"bh"_s, ds->value(u"bh"_s)}}, this);
    if (books < 0)
        return;
    if (books > 0) {
        ShowInfo(u"已经使用，不能删除！"_s, this);
        return;
    }
    Tbaseform_one::cmd_deleteClick();
}

} // namespace tapbill
