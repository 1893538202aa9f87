/*
 * Window for the master meters in zbzl, with a grid of three columns above the editors of the row.
 * The constructor builds and binds the widgets; FormCreate then names the table and key and
 * attaches the lists before the base takes over. Adding, saving and deleting are left to the base.
 */
#include "customers/refdata/mastermeters.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "customers/services/customer_lists.h"

namespace tapbill {

using namespace Qt::StringLiterals;

Tzbbhfrm::Tzbbhfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"总表资料维护"_s);

    DBGridEh1->addColumn(u"zbbh"_s, u"总表编号"_s, 80);
    DBGridEh1->addColumn(u"zbmc"_s, u"总表名称"_s, 160);
    DBGridEh1->addColumn(u"dz"_s, u"位置"_s, 160);
    setEditorColumns(2);
    cxnew->setDataField(u"zbbh"_s);
    cxedit->setDataField(u"zbmc"_s);
    addEditorRow(u"Label1"_s, u"总表编号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"总表名称："_s, cxedit);
    dz = addBoundEditor<DbEdit>(u"dz"_s, u"dz"_s, u"Label3"_s, u"位置："_s);
    bz = addBoundEditor<DbEdit>(u"bz"_s, u"bz"_s, u"Label4"_s, u"备注："_s);
    sbxh = addBoundEditor<DbLookupComboBox>(u"sbxh"_s, u"sbxh"_s, u"Label5"_s, u"水表口径："_s);
    // Key and caption are the same field, so the row stores exactly the calibre the user sees in
    // the list.
    sbxh->setKeyField(u"sbxh"_s);
    sbxh->setListFields(u"sbxh"_s);
    byxzds = addBoundEditor<DbNumberEdit>(u"byxzds"_s, u"byxzds"_s, u"Label6"_s, u"总表底数："_s);
    // The two lists pair by position: Label1 captions cxnew and Label2 captions cxedit.
    setRequiredFields({u"Label1"_s, u"Label2"_s}, {u"cxnew"_s, u"cxedit"_s});
    resize(520, 440);
}

void Tzbbhfrm::FormCreate()
{
    RightCode = u"A080"_s;
    TableName = u"zbzl"_s;
    KeyFieldName = u"zbbh"_s;
    main_dbf->setDataSet(customerLists().zbzl);
    // The calibres in the order of their values, as the calibre window lists them.
    sbxh->setListDataSet(customerLists().ratesb);
    Tbaseform_one::FormCreate();
    ReopenDataSet(customerLists().ratesb);
}

} // namespace tapbill
