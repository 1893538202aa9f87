/*
 * Provides twelve maintenance windows for small code tables, all built on Tbaseform_one. A
 * constructor lays out the grid and binds the editors, cxnew to the key column and cxedit to the
 * name or another main column. FormCreate then sets the right, table name, key column and data
 * set, and calls the base FormCreate last, so that these are in place when it runs. The data sets
 * belong to customerLists() and are shared with other windows: the survey form takes its category
 * names from the same rate list edited here.
 */
#include "customers/refdata/codetables.h"

#include "core/datamodule/datamodule.h"
#include "core/session/session.h"
#include "customers/refdata/refdata_p.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "customers/services/customer_lists.h"

namespace tapbill {

using namespace Qt::StringLiterals;

// --- 水费单价资料维护 ---------------------------------------------------------------------------------

Tsfdjfrm::Tsfdjfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"水费单价资料维护"_s);

    // These are the field names of the shared list, which differ from the table's for the key: lb
    // here is the column yslb in FormCreate.
    DBGridEh1->addColumn(u"lb"_s, u"类别编号"_s, 70);
    DBGridEh1->addColumn(u"yhlb"_s, u"类别名称"_s, 180);
    DBGridEh1->addColumn(u"price"_s, u"单价"_s, 90); // in the price format, see FormCreate
    cxnew->setDataField(u"lb"_s);
    cxedit->setDataField(u"yhlb"_s);
    addEditorRow(u"Label1"_s, u"类别编号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"类别名称："_s, cxedit);
    // The grid shows the field price while this box edits dj. They are two fields of the list, so
    // its query has to supply both.
    dj = addBoundEditor<DbNumberEdit>(u"dj"_s, u"dj"_s, u"Label3"_s, u"单价："_s);
    fjf = addBoundEditor<DbNumberEdit>(u"fjf"_s, u"fjf"_s, u"Label4"_s, u"附加费："_s);
    // The two lists run in parallel: the label at one position belongs to the editor at the same
    // position. The label names must equal those given to addEditorRow and addBoundEditor, so
    // renumbering labels means changing this line too.
    setRequiredFields({u"Label1"_s, u"Label2"_s}, {u"cxnew"_s, u"cxedit"_s});
    resize(440, 420);
}

void Tsfdjfrm::FormCreate()
{
    RightCode = u"A030"_s;
    TableName = u"rate"_s;
    // Category 3, for instance, is the row with lb = 3 in the list and yslb = 3 in the table.
    KeyFieldName = u"yslb"_s; // the column as the table names it, not the list's lb
    main_dbf->setDataSet(customerLists().rate);
    // The price as the login has it shown everywhere (the list's own format when the login sets none).
    DBGridEh1->setColumnDisplayFormat(u"price"_s, PriceFormat);
    Tbaseform_one::FormCreate();
}

// --- 污处费单价资料维护 -------------------------------------------------------------------------------

Tpwdjfrm::Tpwdjfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"污处费单价资料维护"_s);

    // The columns are collected first and handed over together, which allows a display format for
    // each: with 0.00 a price of 0.8 reads 0.80.
    GridColumns columns;
    columns.add(u"a1"_s, u"类别编号"_s, 70);
    columns.add(u"a2"_s, u"类别名称"_s, 180);
    columns.add(u"a3"_s, u"单价"_s, 90, u"0.00"_s);
    DBGridEh1->setColumns(columns);
    cxnew->setDataField(u"a1"_s);
    cxedit->setDataField(u"a2"_s);
    addEditorRow(u"Label1"_s, u"类别编号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"类别名称："_s, cxedit);
    a3 = addBoundEditor<DbNumberEdit>(u"a3"_s, u"a3"_s, u"Label3"_s, u"单价："_s);
    a5 = addBoundEditor<DbNumberEdit>(u"a5"_s, u"a5"_s, u"Label4"_s, u"水量比例："_s);
    // The two price and share pairs of the receipt split (dj1, bl1, dj2, bl2) are not edited here.
    resize(440, 420);
}

void Tpwdjfrm::FormCreate()
{
    // TableName and the data set below have to mean the same table, and KeyFieldName its key; when
    // one of them changes, the others must follow.
    RightCode = u"A040"_s;
    TableName = u"pwlb"_s;
    KeyFieldName = u"a1"_s;
    main_dbf->setDataSet(customerLists().pwlb);
    Tbaseform_one::FormCreate();
}

// --- 卫生费单价资料维护 -------------------------------------------------------------------------------

Twwfdjfrm::Twwfdjfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"卫生费单价资料维护"_s);

    GridColumns columns;
    columns.add(u"bh"_s, u"编号"_s, 50);
    columns.add(u"mc"_s, u"名称"_s, 150);
    // The unit price shows four decimals and the fixed amount two: 0.5 reads 0.5000 as dj but 0.50
    // as je.
    columns.add(u"dj"_s, u"单价"_s, 80, u"0.0000"_s);
    columns.add(u"je"_s, u"定额金额"_s, 80, u"0.00"_s);
    DBGridEh1->setColumns(columns);
    // Seven editors share two columns. Here, as in the other windows that use it, the column count
    // is set before the first row is added.
    setEditorColumns(2);
    cxnew->setDataField(u"bh"_s);
    cxedit->setDataField(u"mc"_s);
    addEditorRow(u"Label1"_s, u"编    号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"名    称："_s, cxedit);
    dj = addBoundEditor<DbNumberEdit>(u"dj"_s, u"dj"_s, u"Label3"_s, u"单    价："_s);
    dw = addBoundEditor<DbEdit>(u"dw"_s, u"dw"_s, u"Label4"_s, u"单    位："_s);
    lx = addBoundEditor<DbEdit>(u"lx"_s, u"lx"_s, u"Label5"_s, u"商铺类型："_s);
    // The shop area is a plain text box, like the unit and the shop type, while dj and je take
    // numbers. Turning it into a number editor would restrict what can be entered.
    mj = addBoundEditor<DbEdit>(u"mj"_s, u"mj"_s, u"Label6"_s, u"商铺面积："_s);
    je = addBoundEditor<DbNumberEdit>(u"je"_s, u"je"_s, u"Label7"_s, u"定额金额："_s);
    setRequiredFields({u"Label1"_s, u"Label2"_s}, {u"cxnew"_s, u"cxedit"_s});
    resize(500, 420);
}

void Twwfdjfrm::FormCreate()
{
    // The water price window sets the same code, so a change to what A030 grants reaches both
    // windows.
    RightCode = u"A030"_s;
    TableName = u"wwflb"_s;
    KeyFieldName = u"bh"_s;
    main_dbf->setDataSet(customerLists().wwflb);
    Tbaseform_one::FormCreate();
}

// --- 水表口径资料维护 ---------------------------------------------------------------------------------

Tsbkjfrm::Tsbkjfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"水表口径资料维护"_s);

    // Only four of the nine edited columns appear in the grid; the rest are seen in the editors
    // for the current row.
    DBGridEh1->addColumn(u"sbxh"_s, u"水表口径"_s, 70);
    DBGridEh1->addColumn(u"jbxf"_s, u"最低消费"_s, 70);
    DBGridEh1->addColumn(u"kdjxz"_s, u"最大行度"_s, 80);
    DBGridEh1->addColumn(u"sblx"_s, u"水表型号"_s, 110);
    setEditorColumns(2);
    cxnew->setDataField(u"sbxh"_s);
    // The minimum consumption stands in the name box: the column most often changed.
    cxedit->setDataField(u"jbxf"_s);
    addEditorRow(u"Label1"_s, u"水表口径："_s, cxnew);
    addEditorRow(u"Label2"_s, u"最低消费："_s, cxedit);
    kdjxz = addBoundEditor<DbNumberEdit>(u"kdjxz"_s, u"kdjxz"_s, u"Label3"_s, u"最大行度："_s);
    rysl = addBoundEditor<DbNumberEdit>(u"rysl"_s, u"rysl"_s, u"Label4"_s, u"日最大流量："_s);
    // The meter model is typed freely here and not picked from a list. The column sblx of ratesb
    // shares its name with the table sblx, which Tsbxhfrm maintains; they are different things.
    sblx = addBoundEditor<DbEdit>(u"sblx"_s, u"sblx"_s, u"Label5"_s, u"水表型号："_s);
    sbcd = addBoundEditor<DbEdit>(u"sbcd"_s, u"sbcd"_s, u"Label6"_s, u"水表产地："_s);
    xyqx = addBoundEditor<DbNumberEdit>(u"xyqx"_s, u"xyqx"_s, u"Label7"_s, u"使用期限："_s);
    dj = addBoundEditor<DbNumberEdit>(u"dj"_s, u"dj"_s, u"Label8"_s, u"单价："_s);
    meno = addBoundEditor<DbMemo>(u"meno"_s, u"meno"_s, u"Label9"_s, u"备注："_s);
    // The fixed height keeps the note box from competing with the grid for room in the window.
    meno->setFixedHeight(44);
    // Only the key is required. The minimum consumption in cxedit is not listed, so this rule does
    // not demand it.
    setRequiredFields({u"Label1"_s}, {u"cxnew"_s});
    resize(520, 470);
}

void Tsbkjfrm::FormCreate()
{
    RightCode = u"A050"_s;
    // ratesb is keyed by the meter size sbxh, so a size identifies one row whatever its model.
    TableName = u"ratesb"_s;
    KeyFieldName = u"sbxh"_s;
    main_dbf->setDataSet(customerLists().ratesb);
    Tbaseform_one::FormCreate();
}

// --- 水表资料维护 -------------------------------------------------------------------------------------

Tsbxhfrm::Tsbxhfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"水表资料维护"_s);

    DBGridEh1->addColumn(u"lxbh"_s, u"水表型号"_s, 80);
    DBGridEh1->addColumn(u"mc"_s, u"类型名称"_s, 150);
    DBGridEh1->addColumn(u"sbcd"_s, u"水表产地"_s, 150);
    setEditorColumns(2);
    cxnew->setDataField(u"lxbh"_s);
    cxedit->setDataField(u"mc"_s);
    addEditorRow(u"Label1"_s, u"水表型号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"类型名称："_s, cxedit);
    sbcd = addBoundEditor<DbEdit>(u"sbcd"_s, u"sbcd"_s, u"Label3"_s, u"水表产地："_s);
    // The service life is the column syqx in this table but xyqx in ratesb, and the price is sbdj
    // here but dj there. The names are not interchangeable, although the labels are the same.
    syqx = addBoundEditor<DbNumberEdit>(u"syqx"_s, u"syqx"_s, u"Label4"_s, u"使用期限："_s);
    sbdj = addBoundEditor<DbNumberEdit>(u"sbdj"_s, u"sbdj"_s, u"Label5"_s, u"单价："_s);
    bz = addBoundEditor<DbMemo>(u"bz"_s, u"bz"_s, u"Label6"_s, u"备注："_s);
    bz->setFixedHeight(44);
    setRequiredFields({u"Label1"_s}, {u"cxnew"_s});
    resize(500, 440);
}

void Tsbxhfrm::FormCreate()
{
    RightCode = u"A060"_s;
    // Here sblx is the table itself, keyed by lxbh, and not the column of that name in ratesb.
    TableName = u"sblx"_s;
    KeyFieldName = u"lxbh"_s;
    main_dbf->setDataSet(customerLists().sblx);
    Tbaseform_one::FormCreate();
}

// --- 换表原因维护 -------------------------------------------------------------------------------------

Thbyyfrm::Thbyyfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"换表原因维护"_s);
    DBGridEh1->addColumn(u"bh"_s, u"编号"_s, 70);
    DBGridEh1->addColumn(u"yymc"_s, u"名称"_s, 220);
    cxnew->setDataField(u"bh"_s);
    cxedit->setDataField(u"yymc"_s);
    addEditorRow(u"Label1"_s, u"编号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"名称："_s, cxedit);
    // A reason needs its name as well as its number, unlike the tables below that require only the
    // number.
    setRequiredFields({u"Label1"_s, u"Label2"_s}, {u"cxnew"_s, u"cxedit"_s});
    resize(400, 380);
}

void Thbyyfrm::FormCreate()
{
    RightCode = u"A070"_s;
    TableName = u"hbyy"_s;
    KeyFieldName = u"bh"_s;
    main_dbf->setDataSet(customerLists().hbyy);
    Tbaseform_one::FormCreate();
}

// --- 抄表员资料维护 -----------------------------------------------------------------------------------

Tcbyfrm::Tcbyfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"抄表员资料维护"_s);
    DBGridEh1->addColumn(u"bh"_s, u"编号"_s, 60);
    DBGridEh1->addColumn(u"name"_s, u"姓名"_s, 110);
    // The note appears twice, as a grid column and in the memo below; both are bound to bz.
    DBGridEh1->addColumn(u"bz"_s, u"备注"_s, 150);
    cxnew->setDataField(u"bh"_s);
    cxedit->setDataField(u"name"_s);
    addEditorRow(u"Label1"_s, u"编号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"姓名："_s, cxedit);
    bz = addBoundEditor<DbMemo>(u"bz"_s, u"bz"_s, u"Label3"_s, u"备注："_s);
    bz->setFixedHeight(44);
    setRequiredFields({u"Label1"_s}, {u"cxnew"_s});
    resize(400, 420);
}

void Tcbyfrm::FormCreate()
{
    // The bank, receipt method, payment method and bank code windows below set A090 too, so
    // changing its meaning affects five windows.
    RightCode = u"A090"_s;
    TableName = u"cbyk"_s;
    KeyFieldName = u"bh"_s;
    main_dbf->setDataSet(customerLists().cbyk);
    Tbaseform_one::FormCreate();
}

// --- 其他收费项目资料维护 -----------------------------------------------------------------------------

Tqtxmfrm::Tqtxmfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"其他收费项目资料维护"_s);
    DBGridEh1->addColumn(u"bh"_s, u"项目编号"_s, 70);
    DBGridEh1->addColumn(u"name"_s, u"项目名称"_s, 200);
    cxnew->setDataField(u"bh"_s);
    cxedit->setDataField(u"name"_s);
    addEditorRow(u"Label1"_s, u"项目编号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"项目名称："_s, cxedit);
    // The explanation has no grid column; it is read and edited only through this memo, for the
    // current row.
    meno = addBoundEditor<DbMemo>(u"meno"_s, u"meno"_s, u"Label3"_s, u"说明："_s);
    meno->setFixedHeight(44);
    setRequiredFields({u"Label1"_s}, {u"cxnew"_s});
    resize(420, 420);
}

void Tqtxmfrm::FormCreate()
{
    // This code and the menu's are separate settings: changing one does not change the other.
    RightCode = u"A080"_s; // the menu opens it with C100
    TableName = u"qtxm"_s;
    KeyFieldName = u"bh"_s;
    main_dbf->setDataSet(customerLists().qtxm);
    Tbaseform_one::FormCreate();
}

// --- 代扣银行资料维护 ---------------------------------------------------------------------------------

Tdkyhfrm::Tdkyhfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"代扣银行资料维护"_s);
    // The first list holds the values, the second the texts shown for them, matched by position;
    // here they are equal. The list has to exist before it is given to the filetype box below.
    m_fileTypes = refdata::fixedList(this, {u".xls"_s, u".txt"_s}, {u".xls"_s, u".txt"_s});

    DBGridEh1->addColumn(u"yhbh"_s, u"代号"_s, 60);
    DBGridEh1->addColumn(u"yhmc"_s, u"名称"_s, 160);
    DBGridEh1->addColumn(u"filetype"_s, u"文件格式"_s, 70);
    GridColumn locked(u"lock"_s, u"锁定"_s, 40);
    // The tick display is a property of the column object, so the column is built separately and
    // the flag set before it is added. Otherwise the grid would be given an ordinary column.
    locked.checkBox = true;
    DBGridEh1->addColumn(locked);
    setEditorColumns(2);
    cxnew->setDataField(u"yhbh"_s);
    cxedit->setDataField(u"yhmc"_s);
    addEditorRow(u"Label1"_s, u"代号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"名称："_s, cxedit);
    dz = addBoundEditor<DbEdit>(u"dz"_s, u"dz"_s, u"Label3"_s, u"地址："_s);
    lxr = addBoundEditor<DbEdit>(u"lxr"_s, u"lxr"_s, u"Label4"_s, u"联系人："_s);
    phone = addBoundEditor<DbEdit>(u"phone"_s, u"phone"_s, u"Label5"_s, u"电话："_s);
    filetype = addBoundEditor<DbLookupComboBox>(u"filetype"_s, u"filetype"_s, u"Label6"_s, u"文件格式："_s);
    // The box offers the rows of m_fileTypes, showing text and keeping value in the bank's
    // filetype column. A further format is added in both lists above.
    filetype->setListDataSet(m_fileTypes);
    filetype->setKeyField(u"value"_s);
    filetype->setListFields(u"text"_s);
    lock = addBoundEditor<DbCheckBox>(u"lock"_s, u"lock"_s);
    lock->setText(u"代扣数据锁定"_s);
    meno = addBoundEditor<DbMemo>(u"meno"_s, u"meno"_s, u"Label7"_s, u"备注："_s);
    meno->setFixedHeight(44);
    // Label1 pairs with cxnew and Label6 with filetype. A bank therefore needs a code and a file
    // format, while its name is not demanded here.
    setRequiredFields({u"Label1"_s, u"Label6"_s}, {u"cxnew"_s, u"filetype"_s});
    resize(520, 480);
}

// Starts a new row with a definite "no" in lock instead of an empty value; the grid's tick column
// and the check box both show this field.
void Tdkyhfrm::setNewRowValues(DataSet &row)
{
    // A bank added by hand has no collection file out yet.
    row.setValue(u"lock"_s, false);
}

void Tdkyhfrm::FormCreate()
{
    RightCode = u"A090"_s; // the menu opens it with A110
    TableName = u"dkyh"_s;
    KeyFieldName = u"yhbh"_s;
    main_dbf->setDataSet(customerLists().dkyh);
    Tbaseform_one::FormCreate();
}

// --- 收款方式资料维护 ---------------------------------------------------------------------------------

Tskfsfrm::Tskfsfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"收款方式资料维护"_s);
    // Uses bh and fs as code and name. The similar table of the next window has other column
    // names, so bindings cannot be copied between the two.
    DBGridEh1->addColumn(u"bh"_s, u"方式代号"_s, 80);
    DBGridEh1->addColumn(u"fs"_s, u"方式名称"_s, 160);
    cxnew->setDataField(u"bh"_s);
    cxedit->setDataField(u"fs"_s);
    addEditorRow(u"Label1"_s, u"方式代号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"方式名称："_s, cxedit);
    setRequiredFields({u"Label1"_s}, {u"cxnew"_s});
    resize(380, 380);
}

void Tskfsfrm::FormCreate()
{
    RightCode = u"A090"_s; // the menu opens it with A120
    TableName = u"skfs"_s;
    KeyFieldName = u"bh"_s;
    main_dbf->setDataSet(customerLists().skfs);
    Tbaseform_one::FormCreate();
}

// --- 交费方式资料维护 ---------------------------------------------------------------------------------

Tjffsfrm::Tjffsfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"交费方式资料维护"_s);
    // d1 is the code and d2 the name; d1 returns as KeyFieldName in FormCreate, and the two must
    // stay the same.
    DBGridEh1->addColumn(u"d1"_s, u"方式代号"_s, 80);
    DBGridEh1->addColumn(u"d2"_s, u"方式名称"_s, 160);
    cxnew->setDataField(u"d1"_s);
    cxedit->setDataField(u"d2"_s);
    addEditorRow(u"Label1"_s, u"方式代号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"方式名称："_s, cxedit);
    setRequiredFields({u"Label1"_s}, {u"cxnew"_s});
    resize(380, 380);
}

void Tjffsfrm::FormCreate()
{
    RightCode = u"A090"_s; // the menu opens it with A130
    TableName = u"jffs"_s;
    KeyFieldName = u"d1"_s;
    main_dbf->setDataSet(customerLists().jffs);
    Tbaseform_one::FormCreate();
}

// --- 银行业务代码资料维护 -----------------------------------------------------------------------------

Tkkyyfrm::Tkkyyfrm(QWidget *parent)
    : Tbaseform_one(parent)
{
    setWindowTitle(u"银行业务代码资料维护"_s);
    // The tables cbyk and qtxm also have columns bh and name, so these bindings would fit them as
    // well. Only TableName and the data set in FormCreate tie the window to kkyy.
    DBGridEh1->addColumn(u"bh"_s, u"编号"_s, 90);
    DBGridEh1->addColumn(u"name"_s, u"名称"_s, 220);
    cxnew->setDataField(u"bh"_s);
    cxedit->setDataField(u"name"_s);
    addEditorRow(u"Label1"_s, u"编号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"名称："_s, cxedit);
    setRequiredFields({u"Label1"_s}, {u"cxnew"_s});
    resize(420, 380);
}

void Tkkyyfrm::FormCreate()
{
    RightCode = u"A090"_s; // the menu opens it with A110
    TableName = u"kkyy"_s;
    KeyFieldName = u"bh"_s;
    main_dbf->setDataSet(customerLists().kkyy);
    Tbaseform_one::FormCreate();
}

} // namespace tapbill
