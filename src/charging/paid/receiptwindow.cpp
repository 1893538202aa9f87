/*
 * Builds the upper part of a receipt window, a read-only form for the customer and the amounts,
 * and passes its print jobs on. The boxes are made once in the constructor and later only their
 * text changes, so a derived window can call showReceipt again to replace what is shown.
 */
#include "charging/paid/receiptwindow.h"

#include "platform/report/printhook.h"
#include "platform/report/report.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

ReceiptWindow::ReceiptWindow(const QString &title, int columns, QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(title);
    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(9, 9, 9, 9);
    root->setSpacing(6);
    auto *area = new QWidget(this);
    root->addWidget(area);
    FormBuilder b(area, nullptr, columns);
    b.layout()->setContentsMargins(0, 0, 0, 0);
    const auto shown = [&b](const QString &name, const QString &caption) {
        auto *e = b.add<QLineEdit>(name, caption);
        e->setReadOnly(true);
        return e;
    };
    code = shown(u"code"_s, u"用户编号"_s);
    hm = shown(u"hm"_s, u"用户名称"_s);
    // Ends the customer's row, so that the five amounts wrap on their own: with `columns` at 3
    // they stand as three and two.
    b.nextRow();
    sfje = shown(u"sfje"_s, u"水费金额"_s);
    pwje = shown(u"pwje"_s, u"污处费"_s);
    wwf = shown(u"wwf"_s, u"卫生费"_s);
    cnje = shown(u"cnje"_s, u"滞纳金"_s);
    zje = shown(u"zje"_s, u"总金额"_s);
}

void ReceiptWindow::showReceipt(const QString &number, const QString &name, Money water, Money sewage,
                                Money sanitation, Money lateFee, Money total)
{
    code->setText(number);
    hm->setText(name);
    sfje->setText(water.toString());
    pwje->setText(sewage.toString());
    wwf->setText(sanitation.toString());
    cnje->setText(lateFee.toString());
    zje->setText(total.toString());
}

void ReceiptWindow::printDocument(Report &report, const QString &templateName)
{
    // The qualified name reaches the free function; unqualified, this member would hide it and the
    // call would not compile.
    tapbill::printDocument({report, templateName}, this);
}

} // namespace tapbill
