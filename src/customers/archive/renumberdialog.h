#pragma once

#include "core/forms/baseform.h"

class QLineEdit;
class QPushButton;

namespace tapbill {

// 修改用户编号: gives the customer current in the customer list a new number; his bills follow.
class Tdnchgbhfrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tdnchgbhfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void cmd_saveClick();

    QLineEdit *code;  // 旧编号
    QLineEdit *hm;    // 用户名称
    QLineEdit *code1; // 新编号
    QPushButton *cmd_save;
    QPushButton *cmd_exit;
};

} // namespace tapbill
