#pragma once

// The searches of the bad-debt ledger, the voided-receipt register, the correction log and the
// single-customer bill query, and the one change among them: returning a bad debt to unpaid. Every
// typed value is bound; dates are whole days computed here. No widgets: the windows call it.

#include "charging/rules/late_fee.h"
#include "charging/services/unpaid_ledger_service.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tapbill {

class DataSet;
class Dialect;

// The criteria of the bad-debt ledger and of the voided-receipt register (customer numbers already
// filled; an empty `code2` takes `code1`).
struct WrittenOffSearch
{
    int year = 0;  // of the write-off (or payment) date `jkrq`
    int month = 0; // 1 to 12
    std::optional<QString> book; // ticked and chosen: reading sequences beginning with it
    QString code1, code2;
    QString zbxh1, zbxh2; // reading-sequence range, right-filled with '0' to ten characters
    QString hm, dz;       // parts of name and address, taken literally
    QString yslb;         // water-use class; empty: any
    QString sbxh;         // calibre; empty: any
};

// The search as the panel of the ledger and of the register asks for it: the month, the book look-up
// zbxh (ticked with none chosen: no condition), the number and sequence ranges, the texts hm and dz
// and the keys of the look-ups rate and sbKJ.
WrittenOffSearch writtenOffSearchOf(const SearchCriteria &criteria);

// Bills '9' whose write-off date lies in the chosen month, ordered by customer and reading date (an
// empty one first).
UnpaidStatement badDebtStatement(const WrittenOffSearch &search, const Dialect &dialect);
// Rows of the register `cbzf` whose payment date lies in the chosen month, same order.
UnpaidStatement voidedReceiptStatement(const WrittenOffSearch &search, const Dialect &dialect);

// 结转未交: the bill becomes unpaid again ('0', no payment date, no collector) with its
// "呆帐结转未交" row, only while it is still a bad debt.
LedgerOutcome returnBadDebtToUnpaid(Database &db, const ListedBill &bill, const QString &operatorCode);

// The criteria of the correction log.
struct CorrectionLogSearch
{
    QDate rq1, rq2; // both days whole
    QString code1, code2;
    QString hm; // part of the customer's name
};

// Rows of `sfgz` with the customer's name `hm` and the operator's name `xm`.
UnpaidStatement correctionLogStatement(const CorrectionLogSearch &search, const Dialect &dialect);

// The single-customer bill query.
enum class BillQueryKind { Readings, Unpaid, Paid };

struct SingleCustomerSearch
{
    BillQueryKind kind = BillQueryKind::Unpaid;
    QString code; // already filled
    QString hm;
    QString zbxh; // as typed (right-filled to ten here)
    QDate rq1, rq2;            // Readings: reading dates, both days whole
    int cyear1 = 0, cyear2 = 0; // Paid: years of the reading date
};

// "请输入用户编号或抄表序号或户名！" when number, name and reading sequence are all empty; else empty.
QString singleCustomerProblem(const SingleCustomerSearch &search);
struct SearchCriteria;
// The number, name and sequence of the query's boxes (code1, hm, zbxh1) and its reading dates; the kind
// of bills and the years are the window's own.
SingleCustomerSearch singleCustomerSearchOf(const SearchCriteria &criteria);
UnpaidStatement singleCustomerStatement(const SingleCustomerSearch &search, const Dialect &dialect);

// The estimate an unpaid bill shows in the query: LateFeePolicy::singleCustomerQuery() to `today`.
// Nothing is estimated (empty optional) for a paid bill or one whose late fee is fixed.
struct BillEstimate
{
    Money cnje;
    Money zje;
};
Checked<std::optional<BillEstimate>> singleCustomerEstimate(const LateFeeBill &bill, bool unpaid,
                                                            const LateFeeParameters &parameters,
                                                            const QDate &today, int exemptDays);

// Puts the estimate into every unpaid row without a fixed late fee of `bills` (a batch-mode copy of
// `cb` rows: nothing reaches the table), with the grid's repaint held. Unusable parameters change
// nothing and give their message; so does a failing read of the exempt days.
QString applySingleCustomerEstimates(Database &db, DataSet &bills, const std::optional<LateFeeParameters> &parameters,
                                     const QDate &today);

} // namespace tapbill
