/*
 * Shows the records of one account-change kind and starts everything that is done to them. The
 * constructor lays out a side bar beside the inherited grid as the ChangeKind asks, FormCreate()
 * runs the first search, and getdaClick() turns the boxes into a statement for the kind's data
 * set. That data set comes from the data module and is shared with the register window, so 新增 and
 * 修改 first bring it into an editing state and then open that window on the same current record.
 * Approval and un-approval check rights and state here, ask the operator, and leave the writing to
 * setChangeApproval().
 */
#include "customers/changes/changemanageform.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/changes/change_service.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// The kind's list, with the customer lists set up on the data module first.
DataSet *recordsOf(const ChangeKind &kind)
{
    customerLists();
    return dataform().dataSet(kind.list);
}

} // namespace

TChangeManageForm::TChangeManageForm(const ChangeKind &kind, QWidget *parent)
    : Tbaseform_one1(parent)
    , m_kind(kind)
    , m_records(recordsOf(kind))
{
    setWindowTitle(kind.manageCaption);

    // --- the side bar left of the grid
    SideBar = new QWidget(this);
    SideBar->setObjectName(u"SideBar"_s);
    SideBar->setFixedWidth(236);
    FormBuilder side(SideBar);
    side.layout()->setContentsMargins(4, 4, 2, 4);

    // Held in a member because a kind's window goes on adding rows through rangeBuilder() after
    // this constructor has returned.
    m_range.emplace(side.group(u"GroupBox1"_s, u"查询范围"_s, 1));
    FormBuilder &range = *m_range;
    GroupBox1 = range.groupBox();
    range.layout()->setContentsMargins(6, 4, 6, 4);
    range.layout()->setVerticalSpacing(4);
    // Numbers are filled as the kind fills them, on leaving a box and when searched.
    m_criteria = new CriteriaPanel(this);
    m_criteria->setCodeFill(kind.numberFill == NumberFill::Always ? CriteriaPanel::CodeFill::Always
                                                                  : CriteriaPanel::CodeFill::AsOfficeSays);
    // Without sequence criteria zbxh1 and zbxh2 both stay null; getdaClick() tests zbxh1 for the
    // pair.
    if (kind.sequenceCriteria) {
        const CriteriaPanel::Range sequences = m_criteria->sequencePairs(range, u"抄表编号:从"_s, kind.fillSequence);
        zbxh1 = sequences.from;
        zbxh2 = sequences.to;
    }
    const CriteriaPanel::Range codes = m_criteria->codePairs(range, u"用户编号:从"_s);
    code1 = codes.from;
    code2 = codes.to;
    // Longer than any office's number: a kind that limits the boxes sets the office's length on opening.
    for (QLineEdit *box : {code1, code2})
        box->setMaxLength(10);
    const CriteriaPanel::Dates dates = m_criteria->datePairs(range, QString(), QString(), u"日期：从"_s);
    rq1 = dates.from;
    rq2 = dates.to;
    hm = m_criteria->text(range, u"hm"_s, u"户名"_s);

    FormBuilder state = side.group(u"GroupBox2"_s, u"审核状态"_s, 1);
    GroupBox2 = state.groupBox();
    cxRadioGroup1 = new QGroupBox(GroupBox2);
    cxRadioGroup1->setObjectName(u"cxRadioGroup1"_s);
    auto *radios = new QHBoxLayout(cxRadioGroup1);
    radios->setContentsMargins(4, 2, 4, 2);
    m_approval = new QButtonGroup(cxRadioGroup1);
    // The button ids are the filter values themselves, so approvalFilter() can return checkedId()
    // as it is: 0 for 未审核, 1 for 已审核, 10 for 全部.
    for (const auto &[text, value] : {std::pair{u"全部"_s, 10}, std::pair{u"未审核"_s, 0}, std::pair{u"已审核"_s, 1}}) {
        auto *r = new QRadioButton(text, cxRadioGroup1);
        r->setObjectName(u"cxRadioGroup1_"_s + QString::number(value));
        m_approval->addButton(r, value);
        radios->addWidget(r);
    }
    state.addWide(cxRadioGroup1);
    getda = state.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    getda->setMinimumHeight(30);
    state.addWide(getda);
    side.addStretch();

    // Side bar and grid share the body's middle row.
    QVBoxLayout *body = bodyLayout();
    // The position is taken before Panel1 leaves the layout, so that the row holding side bar and
    // grid goes back to exactly the same place.
    const int at = body->indexOf(Panel1);
    body->removeWidget(Panel1);
    auto *middle = new QWidget(this);
    middle->setObjectName(u"Panel_body"_s);
    auto *row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(SideBar);
    row->addWidget(Panel1, 1);
    body->insertWidget(at, middle, 1);

    // The pop-up offers 审核 always, 反审核 where the kind takes an approval back.
    N_true->setVisible(true);
    N_untrue->setVisible(kind.unapprove.has_value());

    // The lambda calls the virtual getdaClick(), so a kind's window that overrides it has its own
    // version run by the button.
    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    resize(1100, 640);
}

void TChangeManageForm::FormCreate()
{
    // Where the office has no length set (0 or less), the limit of 10 from the constructor stays.
    if (m_kind.limitCodeLength) {
        if (const int len = dataform().syscscodelen(); len > 0)
            for (QLineEdit *box : {code1, code2})
                box->setMaxLength(len);
    }
    m_criteria->open();
    // Only the start date is set here: with firstDays at 30, a window opened on 31 March starts
    // its range on 1 March.
    rq1->setDate(Clock::today().addDays(-m_kind.firstDays));
    // Nothing is read during the inherited creation: the first load is the run below.
    main_dbf->setDataSet(nullptr);
    RightCode = m_kind.rightCode;
    setApprovalFilter(10);
    Tbaseform_one1::FormCreate();
    // The list must be attached before the search, because getdaClick() returns without doing
    // anything while main_dbf points elsewhere.
    main_dbf->setDataSet(m_records);
    getdaClick();
    reopenLists();
}

int TChangeManageForm::approvalFilter() const
{
    // QButtonGroup answers -1 while no button is checked; that counts as 全部, so -1 becomes 10.
    const int id = m_approval->checkedId();
    return id < 0 ? 10 : id;
}

void TChangeManageForm::setApprovalFilter(int value)
{
    // A value that has no button, such as 5, leaves the present choice unchanged.
    if (QAbstractButton *b = m_approval->button(value))
        b->setChecked(true);
}

ChangeSearch TChangeManageForm::criteria() const
{
    // The common boxes come from the panel, the other two parts from this window and its subclass.
    // getdaClick() still passes the result through fillChangeSearch() before it searches.
    ChangeSearch s = changeSearchOf(m_criteria->value());
    s.approval = approvalFilter();
    s.extra = extraConditions();
    return s;
}

void TChangeManageForm::getdaClick()
{
    if (!m_records || main_dbf->dataSet() != m_records)
        return;
    Tdataform &dm = dataform();
    const ChangeSearch s = fillChangeSearch(m_kind, criteria(), dm.syscscodelen(), dm.syscsLauto());
    // The operator sees what was searched for.
    code1->setText(s.code1);
    code2->setText(s.code2);
    if (zbxh1) {
        zbxh1->setText(s.zbxh1);
        zbxh2->setText(s.zbxh2);
    }
    // The statement depends on the database's dialect, so without a database there is no search.
    // The boxes have already been filled by then, and the list stays as it was.
    Database *db = m_records->database();
    if (!db)
        return;
    const SqlStatement st = changeSearchStatement(m_kind, s, db->dialect());
    SearchWithBusyWindow(m_records, st.sql, st.params, u"数据读取失败，请检查原因！"_s, this);
    UpdateToolbar();
}

bool TChangeManageForm::currentApproved() const
{
    // The value is asked for only when the list is open and has a row. A null shbj reads as false,
    // so such a record counts as not approved.
    return m_records && m_records->isActive() && !m_records->isEmpty() && m_records->value(u"shbj"_s).toBool();
}

bool TChangeManageForm::refuseApproved()
{
    if (!currentApproved())
        return false;
    ShowInfo(u"此记录已审核！"_s, this);
    return true;
}

void TChangeManageForm::cmd_newClick()
{
    Tbaseform_one1::cmd_newClick();
    // The register window edits this same data set, so it opens only if the inherited click really
    // began an insert; otherwise it would come up on a record that is merely being browsed.
    if (m_records->isEditing())
        ShowModalForm(m_kind.registerWindow);
    UpdateToolbar();
}

void TChangeManageForm::cmd_editClick()
{
    // refuseApproved() stands last because it shows a message: on a closed or empty list the click
    // ends silently.
    if (!m_records->isActive() || m_records->isEmpty() || refuseApproved())
        return;
    Tbaseform_one1::cmd_editClick();
    if (m_records->isEditing())
        ShowModalForm(m_kind.registerWindow);
    UpdateToolbar();
}

void TChangeManageForm::DBGridEh1DblClick()
{
    // Opens on the current record as it is: browsing, from where 新增 and 修改 lead on.
    if (!m_records->isActive() || m_records->isEmpty())
        return;
    ShowModalForm(m_kind.registerWindow);
    UpdateToolbar();
}

void TChangeManageForm::cmd_deleteClick()
{
    // An approved record has already been written into the archive. It has to be un-approved
    // first, where the kind allows that, before it can be modified or deleted.
    if (!m_records->isActive() || m_records->isEmpty() || refuseApproved())
        return;
    Tbaseform_one1::cmd_deleteClick();
    UpdateToolbar();
}

void TChangeManageForm::N_trueClick()
{
    // A record being edited is turned away because the approval works on the stored record, which
    // would not hold the changes still pending.
    if (!CanAudit || !m_records->isActive() || m_records->isEmpty() || m_records->isEditing())
        return;
    if (refuseApproved())
        return;
    if (!askYesNo(this, u"是否确认审核吗？"_s))
        return;
    // This runs the kind's check on the row as the list shows it, so that a plain refusal needs no
    // transaction. setChangeApproval() can still refuse afterwards, since another workstation may
    // have changed the stored record.
    if (m_kind.approvalCheck) {
        const QString refusal = m_kind.approvalCheck(currentChangeRecord(*m_records));
        if (!refusal.isEmpty()) {
            ShowInfo(refusal, this);
            return;
        }
    }
    QString error;
    QString notice;
    switch (setChangeApproval(*m_records, m_kind, true, &error, &notice)) {
    case ApprovalResult::Done:
        if (!notice.isEmpty())
            ShowInfo(notice, this);
        break;
    // Both outcomes are answers to the operator, with the wording already in `error`; only a
    // failed statement is reported as a save failure.
    case ApprovalResult::NoCustomer:
    case ApprovalResult::Refused:
        ShowInfo(error, this);
        break;
    case ApprovalResult::Failed:
        reportSaveFailure(error);
        break;
    }
    UpdateToolbar();
}

void TChangeManageForm::N_untrueClick()
{
    // The kind is tested again although the menu item is hidden without `unapprove`, since this
    // public method can also be called directly.
    if (!m_kind.unapprove || !CanUnaudit || !m_records->isActive() || m_records->isEmpty()
        || m_records->isEditing())
        return;
    if (!currentApproved()) {
        ShowInfo(m_kind.notApprovedMessage, this);
        return;
    }
    if (!askYesNo(this, m_kind.unapproveQuestion))
        return;
    QString error;
    QString notice;
    // No check of the kind is run beforehand as on approval; a refusal comes from
    // setChangeApproval() itself.
    switch (setChangeApproval(*m_records, m_kind, false, &error, &notice)) {
    case ApprovalResult::Done:
        if (!notice.isEmpty())
            ShowInfo(notice, this);
        break;
    case ApprovalResult::NoCustomer:
    case ApprovalResult::Refused:
        ShowInfo(error, this);
        break;
    case ApprovalResult::Failed:
        reportSaveFailure(error);
        break;
    }
    UpdateToolbar();
}

} // namespace tapbill
