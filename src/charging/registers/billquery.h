#pragma once

// 单个用户水费查询: the bills of one customer (or of the customers matching a name or reading
// sequence), with today's late-fee estimate on the unpaid ones.

#include "charging/services/bill_registers_service.h"
#include "core/forms/listform.h"
#include "platform/report/report.h"

class QAction;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tapbill {

class CriteriaPanel;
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
    // 打印: the list as shown (estimates included) on scb_mx.apt, its rows as "数据表".
    void Mu_prevClick();  // 打印预览
    void N_printClick();  // 打印
    void N_designClick(); // 报表修改
    Report &report() { return m_report; }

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
    QMenu *PopupMenu_prn;
    QAction *Mu_prev;
    QAction *N_print;
    QAction *N_design;

private:
    void kindChanged();
    bool prepareReport();

    CriteriaPanel *m_criteria;
    Report m_report;
};

} // namespace tapbill
