/*
 * Fits the two general change windows to meter changes. The manage window adds the reason as a
 * criterion and sets the grid's columns; the register window lays out the old and the new meter
 * and gives a second way to the customer. Leaving the zbxh box looks him up by sequence number,
 * where the inherited newExit() goes by customer number, and both use the same lookUp() and the
 * kind's copies. Since zbxh is not bound to the record, the window itself enables it for an insert
 * and disables it otherwise, after each button that can change the list's state.
 */
#include "customers/changes/meterchange.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "customers/archive/archive_service.h"
#include "customers/queries/boxexit.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

// --- Thbglfrm

Thbglfrm::Thbglfrm(QWidget *parent)
    : TChangeManageForm(meterChangeKind(), parent)
{
    CustomerLists &lists = customerLists();
    rangeBuilder().setLookupWidth(120);
    yybh = rangeBuilder().makeLookup(u"yybh"_s, lists.hbyy, u"bh"_s, u"yymc"_s);
    rangeBuilder().place(u"换表原因"_s, yybh);

    GridColumns columns;
    columns.tick(u"shbj"_s, u"审核"_s, 36);
    columns.add(u"zbxh"_s, u"抄表序号"_s, 84).visible = false;
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"hm"_s, u"用户名称"_s, 140);
    columns.add(u"lxr"_s, u"联系人"_s, 70);
    columns.add(u"phone"_s, u"电话"_s, 95);
    columns.add(u"hbrq"_s, u"换表日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"Tyymc"_s, u"换表原因"_s, 90);
    columns.add(u"zbrq"_s, u"装表日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"xyqx"_s, u"使用期限"_s, 56);
    columns.add(u"sbxh"_s, u"型号"_s, 44);
    columns.add(u"osbxh"_s, u"旧表型号"_s, 56);
    columns.add(u"dj"_s, u"单价"_s, 60);
    columns.add(u"sbcd"_s, u"水表产地"_s, 100);
    columns.add(u"dz"_s, u"用户地址"_s, 180);
    DBGridEh1->setColumns(columns);
}

QList<ExtraCondition> Thbglfrm::extraConditions() const
{
    // With no reason chosen the condition is still handed over, with an empty text as its value.
    const QVariant key = yybh->keyValue();
    return {{u"yybh"_s, key.isNull() ? QString() : key.toString()}};
}

void Thbglfrm::reopenLists()
{
    CustomerLists &lists = customerLists();
    // These three feed look-up boxes of the register window: meter size, handler and new meter
    // type. hbyy feeds that window's reason box and also the criterion on this side bar.
    for (DataSet *list : {lists.ratesb, lists.cbyk, lists.sblx})
        ReopenDataSet(list);
    EnsureOpen(lists.hbyy);
}

// --- Thbeditfrm

Thbeditfrm::Thbeditfrm(QWidget *parent)
    : TChangeRegisterForm(meterChangeKind(), parent)
{
    CustomerLists &lists = customerLists();
    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter).setLookupWidth(110);

    // --- head
    b.setColumns(3);
    // Both boxes are inherited: new_ was bound to code by the base constructor, and edit is bound
    // to the customer's name here.
    edit->setDataField(u"hm"_s);
    new_->setMaximumWidth(110);
    b.place(u"用户编号"_s, b.cell({new_, L_len}));
    b.place(u"用户名称"_s, edit);
    zbxh = b.make<QLineEdit>(u"zbxh"_s);
    zbxh->setMaxLength(10);
    // Reached by a click only: the number is the usual way in.
    zbxh->setFocusPolicy(Qt::ClickFocus);
    b.place(u"抄表序号"_s, zbxh);
    dz = b.add<DbEdit>(u"dz"_s, u"用户地址"_s);
    lxr = b.add<DbEdit>(u"lxr"_s, u"联系人"_s);
    phone = b.add<DbEdit>(u"phone"_s, u"电话"_s);

    std::vector<FormBuilder> sides = b.beside({1, 1});
    FormBuilder g = sides[0].group(u"GroupBox_jbzl"_s, u"换表基本资料"_s, 2);
    GroupBox_jbzl = g.groupBox();
    hbrq = g.add<DbDateEdit>(u"hbrq"_s, u"换表日期"_s);
    // The box is named hbyy but its record field is yybh, so the field is given explicitly.
    hbyy = g.makeLookup(u"hbyy"_s, lists.hbyy, u"bh"_s, u"yymc"_s, u"yybh"_s);
    g.place(u"换表原因"_s, hbyy);
    zbrq = g.add<DbDateEdit>(u"zbrq"_s, u"装表日期"_s);
    cby = g.lookup(u"cby"_s, u"经办人"_s, lists.cbyk, u"bh"_s, u"name"_s);

    g = sides[0].group(u"GroupBox_jbzl_old"_s, u"旧表资料"_s, 2);
    GroupBox_jbzl_old = g.groupBox();
    osbno = g.add<DbEdit>(u"osbno"_s, u"旧表编号"_s);
    osbxh = g.add<DbEdit>(u"osbxh"_s, u"旧表口径"_s);
    // Of the old meter's fields this one stays open to typing; the other three are disabled below.
    byxzds = g.add<DbNumberEdit>(u"byxzds"_s, u"旧表底度"_s);
    ozbrq = g.add<DbDateEdit>(u"ozbrq"_s, u"装表日期"_s, 1);
    // Copied from the archive, never typed.
    for (QWidget *w : std::initializer_list<QWidget *>{osbno, osbxh, ozbrq})
        w->setEnabled(false);
    sides[0].addStretch();

    g = sides[1].group(u"GroupBox_xbzl"_s, u"新表资料"_s, 2);
    GroupBox_xbzl = g.groupBox();
    sbxh = g.lookup(u"sbxh"_s, u"水表口径"_s, lists.ratesb, u"sbxh"_s, u"sbxh;sbcd"_s);
    // The list offers two columns, sbxh and sbcd, so the one shown in the box itself has to be
    // named.
    sbxh->setDisplayField(u"sbxh"_s);
    lxbh = g.lookup(u"lxbh"_s, u"新表型号"_s, lists.sblx, u"lxbh"_s, u"lxbh"_s);
    sbno = g.add<DbEdit>(u"sbno"_s, u"新表编码"_s);
    dj = g.add<DbNumberEdit>(u"dj"_s, u"水表单价"_s);
    sbcd = g.add<DbEdit>(u"sbcd"_s, u"水表产地"_s);
    xyqx = g.make<DbNumberEdit>(u"xyqx"_s);
    g.place(u"使用期限"_s, g.cell({xyqx, g.label(u"年"_s, u"lbl_xyqx_year"_s)}));
    nbyxzds = g.make<DbNumberEdit>(u"nbyxzds"_s, u"Nbyxzds"_s);
    g.place(u"初始行度"_s, nbyxzds);
    sides[1].addStretch();

    // --- bottom; Enter in a memo starts a new line (the window's Enter-as-Tab leaves memos alone)
    b.setColumns(2);
    b.nextRow();
    wxjl = b.add<DbMemo>(u"wxjl"_s, u"备注"_s);
    yffk = b.add<DbMemo>(u"yffk"_s, u"用户反馈"_s);
    for (DbMemo *memo : {wxjl, yffk})
        memo->setFixedHeight(54);
    // Shows the sequence number held by the record. The zbxh box cannot do that, being unbound and
    // cleared when the window opens.
    zbxhshow = b.make<DbEdit>(u"zbxhshow"_s, u"zbxh"_s);
    zbxhshow->setEnabled(false);
    b.place(QString(), zbxhshow);

    m_zbxhExit = new BoxExit(zbxh, [this] { zbxhExit(); });
    // The window is at least 760 wide: a size hint of 700 gives 760, one of 820 gives 820.
    resize(std::max(760, sizeHint().width()), sizeHint().height());
}

Thbeditfrm::~Thbeditfrm()
{
    // Deleted while the boxes still exist, so that a loss of focus during destruction cannot call
    // zbxhExit() on a window half gone.
    delete m_zbxhExit;
}

void Thbeditfrm::FormCreate()
{
    TChangeRegisterForm::FormCreate();
    zbxh->clear();
    // inserting() can be asked only after the inherited FormCreate() has attached the list. When
    // 新增 in the manage window opened this one, the list is already in Insert and the box is usable
    // at once.
    zbxh->setEnabled(inserting());
}

void Thbeditfrm::cmd_newClick()
{
    TChangeRegisterForm::cmd_newClick();
    // The state is asked rather than assumed: if the inherited click began no insert, the box
    // stays disabled.
    zbxh->setEnabled(inserting());
    zbxh->clear();
}

void Thbeditfrm::cmd_editClick()
{
    TChangeRegisterForm::cmd_editClick();
    // The look-up by sequence number serves new records only, so the box is closed whatever the
    // inherited click did.
    zbxh->setEnabled(false);
}

void Thbeditfrm::cmd_undoClick()
{
    TChangeRegisterForm::cmd_undoClick();
    zbxh->setEnabled(false);
}

void Thbeditfrm::cmd_saveClick()
{
    TChangeRegisterForm::cmd_saveClick();
    // A save stopped by a missing required field leaves the list in Insert, and the box must then
    // stay usable.
    if (!inserting())
        zbxh->setEnabled(false);
}

void Thbeditfrm::customerFound(const QVariantMap &customer)
{
    // Keeps the unbound box in step with the customer just found by number.
    zbxh->setText(customer.value(u"zbxh"_s).toString());
}

void Thbeditfrm::zbxhExit()
{
    if (!inserting() || zbxh->text().trimmed().isEmpty())
        return;
    // The focus has already moved when this runs, so it shows that the operator is on the way to
    // cancel, and no look-up or message follows.
    if (QApplication::focusWidget() == cmd_undo)
        return;
    const QString typed = SequenceZeroPad(zbxh->text());
    zbxh->setText(typed);
    QVariantMap customer;
    // Should several customers share a sequence number, the order by code decides: lookUp() takes
    // the row that is current after opening and does not report the others.
    if (!lookUp(u"select * from jmda where zbxh = :zbxh order by code"_s, u"zbxh"_s, typed, &customer))
        return;
    if (customer.isEmpty()) {
        ShowInfo(u"此编号用户资料不存在！"_s, this);
        zbxh->clear();
        zbxh->setFocus();
        return;
    }
    // The same copies as by number, and the number itself; the old meter's date is not taken here.
    DataSet *ds = main_dbf->dataSet();
    // The number comes from the archive row as stored there, so it needs no padding, unlike one
    // typed into new_.
    ds->setValue(u"code"_s, customer.value(u"code"_s));
    for (const auto &[archive, record] : kind().copies)
        if (record != u"ozbrq"_s)
            ds->setValue(record, customer.value(archive.toLower()));
}

} // namespace tapbill
