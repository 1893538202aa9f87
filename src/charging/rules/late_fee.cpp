/*
 * Works out the late fee of one bill under a chosen policy and checks a late fee typed by hand.
 * lateFeeForBill() finds the start day, counts the overdue days and hands the base amount to
 * ComputeLateFee(), which rounds through roundedFee() and then applies the minimum. Every
 * difference between the windows sits in the LateFeePolicy value, so the calculation never asks
 * which window called it. No state is kept between calls.
 */
#include "charging/rules/late_fee.h"

#include "core/rules/late_fee_calendar.h"

namespace tapbill {

// The empty braces take the member defaults of LateFeePolicy. Changing a default there changes the
// counter, and also each policy below that leaves that member alone.
LateFeePolicy LateFeePolicy::counter()
{
    return {};
}

LateFeePolicy LateFeePolicy::bankExport(bool ticked)
{
    LateFeePolicy p;
    p.charge = ticked;
    p.subtractExemptDays = false;
    p.daysShown = LateFeeDaysShown::StoredWhenFixed;
    return p;
}

LateFeePolicy LateFeePolicy::continuousPrinting()
{
    LateFeePolicy p;
    p.subtractExemptDays = false;
    p.minimum = LateFeeMinimum::None;
    p.daysShown = LateFeeDaysShown::StoredWhenFixed;
    return p;
}

LateFeePolicy LateFeePolicy::singleCustomerQuery()
{
    LateFeePolicy p;
    p.start = LateFeeStart::ReadingMonthAnchor;
    p.subtractExemptDays = true;
    p.base = LateFeeBase::WaterFeeOnly;
    p.rounding = LateFeeRoundingRule::OneDecimalHalfUp;
    p.minimum = LateFeeMinimum::None;
    p.daysShown = LateFeeDaysShown::Stored;
    return p;
}

LateFeePolicy LateFeePolicy::arrearsReport()
{
    LateFeePolicy p;
    p.subtractExemptDays = false;
    p.daysShown = LateFeeDaysShown::StoredWhenFixed;
    return p;
}

LateFeePolicy LateFeePolicy::arrearsProcedures(std::optional<int> cs011)
{
    LateFeePolicy p;
    p.subtractExemptDays = false;
    p.rounding = LateFeeRoundingRule::HalfAwayFromZero;
    const int cs = cs011.value_or(0);
    // No row and 0 both give one decimal; other values are clamped, so 3 stays 3, 7 becomes 4 and
    // -1 becomes 0.
    p.decimals = cs == 0 ? 1 : std::clamp(cs, 0, 4);
    p.minimum = LateFeeMinimum::NonZeroOrOverdue;
    p.daysShown = LateFeeDaysShown::StoredWhenFixed;
    return p;
}

namespace {

using Int128 = __int128;

constexpr int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// rate × days × base on the ten-thousandth counts: the fee times 10^8, exactly.
Int128 exactProduct(Money base, int days, Money rate)
{
    // The first factor is widened before multiplying, so the whole product is formed in 128 bits
    // and cannot overflow 64.
    return Int128(base.raw()) * days * rate.raw();
}

Money roundedFee(Money base, int days, Money rate, const RoundingPair &pair, const LateFeePolicy &policy)
{
    switch (policy.rounding) {
    case LateFeeRoundingRule::LoginPair: {
        // P = (days × 10^4) × base; Q = (a2 × 10^4) × P; then the pair, in extended precision.
        const Extended p = Extended(int64_t(days) * Money::Scale) * Extended(base.raw());
        const Extended q = Extended(rate.raw()) * p;
        return pair.round(q, ProductScale::ThreeFactors);
    }
    case LateFeeRoundingRule::OneDecimalHalfUp: {
        // Trunc(fee × 10 + 0.5) ÷ 10 as the estimate was always formed: the amount as a binary real,
        // the rate as its ten-thousandth count, in extended precision, ((amount × days) × rate) × 10 +
        // 5000, then ÷ 10^4 and the fraction cut. An amount exactly half a tenth in decimal can lie
        // just below it in binary and is then cut down (11.60 for 25 days at 0.005: 1.4).
        const Extended x = ((Extended(base.toDouble()) * Extended(days)) * Extended(rate.raw())) * 10 + 5000;
        // The truncated quotient counts tenths, and Scale / 10 turns it back into ten-thousandths.
        // 100.00 for 30 days at 0.005 gives x = 1505000, then 150.5, cut to 150 tenths: 15.0.
        return Money::fromRaw(truncate(x / Extended(Money::Scale)) * (Money::Scale / 10));
    }
    case LateFeeRoundingRule::HalfAwayFromZero: {
        const int decimals = std::clamp(policy.decimals, 0, 4);
        const Int128 value = exactProduct(base, days, rate);
        // `unit` is one step of the last kept decimal, on the 10^8 scale of the product. 12.34 for
        // 10 days at 0.005 is 61700000; with one decimal the unit is 10^7, so adding half and
        // dividing gives 6 tenths: 0.6.
        const Int128 unit = pow10(8 - decimals);
        // Integer division cuts toward zero, so the half is added to the magnitude and the sign is
        // put back at the end.
        const Int128 magnitude = value < 0 ? -value : value;
        const Int128 units = (magnitude + unit / 2) / unit;
        const int64_t raw = int64_t(units) * pow10(4 - decimals);
        return Money::fromRaw(value < 0 ? -raw : raw);
    }
    }
    return {};
}

} // namespace

Money ComputeLateFee(Money base, int days, const LateFeeParameters &parameters, const RoundingPair &pair,
                     const LateFeePolicy &policy)
{
    Money fee = roundedFee(base, days, parameters.a2, pair, policy);
    // The comparison is strict and uses the rounded fee, so a fee that rounds up to `a5` is left
    // alone.
    if (parameters.bj && fee < parameters.a5) {
        switch (policy.minimum) {
        case LateFeeMinimum::None:
            break;
        case LateFeeMinimum::WhenOverdue:
            if (days != 0)
                fee = parameters.a5;
            break;
        case LateFeeMinimum::NonZeroOrOverdue:
            if (!fee.isZero() || days != 0)
                fee = parameters.a5;
            break;
        }
    }
    return fee;
}

Checked<LateFeeResult> lateFeeForBill(const LateFeeBill &bill, const LateFeeParameters &parameters,
                                      const RoundingPair &pair, const LateFeePolicy &policy, const QDate &asOf,
                                      int exemptDays)
{
    const Money fees = bill.sfje + bill.pwje + bill.wwf + bill.qt1;
    if (!policy.charge) // nothing is counted: a fixed fee stays as stored, any other is dropped
        return bill.cnj ? LateFeeResult{bill.cnjts, bill.cnje, bill.zje} : LateFeeResult{0, Money(), fees};

    if (!parameters.isUsable())
        return Checked<LateFeeResult>::failure(parameters.problem());
    // The due date depends on the billing month and the anchor day on the reading date, so a
    // missing `cbrq` matters only to the second.
    const Checked<QDate> start = policy.start == LateFeeStart::DueDate
        ? LateFeeDueDate(bill.cyear, bill.cmonth, parameters)
        : LateFeeStartInMonth(bill.cbrq, parameters.a1);
    if (!start)
        return Checked<LateFeeResult>::failure(start.error());
    if (!asOf.isValid())
        return Checked<LateFeeResult>::failure(dateErrorText());

    qint64 days = start->daysTo(asOf);
    if (policy.subtractExemptDays)
        days -= exemptDays;
    // The clamp comes after the subtraction: exempt days never make a bill that is not yet due owe.
    days = std::max<qint64>(days, 0);

    LateFeeResult r;
    r.cnjts = int(days);
    // This replaces only the days reported; the fee further down still uses the counted `days`.
    if (policy.daysShown == LateFeeDaysShown::Stored
        || (bill.cnj && policy.daysShown == LateFeeDaysShown::StoredWhenFixed))
        r.cnjts = bill.cnjts;
    // Fixed bills leave only here, after the parameter and date checks, so those can fail for them
    // too.
    if (bill.cnj) {
        r.cnje = bill.cnje;
        r.zje = bill.zje;
        return r;
    }
    const Money base = policy.base == LateFeeBase::AllFees ? fees : bill.sfje;
    r.cnje = ComputeLateFee(base, int(days), parameters, pair, policy);
    r.zje = fees + r.cnje;
    return r;
}

bool mayAdjustLateFee(Money customerLateFees, int operatorLateFeeRange)
{
    // The limit is in whole yuan and inclusive: with a limit of 50, 50.00 passes and 50.01 does
    // not.
    return customerLateFees <= Money::fromYuan(operatorLateFeeRange);
}

std::optional<Money> parseTypedLateFee(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype digits = 0;
    qsizetype decimals = -1; // -1: no point yet
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            if (decimals >= 0)
                ++decimals;
            else
                ++digits;
        } else if (c == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    // At least one digit is needed on either side of the point, so ".5" passes this check and "."
    // does not. Signs and inner spaces were already refused in the loop.
    if (digits + std::max<qsizetype>(decimals, 0) == 0 || decimals > 2 || digits > 12)
        return std::nullopt;
    return Money::parse(t);
}

} // namespace tapbill
