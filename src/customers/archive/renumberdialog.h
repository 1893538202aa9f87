#pragma once

#include "customers/archive/renumberwindow.h"

class QLineEdit;

namespace tapbill {

// 修改用户编号: gives the customer current in the customer list a new number; his bills follow.
class Tdnchgbhfrm : public RenumberWindow
{
    Q_OBJECT
public:
    explicit Tdnchgbhfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_saveClick() override;

    QLineEdit *code;  // 旧编号
    QLineEdit *hm;    // 用户名称
    QLineEdit *code1; // 新编号
};

} // namespace tapbill
