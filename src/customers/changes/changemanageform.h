#pragma once

// The manage window of an account-change kind: the kind's records of a date range in a read-only grid,
// with the criteria on a side bar, 新增 / 修改 / 删除 through the kind's register window, and the pop-up
// items 审核 and 反审核. Built once over the kind's description; a kind's own window adds its extra
// criteria, its grid columns and the lists it reopens.

#include "core/forms/formbuilder.h"
#include "core/forms/listform.h"
#include "customers/changes/change_rules.h"

#include <optional>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

class CriteriaPanel;
class DataSet;

class TChangeManageForm : public Tbaseform_one1
{
    Q_OBJECT
public:
    TChangeManageForm(const ChangeKind &kind, QWidget *parent = nullptr);

    const ChangeKind &kind() const { return m_kind; }
    DataSet *records() const { return m_records; } // the kind's shared list

    void FormCreate() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_deleteClick() override;
    void DBGridEh1DblClick() override;
    void N_trueClick() override;   // 审核
    void N_untrueClick() override; // 反审核

    virtual void getdaClick();

    // What the boxes ask for now, as they stand.
    ChangeSearch criteria() const;
    int approvalFilter() const; // the radio group's value: 10, 0 or 1
    void setApprovalFilter(int value);

    // --- the side bar
    QWidget *SideBar;
    QGroupBox *GroupBox1; // 查询范围
    QLineEdit *zbxh1 = nullptr;
    QLineEdit *zbxh2 = nullptr;
    QLineEdit *code1;
    QLineEdit *code2;
    QDateEdit *rq1;
    QDateEdit *rq2;
    QLineEdit *hm;
    QGroupBox *GroupBox2;     // 审核状态
    QGroupBox *cxRadioGroup1; // 全部 10 / 未审核 0 / 已审核 1
    QPushButton *getda;

protected:
    // The group 查询范围, for a kind's window to add its own criteria below the common ones.
    FormBuilder &rangeBuilder() { return *m_range; }
    // The kind's extra conditions as chosen now.
    virtual QList<ExtraCondition> extraConditions() const { return {}; }
    // The lists the kind reopens after the first run.
    virtual void reopenLists() {}
    // Whether the current record is approved; false on an empty list.
    bool currentApproved() const;

private:
    // Tells the operator when the current record is approved; true then.
    bool refuseApproved();

    const ChangeKind &m_kind;
    CriteriaPanel *m_criteria;
    DataSet *m_records;
    QButtonGroup *m_approval;
    std::optional<FormBuilder> m_range;
};

} // namespace tapbill
