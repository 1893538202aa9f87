/*
 * Lays out the entry boxes for one archive row and guards its saving. The window holds no rows of
 * its own: FormCreate() attaches main_dbf to the data set of the open Tdnaddglfrm, so typing,
 * posting and that list's record hooks act on one shared row. The state of main_dbf switches the
 * entryBoxes() on and off. cmd_saveClick() writes pending typing into the row, settles the number,
 * checks the fields one after another and looks for a duplicate zbxh before the base form gets to
 * save.
 */
#include "customers/installations/installationeditor.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/windowregistry.h"
#include "customers/archive/customereditor.h"
#include "customers/installations/installation_service.h"
#include "customers/installations/installationlist.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/datasource.h"
#include "platform/widgets/messages.h"

#include <QGroupBox>
#include <QLabel>
#include <QSqlQuery>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// A number the row holds that is missing or not above (strictly: not at least) `floor`.
bool numberBelow(const DataSet *ds, const QString &name, double floor, bool strictly)
{
    // A missing field or a null counts as below, so an emptied box is refused like a bad number.
    // With floor 0, the value 0 is below when strictly is set and acceptable when it is not.
    const Field *f = ds->field(name);
    if (!f || f->isNull())
        return true;
    return strictly ? f->asFloat() <= floor : f->asFloat() < floor;
}

} // namespace

QStringList Tdnaddeditfrm::copiedFields()
{
    return {u"jffs"_s, u"yslb"_s, u"pwlb"_s, u"wwflb"_s, u"sbxh"_s, u"cbzq"_s};
}

Tdnaddeditfrm::Tdnaddeditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    CustomerLists &lists = customerLists();
    // --- top: number, name and remark; the name and the remark take the spare width
    FormBuilder &b = layOutCustomerEditorHead(*this, 120, 110, u"用户编号"_s, u"用户名称"_s);
    b.setEditorStretch(0, 0);
    bj = b.add<DbEdit>(u"bj"_s, u"备注"_s);

    std::vector<FormBuilder> sides = b.beside({1, 1});
    FormBuilder &left = sides[0];
    FormBuilder &right = sides[1];

    FormBuilder g = left.group(u"GroupBox_jbzl"_s, u"用户基本资料"_s, 2);
    GroupBox_jbzl = g.groupBox();
    dz = g.add<DbEdit>(u"dz"_s, u"地址"_s, 2);
    czrq = g.add<DbDateEdit>(u"czrq"_s, u"申请日期"_s);
    hand = g.add<DbEdit>(u"hand"_s, u"手提电话"_s);
    phone = g.add<DbEdit>(u"phone"_s, u"固定电话"_s);
    mail = g.add<DbEdit>(u"mail"_s, u"电子邮箱"_s);
    xtl = g.add<DbEdit>(u"xtl"_s, u"小灵通"_s);
    kdjxz = g.add<DbNumberEdit>(u"kdjxz"_s, u"报装用水量"_s);
    zgbz = g.lookup(u"zgbz"_s, u"用户类型"_s, lists.yflb, u"b1"_s, u"b2"_s);

    g = left.group(u"GroupBox_sbzl"_s, u"水表资料"_s, 2);
    GroupBox_sbzl = g.groupBox();
    xyrq = g.add<DbDateEdit>(u"xyrq"_s, u"使用时间"_s);
    xyqx = g.make<DbNumberEdit>(u"xyqx"_s);
    g.place(u"使用期限"_s, g.cell({xyqx, g.label(u"年"_s, u"lbl_xyqx_year"_s)}));
    sbxh = g.lookup(u"sbxh"_s, u"水表口径"_s, lists.ratesb, u"sbxh"_s, u"sbxh"_s);
    lxbh = g.lookup(u"lxbh"_s, u"水表型号"_s, lists.sblx, u"lxbh"_s, u"lxbh"_s);
    sbcd = g.add<DbEdit>(u"sbcd"_s, u"水表产地"_s);
    jybz = g.lookup(u"jybz"_s, u"供水方式"_s, lists.gsfs, u"c1"_s, u"c2"_s);
    odl = g.lookup(u"odl"_s, u"供水类型"_s, lists.gslb, u"a1"_s, u"a2"_s);
    tsdm = g.lookup(u"tsdm"_s, u"所属总表"_s, lists.zbbh, u"tsdm"_s, u"tsmc"_s);
    zjsh = g.add<DbEdit>(u"zjsh"_s, u"增值税号"_s);
    gsrq = g.add<DbDateEdit>(u"gsrq"_s, u"供水日期"_s);

    g = left.group(u"GroupBox_yhzt"_s, u"用户状态"_s, 4);
    GroupBox_yhzt = g.groupBox();
    tbbz = g.check(u"tbbz"_s, u"已停表"_s);
    cbbz = g.check(u"cbbz"_s, u"已拆表"_s);
    xhbz = g.check(u"xhbz"_s, u"已销户"_s);
    fbbz = g.check(u"fbbz"_s, u"已封表"_s);
    left.addStretch();

    g = right.group(u"GroupBox_cbxx"_s, u"抄表信息"_s, 2);
    GroupBox_cbxx = g.groupBox();
    rysl = g.add<DbNumberEdit>(u"rysl"_s, u"平均日用水量"_s);
    cbzq = g.lookup(u"cbzq"_s, u"抄表周期"_s, lists.cbzq, u"e01"_s, u"e02"_s);
    byxzds = g.add<DbNumberEdit>(u"byxzds"_s, u"水表底度"_s);
    zbxh = g.add<DbEdit>(u"zbxh"_s, u"抄表序号"_s);
    cbrq = g.add<DbDateEdit>(u"cbrq"_s, u"最近抄表日期"_s);

    g = right.group(u"GroupBox_qtxx"_s, u"其他信息"_s, 2);
    GroupBox_qtxx = g.groupBox();
    yhbh = g.lookup(u"yhbh"_s, u"银行名称"_s, lists.dkyh, u"yhbh"_s, u"yhmc"_s);
    kfrq = g.add<DbDateEdit>(u"kfrq"_s, u"申请日期"_s);
    yhzh = g.add<DbEdit>(u"yhzh"_s, u"银行帐号"_s);
    kfmc = g.add<DbEdit>(u"kfmc"_s, u"开户名称"_s);
    kfyh = g.add<DbEdit>(u"kfyh"_s, u"分理处名称"_s, 2);

    g = right.group(u"GroupBox_jfbz"_s, u"计费标准"_s, 2);
    GroupBox_jfbz = g.groupBox();
    jffs = g.lookup(u"jffs"_s, u"交费方式"_s, lists.jffs, u"d1"_s, u"d2"_s);
    yslb = g.lookup(u"yslb"_s, u"用水性质"_s, lists.rate, u"lb"_s, u"yhlb;price"_s);
    pwlb = g.lookup(u"pwlb"_s, u"污处费"_s, lists.pwlb, u"a1"_s, u"a2;a3"_s);
    wwflb = g.lookup(u"wwflb"_s, u"卫生费"_s, lists.wwflb, u"bh"_s, u"mc;dj;je"_s);

    g = right.group(u"GroupBox_jtjf"_s, u"阶梯计费"_s, 2);
    GroupBox_jtjf = g.groupBox();
    jtbz = g.check(u"jtbz"_s, u"是否阶梯计费"_s);
    g.nextRow();
    jtbh = g.lookup(u"jtbh"_s, u"计费方式"_s, lists.jtlb, u"bh"_s, u"name"_s);
    jtysrl = g.add<DbNumberEdit>(u"jtysrl"_s, u"核定人数"_s);
    right.addStretch();

    // Not asked of new installations here.
    for (QWidget *hidden : std::initializer_list<QWidget *>{kdjxz, zgbz, jybz, odl}) {
        // These boxes are created and bound like the others and then hidden, so their pointers
        // stay valid. The caption is a separate widget and would otherwise remain standing on its
        // own.
        hidden->setVisible(false);
        if (QLabel *caption = FormBuilder::captionOf(hidden))
            caption->setVisible(false);
    }
    // They start closed; main_dbfStateChange() opens them once the row is in Edit or Insert.
    for (QWidget *box : entryBoxes())
        box->setEnabled(false);

    resize(std::max(900, sizeHint().width()), sizeHint().height());
}

QList<QWidget *> Tdnaddeditfrm::entryBoxes() const
{
    return {czrq, cbrq, byxzds, yslb, pwlb, xyrq, xyqx};
}

void Tdnaddeditfrm::FormCreate()
{
    CustomerLists &lists = customerLists();
    RightCode = u"B020"_s;
    TableName = u"jmda"_s;
    KeyFieldName = u"code"_s;
    // When the list window is not found, main_dbf gets no data set here, which is why later code
    // tests dataSet() before using it. The attachment comes before the base call, which thus
    // already sees the rows.
    if (auto *list = WindowRegistry::instance().windowAs<Tdnaddglfrm>(u"Tdnaddglfrm"_s))
        main_dbf->setDataSet(list->jmda);
    Tbaseform_one2::FormCreate();
    for (DataSet *list : {lists.yflb, lists.ratesb, lists.sblx, lists.gsfs, lists.gslb, lists.zbbh, lists.cbzq,
                          lists.dkyh, lists.jffs, lists.rate, lists.pwlb, lists.wwflb, lists.jtlb})
        EnsureOpen(list);
    // The list may have put the row into Insert or Edit before this window opened, so the boxes
    // are matched to the state once by hand.
    main_dbfStateChange();
}

void Tdnaddeditfrm::main_dbfStateChange()
{
    Tbaseform_one2::main_dbfStateChange();
    const DataSet::State state = main_dbf->state();
    const bool editing = state == DataSet::State::Edit || state == DataSet::State::Insert;
    for (QWidget *box : entryBoxes())
        box->setEnabled(editing);
}

void Tdnaddeditfrm::cmd_newClick()
{
    // The customer the list stands on, as stored now: a new installation takes his terms.
    if (newTakingOver(copiedFields(), u"数据读取失败，请检查原因！"_s))
        main_dbfStateChange();
}

void Tdnaddeditfrm::cmd_editClick()
{
    Tbaseform_one2::cmd_editClick();
    main_dbfStateChange();
}

// The return value says whether the check could be made; taken holds its answer. A failure is
// reported here and leaves taken untouched, so the caller must look at the return value first.
bool Tdnaddeditfrm::sequenceNumberTaken(const QString &number, const QString &exceptCode, bool *taken)
{
    Database *db = main_dbf->dataSet() ? main_dbf->dataSet()->database() : nullptr;
    if (!db) {
        ReportError(u"数据库没有连接。"_s, this);
        return false;
    }
    QString sql = u"SELECT code FROM jmda WHERE zbxh = :zbxh"_s;
    QVariantMap params{{u"zbxh"_s, number}};
    // Null, not merely empty, means that no customer is left out of the comparison. An inserted
    // row passes null; a modified one passes its own code, or its own zbxh would count as a
    // duplicate.
    if (!exceptCode.isNull()) {
        sql += u" AND code <> :code"_s;
        params.insert(u"code"_s, exceptCode);
    }
    QSqlQuery q;
    if (!db->exec(sql + u" LIMIT 1"_s, params, &q)) {
        ReportFailed(u"不能检查抄表序号是否重复，请检查原因！"_s, db->error().text, this);
        return false;
    }
    *taken = q.next();
    return true;
}

// Saves the row if it is being edited and passes the checks below. The first check that fails ends
// the method before the base save is reached.
void Tdnaddeditfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    // What is typed but not yet written into the row counts.
    if (!ds->commitEditors())
        return;
    // The label names and the box names are parallel lists: lbl_code belongs to new, lbl_hm to
    // edit, and so on. Change them together.
    if (!CheckRequiredFields(1, this, {u"lbl_code"_s, u"lbl_hm"_s, u"lbl_dz"_s, u"lbl_zbxh"_s},
                             {u"new"_s, u"edit"_s, u"dz"_s, u"zbxh"_s}))
        return;
    const bool inserting = ds->state() == DataSet::State::Insert;
    if (inserting) {
        // A typed number is filled whatever the office's fill setting says.
        const QString typed = new_->text().trimmed();
        // typed is a copy made before the fill, so the later comparison with proposedNumber() sees
        // the text as it stood in the box.
        const QString filled = CodeZeroPad(typed, dataform().syscscodelen(), true);
        if (filled != typed)
            ds->setValue(u"code"_s, filled);
        // A number left as proposed is no choice of the operator's: when another workstation has
        // taken it meanwhile, the row goes on with the next free one instead of being refused.
        auto *list = WindowRegistry::instance().windowAs<Tdnaddglfrm>(u"Tdnaddglfrm"_s);
        Database *db = ds->database();
        // The renewal applies when the row belongs to the open list and the box still holds that
        // list's proposal. If 00001235 was proposed and has since been stored elsewhere as the
        // highest number, the fresh query yields 00001236.
        if (list && db && list->jmda == ds && !typed.isEmpty() && typed == list->proposedNumber()) {
            const QString fresh = proposeInstallationNumber(*db, nullptr);
            // A failed query gives an empty string; the code already in the row is then left as it
            // is.
            if (!fresh.isEmpty())
                ds->setValue(u"code"_s, fresh);
        }
    }
    if (czrq->isNull())
        return void(refuse(u"请输入初装日期！"_s, czrq));
    if (!requireChosen(yslb, u"请输入用水性质！"_s))
        return;
    if (!requireChosen(pwlb, u"请输入污处费类型！"_s))
        return;
    if (!requireChosen(wwflb, u"请输入环卫费类型！"_s))
        return;
    if (!requireChosen(jffs, u"请输入交费方式！"_s))
        return;
    if (!requireChosen(sbxh, u"请输入水表口径！"_s))
        return;
    // The tier scheme and the head count are demanded only when jtbz is set. The count must be
    // above zero: 0 or null is refused, 1 passes.
    if (ds->value(u"jtbz"_s).toBool()) {
        if (!requireChosen(jtbh, u"请输入阶梯计费方式！"_s))
        return;
        if (numberBelow(ds, u"jtysrl"_s, 0, true))
            return void(refuse(u"请输入核定人数！"_s, jtysrl));
    }
    if (xyrq->isNull())
        return void(refuse(u"请输入使用日期！"_s, xyrq));
    if (!requireChosen(cbzq, u"请输入抄表周期！"_s))
        return;
    // Here zero passes, which is what jmdaNewRecord() puts in; a null or a negative reading is
    // refused.
    if (numberBelow(ds, u"byxzds"_s, 0, false))
        return void(refuse(u"请输入水表行度！"_s, byxzds));
    // Editing, the customer's own number does not count against him.
    const QString number = ds->value(u"zbxh"_s).toString().trimmed();
    const QString himself = inserting ? QString() : ds->value(u"code"_s).toString();
    bool taken = false;
    // A check that could not be made stops the save as well; the operator has already been told
    // why.
    if (!sequenceNumberTaken(number, himself, &taken))
        return;
    if (taken)
        return void(refuse(u"此抄表序号已存在！"_s, zbxh));
    Tbaseform_one2::cmd_saveClick();
}

} // namespace tapbill
