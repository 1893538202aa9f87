#pragma once

// 未交数据结转已交: marks the current bill of the opening window paid without printing a receipt,
// taking one receipt serial of the operator, and logs the move.

#include "core/forms/editform.h"

class QDateEdit;

namespace tapbill {

class BillLedger;
class DbLookupComboBox;

class Twjjzfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Twjjzfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;
    void cmd_okClick(); // 确认

    QDateEdit *jzrq;         // 结转日期
    DbLookupComboBox *skfs;  // 收款方式
    QPushButton *cmd_ok = nullptr;

private:
    BillLedger *m_ledger = nullptr;
};

} // namespace tapbill
