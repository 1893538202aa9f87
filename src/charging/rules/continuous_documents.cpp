/*
 * Produces the variables of a continuous-printing invoice from a single bill. It first computes a
 * full set of counter-receipt variables for a group holding just that bill, then walks the
 * variables of the continuous document, takes each counter value over under its new name and
 * replaces those that must differ. Layout rules such as month labels thus stay shared with the
 * counter.
 */
#include "charging/rules/continuous_documents.h"

#include "charging/rules/receipt_group.h"

using namespace Qt::StringLiterals;

namespace tapbill {

DocumentVariables continuousInvoiceVariables(const ContinuousInvoice &invoice)
{
    using V = ReceiptVariable;
    // The month label by '012' alone: continuous printing knows no reading-date labels.
    MonthLabelStyle style;
    style.withWords = invoice.monthWithWords;
    ReceiptGroup group(invoice.bill, invoice.bs, style);
    group.dz = invoice.address;
    ReceiptContext context;
    context.paymentDate = invoice.paymentDate;
    context.collectionWay = invoice.collectionWay;
    context.operatorName = invoice.operatorName;
    const DocumentVariables counter = counterReceiptVariables(group, context);

    const BillPeriod &b = invoice.bill;
    const auto number = [](Money m) { return QVariant::fromValue(m); };
    DocumentVariables v;
    for (const ReceiptVariable variable : receiptVariables(ReceiptDocumentKind::ContinuousBill)) {
        // The same variable can have a different name in each document kind, so it is read under
        // the counter's name and stored below under the continuous one.
        QVariant value = counter.value(receiptVariableName(variable, ReceiptDocumentKind::Counter));
        switch (variable) {
        case V::Multiplier: value = number(invoice.bs); break;
        case V::WaterFee: value = number(b.sfje); break;
        // Volumes travel as Money to be printed as numbers: a metered volume of 12 becomes the
        // amount 12.
        case V::PeriodReading: value = number(Money::fromYuan(b.ysds)); break;
        case V::PeriodDeducted: value = number(Money::fromYuan(b.jmsy)); break;
        case V::PeriodBilled: value = number(Money::fromYuan(b.sysl)); break;
        case V::EarlierWaterFee: value = number(Money()); break;
        case V::Sanitation: value = number(b.wwf); break;
        case V::LateFee: value = number(b.cnje); break;
        case V::LateFeeDays: value = number(Money::fromYuan(b.cnjts)); break;
        case V::Remark: value = QVariant(invoice.remark.trimmed()); break;
        case V::Periods: value = QVariant::fromValue<qlonglong>(1); break;
        // Variables without a case keep the counter's value.
        default: break;
        }
        v.set(variable, ReceiptDocumentKind::ContinuousBill, value);
    }
    return v;
}

} // namespace tapbill
