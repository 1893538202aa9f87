#pragma once

// Enrolling one customer on bank direct debit: the customer is looked up by number or reading
// sequence number, takes a mailing record's bank details through its key, and is saved.

#include "core/forms/toolwindow.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbLookupComboBox;

// 用户银行代扣资料输入 (right B133). With the edit right of B133 the loaded customer is being edited at
// once, his payment method set to bank debit; without it the window only shows. Closing without 存盘
// drops every change.
class Tyhinputfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tyhinputfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void UpdateToolbar() override;

    void codeExit();
    void zbxhExit();
    void ytbhExit();
    // Choosing an account among the mailing records of the key.
    void yhzhChange(const QString &account);
    void cmd_saveClick();

    DataSet *customer() const { return m_customer; }
    DataSet *accounts() const { return m_accounts; }

    QLineEdit *code;
    QLineEdit *zbxh;
    DbEdit *hm;    // 用户名称
    DbEdit *dz;    // 用水地址
    DbEdit *phone; // 固定电话
    QGroupBox *GroupBox1;
    QLineEdit *ytbh; // 邮寄抄表序号
    DbLookupComboBox *yhbh;
    DbDateEdit *kfrq;
    DbEdit *kfyh;
    DbEdit *kfmc;
    DbEdit *yhhth;
    DbLookupComboBox *jffs;
    DbEdit *zjsh;
    DbComboBox *yhzh;
    QPushButton *cmd_save;
    QPushButton *cmd_exit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool loaded() const;
    void load(const QString &field, const QString &value, QLineEdit *box);
    // Reads the mailing records of `key` into the accounts drop-down.
    bool loadAccounts(const QString &key);
    void showAccounts();
    // Stores the key the box shows in the customer and takes the bank details of its records; false,
    // after telling the operator, when no record has that key.
    bool applyMailingKey();

    DataSet *m_customer;
    DataSet *m_accounts;
    bool m_leaving = false;
};

} // namespace tapbill
