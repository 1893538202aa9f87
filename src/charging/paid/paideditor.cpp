/*
 * Edits one paid bill directly in the data set of the window that opened it, so the row on screen
 * is the ledger's own row. FormCreate picks up that ledger and binds the editors to its bills.
 * beginEdit() has to read the stored bill into m_old before any change, because the save compares
 * and logs against that copy. Saving goes through two gates, prepareBillSave on the entered values
 * and then savePaidCorrection on the database, and either can leave the row in editing.
 */
#include "charging/paid/paideditor.h"

#include "charging/services/paid_ledger_service.h"
#include "charging/unpaid/billeditsave.h"
#include "core/helpers/formhelpers.h"
#include "core/settings/systemini.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/billing/bill_ledger.h"

#include <QLabel>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

Tyjeditfrm::Tyjeditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"已交数据维护"_s);
    CustomerLists &lists = customerLists();
    new_->setDataField(u"code"_s);
    edit->setDataField(u"hm"_s);
    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setColumns(3).setLookupWidth(110);
    b.place(u"用户编号"_s, new_, 1, u"lbl_code"_s);
    b.place(u"户名"_s, edit, 2, u"lbl_hm"_s);
    cbrq = b.add<DbDateEdit>(u"cbrq"_s, u"抄表日期"_s);
    jffs = b.lookup(u"jffs"_s, u"交款方式"_s, lists.jffs, u"d1"_s, u"d2"_s);
    bj = b.add<DbEdit>(u"bj"_s, u"备注"_s);
    syxzds = b.add<DbEdit>(u"syxzds"_s, u"上月行度"_s);
    byxzds = b.add<DbEdit>(u"byxzds"_s, u"本月行度"_s);
    sysl = b.add<DbEdit>(u"sysl"_s, u"实用度数"_s);
    price = b.add<DbEdit>(u"price"_s, u"水费单价"_s);
    sfje = b.add<DbEdit>(u"sfje"_s, u"水费金额"_s);
    cnje = b.add<DbEdit>(u"cnje"_s, u"违约金"_s);
    pwdj = b.add<DbEdit>(u"pwdj"_s, u"污处费单价"_s);
    pwje = b.add<DbEdit>(u"pwje"_s, u"污处费金额"_s);
    zje = b.add<DbEdit>(u"zje"_s, u"总金额"_s);
    wzhk = b.add<DbEdit>(u"wzhk"_s, u"违章罚款"_s);
    wwf = b.add<DbEdit>(u"wwf"_s, u"卫生费"_s);
    cby = b.lookup(u"cby"_s, u"抄表员"_s, lists.cbyk, u"bh"_s, u"name"_s);
    cxDBCheckBox1 = b.makeCheck<DbCheckBox>(u"cxDBCheckBox1"_s, u"不收违约金"_s, u"cnj"_s);
    b.placeWhole(cxDBCheckBox1);
    j1sl = b.make<DbEdit>(u"j1sl"_s);
    j2sl = b.make<DbEdit>(u"j2sl"_s);
    j3sl = b.make<DbEdit>(u"j3sl"_s);
    // The three tier quantities have no place in the layout, but they stay bound to the bill's
    // fields like the visible editors. They are hidden and cannot be typed into.
    for (DbEdit *tier : {j1sl, j2sl, j3sl}) {
        tier->setForcedReadOnly(true);
        tier->setVisible(false);
    }
    cbrq->setEnabled(false);
    // Quantity, price and water amount are shown but not typed.
    for (DbEdit *e : {sysl, price, sfje})
        e->setForcedReadOnly(true);
}

Tyjeditfrm::~Tyjeditfrm() = default;

DataSet *Tyjeditfrm::bills() const
{
    // Null when no ledger was handed over; the methods below test for it before touching a row.
    return m_ledger ? m_ledger->ledgerBills() : nullptr;
}

void Tyjeditfrm::FormCreate()
{
    // The bill list and rules of the window that opened this one; without one there is no bill.
    m_ledger = BillLedger::handedOver();
    // The data set is bound before the base FormCreate runs, so that the base already finds the
    // bill.
    main_dbf->setDataSet(bills());
    RightCode = u"C030"_s;
    TableName = u"cb"_s;
    KeyFieldName = u"code"_s;
    Tbaseform_one2::FormCreate();
    // When the window opens straight into editing, the stored bill must still be read. If that
    // fails, m_old would be blank at save time, so the edit is cancelled and the window falls back
    // to reading.
    if (DataSet *ds = bills(); ds && EditMode == u"M" && !beginEdit()) {
        ds->cancel();
        EditMode = u"R"_s;
    }
    UpdateToolbar();
}

void Tyjeditfrm::LoadRights()
{
    Tbaseform_one2::LoadRights();
    // Set after the base has loaded the rights, otherwise the base would overwrite it.
    CanNew = false; // no bill is ever added here
}

void Tyjeditfrm::UpdateToolbar()
{
    // The base sets its own state first; the lines after it narrow that state, so the order
    // matters.
    Tbaseform_one2::UpdateToolbar();
    DataSet *ds = bills();
    const bool bill = ds && ds->isActive() && !ds->isEmpty();
    const bool editing = ds && ds->isEditing();
    cmd_new->setEnabled(false);
    // The customer number is open only outside editing, so it cannot change within a correction.
    new_->setEnabled(!editing);
    cbrq->setEnabled(false);
    // The sanitation fee of a paid bill is changed by those who hold the approval right.
    wwf->setEnabled(CanAudit);
    if (!bill)
        cmd_edit->setEnabled(false);
}

bool Tyjeditfrm::beginEdit()
{
    DataSet *ds = bills();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return false;
    // The copy comes from storedBill and not from the screen. When it yields nothing, m_old keeps
    // its former content and editing must not begin.
    const std::optional<LoggedBill> stored = storedBill(this, *ds, u"1"_s);
    if (!stored)
        return false;
    m_old = *stored;
    return true;
}

void Tyjeditfrm::cmd_editClick()
{
    // Read before the base click starts the edit; on failure the row has not entered editing.
    if (!beginEdit())
        return;
    Tbaseform_one2::cmd_editClick();
    UpdateToolbar();
}

void Tyjeditfrm::cmd_saveClick()
{
    DataSet *ds = bills();
    if (!ds || !ds->isEditing())
        return;
    // The two lists run in step: lbl_hm belongs to edit, lbl_jffs to jffs. An entry added to one
    // list needs its partner at the same place in the other.
    if (!prepareBillSave(this, *ds,
                         {u"lbl_hm"_s, u"lbl_syxzds"_s, u"lbl_byxzds"_s, u"lbl_sysl"_s, u"lbl_price"_s, u"lbl_sfje"_s,
                          u"lbl_cnje"_s, u"lbl_pwdj"_s, u"lbl_pwje"_s, u"lbl_wzhk"_s, u"lbl_zje"_s, u"lbl_jffs"_s},
                         {u"edit"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"price"_s, u"sfje"_s, u"cnje"_s, u"pwdj"_s,
                          u"pwje"_s, u"wzhk"_s, u"zje"_s, u"jffs"_s}))
        return;
    // m_old is the bill as it stood before the edit, and the row in ds holds the new values; both
    // are needed to write the correction.
    if (!acceptBillSave(this, savePaidCorrection(*Database::current(), *ds, m_old, OperatorCode)))
        return; // the row stays in editing
    continueAfterSave();
    UpdateToolbar();
}

void Tyjeditfrm::cmd_undoClick()
{
    Tbaseform_one2::cmd_undoClick();
    UpdateToolbar();
}

} // namespace tapbill
