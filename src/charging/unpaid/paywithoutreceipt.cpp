/*
 * Presents the opener's current bill read-only and, on 确认, passes it with a date and a payment
 * method to the paying service. FormCreate takes over the ledger that the opener handed on and
 * binds its live data set, so the handover must be in place before the dialog is created.
 * UpdateToolbar and cmd_okClick apply the same test: an active, non-empty list that is not being
 * edited. After a payment the opener's list is searched again and the dialog closes; a failure
 * leaves it open for another try.
 */
#include "charging/unpaid/paywithoutreceipt.h"

#include "charging/services/unpaid_ledger_service.h"
#include "core/helpers/formhelpers.h"
#include "core/settings/systemini.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/billing/bill_ledger.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace tapbill {

using namespace Qt::StringLiterals;

Twjjzfrm::Twjjzfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"未交数据结转已交"_s);
    new_->setDataField(u"code"_s);
    edit->setDataField(u"hm"_s);
    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setColumns(2).setLookupWidth(110);
    b.place(u"用户编号"_s, new_, 1, u"lbl_code"_s);
    b.place(u"户名"_s, edit, 1, u"lbl_hm"_s);
    b.add<DbEdit>(u"syxzds"_s, u"上月行度"_s);
    b.add<DbEdit>(u"byxzds"_s, u"本月行度"_s);
    b.add<DbEdit>(u"sysl"_s, u"计费度数"_s);
    b.add<DbEdit>(u"price"_s, u"水费单价"_s);
    b.add<DbEdit>(u"sfje"_s, u"水费金额"_s);
    b.add<DbEdit>(u"cnje"_s, u"违约金"_s);
    b.add<DbEdit>(u"pwdj"_s, u"污处费单价"_s);
    b.add<DbEdit>(u"pwje"_s, u"污处费金额"_s);
    b.add<DbEdit>(u"wzhk"_s, u"违章罚款"_s);
    b.add<DbEdit>(u"wwf"_s, u"垃圾处理费"_s);
    b.check<DbCheckBox>(u"cnj"_s, u"不自动罚款 "_s);
    b.add<DbEdit>(u"zje"_s, u"总金额"_s);
    CustomerLists &lists = customerLists();
    b.lookup(u"jffs"_s, u"交款方式"_s, lists.jffs, u"d1"_s, u"d2"_s);
    b.add<DbDateEdit>(u"cbrq"_s, u"抄表日期"_s)->setEnabled(false);
    b.lookup(u"cby"_s, u"抄表员"_s, lists.cbyk, u"bh"_s, u"name"_s);
    b.add<DbEdit>(u"bj"_s, u"备注"_s, 2);
    // Shown, never edited: the bill is not put into edit state here.
    for (DbEdit *e : findChildren<DbEdit *>())
        e->setForcedReadOnly(true);
    for (DbLookupComboBox *c : findChildren<DbLookupComboBox *>())
        c->setForcedReadOnly(true);
    for (DbCheckBox *c : findChildren<DbCheckBox *>())
        c->setEnabled(false);

    // The date and method belong to the payment, not to the bill. They are built after the loops
    // above; created earlier, skfs would be found by findChildren and locked with the bill's own
    // lookups.
    auto *own = new QWidget(this);
    FormBuilder o(own);
    o.setColumns(2).setLookupWidth(110);
    jzrq = o.add<QDateEdit>(u"jzrq"_s, u"结转日期"_s);
    jzrq->setDisplayFormat(u"yyyy-MM-dd"_s);
    jzrq->setReadOnly(true);
    skfs = o.makeLookup(u"skfs"_s, lists.skfs, u"bh"_s, u"fs"_s);
    o.place(u"收款方式"_s, skfs);
    bodyLayout()->insertWidget(bodyLayout()->count() - 1, own);

    cmd_ok = new QPushButton(u"确认"_s, Panel1);
    cmd_ok->setObjectName(u"cmd_ok"_s);
    // Places 确认 just before the exit button.
    if (auto *row = qobject_cast<QBoxLayout *>(Panel1->layout()))
        row->insertWidget(row->indexOf(cmd_exit), cmd_ok);
    connect(cmd_ok, &QPushButton::clicked, this, [this] { cmd_okClick(); });
}

void Twjjzfrm::FormCreate()
{
    // Without a ledger the data set is null, and UpdateToolbar then keeps 确认 disabled.
    m_ledger = BillLedger::handedOver();
    main_dbf->setDataSet(m_ledger ? m_ledger->ledgerBills() : nullptr);
    RightCode = u"C020"_s;
    TableName = u"cb"_s;
    KeyFieldName = u"code"_s;
    Tbaseform_one2::FormCreate();
    jzrq->setDate(Clock::today());
    // Starts with no method chosen, so the operator must pick one: cmd_okClick refuses a blank
    // key.
    skfs->setKeyValue(QVariant());
    UpdateToolbar();
}

void Twjjzfrm::LoadRights()
{
    Tbaseform_one2::LoadRights();
    CanNew = false;
    CanEdit = false;
}

void Twjjzfrm::UpdateToolbar()
{
    Tbaseform_one2::UpdateToolbar();
    // cmd_ok is null until the constructor builds it; a refresh before that stops here.
    if (!cmd_ok)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{cmd_prior, cmd_next, cmd_new, cmd_edit})
        w->setEnabled(false);
    const DataSet *ds = main_dbf->dataSet();
    cmd_ok->setEnabled(ds && ds->isActive() && !ds->isEmpty() && !ds->isEditing());
}

void Twjjzfrm::cmd_okClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->isEditing())
        return;
    const QVariant way = skfs->keyValue();
    if (!way.isValid() || way.isNull() || way.toString().trimmed().isEmpty()) {
        ShowInfo(u"请选择收款方式！"_s, this);
        skfs->setFocus();
        return;
    }
    if (!askYesNo(this, u"是否结转已，确认吗？"_s, u"提示信息"_s, QMessageBox::No))
        return;
    // The date is the one FormCreate set, since jzrq is read-only; the bill is taken from the
    // current row at this moment.
    const LedgerOutcome r = payUnpaidWithoutReceipt(*Database::current(), ListedBill::fromRow(*ds), OperatorCode,
                                                    jzrq->date(), way.toString().trimmed());
    if (r.kind == LedgerOutcome::Kind::Failed) {
        ReportFailed(u"结转失败，请检查原因！"_s, r.error, this);
        return;
    }
    // MovedElsewhere only shows its message; the list is still searched again and the dialog still
    // closes.
    if (r.kind == LedgerOutcome::Kind::MovedElsewhere)
        ShowInfo(r.error, this);
    if (m_ledger)
        m_ledger->ledgerSearchAgain();
    if (auto *dialog = qobject_cast<QDialog *>(this))
        dialog->accept();
    else
        close();
}

} // namespace tapbill
