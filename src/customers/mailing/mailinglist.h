#pragma once

// The list of bank-debit mailing records: records above, the customers of the current record's account
// below, and a side panel that narrows the records. New, Edit and a double click open the record editor.

#include "core/forms/listform.h"
#include "customers/mailing/mailing_service.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

class CriteriaPanel;
class DataGrid;
class DataSet;
class DataSource;
class DbLookupComboBox;

// 银行代扣邮寄地址管理 (right B130), over its own view of the shared mailing records.
class Tytglfrm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit Tytglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_newClick() override;
    void cmd_editClick() override;
    void DBGridEh1DblClick() override;

    void getdaClick(); // " 查找数据"
    // Reads the customers of the current record's account into the lower grid; a record without key
    // or account has none.
    void loadCustomers();
    // What the side panel asks for (the sequence numbers as they stand in their boxes).
    MailingSearch criteria() const;

    DataSet *customers() const { return m_customers; }

    // --- 查询范围
    QGroupBox *GroupBox1;
    QLineEdit *kfmc; // 户名
    QLineEdit *ytdz; // 地址
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QCheckBox *chk_cbch; // 抄表册号
    DbLookupComboBox *cbch;
    QPushButton *getda;
    // --- the customers of the current record
    DataGrid *DBGridEh2;

private:
    void openEditor();

    CriteriaPanel *m_criteria;
    DataSet *m_records;   // this window's view of the mailing records
    DataSet *m_customers; // the customers of the current record's account
    DataSource *m_customersSource;
};

// The mailing records the open record list shows, which its editor, the debit registration and the
// renumbering work on; nullptr while no list is open.
DataSet *openMailingList();
// The same, or the data module's mailing records when no list is open.
DataSet *mailingRecords();

} // namespace tapbill
