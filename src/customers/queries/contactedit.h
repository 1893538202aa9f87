#pragma once

// The contact edit: one customer's address, telephones and tax number, found by number or by reading
// sequence number, and saved.

#include "core/forms/toolwindow.h"

class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;
class DbEdit;

// 用户基本资料修改, modal (right B012).
class Tdcdjbfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tdcdjbfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void UpdateToolbar() override;
    void codeExit();
    void zbxhExit();
    void cmd_saveClick(); // 存盘

    QLineEdit *code;
    QLineEdit *zbxh;
    DbEdit *hm;
    DbEdit *dz;
    DbEdit *phone;
    DbEdit *xtl;
    DbEdit *hand;
    DbEdit *zjsh;
    QPushButton *cmd_save;
    QPushButton *cmd_exit;
    DataSet *Tjmda; // the customer being edited

private:
    // Opens Tjmda on one statement; false after telling the operator when it failed.
    bool openCustomer(const QString &sql, const QString &param, const QString &value);
};

} // namespace tapbill
