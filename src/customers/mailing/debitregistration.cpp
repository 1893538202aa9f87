/*
 * Drives one customer row and the mailing records of one key as two data sets behind the same
 * form. Leaving the number or sequence box reaches load() through the event filter; load() starts
 * editing the row, fills the account drop-down and shows or proposes a mailing key. Leaving the
 * key box, or saving, runs applyMailingKey(), which copies bank details from m_accounts into
 * m_customer. The changes stay in the row until cmd_saveClick() posts it.
 */
#include "customers/mailing/debitregistration.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "customers/mailing/mailing_service.h"
#include "customers/mailing/mailinglist.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/dbeditors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// The parameter has the column's name here and in kBySequence, because load() passes its field
// argument to setParam() as it stands.
const QString kByCode = u"select * from jmda where code = :code"_s;
// Should several customers share a sequence number, load() takes the first row, and the order
// makes that the one with the lowest code.
const QString kBySequence = u"select * from jmda where zbxh = :zbxh order by code"_s;
// The first record of a key is the oldest one.
const QString kRecordsOfKey = u"select * from ytzl where zbxh = :zbxh order by id"_s;

// A list that is already open is left as it is, so opening this window does not reread it; a null
// list is passed over.
void openIfClosed(DataSet *list)
{
    if (list && !list->isActive())
        ReopenDataSet(list);
}

// A null that still has the string type. Bound to zbxh it matches no row, since an SQL comparison
// with null is not true, whereas an empty text could match records whose key is stored empty.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

Tyhinputfrm::Tyhinputfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"用户银行代扣资料输入"_s);
    CustomerLists &lists = customerLists();

    m_customer = new DataSet(this);
    m_customer->setObjectName(u"jmda_debit"_s);
    m_customer->setSql(kByCode);
    main_dbf->setDataSet(m_customer);
    m_accounts = new DataSet(kRecordsOfKey, this);
    m_accounts->setObjectName(u"ytzl_key"_s);
    m_accounts->setReadOnly(true);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(12, 10, 12, 8);
    auto *area = new QWidget(this);
    root->addWidget(area, 1);
    FormBuilder b(area, main_dbf, 2);
    b.setLabelPrefix(u"lbl_"_s).setLookupWidth(130);
    code = b.add<QLineEdit>(u"code"_s, u"用户编号"_s);
    zbxh = b.add<QLineEdit>(u"zbxh"_s, u"抄表序号"_s);
    zbxh->setMaxLength(10);
    hm = b.add<DbEdit>(u"hm"_s, u"用户名称"_s, 2);
    dz = b.add<DbEdit>(u"dz"_s, u"用水地址"_s, 2);
    phone = b.add<DbEdit>(u"phone"_s, u"固定电话"_s);
    for (DbEdit *shown : {hm, dz, phone}) {
        shown->setForcedReadOnly(true);
        shown->setFocusPolicy(Qt::ClickFocus); // Tab and Enter pass them by
    }

    // The mailing key first: leaving it brings the record's bank details into the boxes after it.
    FormBuilder g = b.group(u"GroupBox1"_s, u"银行代扣资料"_s, 2);
    GroupBox1 = g.groupBox();
    ytbh = g.add<QLineEdit>(u"ytbh"_s, u"邮寄抄表序号"_s);
    ytbh->setMaxLength(10);
    jffs = g.lookup(u"jffs"_s, u"交费方式"_s, lists.jffs, u"d1"_s, u"d2"_s);
    yhbh = g.lookup(u"yhbh"_s, u"银行名称"_s, lists.dkyh, u"yhbh"_s, u"yhmc"_s);
    kfrq = g.add<DbDateEdit>(u"kfrq"_s, u"申请日期"_s);
    yhzh = g.add<DbComboBox>(u"yhzh"_s, u"银行帐号"_s);
    // Typed as well as chosen: a customer may pay by debit without a mailing record.
    yhzh->setEditable(true);
    // By default Enter in an editable QComboBox adds the typed text to its items; here the
    // drop-down has to stay the list of accounts found in the mailing records.
    yhzh->setInsertPolicy(QComboBox::NoInsert);
    kfmc = g.add<DbEdit>(u"kfmc"_s, u"开户名称"_s);
    yhhth = g.add<DbEdit>(u"yhhth"_s, u"客户号"_s);
    kfyh = g.add<DbEdit>(u"kfyh"_s, u"分理处名称"_s);
    zjsh = g.add<DbEdit>(u"zjsh"_s, u"增值税号"_s);
    b.addStretch();

    cmd_save = new QPushButton(u"存盘"_s, this);
    cmd_save->setObjectName(u"cmd_save"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    addCommandRow({cmd_save, cmd_exit});

    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    bindClose(cmd_exit);
    // After the box has written the chosen account (its own handler runs first).
    connect(yhzh, &QComboBox::activated, this, [this](int index) { yhzhChange(yhzh->itemText(index)); });
    // These three are plain line edits, not bound to the row: what is typed in them takes effect
    // when eventFilter() sees them lose the focus, and for ytbh also on saving.
    for (QLineEdit *box : {code, zbxh, ytbh})
        box->installEventFilter(this);

    resize(std::max(560, sizeHint().width()), sizeHint().height());
}

void Tyhinputfrm::FormCreate()
{
    Tdataform &dm = dataform();
    CustomerLists &lists = customerLists();
    // The right code is set before LoadRights() runs, and UpdateToolbar() comes last because it
    // reads CanEdit.
    RightCode = u"B133"_s;
    ToolWindow::FormCreate();
    LoadRights();
    if (const int codelen = dm.syscscodelen(); codelen > 0)
        code->setMaxLength(codelen);
    openIfClosed(lists.jffs);
    openIfClosed(lists.dkyh);
    UpdateToolbar();
}

void Tyhinputfrm::FormShow()
{
    ToolWindow::FormShow();
    code->setFocus();
}

void Tyhinputfrm::UpdateToolbar()
{
    cmd_save->setEnabled(CanEdit);
}

// Tests that a row is there, not that it can be changed. Without the edit right a customer is
// loaded but not in edit mode, so the handlers that write also ask isEditing().
bool Tyhinputfrm::loaded() const
{
    return m_customer->isActive() && !m_customer->isEmpty();
}

bool Tyhinputfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_leaving
        && (watched == code || watched == zbxh || watched == ytbh)) {
        // The focus going to a message box or a menu and back is no leaving.
        // (and a box that has the focus back, after a warning, has not been left)
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && QApplication::focusWidget() != watched) {
            // The exit handlers open message boxes and move the focus themselves, which can send
            // further FocusOut events through this filter; the flag keeps those from starting a
            // second handler inside the first.
            m_leaving = true;
            if (watched == code)
                codeExit();
            else if (watched == zbxh)
                zbxhExit();
            else
                ytbhExit();
            m_leaving = false;
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

void Tyhinputfrm::codeExit()
{
    const QString typed = code->text().trimmed();
    if (typed.isEmpty())
        return;
    Tdataform &dm = dataform();
    const QString number = CodeZeroPad(typed, dm.syscscodelen(), dm.syscsLauto());
    code->setText(number);
    // The same customer again is not reloaded: load() closes the set, so merely tabbing through
    // the box would throw away unsaved changes.
    if (loaded() && m_customer->value(u"code"_s).toString() == number)
        return;
    load(u"code"_s, number, code);
}

void Tyhinputfrm::zbxhExit()
{
    const QString typed = zbxh->text().trimmed();
    if (typed.isEmpty())
        return;
    const QString number = SequenceZeroPad(typed);
    zbxh->setText(number);
    if (loaded() && m_customer->value(u"zbxh"_s).toString() == number)
        return;
    load(u"zbxh"_s, number, zbxh);
}

void Tyhinputfrm::load(const QString &field, const QString &value, QLineEdit *box)
{
    // One customer at a time: what was changed on the last one and not saved goes with it.
    m_customer->close();
    m_customer->setSql(field == u"code" ? kByCode : kBySequence);
    m_customer->clearParams();
    m_customer->setParam(field, value);
    // Without the edit right nothing here can change the customer.
    m_customer->setReadOnly(!CanEdit);
    const bool opened = m_customer->open();
    // A failed read and an unknown number end alike: the other box, the mailing key and the
    // account list are emptied so that they do not go on showing the previous customer, and after
    // the message the focus returns to the box that was left. With no row loaded, cmd_saveClick()
    // does nothing.
    if (!opened || m_customer->isEmpty()) {
        (box == code ? zbxh : code)->clear();
        ytbh->clear();
        loadAccounts({});
        if (!opened)
            ReportFailed(u"用户档案资料读取失败，请检查原因！"_s, m_customer->lastError(), this);
        else
            ShowInfo(u"此编号用户资料不存在！"_s, this);
        box->setFocus();
        return;
    }
    m_customer->first();
    code->setText(m_customer->value(u"code"_s).toString());
    zbxh->setText(m_customer->value(u"zbxh"_s).toString());
    // Editing starts here rather than at the first keystroke, because ytbhExit(), yhzhChange() and
    // cmd_saveClick() return at once on a row that is not being edited.
    if (CanEdit && m_customer->edit())
        m_customer->setValue(u"jffs"_s, u"3"_s);
    // The accounts are read for the stored key, not for a proposed one. With no stored key and K
    // chosen in the record list, the drop-down gets no records and the box shows K; leaving it
    // then makes applyMailingKey() find K different from the empty stored key and take over the
    // details of K.
    const QString stored = m_customer->value(u"ytbh"_s).toString().trimmed();
    loadAccounts(stored);
    QString shown = stored;
    if (shown.isEmpty()) {
        // Opened beside the record list (or from its editor): the record chosen there is proposed.
        const DataSet *records = openMailingList();
        if (records && records->isActive() && !records->isEmpty())
            shown = records->value(u"zbxh"_s).toString().trimmed();
    }
    ytbh->setText(shown);
}

// The result tells whether the read worked, not whether records were found: a key without records
// gives true and an empty set, which applyMailingKey() tests for itself. The drop-down is refilled
// after a failure too, so that accounts of the former key do not stay in it.
bool Tyhinputfrm::loadAccounts(const QString &key)
{
    m_accounts->close();
    m_accounts->setParam(u"zbxh"_s, key.isEmpty() ? nullText() : QVariant(key));
    const bool opened = m_accounts->open();
    if (!opened)
        ReportFailed(u"邮寄资料读取失败，请检查原因！"_s, m_accounts->lastError(), this);
    showAccounts();
    return opened;
}

void Tyhinputfrm::showAccounts()
{
    // The drop-down offers the records' accounts and goes on showing the customer's own.
    const QSignalBlocker quiet(yhzh);
    yhzh->clear();
    if (m_accounts->isActive()) {
        for (int row = 0; row < m_accounts->recordCount(); ++row) {
            const QString account = m_accounts->valueAt(row, u"yhzh"_s).toString();
            // Records without an account are skipped, and an account that stands in several
            // records is offered once.
            if (!account.isEmpty() && yhzh->findText(account) < 0)
                yhzh->addItem(account);
        }
    }
    const QString current = loaded() ? m_customer->value(u"yhzh"_s).toString() : QString();
    // An account missing from the records gives index -1, which clears the edit text, so the text
    // has to be set afterwards: records with A and B and a customer with C leave nothing selected
    // and C in the box.
    yhzh->setCurrentIndex(yhzh->findText(current));
    yhzh->setEditText(current);
}

void Tyhinputfrm::ytbhExit()
{
    if (!loaded() || !m_customer->isEditing())
        return;
    if (ytbh->text().trimmed().isEmpty())
        return;
    applyMailingKey();
}

bool Tyhinputfrm::applyMailingKey()
{
    const QString key = SequenceZeroPad(ytbh->text());
    ytbh->setText(key);
    // A key that is already the customer's is accepted without a read, so bank details corrected
    // by hand survive a second leaving of the box and the call from cmd_saveClick().
    if (key.isEmpty() || key == m_customer->value(u"ytbh"_s).toString().trimmed())
        return true;
    m_customer->setValue(u"ytbh"_s, key);
    if (!loadAccounts(key))
        return false;
    if (m_accounts->isEmpty()) {
        ShowInfo(u"此抄表序号邮寄资料不存在！"_s, this);
        // The refused key is taken out of the row as well as the box: if it stayed in the row,
        // typing it again would pass the test above as unchanged.
        ytbh->clear();
        m_customer->setValue(u"ytbh"_s, u""_s);
        ytbh->setFocus();
        return false;
    }
    // Row 0 is the oldest record, as kRecordsOfKey orders by id. With several records its details
    // stand until yhzhChange() replaces them with those of the chosen account.
    const auto first = [this](const QString &field) { return m_accounts->valueAt(0, field); };
    m_customer->setValue(u"yhhth"_s, first(u"yhhth"_s));
    m_customer->setValue(u"yhbh"_s, first(u"yhbh"_s));
    m_customer->setValue(u"kfrq"_s, first(u"rq"_s));
    m_customer->setValue(u"ytbz"_s, first(u"ytbz"_s).toBool());
    m_customer->setValue(u"kfmc"_s, first(u"kfmc"_s));
    // With several accounts under the key the operator chooses his in the drop-down.
    if (m_accounts->recordCount() == 1)
        m_customer->setValue(u"yhzh"_s, first(u"yhzh"_s));
    // loadAccounts() has already filled the drop-down, but before a single record's account was
    // put in the row; this call shows that account.
    showAccounts();
    return true;
}

void Tyhinputfrm::yhzhChange(const QString &account)
{
    if (!loaded() || !m_customer->isEditing())
        return;
    // With account A in row 0 and B in row 1, choosing B gives 1, and its details replace those
    // applyMailingKey() took from A. An account that is not in the set gives -1 and leaves the row
    // alone.
    const int row = m_accounts->isActive() ? m_accounts->findRow(u"yhzh"_s, {account}) : -1;
    if (row < 0)
        return;
    m_customer->setValue(u"yhhth"_s, m_accounts->valueAt(row, u"yhhth"_s));
    m_customer->setValue(u"yhbh"_s, m_accounts->valueAt(row, u"yhbh"_s));
    m_customer->setValue(u"kfrq"_s, m_accounts->valueAt(row, u"rq"_s));
    m_customer->setValue(u"kfmc"_s, m_accounts->valueAt(row, u"kfmc"_s));
}

void Tyhinputfrm::cmd_saveClick()
{
    if (!cmd_save->isEnabled() || !loaded() || !m_customer->isEditing())
        return;
    // The key the box shows is the one saved, also when the operator never left the box.
    if (!ytbh->text().trimmed().isEmpty() && !applyMailingKey())
        return;
    // Checked after the key has been applied, since that can fill four of these five fields.
    // Labels and fields are listed in the same order, so lbl_jffs goes with jffs and lbl_yhbh with
    // yhbh.
    if (!CheckRequiredFields(1, this, {u"lbl_jffs"_s, u"lbl_yhbh"_s, u"lbl_kfrq"_s, u"lbl_yhzh"_s, u"lbl_kfmc"_s},
                             {u"jffs"_s, u"yhbh"_s, u"kfrq"_s, u"yhzh"_s, u"kfmc"_s}))
        return;
    if (!m_customer->post()) {
        reportSaveFailure(m_customer->lastError());
        return;
    }
    accept();
}

} // namespace tapbill
