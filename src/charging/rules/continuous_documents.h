#pragma once

// The water-fee invoice of continuous bill printing: the receipt documents' variables for one bill,
// under the names continuous printing uses, with its own values where they differ from a counter
// receipt (the bill's own multiplier, the period volumes as numbers, no earlier arrears, the
// sanitation fee, the bill's remark, one period).

#include "charging/rules/bill_period.h"
#include "charging/rules/receipt_documents.h"

#include <QDate>
#include <QString>

namespace tapbill {

struct ContinuousInvoice
{
    // The bill with its sewage split and the late-fee days, fee and total the list shows.
    BillPeriod bill;
    Money bs;              // the bill's own multiplier
    QString remark;        // the bill's `bj`
    QString address;       // 用户地址
    QDate paymentDate;     // 收款日期
    QString collectionWay; // the shown text of 收款方式
    QString operatorName;  // 收费员
    bool monthWithWords = false; // `syscs1` '012' not 0
};

// Every variable of receiptVariables(ContinuousBill), in order.
DocumentVariables continuousInvoiceVariables(const ContinuousInvoice &invoice);

} // namespace tapbill
