#pragma once

// The invoice-data file for the tax office's invoicing program: GBK text, lines ended by CR LF,
// fields separated by one TAB. First line: the number of invoices, an empty field, the sum of their
// amounts; then one line per invoice: the workstation's invoice code, the invoice number, the amount
// and the payment date (yyyy-MM-dd). Amounts in their shortest decimal form (12.5, 12). Voided
// invoices are written like the others.

#include "platform/data/money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace tapbill {

struct InvoiceLine
{
    QString number; // sf_no
    Money amount;   // sfje
    QDate paid;     // jkrq
};

QByteArray invoiceExportText(const QString &invoiceCode, const QList<InvoiceLine> &lines);

// The file of a chosen folder and name: the name with ".txt", joined with the platform's separator.
QString invoiceExportPath(const QString &folder, const QString &name);

// Writes the file whole or not at all (an earlier file of the name is replaced only by a complete
// one). False with `error` set when the file cannot be written.
bool writeInvoiceExportFile(const QString &path, const QString &invoiceCode, const QList<InvoiceLine> &lines,
                            QString *error);

} // namespace tapbill
