#pragma once

// The customer list: the working window of the customer archive. The operator narrows the archive by
// the book tree and two panels of criteria, opens customers in the archive editor, deletes them (their
// book stays dense), renumbers one, and prints the list.

#include "core/forms/listform.h"
#include "customers/archive/archive_service.h"
#include "platform/report/report.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

class CriteriaPanel;
class DataSet;
class DataSource;
class DbEdit;
class DbLookupComboBox;
class DbNodeTree;

// 用户档案资料管理 (right B010), over the shared customer rows customerLists().jmda.
class Tdnglfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tdnglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_deleteClick() override;
    void DBGridEh1DblClick() override;

    void getdaClick(); // " 查找数据"
    void cbchChange();
    void Mu_prevClick();
    void N3Click();
    void N6Click();
    void MchgbhClick();

    // What the boxes ask for now (without filling the typed numbers).
    CustomerSearch criteria() const;
    // The template chosen by 报表类型.
    QString reportFile() const;
    // Loads that template and binds the list as "数据表"; false after telling the operator why not.
    bool prepareReport();
    Report &report() { return m_report; }

    // --- the book tree
    QCheckBox *chk_cbch; // 抄表册号查询
    QCheckBox *chk_auto; // 自动显示数据
    DbNodeTree *DBTreeView1;
    DbEdit *cbch;        // hidden, follows the tree's node
    // --- 基本条件
    QGroupBox *GroupBox1;
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *hm;
    QLineEdit *dz;
    QLineEdit *phone;
    // --- 其他条件
    QGroupBox *GroupBox2;
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QCheckBox *CheckBox1; // 申报日期查询
    QDateEdit *rq1;
    QDateEdit *rq2;
    QCheckBox *cxCheckBox1; // 用水性质
    DbLookupComboBox *rate;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    QCheckBox *cxCheckBox7; // 用户状态
    DbLookupComboBox *sbzt;
    QCheckBox *CHK_zbbh; // 所属总表
    DbLookupComboBox *zbbh;
    QCheckBox *Chk_qhbh; // 所属区域
    DbLookupComboBox *qhbh;
    QCheckBox *CHK_jt; // 阶梯用水
    DbLookupComboBox *jtbh;
    QCheckBox *chk_wwf; // 卫生费
    DbLookupComboBox *wwflb;
    QCheckBox *chk_syqd; // 使用期已到
    QCheckBox *chk_syqg; // 使用期已过
    QComboBox *repl_lb;  // 报表类型
    QPushButton *getda;
    // --- popup
    QAction *Mchgbh;  // 更改编号
    QAction *Mu_prev; // 打印预览
    QAction *N3;      // 打印
    QAction *N6;      // 报表修改

private:
    void reopenKeepingPlace(const QString &code);

    DataSet *m_books;       // the tree: areas and books
    DataSource *m_booksSource;
    CriteriaPanel *m_criteria = nullptr;
    Report m_report;
    bool m_creating = false;
};

} // namespace tapbill
