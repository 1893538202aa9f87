#pragma once

// The run dialogs of 银行代扣发票打印: each starts one kind of printing on the open window's list with
// the collection way, the first number and the end ticket, and stops a running run with 暂停打印.

#include "core/forms/toolwindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class DbLookupComboBox;
class Tyhdkprnfrm;

// What the three dialogs share: 收款方式, 电脑流水号 (read only), 起始票号, 终止票号 and the buttons.
class TdebitRunDialog : public ToolWindow
{
    Q_OBJECT
public:
    TdebitRunDialog(Tyhdkprnfrm *window, const QString &title, const QString &endName, QWidget *parent = nullptr);

    void FormCreate() override;
    virtual void cmd_prnClick() = 0; // 打印
    void cmd_stopClick();            // 暂停打印: the running run stops before its next bill

    DbLookupComboBox *skfs; // 收款方式
    QLineEdit *lsh;         // 电脑流水号
    QLineEdit *sf_no;       // 起始票号
    QSpinBox *endTicket;    // 终止票号 (sf_end or pw_end)
    QPushButton *cmd_prn;
    QPushButton *cmd_stop;
    QPushButton *cmd_exit;

protected:
    // Shows the operator's counters; `startField` fills 起始票号.
    void showCounters(const QString &startField);
    // The typed start number and end ticket, refused with a message when they are not usable.
    std::optional<qint64> startNumber(QLineEdit *box, const QString &caption);
    bool endTicketFits(qint64 start);
    QString collectionWay() const;

    Tyhdkprnfrm *m_window;
    QWidget *m_boxes;
    DataSet *m_ways;
};

// 打印水费票据: the water-fee invoices from the current bill on.
class Tyhdprt1frm : public TdebitRunDialog
{
    Q_OBJECT
public:
    explicit Tyhdprt1frm(Tyhdkprnfrm *window, QWidget *parent = nullptr);
    void FormCreate() override;
    void cmd_prnClick() override;
};

// 打印污水处理费票据: the sewage-fee vouchers from the current bill on.
class Tyhdprt2frm : public TdebitRunDialog
{
    Q_OBJECT
public:
    explicit Tyhdprt2frm(Tyhdkprnfrm *window, QWidget *parent = nullptr);
    void FormCreate() override;
    void cmd_prnClick() override;
};

// 打印水费票据 (both documents): the current bill's invoice and voucher, then the next bill.
class Tyhdprt3frm : public TdebitRunDialog
{
    Q_OBJECT
public:
    explicit Tyhdprt3frm(Tyhdkprnfrm *window, QWidget *parent = nullptr);
    void FormCreate() override;
    void cmd_prnClick() override;

    QLineEdit *wf_no; // 污水票号
    QLineEdit *code;  // the current bill's 用户编号
    QLineEdit *hm;    // 用户名称
    QLineEdit *cbrq;  // reading date

private:
    void showBill();
};

} // namespace tapbill
