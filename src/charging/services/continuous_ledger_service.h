#pragma once

// The continuous-bill ledger: the bills stamped by continuous printing (`skbj` 'C') found by the day
// they were printed for, and the moves it makes on them. A bulk move changes each listed bill with one
// guarded statement of its own, so a bill collected at the counter meanwhile is skipped and a failure
// keeps the bills moved before it; returning one bill to unpaid runs in one transaction with its log
// and register rows. No widgets: the ledger window calls it.

#include "charging/services/unpaid_ledger_service.h"
#include "core/rules/search_criteria.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tapbill {

class Database;
class DataSet;

// The criteria of the continuous ledger, customer numbers already filled.
struct ContinuousLedgerSearch
{
    QDate rq1, rq2;         // 开票日期: whole days
    QString code1, code2;   // an empty upper bound takes the lower one
    // 册号: a start book alone lists that book; an end book alone every book up to it.
    std::optional<QString> book1, book2;
    bool collected = false; // 已打票已收款数据 ('1'), else 已打票未收款数据 ('0')
};

// The bills of the search, every value bound, by customer and reading date (an empty one first).
UnpaidStatement continuousLedgerStatement(const ContinuousLedgerSearch &search, const Dialect &dialect);

// The search as the ledger's criteria ask for it: the 开票日期 range, the customer-number range and the
// books of the look-ups cbch1 (起) and cbch2 (止), no book chosen standing for none; `collected` picks
// the kind of bills listed.
ContinuousLedgerSearch continuousLedgerSearchOf(const SearchCriteria &criteria, bool collected);

// A listed bill as a bulk move needs it.
struct ListedContinuousBill
{
    qint64 id = 0;
    QString code;
    QString lsh; // the serial it was listed with

    static ListedContinuousBill fromRow(const DataSet &bills);
};

struct BulkMoveOutcome
{
    QList<qint64> moved;   // the bills changed, in order
    QList<qint64> skipped; // the bills no longer in the listed state
    QString error;         // the failing statement's text; the loop ended there
    bool failed() const { return !error.isEmpty(); }
};

// 全部结转已收款 ('0' → '1') or 全部结转未收款 ('1' → '0', clearing the payment date, collector, serial,
// invoice numbers and printed flags, keeping `skbj`). Each bill by itself; nothing is logged.
BulkMoveOutcome moveContinuousBills(Database &db, const QList<ListedContinuousBill> &bills, bool toCollected);

// 结转未交(): the bill returns to unpaid (payment columns and printed flags cleared; a computed late
// fee, `cnj` 0, leaves the total) with its "结转未交" row and its register row from the listed values,
// in one transaction, while it is still as listed (state and serial).
LedgerOutcome returnContinuousBill(Database &db, const QVariantMap &listed, const QString &operatorCode);

// The listed values of the current row, by lower-case column name.
QVariantMap listedRow(const DataSet &bills);

// 删除: the bill leaves the list only; its 'D' row is written.
LedgerOutcome logContinuousDrop(Database &db, const LoggedBill &bill, const QString &operatorCode);

} // namespace tapbill
