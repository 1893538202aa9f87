#pragma once

// 生成欠费短信通知资料: the customers who owe money and have a mobile number, with what each owes up to a
// chosen month and the late fee up to a chosen day, saved as one numbered batch of text-message
// notices for the sending window.

#include "core/forms/listform.h"
#include "platform/report/report.h"

#include <QVariantList>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

namespace tapbill {

class CriteriaPanel;
class DataSet;
class DbLookupComboBox;
class Twjglfrm;

class Tdxcreafrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tdxcreafrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;
    void DBGridEh1DblClick() override; // nothing: the list is not edited
    // 修改(&E) and 结转已交款 act on the unpaid-bill ledger's current bill.
    void cmd_editClick() override;
    void N_untrueClick() override;
    void N_trueClick() override; // 呆帐处理: nothing

    void cmd_getdaClick(); //  查找数据
    void cmd_sadataClick(); // 保存数据

    // The procedure's fifteen arguments in its order, as the boxes give them now.
    QVariantList listArguments() const;
    DataSet *tzd1() const { return m_list; }
    Report &report() { return m_report; }

    // --- 查询范围
    QCheckBox *CHK_shyf;
    QSpinBox *cyear;
    QComboBox *cmonth;
    DbLookupComboBox *zbbh;
    DbLookupComboBox *qhbh;
    DbLookupComboBox *cbch;
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *hm;
    QLineEdit *dz;
    DbLookupComboBox *jffs;
    QDateEdit *rq; // 罚款日期
    // --- 其他条件
    QCheckBox *cxCheckBox1; // 用水性质
    DbLookupComboBox *rate;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QCheckBox *CheckBox1; // 抄表日期: (takes no part in the query)
    QDateEdit *rq1;
    QDateEdit *rq2;
    QPushButton *cmd_getda;
    QPushButton *cmd_sadata;
    QMenu *PopupMenu_prn;
    QAction *Mu_prev;
    QAction *N_print;
    QAction *N_design;

private:
    bool openList(const QVariantList &arguments, bool busy);
    void updateSaveButton();
    // The unpaid-bill ledger when it is open and stands on a bill.
    Twjglfrm *ledgerWithBill() const;

    CriteriaPanel *m_criteria = nullptr;
    DataSet *m_list = nullptr;
    DataSet *m_books = nullptr; // this window's own view of the reading books
    Report m_report;
};

} // namespace tapbill
