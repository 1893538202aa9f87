#pragma once

// 银行代扣发票打印: the bills the bank debited, selected by posting date, and the runs that print their
// water-fee invoices, sewage-fee vouchers and mailing labels on pre-printed paper. Each document is
// numbered in one transaction (the bill's numbers and the operator's counters) before it prints; the
// runs treat one bill per step and let the window answer between steps, so that 暂停打印 of the run
// dialogs stops a run before its next bill.

#include "charging/debitprint/debit_print_service.h"
#include "core/forms/toolwindow.h"
#include "platform/report/reporttemplate.h"

#include <QHash>
#include <QPair>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tapbill {

class DbLookupComboBox;
class ImageToolButton;
class Report;

class Tyhdkprnfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tyhdkprnfrm(QWidget *parent = nullptr);
    ~Tyhdkprnfrm() override;

    void FormCreate() override;

    void cmd_outdataClick();  // 检索数据
    void SpeedButton1Click(); // 打印水费单: Tyhdprt1frm
    void SpeedButton2Click(); // 打印污处费单: Tyhdprt2frm
    void SpeedButton6Click(); // 打印水费、污处费单: Tyhdprt3frm
    void SpeedButton4Click(); // 打印邮寄地址

    // The run state the dialogs drive.
    struct RunState
    {
        QString skfs = QStringLiteral("006"); // collection way stamped with water invoices
        qint64 nextWater = 0;                  // next water-fee invoice number
        qint64 nextSewage = 0;                 // next sewage-fee voucher number
        qint64 waterEnd = 0;                   // end tickets; 0: no end
        qint64 sewageEnd = 0;
        bool stop = false;                     // 暂停打印
    };
    RunState run;

    // The runs (steps 4 to 7 of the printing). The water and sewage runs start at the list's current
    // bill; the combined print treats the current bill only and answers false when the operator said No
    // to the water question or nothing could be done.
    void runWaterInvoices();
    void runSewageVouchers();
    bool printCurrentBill();
    void printMailingLabels();
    bool isRunning() const { return m_running; }

    DataSet *tmp() const { return m_tmp; }
    DataSet *Tmmk() const { return m_mmk; }
    // Reads the operator's counters again.
    void rereadCounters();
    qint64 operatorCounter(const QString &field) const;
    // The criteria as the boxes hold them.
    DebitBillCriteria criteria() const;


    QDateEdit *rq1;
    QDateEdit *rq2;
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *ytbh1;
    QLineEdit *ytbh2;
    DbLookupComboBox *cbch;
    QGroupBox *cxRadioGroup1; // 是否邮寄
    QList<QRadioButton *> mailedButtons;
    QGroupBox *zjs_lb;        // 增值税户
    QList<QRadioButton *> vatButtons;
    QGroupBox *RButton;       // 数据类别
    QList<QRadioButton *> periodButtons;
    QCheckBox *cxCheckBox1;   // 污处费不为零
    QComboBox *skyname;       // 收款人
    QPushButton *cmd_outdata;
    ImageToolButton *SpeedButton1;
    ImageToolButton *SpeedButton2;
    ImageToolButton *SpeedButton6;
    ImageToolButton *SpeedButton4;
    ImageToolButton *SpeedButton3; // 打印预览: no command
    ImageToolButton *cmd_exit;     // 返回(&H)

    static int radioIndex(const QList<QRadioButton *> &buttons);

private:
    void splitSewageFees();
    DebitBillRow currentBill() const;
    DocumentVariables billVariables(const DebitBillRow &row, const QString &serial) const;
    // Sets values of the current row in memory only.
    void setRowValues(const QVariantMap &values);
    bool printDocument(Report &report, const QString &templateName, const DocumentVariables &values);
    bool loadTemplates(const QStringList &names, QHash<QString, QPair<ReportTemplate, QString>> &loaded);
    void stampFailed(const QString &reason);
    void printFailed();

    DataSet *m_tmp;
    DataSet *m_mmk;
    DataSet *m_books;
    DataSet *m_banks;
    bool m_running = false;
};

} // namespace tapbill
