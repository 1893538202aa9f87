#pragma once

// The unpaid-bill ledger's search and the changes it makes to a listed bill: writing it off, deleting
// it, marking it paid without a receipt, and switching the customer's automatic late fee on or off.
// Each change runs in one transaction with its log row and applies only while the bill is still
// unpaid; a bill settled or moved at another workstation meanwhile is left alone and the caller is
// told so. No widgets: the ledger windows call it.

#include "charging/services/bill_change_log.h"
#include "core/rules/search_criteria.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tapbill {

class Database;
class DataSet;
class Dialect;

// The criteria of the unpaid ledger, as the operator left them (customer numbers already filled).
struct UnpaidSearch
{
    // The reading book chosen in the tree; an area's code selects nothing, bills carry books.
    std::optional<QString> book;
    QString jffs;         // payment method; empty: any
    QString code1, code2; // customer range; an empty upper bound takes the lower one
    QString zbxh1, zbxh2; // reading-sequence range, each right-filled with '0' to ten characters; as above
    QString hm, dz;       // parts of the name and the address, taken literally
    std::optional<QDate> rq1, rq2; // reading dates, both days whole
    QString yslb;         // water-use class; empty: any
    QString sbxh;         // calibre; empty: any
    bool overFirstTier = false; // tiered bills with volume in tier 2 or above
};

struct UnpaidStatement
{
    QString sql;
    QVariantMap params;
};

// The search as the ledger's criteria ask for it: the number and sequence ranges, the texts hm and dz,
// the reading dates while ticked and the keys of the look-ups rate, sbKJ and jffs. The book chosen in
// the tree and the tier tick the window adds.
UnpaidSearch unpaidSearchOf(const SearchCriteria &criteria);

// The statement over `cb` for the unpaid bills the criteria ask for, every typed value bound, ordered
// by customer and reading date (an empty one first).
UnpaidStatement unpaidSearchStatement(const UnpaidSearch &search, const Dialect &dialect);

// A listed bill: its row and the values its log row carries.
struct ListedBill
{
    qint64 id = 0;
    LoggedBill logged;

    static ListedBill fromRow(const DataSet &bills);
};

struct LedgerOutcome
{
    enum class Kind {
        Done,
        MovedElsewhere, // the bill was no longer unpaid: nothing written
        Failed,         // the database refused: nothing written; `error` holds its text
    };
    Kind kind = Kind::Failed;
    QString error;
    QString lsh; // payment without receipt: the serial stamped on the bill

    bool done() const { return kind == Kind::Done; }

    static LedgerOutcome of(Kind kind, QString error = {});
    // Failed, with the database's text (or a general one when it gave none).
    static LedgerOutcome failed(Database &db);
};

// "此资料已被其他用户处理，请重新查找！"
QString movedElsewhereText();

// 呆帐处理: the bill becomes '9' with `jkrq` the given day and `sky` the operator, and its
// "未交结转呆帐" row is logged.
LedgerOutcome writeOffUnpaidBill(Database &db, const ListedBill &bill, const QString &operatorCode, const QDate &day);

// 删除: the "删除未交资料" row is logged and the bill deleted.
LedgerOutcome deleteUnpaidBill(Database &db, const ListedBill &bill, const QString &operatorCode);

// 结转已交款: the operator's next serial is taken, the bill becomes '1' with that serial (eight digits),
// `jkrq` the payment date, `sky` the operator and `skfsbh` the collection method, and its "结转已交"
// row is logged. Late fee and total stay; no invoice number is used.
LedgerOutcome payUnpaidWithoutReceipt(Database &db, const ListedBill &bill, const QString &operatorCode,
                                      const QDate &paymentDate, const QString &collectionWay);

// 收违约金 (`waive` false): every unpaid bill of the customer gets `cnj` 0, so its late fee is
// computed again. 不收违约金 (`waive` true): every unpaid bill gets `cnj` 1, `cnje` 0 and the total
// without a late fee (`sfje` + `pwje` + `wwf` + `qt1` + `wzhk`). Answers false with db.error() set.
bool setLateFeeWaived(Database &db, const QString &customerCode, bool waive);

// Saves the edited current row of an unpaid bill list: only the columns the edit changed, only while
// the bill is still unpaid, and with its 'E' correction row when the readings, volume or amounts
// differ from `stored` (the bill as read when the edit began). A refused save leaves the row editing
// and logs nothing.
LedgerOutcome saveUnpaidCorrection(Database &db, DataSet &bills, const LoggedBill &stored,
                                   const QString &operatorCode);

} // namespace tapbill
