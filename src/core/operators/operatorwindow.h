#pragma once

#include "core/forms/codetableform.h"

class QGroupBox;

namespace tapbill {

class DbEdit;
class DbNumberEdit;
class DbSpinEdit;

// 操作员资料管理: the operators (mmk) with their late-fee range and the counters from which the counter
// window numbers receipts and invoices. A new operator starts at 电脑流水编号 1 and both invoice
// numbers 0, with no password until he sets one. Deleting an operator deletes his rights rows with
// him.
//
// The window edits the data module's operator list, the one the login dialog chooses from, so an
// operator saved here can log in at once; a filter set here stays here (see Tbaseform_one).
class Tczyfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tczyfrm(QWidget *parent = nullptr);

    DbNumberEdit *cnje;  // 违约金幅度
    QGroupBox *GroupBox1; // 票据打单的编号
    DbEdit *lsh;         // 电脑流水编号, shown only
    DbSpinEdit *sf_no;   // 水费票据编号
    DbSpinEdit *wf_no;   // 污处费票据编号

    void FormCreate() override;
    void cmd_deleteClick() override;
};

} // namespace tapbill
