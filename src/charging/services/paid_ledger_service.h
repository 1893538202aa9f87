#pragma once

// The paid-bill ledger's search and its changes to a listed bill: deleting it and saving a corrected
// one. Each change runs in one transaction with its log row and applies only while the bill is still
// paid on the receipt the list showed; a bill voided or carried back at another workstation meanwhile
// is left alone and the caller is told so. No widgets: the ledger windows call it.

#include "charging/services/unpaid_ledger_service.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tapbill {

class DataSet;
class Dialect;

// The criteria of the paid ledger, as the operator left them (customer numbers already filled).
struct PaidSearch
{
    int year = 0;  // the calendar month of payment
    int month = 0;
    // The reading book chosen in the tree (抄表册号查询 ticked); an area's code selects nothing.
    std::optional<QString> book;
    QString code1, code2; // customer range; an empty upper bound takes the lower one, as does "到" alone
    QString jffs;         // payment method; empty: any
    QString zbxh1, zbxh2; // reading-sequence range, each right-filled with '0' to ten characters
    QString hm, dz;       // parts of the name and the address, taken literally
    QString yslb;         // water-use class; empty: any
    QString sbxh;         // calibre; empty: any
};

// The search as the ledger's criteria ask for it: the month of payment, the number and sequence ranges,
// the texts hm and dz and the keys of the look-ups rate, sbKJ and jffs. The book chosen in the tree the
// window adds.
PaidSearch paidSearchOf(const SearchCriteria &criteria);

// The statement over `cb` for the bills paid in the month that the criteria ask for: the payment date
// from the month's first day up to the next month's, every typed value bound, by customer and reading
// date (an empty one first).
UnpaidStatement paidSearchStatement(const PaidSearch &search, const Dialect &dialect);

// A bill as the paid list showed it: its row, its receipt serial and the values its log row carries.
struct ListedPaidBill
{
    qint64 id = 0;
    QString lsh;
    LoggedBill logged;

    static ListedPaidBill fromRow(const DataSet &bills);
};

// 删除: the "删除已交资料" row is logged and the bill deleted, while it is still paid on its receipt.
LedgerOutcome deletePaidBill(Database &db, const ListedPaidBill &bill, const QString &operatorCode);

// Saves the edited current row of a paid bill list: only the columns the edit changed, only while the
// bill is still paid on the receipt it was listed with, and with its 'E' '1' correction row when the
// readings, volume or amounts differ from `stored`. A refused save leaves the row editing and logs
// nothing.
LedgerOutcome savePaidCorrection(Database &db, DataSet &bills, const LoggedBill &stored, const QString &operatorCode);

} // namespace tapbill
