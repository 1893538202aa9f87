#pragma once

#include "reading/billing/bill_computation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tapbill {

class DataSet;
struct BillRowAdapterState;

// The meter terms of manual entry's customer: the calibre's roll-over reading (`kdjxz`) and minimum
// volume (`jbxf`, 0 when none), and whether that minimum applies in basic-consumption mode (`jtdtbj`).
struct MeterTerms
{
    Money kdjxz;
    Money minimumVolume;
    bool jtdtbj = false;
};

// What a window supplies besides the bill row itself, from its own lists. A look-up left empty finds
// nothing.
struct BillRowContext
{
    // The bills' rounding pair of the login.
    RoundingPair rounding;
    // The tier scheme and steps of a scheme code (usually TierCatalog::lookup); asked for tiered
    // bills only.
    std::function<TierLookup(QStringView jtbh)> tiers;
    // The reading-days row of a reading month (`cbts`); asked only by the rules that scale by it.
    std::function<std::optional<ReadingMonthDays>(int year, int month)> monthDays;
    // The share of the billed volume that bears the sewage fee (`pwlb.a5`) of a sewage class.
    std::function<std::optional<Money>(QStringView pwlb)> sewageRatio;
    // Manual entry: the terms of the customer being entered. Other windows know no roll-over.
    std::function<MeterTerms()> meter;
    // The reading date of the period; empty: the row's `cbrq`. Manual entry takes its date box.
    std::function<QDateTime()> readingDate;
    // The prices of a water-use class (`rate.price`), a sewage class (`pwlb.a3`) and a sanitation
    // class (`wwflb.dj`), for the rules that take them when the class changes.
    std::function<std::optional<Money>(QStringView yslb)> waterPrice;
    std::function<std::optional<Money>(QStringView pwlb)> sewagePrice;
    std::function<std::optional<Money>(QStringView wwflb)> sanitationPrice;
    // Told what went wrong in a reaction that a field change started (the window shows
    // billIssueText() and, for a tier fault in manual entry, moves the focus).
    std::function<void(BillIssues)> report;
};

// Runs the bill computation on the current record of a data set of bill rows (`cb` columns), as the
// field-change reactions of the window that holds them would: it reads the inputs and the computed
// columns from the record, runs the step of the rules for the field that changed, and assigns the
// columns that step reaches in the order the reactions assign them (volumes; tier multipliers and
// volumes level by level; `bs` when it was 0 or less; `sfje`; `wwf`; `pwje`; `zje` once a fee was
// assigned). A column the step does not reach is not assigned at all; one it reaches is assigned even
// when its value stays. Values go in at their
// column's scale, and each later step reads them as stored, as it would read them back from the row.
//
// Every assignment of a reacting field runs its reaction, also when the value does not change. The
// adapter's own assignments start no reaction of the adapter (it has already run the chain), but they
// do fire any other handler on those fields.
//
// The data set must be editing; the rows of a window's list, of manual entry's batch copy and of a
// procedure's result all serve. An editor meant only for reading makes its box read-only, not the
// field: the adapter writes computed columns through the fields.
//
// Field changes that react, by preset (every preset: `syxzds`, `byxzds`, `sysl`, `sfje`, `pwje`, `wwf`):
//   manualEntry()       + `ysds`, `jbxf`, `jmsy`, `price`, `rs`, `qt1`
//   readingGrid()       + `price`, `pwdj`, `cnje`, `wzhk`
//   unpaidLedger()      + `ysds`, `jbxf`, `jmsy`, `price`, `rs`, `wwfdj`, `pwdj`, `yslb`, `pwlb`, `wwflb`,
//                         `qt1`, `cnje`, `wzhk`
//   paidLedger()        + `pwdj`, `cnje`, `wzhk`
//   continuousLedger()  + `pwdj`, `cnje`, `wzhk`
class BillRowAdapter
{
public:
    BillRowAdapter(DataSet &dataSet, const BillRules &rules, BillRowContext context);
    ~BillRowAdapter();
    BillRowAdapter(const BillRowAdapter &) = delete;
    BillRowAdapter &operator=(const BillRowAdapter &) = delete;

    const BillRules &rules() const;

    // The fields whose change recomputes the row under these rules (lower case).
    static QStringList reactingFields(const BillRules &rules);
    QStringList reactingFields() const;

    // Sets a field-change handler on each reacting field of the data set (replacing what was there),
    // which runs react(). The handlers keep what they need alive, so they may outlive the adapter. A
    // window that needs more on such a field sets its own handler instead and calls react() from it.
    void install();
    // Removes the handlers of the reacting fields.
    void uninstall();

    // The reaction to an assignment of `field` on the current record; nothing for a field that does
    // not react under these rules. Each reaction answers what went wrong in the computation and also
    // hands it to the context's report; the row's values are then as the library leaves them.
    BillIssues react(const QString &field);
    // Tier split and fees, then the total when a fee was reached: the ledgers' "阶梯重算" and manual
    // entry's recomputation after its tier steps were read again.
    BillIssues recomputeWaterFee();
    // The sewage fee, then the total.
    BillIssues recomputeSewageFee();

    // Why the last reaction could not assign a column (the data set not editing, a column missing);
    // empty when it could.
    QString lastError() const;

private:
    std::shared_ptr<BillRowAdapterState> m_state;
    DataSet *m_dataSet; // outlives the adapter
};

} // namespace tapbill
