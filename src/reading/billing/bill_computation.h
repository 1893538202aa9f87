#pragma once

#include "core/rules/rounding_pair.h"
#include "reading/billing/tier_catalog.h"

#include <QDateTime>
#include <QFlags>
#include <QString>

#include <optional>

// The bill of one customer for one reading period: metered volume with meter roll-over, minimum
// consumption, billed volume, the three price tiers prorated by the days of the period and the
// household's persons, the water, sanitation and sewage fees, and the total.
//
// One set of functions serves every window that computes or recomputes a bill; what differs between
// them is a BillRules value (see its presets). Each field change runs (BillRowAdapter does this on the
// current record of a data set of bill rows):
//
//   a reading changed                    computeBill()          (the whole chain)
//   the billed volume changed            CalcTiersAndFees() + computeSewageFee() + computeTotal()
//   price, persons or sanitation price   CalcTiersAndFees() + computeTotal()
//   sewage price                         computeSewageFee() + computeTotal()
//   a fee, the late fee or the fine      computeTotal()
//   metered volume, minimum, adjustment  entryBilledVolume() / ledgerBilledVolume() /
//                                        ledgerMinimumVolume(), then as sysl
//
// Which of these changes a window reacts to is part of its rules (BillRules::reactions).
//
// Each function reads BillInputs, updates the computed columns in a BillRow (which holds the row's
// present values, so a step that stops early leaves them as they were) and returns what went wrong.
// Quantities, prices and multipliers are four-decimal values like amounts, so they share Money's
// exact representation; readings and volumes are whole numbers in practice.

namespace tapbill {

// The variant of the rules a window applies.
enum class VolumeRule {
    // Manual entry: roll-over, minimum consumption, then `sysl` := (`jbxf` if ≠ 0 else `ysds`) +
    // `jmsy`.
    RollOverAndMinimum,
    // Unpaid ledger: `ysds` := current − previous; `sysl` := the bill's `jbxf` when it is not 0 and
    // above `ysds`, else current − previous (the adjustment is applied by a later change of it).
    LedgerMinimum,
    // Paid and invoice ledgers: `ysds` and `sysl` := current − previous.
    DifferenceToBoth,
    // Bill grids of the reading-data window, continuous-bill ledger: `sysl` := current − previous;
    // `ysds` is left alone.
    DifferenceToBilled,
};

// Minimum consumption of manual entry.
enum class MinimumMode {
    // A metered volume below the calibre's minimum is raised to it.
    RaiseVolume,
    // Basic-consumption mode (`syscs1` 'DUZ'): the metered volume stays; the minimum is charged as
    // `jbxf` instead, for customers whose `jtdtbj` is set.
    BasicConsumption,
};

enum class TierRule {
    // Bounds and the per-person allowance prorated by the days of the period (÷ 30 × days; bounds
    // unscaled at exactly 30 days); days, bounds, persons and allowance held in single precision;
    // tier volumes rounded half to even to four decimals.
    ProratedByPeriod,
    // Bounds taken as scaled to the reading month, allowance scaled by the month's reading days;
    // limits kept in four decimals; 0.005 added to capped tier volumes and to those computed from
    // the volume, so that cutting them to cents rounds them half up.
    MonthScaledWithAllowance,
};

enum class WaterFeeRule {
    // R(`price` × `sysl` × `bs`) or R(Σ `price` × `jNbl` × `jNsl`) with the bills' rounding pair;
    // `bs` ≤ 0 becomes 1 first.
    RoundingPair,
    // Bill grids: untiered `price` × `sysl` unrounded; tiered Σ `jNsl` × (`jNbl` × `price`) rounded
    // half up to one decimal (cut towards zero after adding 0.05); `bs` plays no part.
    OneDecimalGrid,
};

enum class SewageBranch {
    // The class ratio formula when the class has a ratio other than 0 (manual entry).
    RatioNonZero,
    // The class ratio formula whenever the class is in the list, also with ratio 0 (grids, ledgers).
    ClassFound,
};

enum class TierStorage {
    // Tier volumes and multipliers kept with four decimals.
    FourDecimals,
    // Kept as two-decimal columns store them: the digits after the second decimal are dropped.
    CutToCents,
};

// Which field changes recompute a bill row, besides those every window reacts to: the readings
// (`syxzds`, `byxzds`: the whole chain), the billed volume `sysl` (tiers and fees, sewage fee) and the
// fees `sfje`, `pwje`, `wwf` (the total).
enum class BillReaction {
    // `ysds`, `jbxf` and `jmsy` give the billed volume: manual entry by entryBilledVolume() on a row
    // that has a customer number; the unpaid ledger by ledgerBilledVolume() (`ysds`, `jmsy`) and by
    // ledgerMinimumVolume() (`jbxf`).
    VolumeAdjustment = 0x001,
    // `price`, `rs` and `wwfdj` each recompute tiers and fees.
    WaterPrice = 0x002,
    Persons = 0x004,
    SanitationPrice = 0x008,
    // `pwdj` recomputes the sewage fee.
    SewagePrice = 0x010,
    // `yslb`, `pwlb` and `wwflb` take their class's price (`price`, `pwdj`, `wwfdj`) when the class is
    // in its list, which then reacts as above.
    ClassPrices = 0x020,
    // `qt1` gives the total.
    FixedSanitation = 0x040,
    // `cnje` and `wzhk` give the total.
    LateFeeAndFine = 0x080,
};
Q_DECLARE_FLAGS(BillReactions, BillReaction)
Q_DECLARE_OPERATORS_FOR_FLAGS(BillReactions)

struct BillRules
{
    VolumeRule volume = VolumeRule::RollOverAndMinimum;
    MinimumMode minimum = MinimumMode::RaiseVolume;
    // A period of 0 days or fewer stops the tier split and the water and sanitation fees.
    bool checkPeriod = true;
    TierRule tiers = TierRule::ProratedByPeriod;
    // Scale the stored step bounds by the reading month's `cbts` ÷ `yts` first (four decimals,
    // ties to even).
    bool scaleBoundsByMonth = false;
    TierStorage tierStorage = TierStorage::FourDecimals;
    WaterFeeRule waterFee = WaterFeeRule::RoundingPair;
    // Recompute the volume-based sanitation fee `wwf` := R(`wwfdj` × `sysl`).
    bool sanitationFee = true;
    SewageBranch sewage = SewageBranch::RatioNonZero;
    // What the total adds to `sfje` + `pwje` + `wwf`.
    bool totalWithFixedSanitation = true; // `qt1`
    bool totalWithLateFeeAndFine = false; // `cnje` + `wzhk`
    // The field changes the window reacts to (the total of the paid ledger includes `qt1`, yet a
    // change of it recomputes nothing there).
    BillReactions reactions = BillReaction::VolumeAdjustment | BillReaction::WaterPrice | BillReaction::Persons
        | BillReaction::FixedSanitation;

    // Manual reading entry; `basicConsumption` when the `syscs1` row 'DUZ' exists.
    static BillRules manualEntry(bool basicConsumption);
    // The reading-data window's bill grid.
    static BillRules readingGrid();
    // The unpaid-bill ledger.
    static BillRules unpaidLedger();
    // The paid-bill ledger and the invoice ledger.
    static BillRules paidLedger();
    // The continuous-bill ledger.
    static BillRules continuousLedger();
};

// Everything the rules read besides the computed columns. Names are those of the bill row and of
// the customer's tariff lookup.
struct BillInputs
{
    // Previous and current reading; an empty reading counts as 0.
    std::optional<Money> syxzds;
    std::optional<Money> byxzds;
    // Roll-over reading of the meter's calibre (`ratesb.kdjxz`); 0 when the calibre has none.
    Money kdjxz;
    // Minimum volume of the calibre (`ratesb.jbxf`), used by manual entry; 0 when none.
    Money minimumVolume;
    // Basic-consumption mode: the minimum applies to this customer (`jmda.jtdtbj`).
    bool jtdtbj = false;
    // Volume adjustment added to the billed volume (negative reduces it).
    Money jmsy;

    // Water unit price; empty when no price is set (the water fee is then not computed).
    std::optional<Money> price;
    // Tiered pricing applies; its scheme's row and steps (see TierCatalog::lookup).
    bool jtbj = false;
    TierLookup tiers;
    // Persons in the household.
    Money rs;
    // The reading month's days, for the rules that scale by it; empty when the month has no row.
    std::optional<ReadingMonthDays> month;
    // Previous reading date and reading date. An empty previous date stands for 30 December 1899,
    // as it always has, so the period runs to tens of thousands of days.
    QDateTime scbrq;
    QDateTime cbrq;

    // Sewage unit price; empty when none is set (the sewage fee is then not computed).
    std::optional<Money> pwdj;
    // Share of the billed volume that bears the sewage fee (the class's `a5`); empty when the class
    // is not in the list.
    std::optional<Money> pwbl;
    // Sanitation unit price per cubic metre (0 without a sanitation class) and fixed amount.
    Money wwfdj;
    Money qt1;
    // Late fee and fine, for the totals that include them.
    Money cnje;
    Money wzhk;

    // The bills' rounding pair (`FeeRoundStep`, `FeeRoundScale`).
    RoundingPair rounding;
};

// The computed columns of the bill row: what the rules write. Start it from the row's present values;
// what a step does not reach keeps its value.
struct BillRow
{
    Money ysds; // metered volume
    Money jbxf; // minimum charged instead of the metered volume (basic-consumption mode)
    Money sysl; // billed volume
    Money bs;   // meter multiplier (0 or negative becomes 1 before the water fee)
    Money j1sl, j1bl, j2sl, j2bl, j3sl, j3bl; // tier volumes and price multipliers
    Money sfje; // water fee
    Money pwje; // sewage fee (one decimal)
    Money wwf;  // volume-based sanitation fee
    Money zje;  // total
};

enum class BillIssue {
    // The reading date is not after the previous reading date: "请检查抄表日期！". Tier volumes are 0;
    // the water and sanitation fees keep their values.
    PeriodNotPositive = 0x01,
    // Tiered bill whose scheme or one of whose three steps is missing: "阶梯水价设置有问题，请检查！".
    // The tier columns keep what the levels found set; the water and sanitation fees keep their values.
    TierSetupFault = 0x02,
    // A reading below 0. No volume or fee is computed.
    NegativeReading = 0x04,
    // The meter went round (current below previous) but the previous reading lies above the
    // calibre's roll-over reading, so no volume can be told. No volume or fee is computed.
    RollOverBeyondLimit = 0x08,
    // No water price: the water fee keeps its value.
    WaterPriceMissing = 0x10,
    // No sewage price: the sewage fee keeps its value.
    SewagePriceMissing = 0x20,
};
Q_DECLARE_FLAGS(BillIssues, BillIssue)
Q_DECLARE_OPERATORS_FOR_FLAGS(BillIssues)

// The message for the operator of the first issue (in the order of the enumeration); empty for none.
QString billIssueText(BillIssues issues);

// The days from the previous reading date to the reading date, fractions of a day included, held in
// single precision as the period always was. An empty date stands for 30 December 1899.
float periodDays(const QDateTime &scbrq, const QDateTime &cbrq);

// Metered volume, minimum and billed volume from the readings, by the rules' volume rule.
BillIssues computeVolumes(const BillInputs &in, const BillRules &rules, BillRow &row);

// Manual entry after a change of `ysds`, `jbxf` or `jmsy`: (`jbxf` if ≠ 0 else `ysds`) + `jmsy`.
Money entryBilledVolume(Money ysds, Money jbxf, Money jmsy);
// Unpaid ledger after a change of `ysds` or `jmsy`: `ysds` + `jmsy` when either is not 0; otherwise
// the billed volume stays (empty result).
std::optional<Money> ledgerBilledVolume(Money ysds, Money jmsy);
// Unpaid ledger after a reading or `jbxf` changed: the bill's minimum `jbxf` when it is not 0 and
// above `ysds`, else the difference of the readings.
Money ledgerMinimumVolume(Money ysds, Money jbxf, Money difference);

// Tier split, multiplier correction, water fee and (when the rules say so) sanitation fee for the
// billed volume `row.sysl`. The ledgers call it as their `RecalcWaterFee`.
BillIssues CalcTiersAndFees(const BillInputs &in, const BillRules &rules, BillRow &row);

// Sewage fee for `row.sysl`, always one decimal, never with the bills' rounding pair (the ledgers'
// `RecalcSewageFee`).
BillIssues computeSewageFee(const BillInputs &in, const BillRules &rules, BillRow &row);

// Total of the fees, exact in four decimals.
void computeTotal(const BillInputs &in, const BillRules &rules, BillRow &row);

// The whole chain after a reading changed: volumes, tiers and fees, sewage fee, total. The sewage fee
// and the total are still recomputed when the period or the tiers stop the water fee.
BillIssues computeBill(const BillInputs &in, const BillRules &rules, BillRow &row);

// The sewage fee of a billed volume: with the ratio, Round((`pwdj` × `sysl` × ratio + 0.01) × 10) ÷ 10
// (ties to even); without, Trunc(`pwdj` × `sysl` × 10 + 0.5) ÷ 10.
Money sewageFee(Money pwdj, Money sysl, std::optional<Money> ratio);

} // namespace tapbill
