#pragma once

// 票据重打: prints the documents of the receipt of the current bill of the opening window again, with
// the numbers the receipt was stamped with. Nothing is written.

#include "charging/paid/storedreceipt.h"
#include "core/forms/baseform.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

class Report;

class Tfpzdprtfrm : public Tbaseform
{
    Q_OBJECT
public:
    explicit Tfpzdprtfrm(QWidget *parent = nullptr);
    ~Tfpzdprtfrm() override;

    void FormCreate() override;
    void cmd_saveClick(); // 打单(&P)

    // Where a printed document goes instead of the printer (tests record it); empty: the printer.
    using DocumentSink = std::function<void(Report &report, const QString &templateName)>;
    static void setDocumentSink(DocumentSink sink);

    QLineEdit *code;
    QLineEdit *hm;
    QLineEdit *sfje;
    QLineEdit *pwje;
    QLineEdit *wwf;
    QLineEdit *cnje;
    QLineEdit *zje;
    QCheckBox *CK_SF;
    QCheckBox *CK_pwd;
    QCheckBox *CK_wwfd;
    QPushButton *cmd_save;
    QPushButton *cmd_exit;

private:
    StoredReceipt m_receipt;
};

} // namespace tapbill
