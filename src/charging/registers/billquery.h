#pragma once

// 单个用户水费查询: the bills of one customer (or of the customers matching a name or reading
// sequence), with today's late-fee estimate on the unpaid ones.

#include "charging/services/bill_registers_service.h"
#include "core/forms/listform.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tapbill {

class DataSet;

class Tsearchfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tsearchfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void LoadRights() override;
    void UpdateToolbar() override;

    void getdaClick();
    SingleCustomerSearch criteria() const;

    DataSet *cbzl; // a copy of the bills: the estimates never reach `cb`
    QLineEdit *code1;
    QLineEdit *hm;
    QLineEdit *zbxh1;
    QRadioButton *rb_readings;
    QRadioButton *rb_unpaid;
    QRadioButton *rb_paid;
    QDateEdit *rq1;
    QDateEdit *rq2;
    QSpinBox *cyear1;
    QSpinBox *cyear2;
    QPushButton *getda;

private:
    void kindChanged();
};

} // namespace tapbill
