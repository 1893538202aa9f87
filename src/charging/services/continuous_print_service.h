#pragma once

// Continuous bill printing: which unpaid bills a run prints, the late fee they show, and the stamp each
// printed bill gets. A bill is stamped in one transaction that takes the shared continuous serial
// (`yhlsh`), marks the bill and advances the operator's counters, and only while the bill is still
// unpaid; the invoice prints after the commit. No widgets: the printing window calls it.

#include "charging/rules/late_fee.h"
#include "charging/services/unpaid_ledger_service.h"
#include "core/rules/search_criteria.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tapbill {

class Database;
class Dialect;

// The criteria of 检索数据, customer numbers already filled.
struct ContinuousPrintSearch
{
    std::optional<int> year;  // 所属月份 ticked: the billing month
    std::optional<int> month;
    QString code1, code2;     // an empty upper bound takes the lower one
    QString book1, book2;     // 册号 起 / 止: an empty 止 takes 起; both empty: any book
};

// Every unpaid bill of the criteria whatever its payment method, by customer, month and reading date
// (an empty one before the others), with the columns the invoice reads under their own names; every value
// bound.
UnpaidStatement continuousPrintStatement(const ContinuousPrintSearch &search, const Dialect &dialect);

// The search as the window's criteria ask for it: the customer-number range, the books of the look-ups
// cbch1 (起) and cbch2 (止), and the billing period only while `byMonth` (所属月份 ticked).
ContinuousPrintSearch continuousPrintSearchOf(const SearchCriteria &criteria, bool byMonth);

// 罚迟纳金: the late fee a bill shows and prints, computed to `today` with LateFeePolicy::continuousPrinting()
// (no exempt days, no minimum). A bill whose fee is fixed keeps its stored days, fee and total.
Checked<LateFeeResult> continuousLateFee(const LateFeeBill &bill, const LateFeeParameters &parameters,
                                         const RoundingPair &pair, const QDate &today);

// The late-fee parameter row `cnjrq`; empty when there is none. False with db.error() on failure.
bool readLateFeeParameterRow(Database &db, std::optional<LateFeeParameters> *parameters);

// One bill to stamp as printed.
struct ContinuousStamp
{
    qint64 id = 0;
    QString operatorCode;
    qint64 invoiceNumber = 0; // the water-fee invoice it prints on; the operator's sf_no becomes this + 1
    QDate paymentDate;        // 收款日期
    bool collected = false;   // 打印后结转已收款: yjbz '1', else '0'
    QString collectionWay;    // the key of 收款方式
};

struct StampOutcome
{
    enum class Kind {
        Done,
        MovedElsewhere, // the bill is no longer unpaid: nothing written, nothing to print
        Failed,         // nothing written; `error` holds the database's text
    };
    Kind kind = Kind::Failed;
    QString error;
    qint64 serial = 0; // the continuous serial the bill took

    bool done() const { return kind == Kind::Done; }
};

// Stamps one bill: its serial from `yhlsh` (advanced in the database), pr_sf 1, lsh and sf_no as eight
// digits, sky, jkrq, yjbz, skbj 'C', skfsbh; the operator's lsh + 1 and sf_no the invoice + 1. All in
// one transaction, so a serial is never handed out twice and a failure leaves nothing half done.
StampOutcome stampContinuousBill(Database &db, const ContinuousStamp &stamp);

} // namespace tapbill
