/*
 * Lays out the manage and register windows of four account changes: rename, water-use category,
 * closure and bank account. Each constructor hands its change kind to the base form, which carries
 * the common behaviour; what is added here is grid columns, bound editors and a few overrides. The
 * helpers at the top keep the windows alike: setGrid serves the manage windows, while prepare must
 * come first in a register, before its own editors are added. Manage and register windows of one
 * change share the same kind object, so their columns must agree with the fields that kind copies
 * and writes.
 */
#include "customers/changes/accountrecords.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <tuple>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Kept equal to the width of the archive column; it limits the new account number in the bank
// account register.
constexpr int kArchiveAccountWidth = 30; // jmda.yhzh

// The grid columns of a manage window: the approval tick and the customer's number first, then the
// record's own, dates as days.
void setGrid(DataGrid *grid, const QList<std::tuple<QString, QString, int>> &fieldsTitlesWidths)
{
    GridColumns columns;
    columns.tick(u"shbj"_s, u"审核"_s, 36);
    columns.add(u"code"_s, u"用户编号"_s, 80);
    // The day format is chosen by field name: only rq and old_rq get it, so a date column under
    // another name would need adding here.
    for (const auto &[field, title, width] : fieldsTitlesWidths)
        columns.add(field, title, width, field == u"rq"_s || field == u"old_rq"_s ? u"yyyy-mm-dd"_s : QString());
    grid->setColumns(columns);
}

// The register's editors in two columns, the customer's number first with its length beside it.
FormBuilder &prepare(TChangeRegisterForm &form)
{
    // This is the form's own builder, returned by reference, so the label and column settings made
    // here apply to what the caller adds next.
    FormBuilder &b = form.editors();
    b.setLabelPrefix(u"lbl_"_s).setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter).setLookupWidth(120);
    b.setColumns(2);
    form.new_->setMaximumWidth(110);
    b.place(u"用户编号"_s, b.cell({form.new_, form.L_len}));
    return b;
}

// A box that shows what the record took from the archive; it is never typed in.
template<typename Editor>
Editor *shown(FormBuilder &b, const QString &field, const QString &caption)
{
    // Disabled rather than read-only, so the box takes no focus and Tab passes over it.
    auto *box = b.add<Editor>(field, caption);
    box->setEnabled(false);
    return box;
}

// The remark across the whole row, last.
DbEdit *remark(FormBuilder &b)
{
    b.nextRow();
    return b.add<DbEdit>(u"meno"_s, u"备注"_s, 2);
}

// Called last in a constructor, when the size hint covers all editors. The width is the larger of
// the two: with least 560, a hint of 480 gives 560 and a hint of 610 gives 610. The height is the
// hint's own.
void fitWidth(QWidget *w, int least)
{
    w->resize(std::max(least, w->sizeHint().width()), w->sizeHint().height());
}

// The record keeps the operator's dh from the login list, while the box offers the names in xm.
DbLookupComboBox *operatorList(FormBuilder &b)
{
    return b.lookup(u"jbr"_s, u"经办人"_s, dataform().login, u"dh"_s, u"xm"_s);
}

// An unbound or protected edit box entered (by Tab or as the first box of a modification) hands the
// focus on to the box the operator really types in.
bool passFocus(QObject *watched, QEvent *event, QWidget *from, QWidget *to)
{
    // A disabled target could not take the focus, so in that case the event goes on as usual and
    // the focus stays where it is. Returning true keeps the watched box from handling the event
    // after the focus has moved.
    if (watched == from && event->type() == QEvent::FocusIn && to->isEnabled()) {
        to->setFocus();
        return true;
    }
    return false;
}

} // namespace

// --- rename

Thmglfrm::Thmglfrm(QWidget *parent)
    : TChangeManageForm(renameKind(), parent)
{
    setGrid(DBGridEh1, {{u"oldhm"_s, u"旧用户名"_s, 140},
                        {u"newhm"_s, u"新用户名"_s, 140},
                        {u"yy"_s, u"改名原因"_s, 140},
                        {u"Tjjrxm"_s, u"经办人"_s, 70},
                        {u"rq"_s, u"经办日期"_s, 84},
                        {u"phone"_s, u"联系电话"_s, 95},
                        {u"meno"_s, u"备注"_s, 140}});
}

// The login list feeds the operator lookup of the register.
void Thmglfrm::reopenLists()
{
    ReopenDataSet(dataform().login);
}

Thmeditfrm::Thmeditfrm(QWidget *parent)
    : TChangeRegisterForm(renameKind(), parent)
{
    FormBuilder &b = prepare(*this);
    zbxh = shown<DbEdit>(b, u"zbxh"_s, u"抄表序号"_s);
    oldhm = shown<DbEdit>(b, u"oldhm"_s, u"旧用户名"_s);
    // The base form's general box becomes the new name here. The rename kind lists "edit" among
    // its required editors, so binding another box to newhm would leave the new name out of that
    // check.
    edit->setDataField(u"newhm"_s);
    b.place(u"新用户名"_s, edit);
    yy = b.add<DbEdit>(u"yy"_s, u"改名原因"_s);
    rq = b.add<DbDateEdit>(u"rq"_s, u"经办日期"_s);
    jbr = operatorList(b);
    phone = b.add<DbEdit>(u"phone"_s, u"联系电话"_s);
    meno = remark(b);
    fitWidth(this, 560);
}

// --- water-use category

Trateglfrm::Trateglfrm(QWidget *parent)
    : TChangeManageForm(categoryKind(), parent)
{
    setGrid(DBGridEh1, {{u"hm"_s, u"户名"_s, 140},
                        {u"Told_yslb"_s, u"旧用水性质"_s, 90},
                        {u"Tnew_yslb"_s, u"新用水性质"_s, 90},
                        {u"Told_pwlb"_s, u"旧污处费类型"_s, 90},
                        {u"Tnew_pwlb"_s, u"新污处费类型"_s, 90},
                        {u"Tjbr"_s, u"经办人"_s, 70},
                        {u"rq"_s, u"日期"_s, 84},
                        {u"meno"_s, u"更改原因"_s, 160}});
    PopupMenu1->addSeparator();
    N3 = PopupMenu1->addAction(u"审核"_s);
    N3->setObjectName(u"N3"_s);
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
}

void Trateglfrm::FormCreate()
{
    TChangeManageForm::FormCreate();
    // The window's own item approves; the base's stays out of the menu.
    N_true->setVisible(false);
}

void Trateglfrm::UpdateToolbar()
{
    // The base knows nothing of N3, so its state has to follow CanAudit here as well.
    TChangeManageForm::UpdateToolbar();
    if (N3)
        N3->setEnabled(CanAudit);
}

void Trateglfrm::N3Click()
{
    // Both menu items lead to the base's one approval handler, so the approval rules are not
    // repeated here.
    N_trueClick();
}

void Trateglfrm::reopenLists()
{
    // These are the lists the category register looks up in: water-use categories, sewage fee
    // types and operators.
    CustomerLists &lists = customerLists();
    for (DataSet *list : {lists.rate, lists.pwlb, dataform().login})
        ReopenDataSet(list);
}

Trateeditfrm::Trateeditfrm(QWidget *parent)
    : TChangeRegisterForm(categoryKind(), parent)
{
    CustomerLists &lists = customerLists();
    FormBuilder &b = prepare(*this);
    // The name is shown, never typed: entering the box leads on to the new category.
    edit->setDataField(u"hm"_s);
    edit->setReadOnly(true);
    b.place(u"户名"_s, edit);
    zbxh = shown<DbEdit>(b, u"zbxh"_s, u"抄表序号"_s);
    b.nextRow();
    // Old and new value look up in the same list, so a code reads alike on both sides. The new
    // boxes start with the archive's present values, because the kind copies yslb and pwlb into
    // the old and the new fields alike.
    old_yslb = b.lookup(u"old_yslb"_s, u"旧用水性质"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    new_yslb = b.lookup(u"new_yslb"_s, u"新用水性质"_s, lists.rate, u"lb"_s, u"yhlb"_s);
    old_pwlb = b.lookup(u"old_pwlb"_s, u"旧污处费类型"_s, lists.pwlb, u"a1"_s, u"a2"_s);
    new_pwlb = b.lookup(u"new_pwlb"_s, u"新污处费类型"_s, lists.pwlb, u"a1"_s, u"a2"_s);
    for (QWidget *w : std::initializer_list<QWidget *>{old_yslb, old_pwlb})
        w->setEnabled(false);
    // The box is named yy, as the kind's required editors expect, but its text goes into the meno
    // column. The closure register does the same with xhyy.
    yy = b.bind<DbEdit>(u"yy"_s, u"meno"_s, u"更改原因"_s);
    jbr = operatorList(b);
    rq = b.add<DbDateEdit>(u"rq"_s, u"日期"_s);
    edit->installEventFilter(this);
    fitWidth(this, 560);
}

// The filter is installed on edit alone; other events there go on to the base.
bool Trateeditfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (passFocus(watched, event, edit, new_yslb))
        return true;
    return TChangeRegisterForm::eventFilter(watched, event);
}

// Checks the record before the base saves it. The kind's required fields cover the customer number
// and the reason, so the two new codes are checked here: approval writes both into the archive,
// and an empty one would blank the customer's category or fee type. Nothing happens when no record
// is being edited.
void Trateeditfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    if (!CheckRequiredFields(1, this, kind().requiredLabels, kind().requiredEditors))
        return;
    // Trimmed first, so a value of blanks alone counts as missing. The focus goes to the box at
    // fault, and the record stays in editing.
    if (ds->value(u"new_yslb"_s).toString().trimmed().isEmpty()) {
        ShowInfo(u"请输入新的用水性质！"_s, this);
        new_yslb->setFocus();
        return;
    }
    if (ds->value(u"new_pwlb"_s).toString().trimmed().isEmpty()) {
        ShowInfo(u"请输入新的污处费类型！"_s, this);
        new_pwlb->setFocus();
        return;
    }
    TChangeRegisterForm::cmd_saveClick();
}

// --- closure

Txhglfrm::Txhglfrm(QWidget *parent)
    : TChangeManageForm(closureKind(), parent)
{
    setGrid(DBGridEh1, {{u"hm"_s, u"户名"_s, 140},
                        {u"rq"_s, u"日期"_s, 84},
                        {u"syxzds"_s, u"上月行度"_s, 70},
                        {u"byxzds"_s, u"本月行度"_s, 70},
                        {u"Tjbr"_s, u"经办人"_s, 70},
                        {u"xhyy"_s, u"销户原因"_s, 140},
                        {u"meno"_s, u"备注"_s, 140}});
}

void Txhglfrm::reopenLists()
{
    ReopenDataSet(dataform().login);
}

Txheditfrm::Txheditfrm(QWidget *parent)
    : TChangeRegisterForm(closureKind(), parent)
{
    FormBuilder &b = prepare(*this);
    hm = shown<DbEdit>(b, u"hm"_s, u"户名"_s);
    zbxh = shown<DbEdit>(b, u"zbxh"_s, u"抄表序号"_s);
    // Filled from the archive's byxzds: the archive's current reading becomes the previous reading
    // of the closure record. An archive reading of 120 appears here as 120, and the operator types
    // the closing reading into the next box.
    syxzds = shown<DbNumberEdit>(b, u"syxzds"_s, u"上月行度"_s);
    edit->setDataField(u"byxzds"_s);
    b.place(u"本月行度"_s, edit);
    yy = b.bind<DbEdit>(u"yy"_s, u"xhyy"_s, u"销户原因"_s);
    rq = b.add<DbDateEdit>(u"rq"_s, u"日期"_s);
    jbr = operatorList(b);
    meno = remark(b);
    fitWidth(this, 560);
}

// --- direct-debit bank account

Thyhzhglfrm::Thyhzhglfrm(QWidget *parent)
    : TChangeManageForm(bankAccountKind(), parent)
{
    // Both accounts use the same four captions, so the part before the bar tells which account a
    // column belongs to.
    const QString fresh = u"新代扣银行信息|"_s;
    const QString old = u"旧代扣银行信息|"_s;
    setGrid(DBGridEh1, {{u"hm"_s, u"户名"_s, 140},
                        {u"rq"_s, fresh + u"申请日期"_s, 84},
                        {u"new_yhmc"_s, fresh + u"名称"_s, 90},
                        {u"new_yhzh"_s, fresh + u"银行帐户"_s, 150},
                        {u"new_kfmc"_s, fresh + u"开户名称"_s, 110},
                        {u"old_yhmc"_s, old + u"名称"_s, 90},
                        {u"old_yhzh"_s, old + u"银行帐户"_s, 150},
                        {u"old_kfmc"_s, old + u"开户名称"_s, 110},
                        {u"old_rq"_s, old + u"申请日期"_s, 84},
                        {u"jbr"_s, u"经办人"_s, 70},
                        {u"bz"_s, u"备注"_s, 140}});
}

void Thyhzhglfrm::FormCreate()
{
    // The banks' names in the list come from the bank list as it stands now.
    ReopenDataSet(customerLists().dkyh);
    TChangeManageForm::FormCreate();
}

Thyhzheditfrm::Thyhzheditfrm(QWidget *parent)
    : TChangeRegisterForm(bankAccountKind(), parent)
{
    CustomerLists &lists = customerLists();
    FormBuilder &b = prepare(*this);
    edit->setDataField(u"hm"_s);
    edit->setReadOnly(true);
    b.place(u"用户名称"_s, edit);

    // Two equal halves set the old account beside the new one. The builder g is used for the left
    // group first and then reassigned to the right, so editors must be added before the switch.
    std::vector<FormBuilder> sides = b.beside({1, 1});
    FormBuilder g = sides[0].group(u"GroupBox_old"_s, u"旧代扣银行资料"_s, 1);
    GroupBox_old = g.groupBox();
    old_yhzh = g.add<DbEdit>(u"old_yhzh"_s, u"银行帐号"_s);
    old_kfmc = g.add<DbEdit>(u"old_kfmc"_s, u"开户名称"_s);
    old_rq = g.add<DbDateEdit>(u"old_rq"_s, u"申请日期"_s);
    old_yhbh = g.lookup(u"old_yhbh"_s, u"银行"_s, lists.dkyh, u"yhbh"_s, u"yhmc"_s);
    for (QWidget *w : std::initializer_list<QWidget *>{old_yhzh, old_kfmc, old_rq, old_yhbh})
        w->setEnabled(false);
    sides[0].addStretch();

    g = sides[1].group(u"GroupBox_new"_s, u"新代扣银行资料"_s, 1);
    GroupBox_new = g.groupBox();
    new_yhzh = g.add<DbEdit>(u"new_yhzh"_s, u"银行帐号"_s);
    new_kfmc = g.add<DbEdit>(u"new_kfmc"_s, u"开户名称"_s);
    // The record's own date doubles as the application date of the new account: approval writes rq
    // into the archive's kfrq, and un-approval puts old_rq back.
    rq = g.add<DbDateEdit>(u"rq"_s, u"申请日期"_s);
    new_yhbh = g.lookup(u"new_yhbh"_s, u"银行"_s, lists.dkyh, u"yhbh"_s, u"yhmc"_s);
    sides[1].addStretch();

    // Back to one column, so that the remark runs below both groups.
    b.setColumns(1);
    b.nextRow();
    bz = b.add<DbEdit>(u"bz"_s, u"备注"_s);
    edit->installEventFilter(this);
    fitWidth(this, 640);
}

void Thyhzheditfrm::FormCreate()
{
    TChangeRegisterForm::FormCreate();
    // The approval writes the new account into the archive, whose column is narrower than the
    // record's: no longer a number than the archive holds can be typed.
    if (DataSet *ds = main_dbf->dataSet())
        if (Field *f = ds->field(u"new_yhzh"_s))
            f->setSize(kArchiveAccountWidth);
    // The box is limited as well as the field, so typing stops at the 30th character.
    new_yhzh->setMaxLength(kArchiveAccountWidth);
}

bool Thyhzheditfrm::eventFilter(QObject *watched, QEvent *event)
{
    // The name is the archive's: the operator starts at the new account.
    if (passFocus(watched, event, edit, new_yhzh))
        return true;
    return TChangeRegisterForm::eventFilter(watched, event);
}

} // namespace tapbill
