#pragma once

// 输出银行代收盘: one bank's unpaid bank-debit bills with their late fees recomputed to a penalty date,
// written as the bank's collection file (the bank is then locked until its result is posted), and the
// list of the bank's newly registered debit customers.

#include "charging/bank/bank_export_service.h"
#include "core/forms/toolwindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class DataSet;
class DbLookupComboBox;
class ImageToolButton;

// Right C010. Choosing (bank box enabled) → listed (after 生成数据: bank box disabled, 取消 and
// 输出数据 enabled) → choosing by 取消.
class Tyhdkoutfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tyhdkoutfrm(QWidget *parent = nullptr);

    void FormCreate() override;

    void cmd_getdataClick(); // 生成数据
    void cmd_canelClick();   // 取消
    void cmd_outdataClick(); // 输出数据
    void cxButton1Click();   // 输出银行协议
    void SpeedButton8Click(); // the folder

    // The folder the files go to (the caption of L_path).
    QString folder() const;
    DataSet *yhdata() const { return m_yhdata; }
    const QList<BankBill> &bills() const { return m_bills; }

    QSpinBox *cyear1;
    QComboBox *cmonth1;
    QSpinBox *cyear2;
    QComboBox *cMonth2;
    QLabel *L_path;
    QLineEdit *filename;
    QPushButton *SpeedButton8;
    DbLookupComboBox *yhbh;
    QDateEdit *rq;
    QCheckBox *chk_cnj;
    QPushButton *cmd_getdata;
    QPushButton *cmd_canel;
    QPushButton *cmd_outdata;
    QDateEdit *xxrq;
    QPushButton *cxButton1;
    ImageToolButton *cmd_preview; // 打印预览: no command
    ImageToolButton *cmd_print;   // 打印: no command
    ImageToolButton *cmd_design;  // 报表设计: no command
    ImageToolButton *cmd_exit;    // 返回(&H)

private:
    // The chosen bank's row of the bank list: false (after telling why) when none is chosen.
    bool chosenBank(QString *code, QString *fileType);
    void setListed(bool listed);

    DataSet *m_banks;  // this window's view of the bank list
    DataSet *m_yhdata; // the list, in memory only
    QList<BankBill> m_bills;
    std::optional<LateFeeParameters> m_parameters; // as read when the window opened
    QString m_parameterError;
    QString m_siteCode;
    QString m_bank;     // the bank the list was made for
    QString m_fileType; // its file type
};

} // namespace tapbill
