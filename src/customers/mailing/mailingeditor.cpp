/*
 * Edits one mailing record on the data set that mailingRecords() returns. Leaving the key box
 * fills the key and warns when no customer has it, without blocking the record. Saving fills the
 * key again, checks the required fields, tests the pair of key and account and then posts; a
 * failed post is followed by the same test to tell a taken pair from another error. Debit
 * registration and renumbering are separate modal windows, opened while no edit is under way.
 */
#include "customers/mailing/mailingeditor.h"

#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "customers/mailing/mailing_service.h"
#include "customers/mailing/mailinglist.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/widgets/messages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kTaken = u"此抄表序号用户的邮寄资料已存在！"_s;

// A data set without a database of its own falls back to the current one, so the existence tests
// have a connection in either case.
Database *databaseOf(const DataSet *ds)
{
    return ds && ds->database() ? ds->database() : Database::current();
}

} // namespace

QStringList Tyteditfrm::requiredLabels(bool posted)
{
    // Kept in the same order as requiredEditors(), place by place: lbl_zbxh goes with new and
    // lbl_kfmc with edit, since these two boxes are not named after their fields. A field added to
    // one list needs its partner at the same place in the other.
    QStringList labels{u"lbl_zbxh"_s, u"lbl_rq"_s,   u"lbl_yhbh"_s, u"lbl_kfmc"_s,
                       u"lbl_yhzh"_s, u"lbl_zjbh"_s, u"lbl_lxr"_s};
    // A record marked for delivery needs the three delivery fields too, ten instead of seven.
    if (posted)
        labels << u"lbl_ytbh"_s << u"lbl_ytdz"_s << u"lbl_ytr"_s;
    return labels;
}

QStringList Tyteditfrm::requiredEditors(bool posted)
{
    QStringList editors{u"new"_s, u"rq"_s, u"yhbh"_s, u"edit"_s, u"yhzh"_s, u"zjbh"_s, u"lxr"_s};
    if (posted)
        editors << u"ytbh"_s << u"ytdz"_s << u"ytr"_s;
    return editors;
}

Tyteditfrm::Tyteditfrm(QWidget *parent)
    : Tbaseform_one2(parent)
{
    setWindowTitle(u"银行代扣邮寄资料维护"_s);
    CustomerLists &lists = customerLists();
    chk_cont->setVisible(true);

    FormBuilder &b = editors();
    b.setLabelPrefix(u"lbl_"_s).setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter).setLookupWidth(120);
    b.setColumns(2);
    new_->setDataField(u"zbxh"_s);
    edit->setDataField(u"kfmc"_s);
    b.place(u"抄表序号"_s, new_);
    rq = b.add<DbDateEdit>(u"rq"_s, u"申办日期"_s);
    b.place(u"帐户名称"_s, edit);
    yhbh = b.lookup(u"yhbh"_s, u"代扣银行"_s, lists.dkyh, u"yhbh"_s, u"yhmc"_s);
    yhzh = b.add<DbEdit>(u"yhzh"_s, u"银行帐号"_s);
    yhhth = b.add<DbEdit>(u"yhhth"_s, u"客户号"_s);
    zjlx = b.add<DbComboBox>(u"zjlx"_s, u"证件名称"_s);
    zjlx->addItems({u"身份证"_s, u"营业执照"_s});
    zjbh = b.add<DbEdit>(u"zjbh"_s, u"证件号码"_s);
    lxr = b.add<DbEdit>(u"lxr"_s, u"联系人"_s);
    lxphone = b.add<DbEdit>(u"lxphone"_s, u"联系电话"_s);

    FormBuilder g = b.group(u"GroupBox_yt"_s, u"投递资料"_s, 2);
    GroupBox_yt = g.groupBox();
    ytbz = g.check(u"ytbz"_s, u"投递"_s);
    g.nextRow();
    ytbh = g.add<DbEdit>(u"ytbh"_s, u"邮政编码"_s);
    ytr = g.add<DbEdit>(u"ytr"_s, u"收件人"_s);
    ytdz = g.add<DbEdit>(u"ytdz"_s, u"投递地址"_s, 2);
    ytphone = g.add<DbEdit>(u"ytphone"_s, u"联系电话"_s);

    b.nextRow();
    bz = b.add<DbMemo>(u"bz"_s, u"备注"_s, 2);
    bz->setFixedHeight(54);

    // The two windows opened from a record stand in the button row, left of New and Edit.
    cmd_yhinput = new QPushButton(u"银行代扣登记"_s, Panel1);
    cmd_yhinput->setObjectName(u"cmd_yhinput"_s);
    cmd_ytbhch = new QPushButton(u"修改抄表序号"_s, Panel1);
    cmd_ytbhch->setObjectName(u"cmd_ytbhch"_s);
    if (auto *row = qobject_cast<QHBoxLayout *>(Panel1->layout())) {
        // The place after the check box: with chk_cont at 2, the gap goes in at 3 and the buttons
        // at 4 and 5. If it were not in the row, indexOf() would give -1 and they would start at
        // 0.
        const int at = row->indexOf(chk_cont) + 1;
        row->insertSpacing(at, 8);
        row->insertWidget(at + 1, cmd_yhinput);
        row->insertWidget(at + 2, cmd_ytbhch);
    }
    connect(cmd_yhinput, &QPushButton::clicked, this, [this] { cmd_yhinputClick(); });
    connect(cmd_ytbhch, &QPushButton::clicked, this, [this] { cmd_ytbhchClick(); });
    new_->installEventFilter(this);

    resize(std::max(640, sizeHint().width()), sizeHint().height());
}

void Tyteditfrm::FormCreate()
{
    // Set before the base FormCreate() runs, so that it finds the right, the table and the data
    // set in place.
    RightCode = u"B130"_s;
    TableName = u"ytzl"_s;
    KeyFieldName.clear(); // the pair (key, account) is tested on save instead
    main_dbf->setDataSet(mailingRecords());
    Tbaseform_one2::FormCreate();
    if (DataSet *banks = customerLists().dkyh; !banks->isActive())
        ReopenDataSet(banks);
}

void Tyteditfrm::UpdateToolbar()
{
    Tbaseform_one2::UpdateToolbar();
    const DataSet *ds = main_dbf->dataSet();
    const bool browsing = ds && ds->isActive() && !ds->isEditing();
    // A record is enrolled on and renumbered once it is saved.
    cmd_yhinput->setEnabled(browsing);
    // Renumbering needs a record to work on, so it is off when the set is empty, while a debit
    // registration can be started without one.
    cmd_ytbhch->setEnabled(browsing && !ds->isEmpty());
}

// Brings the typed key into the row and fills it there. False means that no row is being edited or
// that a value was not accepted, and both callers stop on it.
bool Tyteditfrm::storeFilledKey()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return false;
    // The event filter runs before the box has handled its own loss of focus, so the typed text
    // may not be in the row yet.
    if (!new_->commit())
        return false;
    const QString stored = ds->value(u"zbxh"_s).toString();
    const QString key = SequenceZeroPad(stored);
    // A key that is already filled is not written again.
    return key == stored || ds->setValue(u"zbxh"_s, key);
}

void Tyteditfrm::newExit()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing() || new_->text().trimmed().isEmpty())
        return;
    // Cancelling the row needs no word about its key.
    if (QApplication::focusWidget() == cmd_undo)
        return;
    if (!storeFilledKey())
        return;
    QString error;
    const std::optional<bool> found =
        customerWithSequenceExists(*databaseOf(ds), ds->value(u"zbxh"_s).toString(), &error);
    if (!found) {
        ReportFailed(u"用户档案资料读取失败，请检查原因！"_s, error, this);
        return;
    }
    if (*found)
        return;
    // A warning only: the record may be made before its customer.
    ShowInfo(u"此抄表序号用户资料不存在！"_s, this);
    // Back in the box for a correction, but not held there: saving does not ask for the customer,
    // so the operator can go on with the key as it is.
    new_->setFocus();
}

bool Tyteditfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == new_ && event->type() == QEvent::FocusOut && !m_leavingKey) {
        // The focus going to a message box or a menu and back is no leaving (nor is a box that has the
        // focus back, after a warning).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && QApplication::focusWidget() != watched) {
            // newExit() can show a message box and set the focus, which brings new FocusOut events
            // here; without the flag the key would be tested again inside the first test.
            m_leavingKey = true;
            newExit();
            m_leavingKey = false;
        }
    }
    return Tbaseform_one2::eventFilter(watched, event);
}

void Tyteditfrm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    // Saved filled, whichever way the operator left the key box (or did not); the account as typed so
    // far, also when 保存 was reached without leaving its box.
    if (!storeFilledKey() || !yhzh->commit())
        return;
    const bool posted = ds->value(u"ytbz"_s).toBool();
    if (!CheckRequiredFields(1, this, requiredLabels(posted), requiredEditors(posted)))
        return;
    const bool inserting = ds->state() == DataSet::State::Insert;
    const QString key = ds->value(u"zbxh"_s).toString();
    const QString account = ds->value(u"yhzh"_s).toString();
    // A saved record is excepted from the test by its id, or it would count as its own duplicate:
    // record 7 saved with an unchanged pair would find itself. For a new row the invalid QVariant
    // makes mailingRecordExists() leave the exception out.
    const QVariant self = inserting ? QVariant() : ds->value(u"id"_s);
    Database *db = databaseOf(ds);
    QString error;
    const std::optional<bool> taken = mailingRecordExists(*db, key, account, self, &error);
    if (!taken) {
        reportSaveFailure(error);
        return;
    }
    if (*taken) {
        ShowInfo(kTaken, this);
        if (inserting)
            new_->setFocus();
        return;
    }
    if (!ds->post()) {
        // Another workstation saved the same pair a moment ago: the unique key refused this one.
        const QString why = ds->lastError();
        // The reason for the failed post was read before this query runs, so it is still there to
        // report when the pair turns out to be free.
        const std::optional<bool> now = mailingRecordExists(*db, ds->value(u"zbxh"_s).toString(),
                                                            ds->value(u"yhzh"_s).toString(), self, &error);
        if (now && *now)
            ShowInfo(kTaken, this);
        else
            reportSaveFailure(why);
        return;
    }
    continueAfterSave();
}

void Tyteditfrm::cmd_yhinputClick()
{
    if (!cmd_yhinput->isEnabled())
        return;
    // The window opens under right B133, while this editor runs under B130. The state of the data
    // set may differ once it closes, so the buttons are worked out again.
    ShowModalFormChecked(u"Tyhinputfrm"_s, 0, u"B133"_s);
    UpdateToolbar();
}

void Tyteditfrm::cmd_ytbhchClick()
{
    if (!cmd_ytbhch->isEnabled())
        return;
    ShowModalFormChecked(u"Tytbhchfrm"_s, 0, u"B133"_s);
    UpdateToolbar();
}

} // namespace tapbill
