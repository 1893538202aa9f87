#pragma once

// The counter's customer search: customers who owe bills, found by number, name, address or telephone;
// the operator ticks those to charge and hands them to the counter in one go.

#include "core/forms/toolwindow.h"

class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;

// 用户资料查询, modal, opened only by the counter's 查询.
class Tdncxfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tdncxfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(QKeyEvent *event) override;
    void cmd_findClick() override; // 查询(&C)
    void cmd_runClick();           // 确认(&C)

    // Sets or clears the 收费 tick of a listed customer (0-based row); the tick is the operator's and
    // is never written back.
    void toggleCharge(int row);

    QLineEdit *code;
    QLineEdit *hm;
    QLineEdit *dz;
    QLineEdit *phone;
    QPushButton *cmd_find;
    QPushButton *cmd_run;
    QPushButton *cmd_exit;
    DataSet *Tjmda; // the customers found, a copy in memory only
};

} // namespace tapbill
