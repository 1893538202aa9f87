#pragma once

// 水费修改记录查询: the corrections made to bills, with the customer's and the operator's names.

#include "charging/services/bill_registers_service.h"
#include "core/forms/listform.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tapbill {

class CriteriaPanel;
class DataSet;

class Tsfxgfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tsfxgfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;

    void getdaClick();

    DataSet *sfgz;
    QDateEdit *rq1;
    QDateEdit *rq2;
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *hm;
    QPushButton *getda;

private:
    CriteriaPanel *m_criteria = nullptr;
};

} // namespace tapbill
