#pragma once

// 读入银行代扣盘: a bank's result file read into this workstation's stage, shown with its success and
// failure totals, and posted: the debited bills paid and the bank unlocked, all or nothing.

#include "charging/bank/bank_import_service.h"
#include "core/forms/toolwindow.h"
#include "platform/data/backgroundopen.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tapbill {

class DataSet;
class DbLookupComboBox;
class ImageToolButton;

// Right C010. Choosing (bank box enabled) → read (after 读入数据: bank box disabled, 取消 enabled,
// 数据上传 enabled while rows are staged) → choosing, by 取消 or after a clean posting.
class Tyhdkinfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tyhdkinfrm(QWidget *parent = nullptr);

    void FormCreate() override;

    void cmd_getdataClick();  // 读入数据
    void cmd_canelClick();    // 取消
    void cmd_outdataClick();  // 数据上传
    void SpeedButton8Click(); // 选择文件
    void CHK_xlsClick();
    void cxRadioGroup1Click(); // 查看类别

    // 查看类别: 0 全部, 1 成功, 2 不成功.
    int viewKind() const;
    void setViewKind(int kind);
    DataSet *tmp() const { return m_tmp; }
    BankImportService &service() { return m_service; }

    // Asks for the workbook to read (the open-file dialog in the program's folder); empty: none chosen.
    std::function<QString(QWidget *parent)> askWorkbook;
    // The filter of the text-file dialog: none until Excel文件 is first clicked.
    QString fileFilter;

    DbLookupComboBox *yhbh;
    QLineEdit *filename;
    QPushButton *SpeedButton8;
    QCheckBox *CHK_xls;
    QPushButton *cmd_getdata;
    QPushButton *cmd_canel;
    QPushButton *cmd_outdata;
    QLineEdit *chs;
    QLineEdit *cje;
    QLineEdit *bhs;
    QLineEdit *bje;
    QGroupBox *cxRadioGroup1;
    QRadioButton *rb_all;
    QRadioButton *rb_success;
    QRadioButton *rb_failed;
    QPushButton *cmd_gettxt;  // hidden: the QVA/QVC text reader
    QPushButton *cmd_gettxt1; // hidden: the QVB text reader
    QPushButton *cmd_getxls;  // hidden: the spreadsheet reader
    ImageToolButton *cmd_preview;
    ImageToolButton *cmd_print;
    ImageToolButton *cmd_design;
    ImageToolButton *cmd_exit;

private:
    void read(BankSite site, bool spreadsheet);
    // The stage into the grid behind the busy window; a failure is shown.
    BackgroundOpen::Outcome loadStage();
    void showCounts(const ResultCounts &counts);
    void setRead(bool read);

    DataSet *m_banks;
    DataSet *m_tmp;
    BankImportService m_service;
    QString m_bank;
    BankSite m_readingSite = BankSite::Plain;
    bool m_staged = false;
};

} // namespace tapbill
