#pragma once

// The new-installation list: customers who applied for a connection and are not yet approved. The
// operator registers them (numbered automatically), corrects them in the editor and approves them.

#include "core/forms/listform.h"
#include "customers/archive/archive_service.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tapbill {

class CriteriaPanel;
class DataSet;
class DbLookupComboBox;
class Field;

// 新报装用户资料管理 (right B020), over its own rows of the archive (not the shared customer rows).
class Tdnaddglfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tdnaddglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void DBGridEh1DblClick() override;
    void N_trueClick() override; // 审核

    void getdaClick(); // " 查找数据"

    // The list's own handlers.
    void jmdaNewRecord(DataSet &ds);
    bool jmdaBeforePost(DataSet &ds);
    void jmdaxyrqChange(Field &field);

    // What the boxes ask for now (without filling the typed numbers).
    CustomerSearch criteria() const;
    // The number proposed when the row being added was begun (empty when the archive could not tell).
    QString proposedNumber() const { return m_proposed; }

    DataSet *jmda; // the list's rows; the editor works on them too

    // --- criteria
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QLineEdit *hm;
    QLineEdit *dz;
    QLineEdit *phone;
    QCheckBox *CheckBox1; // 申报日期查询
    QDateEdit *rq1;
    QDateEdit *rq2;
    QCheckBox *CheckBox2; // 抄表册号
    DbLookupComboBox *cbch;
    QCheckBox *cxCheckBox1; // 用水性质
    DbLookupComboBox *rate;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    QCheckBox *chk_syqd; // 使用期已到
    QCheckBox *chk_syqg; // 使用期已过
    QPushButton *getda;

private:
    CriteriaPanel *m_criteria = nullptr;
    QString m_proposed;
};

} // namespace tapbill
