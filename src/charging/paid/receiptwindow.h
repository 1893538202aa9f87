#pragma once

// The one window behind reprinting and undoing a receipt of the current bill of the opening window:
// the receipt's customer and amounts shown read-only at the top, what the window does below them, its
// commands at the foot, and the documents it prints going one way.

#include "core/forms/toolwindow.h"
#include "platform/data/money.h"

class QLineEdit;

namespace tapbill {

class Report;

class ReceiptWindow : public ToolWindow
{
    Q_OBJECT
public:
    // The amounts stand `columns` caption/box pairs to a row, the customer's number and name first on
    // a row of their own.
    ReceiptWindow(const QString &title, int columns, QWidget *parent = nullptr);

    QLineEdit *code;
    QLineEdit *hm;
    QLineEdit *sfje;
    QLineEdit *pwje;
    QLineEdit *wwf;
    QLineEdit *cnje;
    QLineEdit *zje;

protected:
    void showReceipt(const QString &number, const QString &name, Money water, Money sewage, Money sanitation,
                     Money lateFee, Money total);
    // Prints one document of the receipt straight to the printer. Without a printer the engine says so;
    // what was done stays done.
    void printDocument(Report &report, const QString &templateName);
};

} // namespace tapbill
