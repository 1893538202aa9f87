#pragma once

// The recomputation a bill ledger runs while one of its rows is edited: the ledger's rules (which
// field changes react and how), the ledger's own copies of the tier schemes and steps, the reading
// days of the bill's month, and the class prices. Each ledger window holds one and attaches it to its
// bill list; the editors recompute through it.

#include "reading/billing/bill_row_adapter.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tapbill {

class Database;
class DataSet;

enum class LedgerKind {
    Unpaid,     // the whole chain, with the sanitation fee
    Paid,       // the reduced rules, no sanitation fee
    Invoice,    // as the paid ledger
    Continuous, // the month-scaled tiers, a total without the fixed sanitation amount
    ReadingGrid, // the reading-data list: as the continuous ledger, the tiered fee to one decimal
};

BillRules ledgerRules(LedgerKind kind);

// The class lists whose prices a class change takes (`rate`: lb → price; `pwlb`: a1 → a3 and the
// ratio a5; `wwflb`: bh → dj). A list left out finds nothing.
struct LedgerClassLists
{
    DataSet *rate = nullptr;
    DataSet *pwlb = nullptr;
    DataSet *wwflb = nullptr;
};

class LedgerRecalc
{
public:
    // `db` null: the current database at the time of reading.
    LedgerRecalc(LedgerKind kind, LedgerClassLists lists, Database *db = nullptr);
    ~LedgerRecalc();
    LedgerRecalc(const LedgerRecalc &) = delete;
    LedgerRecalc &operator=(const LedgerRecalc &) = delete;

    LedgerKind kind() const { return m_kind; }
    const BillRules &rules() const { return m_rules; }
    // The bills' rounding pair (the login's FeeRounding, which the window hands in).
    void setRounding(const RoundingPair &rounding);
    // Told what went wrong in a recomputation (the window shows billIssueText()).
    void setReport(std::function<void(BillIssues)> report) { m_report = std::move(report); }

    // Installs the field-change rules on a bill list (rows of `cb`); one list at a time.
    void attach(DataSet &bills);
    void detach();
    DataSet *bills() const { return m_bills; }

    // Reads the tier schemes and steps again (the steps are scaled by the reading month in memory by
    // the rules, never written back) and forgets the month's reading days. False with lastError().
    bool reloadTiers();
    // The reading days of a month; a row whose `yts` is 0 counts as none.
    std::optional<ReadingMonthDays> monthDays(int year, int month);

    // The ledgers' two operations on the current row of the attached list, which must be editing.
    BillIssues RecalcWaterFee();
    BillIssues RecalcSewageFee();

    QString lastError() const { return m_error; }

private:
    BillRowContext context();
    TierLookup tiersFor(QStringView jtbh);
    Database *database() const;

    LedgerKind m_kind;
    BillRules m_rules;
    LedgerClassLists m_lists;
    Database *m_db;
    RoundingPair m_rounding;
    std::function<void(BillIssues)> m_report;
    DataSet *m_bills = nullptr;
    std::unique_ptr<BillRowAdapter> m_adapter;
    TierCatalog m_tiers;
    bool m_tiersLoaded = false;
    int m_tiersYear = 0; // the month the steps were read for
    int m_tiersMonth = 0;
    int m_daysYear = 0;
    int m_daysMonth = 0;
    std::optional<ReadingMonthDays> m_days;
    QString m_error;
};

} // namespace tapbill
