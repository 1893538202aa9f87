#pragma once

// 票据重打: prints the documents of the receipt of the current bill of the opening window again, with
// the numbers the receipt was stamped with. Nothing is written.

#include "charging/paid/receiptwindow.h"
#include "charging/paid/storedreceipt.h"

class QCheckBox;
class QPushButton;

namespace tapbill {

class Tfpzdprtfrm : public ReceiptWindow
{
    Q_OBJECT
public:
    explicit Tfpzdprtfrm(QWidget *parent = nullptr);
    ~Tfpzdprtfrm() override;

    void FormCreate() override;
    void cmd_saveClick(); // 打单(&P)

    QCheckBox *CK_SF;
    QCheckBox *CK_pwd;
    QCheckBox *CK_wwfd;
    QPushButton *cmd_save;
    QPushButton *cmd_exit;

private:
    StoredReceipt m_receipt;
};

} // namespace tapbill
