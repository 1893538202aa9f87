#pragma once

// 开票数据输出: the invoices issued with receipts in a range of days (optionally a range of invoice
// numbers and one collector), printed through a template and written as the invoice-data file with
// the workstation's invoice code on every line.

#include "core/forms/toolwindow.h"

#include <QDate>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;
class DbLookupComboBox;
class ImageToolButton;

class Tfpoutfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tfpoutfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void cmd_runClick();     // 计算(&S)
    void cmd_outdataClick(); // 数据输出(&O)
    void SpeedButton8Click(); // the folder picker

    // The folder the file goes to (the text of L_path).
    QString folder() const;
    // Sets the variables and binds the list; false (nothing to print) before the first run.
    bool prepareReport() override;

    DataSet *temp; // the invoices of the last run
    QLineEdit *no1;
    QLineEdit *no2;
    QDateEdit *rq1;
    QDateEdit *rq2;
    DbLookupComboBox *sky;
    QPushButton *cmd_run;
    QLabel *L_path;
    QPushButton *SpeedButton8;
    QLineEdit *filename;
    QLineEdit *fbdm;
    QPushButton *cmd_outdata;
    ImageToolButton *SpeedButton1; // 打印预览
    ImageToolButton *SpeedButton2; // 打印
    ImageToolButton *SpeedButton4; // 报表设计
    ImageToolButton *SpeedButton3; // 返回
    QPushButton *cmd_exit;

private:
    DataSet *m_operators; // this window's view of the operator list
    QDate m_ranFrom, m_ranTo; // the dates of the run that filled the list
};

} // namespace tapbill
