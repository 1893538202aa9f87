#pragma once

// 未交水费资料管理: the unpaid bills found by book, customer, reading sequence, name, address, reading
// dates, class, calibre and payment method; from here a bill is corrected, marked paid without a
// receipt, written off or deleted.

#include "charging/unpaid/ledgerform.h"

class QAction;
class QDateEdit;
class QLineEdit;

namespace tapbill {

class CriteriaPanel;
class DbLookupComboBox;
struct UnpaidSearch;

class Twjglfrm : public Tledgerbaseform
{
    Q_OBJECT
public:
    explicit Twjglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;
    void N_jzClick(); // 结转已交款
    void N_dzClick(); // 呆帐处理

    // The criteria the boxes hold now (the typed numbers as typed).
    UnpaidSearch criteria() const;

    // --- 查询范围
    QLineEdit *code1;
    QLineEdit *code2;
    QCheckBox *CheckBox1; // 抄表日期:
    QDateEdit *rq1;
    QDateEdit *rq2;
    QLineEdit *hm;
    QLineEdit *dz;
    QCheckBox *CHK_cbys; // 阶梯超标用水户
    // --- 其他条件
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QCheckBox *cxCheckBox1; // 用水性质
    DbLookupComboBox *rate;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    DbLookupComboBox *jffs;
    QAction *N_jz = nullptr;
    QAction *N_dz = nullptr;

protected:
    Statement searchStatement() override;

    QString editorName() const override;
    LedgerOutcome deleteCurrentBill() override;

private:
    CriteriaPanel *m_criteria = nullptr;

};

} // namespace tapbill
