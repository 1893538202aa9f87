#pragma once

// 已交资料管理: the bills paid in one calendar month, found by book, customer, payment method, reading
// sequence, name, address, class and calibre; from here a paid bill is corrected or deleted, and the
// receipt of the current bill is reprinted, voided or carried back to unpaid.

#include "charging/unpaid/ledgerform.h"

class QAction;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace tapbill {

class CriteriaPanel;
class DbLookupComboBox;
struct PaidSearch;

class Tyjglfrm : public Tledgerbaseform
{
    Q_OBJECT
public:
    explicit Tyjglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;
    void N_jzwjClick(); // 结转未交
    void prtClick();    // 票据重打

    // The criteria the boxes hold now (the typed numbers as typed).
    PaidSearch criteria() const;

    // --- 查询范围
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *hm;
    QLineEdit *dz;
    QSpinBox *cyear;
    QComboBox *cmonth;
    // --- 其他条件
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QCheckBox *cxCheckBox1; // 用水性质
    DbLookupComboBox *rate;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    QCheckBox *cxCheckBox3; // 收款方式
    DbLookupComboBox *jffs;
    QAction *N_jzwj = nullptr;
    QAction *prt = nullptr;

protected:
    Statement searchStatement() override;

    QString editorName() const override;
    LedgerOutcome deleteCurrentBill() override;

private:
    CriteriaPanel *m_criteria = nullptr;

};

} // namespace tapbill
