#pragma once

// The survey registration form: one customer's data printed on the form the customer checks and
// signs (template dcb.apt).

#include "core/forms/toolwindow.h"

class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;
class DbCheckBox;
class DbEdit;

// 打印调查登记表, modal (right B150).
class Ttcdjbfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Ttcdjbfrm(QWidget *parent = nullptr);

    void FormShow() override;
    void codeExit();
    void zbxhExit();
    void cmd_prnClick(); // 打印登记表(&P)

    // The template's variables for the customer shown.
    void setReportVariables();
    // Those variables and dcb.apt; false (told) when the template cannot be loaded.
    bool prepareReport() override;

    QLineEdit *code;
    QLineEdit *zbxh;
    DbEdit *hm;
    DbEdit *dz;
    DbEdit *phone;
    DbEdit *hand;
    DbEdit *mail;
    DbEdit *xtl;
    DbCheckBox *dtbj; // 调查登记表已交
    QPushButton *cmd_prn;
    QPushButton *cmd_exit;
    DataSet *Tjmda;  // the customer shown, with his cycle and category names
    DataSet *Tjmda1; // the look-ups by number and by sequence number

private:
    enum class Found { Yes, No, Failed };
    // Finds the customer by `column` (code or zbxh) and shows him (the first by number); a failure has
    // been told.
    Found showCustomer(const QString &column, const QString &value);
};

} // namespace tapbill
