#pragma once

#include "charging/rules/receipt_documents.h"
#include "charging/rules/receipt_group.h"
#include "charging/services/receipt_posting_service.h"
#include "core/forms/toolwindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tapbill {

class Tqtsffrm;

// 收款开票: turns the counter's periods into receipts, one at a time from the head of the counter's
// period list. For each receipt: the '009' question, the templates loaded, the receipt posted in one
// transaction (bills paid only while unpaid, the operator's serial taken, the invoice numbers stamped as
// shown), then the documents printed with the numbers the receipt took. 手工开票 posts without any
// document. Closing hands the counter back its lists (payment leaves the paid periods out).
class Tqtsfprtfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tqtsfprtfrm(Tqtsffrm *counter, QWidget *parent = nullptr);
    ~Tqtsfprtfrm() override;

    QLabel *Label1;
    QLineEdit *code, *hm, *zje, *sfje, *pwje, *wwf, *cnje, *cxDBTextEdit1; // the current receipt (read only)
    QLineEdit *lsh;   // 流水号: the operator's next serial (read only)
    QLineEdit *sf_no; // 水费票号
    QLineEdit *wf_no; // 污处费票号
    QComboBox *skyname;     // 收款人
    QPushButton *cxButton1; // >>: keeps the 收款人 for this workstation
    QPushButton *cmd_save;  // 收款打单(&P)
    QPushButton *cmd_hand;  // 手工开票
    QPushButton *cmd_exit;  // 返回(&X)

    // The receipt the dialog stands on.
    const ReceiptGroup &group() const { return m_group; }
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void cmd_saveClick();
    void cmd_handClick();
    void cxButton1Click();

private:
    enum class Issued {
        Posted,
        Abandoned, // No to the question, a missing template, bad numbers, a database failure
        Dropped,   // settled elsewhere: the customer left the counter
    };
    Issued issueReceipt(bool print);
    void buildGroup();
    void showGroup();
    void printPlan(const ReceiptDocumentPlan &plan, const DocumentVariables &variables,
                   const QHash<QString, QPair<ReportTemplate, QString>> &templates);
    // After a receipt left the list: the next one, or the dialog closes when none is left.
    bool moveOn();

    Tqtsffrm *m_counter;
    ReceiptGroup m_group;
    bool m_closed = false;
};

} // namespace tapbill
