#pragma once

#include "core/rules/checked.h"

#include <QString>

#include <optional>

// The operator's receipt counters in `mmk`: `lsh` the next receipt serial, `sf_no` the next water-fee
// invoice number, `wf_no` the next sewage-fee voucher number. Everything that numbers a document takes
// its numbers here: the counter's receipts, payment without receipt, the void's reversal invoice, the
// debit-bill and continuous printing runs.
//
// A serial is never read and written back: takeReceiptSerial() advances it with one
// UPDATE ... RETURNING inside the caller's transaction, so two workstations working as the same operator
// never get the same serial (the second waits for the first's transaction). Invoice and voucher numbers
// are typed on the paper's behalf: the caller stamps the number the operator saw (or changed) and the
// counter is set to the one after it, in the same statement.

namespace tapbill {

class Database;

// The operator's row as the windows show it (the counter's `Tmmk`).
struct OperatorCounters
{
    QString dm;
    QString xm;
    qint64 lsh = 0;
    qint64 sf_no = 0;
    qint64 wf_no = 0;
};

// Reads the operator's counters; a failure when the operator has no row or the read fails.
Checked<OperatorCounters> readOperatorCounters(Database &db, const QString &operatorCode);

// The invoice and voucher numbers a document used, as the operator saw them; a number left empty was
// not used and its counter stays.
struct UsedDocumentNumbers
{
    std::optional<qint64> waterInvoice;   // sf_no: the counter becomes this + 1
    std::optional<qint64> sewageVoucher;  // wf_no: the counter becomes this + 1
};

// Takes the operator's next serial and sets the used numbers' counters, in one statement. Run it inside
// the transaction that stamps the documents: the operator's row stays locked until it ends. Answers the
// serial taken (the stored value before the advance).
Checked<qint64> takeReceiptSerial(Database &db, const QString &operatorCode, const UsedDocumentNumbers &used = {});

// Sets the used numbers' counters without taking a serial (a reversal invoice keeps its receipt's
// serial). Inside the caller's transaction.
Checked<bool> setDocumentNumbers(Database &db, const QString &operatorCode, const UsedDocumentNumbers &used);

// A serial or invoice number as documents and bills carry it: eight digits with leading zeros.
QString documentNumberText(qint64 number);
// What a bill or register row carries for a number its document did not use: empty text, never NULL
// (the offices' lists and exports read the column as text).
QString unusedDocumentNumber();

// A number typed in an invoice box: digits only (blanks around them allowed), at most eight of them.
std::optional<qint64> parseDocumentNumber(const QString &typed);

} // namespace tapbill
