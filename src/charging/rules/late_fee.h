#pragma once

#include "core/rules/checked.h"
#include "core/rules/late_fee_parameters.h"
#include "core/rules/rounding_pair.h"

#include <QDate>

#include <optional>

// The late fee of an unpaid bill: the days past its due date, less the days the company declared
// exempt, times the daily rate and the bill's amount, rounded and raised to a minimum. The counter
// applies the rule as it stands (LateFeePolicy::counter()); the other windows apply variants of it and
// only choose another policy:
//
//   counter                      LateFeePolicy::counter()               days to today
//   bank collection export       LateFeePolicy::bankExport(ticked)      days to the penalty date
//   continuous bill printing     LateFeePolicy::continuousPrinting()    days to today
//   single-customer bill query   LateFeePolicy::singleCustomerQuery()   days to today
//   arrears report               LateFeePolicy::arrearsReport()         days to today
//   arrears lists in the database LateFeePolicy::arrearsProcedures(cs)  days to the penalty date
//
// Exempt days come from the database (readExemptDays in exempt_days.h); they are an input here, so
// the rule itself reads nothing. Nothing is rounded or clamped silently: unusable parameters give the
// message "滞纳金参数设置有误，请检查！" and no fee.

namespace tapbill {

// Where the overdue days start.
enum class LateFeeStart {
    // After the due date of the billing month (LateFeeDueDate of `cyear`, `cmonth`).
    DueDate,
    // From the anchor day `a1` of the reading month (LateFeeStartInMonth of `cbrq`).
    ReadingMonthAnchor,
};

// The amount the rate applies to.
enum class LateFeeBase {
    AllFees,      // `sfje` + `pwje` + `wwf` + `qt1`
    WaterFeeOnly, // `sfje`
};

enum class LateFeeRoundingRule {
    // The late-fee rounding pair of the login (`LateFeeRoundStep`, `LateFeeRoundScale`), in the
    // extended arithmetic the fee was always formed in.
    LoginPair,
    // One decimal, halves up (Trunc(fee × 10 + 0.5) ÷ 10), whatever the pair says; formed on the
    // amount as a binary real in extended precision.
    OneDecimalHalfUp,
    // `decimals` decimals, halves away from zero, on the exact decimal product (as the database
    // rounds).
    HalfAwayFromZero,
};

enum class LateFeeMinimum {
    None,
    // With `bj` set: a fee below `a5` becomes `a5` when the bill has overdue days (also when its
    // amount is 0).
    WhenOverdue,
    // With `bj` set: a fee below `a5` that is not 0, or a fee of 0 on a bill with overdue days,
    // becomes `a5` (the arrears lists computed in the database).
    NonZeroOrOverdue,
};

// Which overdue days a bill's result carries.
enum class LateFeeDaysShown {
    // The days counted to the as-of date, also for a bill whose fee is fixed (the counter shows them
    // and stores them with the payment).
    Counted,
    // The days counted, except that a bill whose fee is fixed keeps its stored days.
    StoredWhenFixed,
    // Always the stored days: the estimate replaces only the fee and the total.
    Stored,
};

struct LateFeePolicy
{
    // False: no late fee is charged (days 0, fee 0) on bills whose fee is not fixed.
    bool charge = true;
    LateFeeStart start = LateFeeStart::DueDate;
    bool subtractExemptDays = true;
    LateFeeBase base = LateFeeBase::AllFees;
    LateFeeRoundingRule rounding = LateFeeRoundingRule::LoginPair;
    int decimals = 2; // for HalfAwayFromZero, 0 to 4
    LateFeeMinimum minimum = LateFeeMinimum::WhenOverdue;
    LateFeeDaysShown daysShown = LateFeeDaysShown::Counted;

    // The counter (the rule as it stands).
    static LateFeePolicy counter();
    // The bank collection export: exempt days are not subtracted; `ticked` is its "罚迟纳金" box.
    static LateFeePolicy bankExport(bool ticked);
    // Continuous bill printing: no exempt days, no minimum.
    static LateFeePolicy continuousPrinting();
    // The single-customer bill query's estimate: from the anchor day of the reading month, exempt days
    // subtracted, water fee only, one decimal halves up, no minimum.
    static LateFeePolicy singleCustomerQuery();
    // The arrears report: no exempt days.
    static LateFeePolicy arrearsReport();
    // The arrears lists computed in the database (text messages, notices): no exempt days; rounded
    // half away from zero to the decimals of `syscs1` '011' (0 or no row: one decimal).
    static LateFeePolicy arrearsProcedures(std::optional<int> cs011);
};

// `ComputeLateFee` (base, days) → fee: the rate `a2` applied to `base` for `days`, rounded as the
// policy says, then the minimum `a5` when `bj` is set. The part of the rule every variant shares.
//
// With the login pair the fee is formed, on the ten-thousandth counts and in extended precision,
// as a2 × ((days × 10^4) × base), then rounded by the pair as a product carrying 10^12.
Money ComputeLateFee(Money base, int days, const LateFeeParameters &parameters, const RoundingPair &pair,
                     const LateFeePolicy &policy = LateFeePolicy::counter());

// The columns of a bill the rule reads.
struct LateFeeBill
{
    int cyear = 0;
    int cmonth = 0;
    QDate cbrq;        // reading date
    Money sfje;        // water fee
    Money pwje;        // sewage fee
    Money wwf;         // volume-based sanitation fee
    Money qt1;         // fixed sanitation fee
    bool cnj = false;  // the stored late fee is fixed and not computed
    int cnjts = 0;     // stored overdue days
    Money cnje;        // stored late fee
    Money zje;         // stored total
};

// What the rule gives for one bill.
struct LateFeeResult
{
    int cnjts = 0; // overdue days charged, never below 0
    Money cnje;    // late fee
    Money zje;     // total including the late fee
};

// The rule for one bill as of `asOf` (today, or the penalty date of the bank export and the arrears
// lists). `exemptDays` is the sum of the exempt days from the bill's reading month on; it is used only
// when the policy subtracts them. A bill whose late fee is fixed keeps its stored fee and total; its
// days are counted or kept as the policy's daysShown says.
Checked<LateFeeResult> lateFeeForBill(const LateFeeBill &bill, const LateFeeParameters &parameters,
                                      const RoundingPair &pair, const LateFeePolicy &policy, const QDate &asOf,
                                      int exemptDays = 0);

// The counter's late-fee dialog opens only for a customer whose late fees add up to no more than the
// operator's limit (`OperatorLateFeeRange`).
bool mayAdjustLateFee(Money customerLateFees, int operatorLateFeeRange);

// A late fee typed at the counter: an amount of 0 or more with at most two decimals ("12", "3.5",
// "0.25"); anything else is refused (empty result).
std::optional<Money> parseTypedLateFee(QStringView text);

} // namespace tapbill
