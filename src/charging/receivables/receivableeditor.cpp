/*
 * Runs the entry dialog for one row of the shared other-receivables list. Its editors are bound to
 * that data set, so what is typed goes into the list's own current row. Leaving the customer
 * number and saving both go through takeCustomer, which fills the number and copies the name from
 * the archive. A collected entry is refused for editing, and closing the dialog cancels an edit
 * that is still open.
 */
#include "charging/receivables/receivableeditor.h"

#include "charging/services/charging_lists.h"
#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/customer_code.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>

namespace tapbill {

using namespace Qt::StringLiterals;

Tqtyseditfrm::Tqtyseditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"其他应收款登记"_s);
    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setColumns(2).setLookupWidth(130);
    new_->setDataField(u"code"_s);
    new_->setMaxLength(8);
    b.place(u"用户编号"_s, new_);
    oldhm = b.bind<DbEdit>(u"oldhm"_s, u"hm"_s, u"户名"_s);
    oldhm->setEnabled(false);
    edit->setDataField(u"je"_s);
    b.place(u"应收金额"_s, edit);
    rq = b.add<DbDateEdit>(u"rq"_s, u"日期"_s);
    jbr = b.makeLookup(u"jbr"_s, dataform().login, u"dh"_s, u"xm"_s, u"jby"_s);
    b.place(u"经办人"_s, jbr);
    xmmc = b.makeLookup(u"xmmc"_s, customerLists().qtxm, u"bh"_s, u"name"_s, u"bh"_s);
    b.place(u"应收项目"_s, xmmc);
    meno = b.add<DbEdit>(u"meno"_s, u"备注"_s, 2);
    new_->installEventFilter(this);
    resize(std::max(560, sizeHint().width()), sizeHint().height());
}

void Tqtyseditfrm::FormCreate()
{
    main_dbf->setDataSet(chargingLists().qtsf);
    RightCode = u"B120"_s;
    // The item and operator boxes take their names from these two lists, so both have to be open.
    EnsureOpen(customerLists().qtxm);
    EnsureOpen(dataform().login);
    Tbaseform_one2::FormCreate();
}

// Acts when the number box loses the focus, except to a popup such as its context menu, when the
// operator has not really left it, or while the dialog is hidden. The event is passed on, so the
// box still handles its own focus loss.
bool Tqtyseditfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == new_ && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && isVisible())
        newExit();
    return Tbaseform_one2::eventFilter(watched, event);
}

// The result tells whether the archive could be asked, `known` whether it has the customer: an
// unknown number gives true with `known` false. False means no row in edit, no number, no database
// or a failed query.
bool Tqtyseditfrm::takeCustomer(bool *known)
{
    *known = false;
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return false;
    // The event filter runs before the box handles its focus loss, so the typed text may not have
    // reached the row yet.
    if (new_->isDirty())
        new_->commit();
    const QString typed = ds->value(u"code"_s).toString().trimmed();
    if (typed.isEmpty())
        return false;
    // The entry fills the number whatever the office's fill setting says.
    const QString code = CodeZeroPad(typed, dataform().syscscodelen(), true);
    // Compared with the untrimmed value, so a number with spaces around it is also written back,
    // while one already in its filled form is not set again.
    if (code != ds->value(u"code"_s).toString())
        ds->setValue(u"code"_s, code);
    Database *db = ds->database();
    if (!db)
        return false;
    DataSet customer(u"select * from jmda where code=:code"_s);
    customer.setDatabase(db);
    customer.setReadOnly(true);
    customer.setParam(u"code"_s, code);
    if (!customer.open()) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, customer.lastError(), this);
        return false;
    }
    *known = !customer.isEmpty();
    if (*known)
        ds->setValue(u"hm"_s, customer.value(u"hm"_s));
    return true;
}

// Silent when takeCustomer returns false, since then nothing was asked or the failure has already
// been told.
void Tqtyseditfrm::newExit()
{
    bool known = false;
    if (!takeCustomer(&known) || known)
        return;
    const QString code = main_dbf->dataSet()->value(u"code"_s).toString();
    // Told once per number: the entry may still be saved for it.
    if (code == m_reported)
        return;
    // Stored before the message opens, so that a focus change while it is shown does not tell the
    // same number again.
    m_reported = code;
    ShowInfo(u"此编号的用户档案资料不存在！"_s, this);
    new_->setFocus();
}

// `shbj` marks a collected entry. Only a stored current row is tested; in the other cases the base
// decides.
void Tqtyseditfrm::cmd_editClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (ds && ds->isActive() && !ds->isEmpty() && !ds->isEditing() && ds->value(u"shbj"_s).toBool()) {
        ShowInfo(u"此记录已收款！"_s, this);
        return;
    }
    Tbaseform_one2::cmd_editClick();
}

// The base runs first because it can change `action`: with None the dialog stays open and the edit
// has to survive.
void Tqtyseditfrm::FormClose(CloseAction &action)
{
    Tbaseform_one2::FormClose(action);
    // The list goes on with the row as stored, not half edited until this dialog is freed.
    DataSet *ds = main_dbf->dataSet();
    if (action != CloseAction::None && ds && ds->isEditing())
        ds->cancel();
}

void Tqtyseditfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    // The editors are committed first because takeCustomer reads the number from the row. Its
    // result is not used: an unknown customer does not stop the saving, an empty required field
    // does.
    if (!ds->commitEditors())
        return;
    // A number typed but not left yet is filled as on leaving.
    bool known = false;
    takeCustomer(&known);
    if (!CheckRequiredFields(1, this, {u"lbl_code"_s, u"lbl_bh"_s}, {u"new"_s, u"xmmc"_s}))
        return;
    Tbaseform_one2::cmd_saveClick();
}

} // namespace tapbill
