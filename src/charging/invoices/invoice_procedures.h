#pragma once

// The invoice list `fazl`: the water-fee invoices issued with receipts in a range of days, for the
// invoice-data export. Read only.

#include <QString>
#include <QStringList>

namespace tapbill {

// The columns of its rows, in order.
QStringList invoiceListColumns();

// A typed invoice-number bound as it is compared: made of digits, left-filled with '0' to eight
// characters ("1000" → "00001000"); anything else as typed, trimmed.
QString invoiceNumberBound(const QString &typed);

void registerInvoiceProcedures();

} // namespace tapbill
