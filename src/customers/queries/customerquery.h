#pragma once

// The customer query: customers found by number, name, address, telephone (fixed or SMS), account
// name or bank account, read only.

#include "core/forms/toolwindow.h"

class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;

// 用户基本资料查询, an MDI child opened without a rights test.
class Tdncx1frm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tdncx1frm(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void codeExit();
    void cxButton1Click(); // 查询

    QLineEdit *code;
    QLineEdit *hm;
    QLineEdit *zbxh; // shows the found customer's sequence number; no criterion
    QLineEdit *phone;
    QLineEdit *kfmc;
    QLineEdit *yhzh;
    QLineEdit *dz;
    QPushButton *cxButton1;
    QPushButton *cmd_exit;
    DataSet *Tjmda;
};

} // namespace tapbill
