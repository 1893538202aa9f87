#pragma once

// 票据作废和结转未交处理: undoes the receipt of the current bill of the opening window. 打票作废 voids it
// with a reversal invoice, 结转未交 only returns its bills to unpaid.

#include "charging/paid/receiptwindow.h"
#include "charging/paid/storedreceipt.h"
#include "charging/services/operator_counters.h"
#include "charging/services/receipt_void_service.h"

class QDateEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class BillLedger;

class Tyjfpzf1frm : public ReceiptWindow
{
    Q_OBJECT
public:
    explicit Tyjfpzf1frm(QWidget *parent = nullptr);
    ~Tyjfpzf1frm() override;

    void FormCreate() override;
    void cmd_saveClick(); // 打票作废
    void BitBtn1Click();  // 结转未交

    QSpinBox *cpno;      // 冲票号码
    QDateEdit *zfrq;     // 作废日期
    QPushButton *cmd_save;
    QPushButton *BitBtn1;
    QPushButton *cmd_exit;

private:
    bool refuseEmpty();
    void finish();

    BillLedger *m_ledger = nullptr;
    ReceiptUndo m_undo;
    StoredReceipt m_receipt; // the receipt as read at opening, for the reversal invoice
    DataSet *m_bills;
};

} // namespace tapbill
