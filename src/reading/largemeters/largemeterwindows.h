#pragma once

// Large meters: the register of large-meter customers with its editor, and the readings with their
// list and editor. Readings are taken at any date; each gives the volume since the previous one and
// the daily average, and moves the register forward. No bill comes from them.

#include "core/forms/editform.h"
#include "core/forms/listform.h"
#include "platform/report/report.h"

#include <functional>

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

class CriteriaPanel;
class DataSet;
class DbDateEdit;
class DbEdit;
class DbLookupComboBox;
class DbNumberEdit;
struct LargeMeterReadingSearch;

// 用户档案资料管理 over the large-meter register readingLists().jmda_db (right B010).
class Tdbglfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tdbglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void cmd_seleClick() override; // no search here
    void DBGridEh1DblClick() override;
    void Mu_prevClick(); // 打印预览, also the print button
    void N3Click();      // 打印
    void N6Click();      // 报表修改

    // Loads the register template and binds the listed register rows as "数据表"; false after telling
    // the operator why not.
    bool prepareReport();
    Report &report() { return m_report; }

    QAction *Mu_prev;
    QAction *N3;
    QAction *N6;

private:
    Report m_report;
};

// 大表用户资料维护: one register row (right B020); a number already registered is refused.
class Tdbeditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Tdbeditfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_saveClick() override;
    // Leaving the number while adding or changing: filled, and the customer looked up in the archive.
    void codeExit();

    // new_ = code, edit = byxzds
    DbEdit *hm;
    DbDateEdit *cbrq;
    DbEdit *zbxh;
    DbNumberEdit *sysl;
    DbNumberEdit *rysl;

private:
    // The customer's archive row into the register row; false (told, focus back) when there is none.
    bool lookUpCustomer(bool tell);
};

// 大表抄表数据管理: the readings found by the side panel's criteria (right B010).
class Tdbcbglfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tdbcbglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void DBGridEh1DblClick() override;
    void getdaClick(); // " 查找数据"

    // What the boxes ask for now.
    LargeMeterReadingSearch criteria() const;

    DataSet *cb_db; // the listed readings; the editor works on it
    QGroupBox *GroupBox1; // 查询范围
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QLineEdit *code1;
    QLineEdit *code2;
    QCheckBox *CheckBox1; // 抄表日期查询
    QDateEdit *rq1;
    QDateEdit *rq2;
    QCheckBox *CheckBox2; // 抄表册号
    DbLookupComboBox *zbxh;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    QPushButton *getda;

private:
    CriteriaPanel *m_criteria = nullptr;
};

// 大表用户资料维护 on a reading of the readings list (right B020). Saving posts the reading and moves
// the register to it, unless the register holds a later reading, in one transaction.
class Tdbcbeditfrm : public Tbaseform_one2
{
    Q_OBJECT
public:
    explicit Tdbcbeditfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_saveClick() override;
    // Leaving the number while adding or changing: filled, and the register's latest reading copied.
    void codeExit();

    // new_ = code, edit = byxzds
    DbNumberEdit *syxzds;
    DbEdit *hm;
    DbDateEdit *cbrq;
    DbEdit *zbxh;
    DbNumberEdit *sysl;
    DbEdit *sbxh;
    DbNumberEdit *rysl;
    DbDateEdit *scbrq;
    DbLookupComboBox *cby;
    DbNumberEdit *srysl;

private:
    bool lookUpRegister(bool tell);
};

} // namespace tapbill
