#pragma once

// The other receivables: amounts a customer owes besides his water bills (items of the charge-item
// list), found by date, customer and collection state, collected and un-collected here, registered and
// changed in the entry dialog.

#include "charging/services/receivable_search.h"
#include "core/forms/listform.h"

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tapbill {

class CriteriaPanel;
class DataSet;

// 其他应收款管理 (right C110), over the shared rows chargingLists().qtsf.
class Tqtysglfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tqtysglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_deleteClick() override;
    void DBGridEh1DblClick() override;
    void N_trueClick() override;   // 收款
    void N_untrueClick() override; // 取消收款

    void getdaClick();

    // What the boxes ask for now (without filling the typed numbers).
    ReceivableSearch criteria() const;
    DataSet *qtsf() const;

    QDateEdit *rq1;
    QDateEdit *rq2;
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *hm;
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QGroupBox *cxRadioGroup1; // 审核状态: 全部 / 未审核 / 已审核
    QRadioButton *rb_all;
    QRadioButton *rb_open;
    QRadioButton *rb_collected;
    QPushButton *getda;

private:
    CriteriaPanel *m_criteria = nullptr;
    bool collected() const;
    // Sets the collection fields of the current row and stores it; a refused post is told and undone.
    void storeCollection(bool collect);
};

} // namespace tapbill
