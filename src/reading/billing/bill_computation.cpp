/*
 * Turns readings, tariff data and a rule set into the volumes, tier split, fees and total of one
 * bill row. The presets fix the variant, and the calculation functions branch on its fields. A
 * BillRow carries the state from step to step: computeVolumes() sets the billed volume, the tier
 * split and both volume-based fees read it, and computeTotal() adds what stands in the row. The
 * order in computeBill() therefore matters. A step that stops early leaves older values in the
 * row, and these still enter the total.
 */
#include "reading/billing/bill_computation.h"

using namespace Qt::StringLiterals;

namespace tapbill {

BillRules BillRules::manualEntry(bool basicConsumption)
{
    BillRules r;
    r.volume = VolumeRule::RollOverAndMinimum;
    r.minimum = basicConsumption ? MinimumMode::BasicConsumption : MinimumMode::RaiseVolume;
    r.checkPeriod = true;
    r.tiers = TierRule::ProratedByPeriod;
    r.scaleBoundsByMonth = false;
    r.tierStorage = TierStorage::FourDecimals;
    r.waterFee = WaterFeeRule::RoundingPair;
    r.sanitationFee = true;
    r.sewage = SewageBranch::RatioNonZero;
    r.totalWithFixedSanitation = true;
    r.totalWithLateFeeAndFine = false;
    r.reactions = BillReaction::VolumeAdjustment | BillReaction::WaterPrice | BillReaction::Persons
        | BillReaction::FixedSanitation;
    return r;
}

// The dates play no part here: without the period check and with month-scaled tiers, periodDays()
// is not called. The minimum mode keeps its default, which only the roll-over rule reads.
BillRules BillRules::readingGrid()
{
    BillRules r;
    r.volume = VolumeRule::DifferenceToBilled;
    r.checkPeriod = false;
    r.tiers = TierRule::MonthScaledWithAllowance;
    r.scaleBoundsByMonth = true;
    r.tierStorage = TierStorage::CutToCents;
    r.waterFee = WaterFeeRule::OneDecimalGrid;
    // Switches off only the recomputation; computeTotal() still adds the `wwf` already in the row.
    r.sanitationFee = false;
    r.sewage = SewageBranch::ClassFound;
    r.totalWithFixedSanitation = false;
    r.totalWithLateFeeAndFine = true;
    r.reactions = BillReaction::WaterPrice | BillReaction::SewagePrice | BillReaction::LateFeeAndFine;
    return r;
}

BillRules BillRules::unpaidLedger()
{
    BillRules r;
    r.volume = VolumeRule::LedgerMinimum;
    r.checkPeriod = true;
    r.tiers = TierRule::ProratedByPeriod;
    r.scaleBoundsByMonth = true;
    r.tierStorage = TierStorage::FourDecimals;
    r.waterFee = WaterFeeRule::RoundingPair;
    r.sanitationFee = true;
    r.sewage = SewageBranch::ClassFound;
    r.totalWithFixedSanitation = true;
    r.totalWithLateFeeAndFine = true;
    r.reactions = BillReaction::VolumeAdjustment | BillReaction::WaterPrice | BillReaction::Persons
        | BillReaction::SanitationPrice | BillReaction::SewagePrice | BillReaction::ClassPrices
        | BillReaction::FixedSanitation | BillReaction::LateFeeAndFine;
    return r;
}

// Starts from the unpaid ledger, so a change to that preset also reaches this one unless the field
// is set again below.
BillRules BillRules::paidLedger()
{
    BillRules r = unpaidLedger();
    r.volume = VolumeRule::DifferenceToBoth;
    r.sanitationFee = false;
    r.reactions = BillReaction::SewagePrice | BillReaction::LateFeeAndFine;
    return r;
}

BillRules BillRules::continuousLedger()
{
    BillRules r;
    r.volume = VolumeRule::DifferenceToBilled;
    r.checkPeriod = false;
    r.tiers = TierRule::MonthScaledWithAllowance;
    r.scaleBoundsByMonth = true;
    // The added 0.005 only makes sense for volumes cut to cents when they are kept.
    r.tierStorage = TierStorage::CutToCents;
    r.waterFee = WaterFeeRule::RoundingPair;
    r.sanitationFee = false;
    r.sewage = SewageBranch::ClassFound;
    r.totalWithFixedSanitation = false;
    r.totalWithLateFeeAndFine = true;
    r.reactions = BillReaction::SewagePrice | BillReaction::LateFeeAndFine;
    return r;
}

// Several flags can be set together, since computeBill() goes on after a tier fault or a missing
// price. The order of the tests then decides the one text shown: with both prices missing, the
// operator reads of the water price.
QString billIssueText(BillIssues issues)
{
    if (issues.testFlag(BillIssue::PeriodNotPositive))
        return u"请检查抄表日期！"_s;
    if (issues.testFlag(BillIssue::TierSetupFault))
        return u"阶梯水价设置有问题，请检查！"_s;
    if (issues.testFlag(BillIssue::NegativeReading))
        return u"行度不能小于零，请检查！"_s;
    if (issues.testFlag(BillIssue::RollOverBeyondLimit))
        return u"上期行度超过水表口径的最大读数，无法计算水量，请检查！"_s;
    if (issues.testFlag(BillIssue::WaterPriceMissing))
        return u"水费单价没设置，请检查！"_s;
    if (issues.testFlag(BillIssue::SewagePriceMissing))
        return u"污处费单价没设置，请检查！"_s;
    return {};
}

namespace {

constexpr int64_t Scale = Money::Scale;

// Dates have always been counted from 30 December 1899; an empty one is that day.
QDateTime orZeroDate(const QDateTime &moment)
{
    // An invalid date would make daysTo() return 0, and the period would look empty instead of
    // very long.
    return moment.isValid() ? moment : QDate(1899, 12, 30).startOfDay();
}

Money cutToCents(Money m)
{
    // 12.3456 is raw 123456 and becomes 123400, or 12.34; -1.2345 becomes -1.23.
    return Money::fromRaw(m.raw() / 100 * 100); // integer division drops towards zero
}

Money stored(Money m, TierStorage storage)
{
    return storage == TierStorage::CutToCents ? cutToCents(m) : m;
}

void zeroTiers(BillRow &row)
{
    row.j1sl = row.j1bl = row.j2sl = row.j2bl = row.j3sl = row.j3bl = {};
}

// The stored bounds of a step scaled to the reading month: st ÷ yts × cbts and ed ÷ yts × cbts,
// each kept to four decimals (ties to even).
TierStep scaledToMonth(TierStep step, const ReadingMonthDays &month)
{
    // With `yts` 30 and `cbts` 31 a bound of 20 becomes 20.6667.
    const auto scale = [&](Money b) {
        return fixedFromTenThousandths(Extended(b.raw()) / Extended(month.yts) * Extended(month.cbts));
    };
    step.st = scale(step.st);
    step.ed = scale(step.ed);
    return step;
}

struct Levels
{
    std::array<std::optional<TierStep>, 3> steps;
};

// Works on a copy, so the inputs keep their stored bounds. Without a month row the bounds stay
// unscaled, and a missing step stays missing for the split to report.
Levels levelsFor(const BillInputs &in, const BillRules &rules)
{
    Levels l;
    l.steps = in.tiers.steps;
    if (rules.scaleBoundsByMonth && in.month && in.month->scales()) {
        for (auto &s : l.steps) {
            if (s)
                s = scaledToMonth(*s, *in.month);
        }
    }
    return l;
}

// Tier split prorated by the days of the period. Everything kept in single precision is a float;
// limits and starts are formed in extended precision and compared with the billed volume in
// ten-thousandths.
bool splitProrated(const BillInputs &in, const BillRules &rules, float days, BillRow &row)
{
    Levels levels = levelsFor(in, rules);
    constexpr float D = 30.0f;

    // A scheme states its bounds in one of two ways. With `rs` 0 they are per person and are
    // multiplied by the household's persons. Otherwise they hold for `rs` persons, and each
    // further person adds `sl`; a smaller household does not lower them.
    float mult = 1.0f;
    float extra = 0.0f;
    bool fault = false;
    if (!in.tiers.scheme) {
        fault = true;
    } else if (!in.tiers.scheme->rs.isZero()) {
        if (in.rs > in.tiers.scheme->rs) {
            // One person too many with `sl` 5 over 60 days: 10000 × 50000 ÷ 30 × 60 ÷ 10^8 = 10
            // more on the bounds.
            const Money persons = in.rs - in.tiers.scheme->rs;
            // (((persons × sl) ÷ 30 × days) on the ten-thousandth counts, then ÷ 10^8.
            extra = float((scaledProduct(persons, in.tiers.scheme->sl) / 30 * Extended(days)) / 1e8L);
        }
    } else {
        mult = float(realOf(in.rs));
    }

    const auto bound = [&](Money b) -> float {
        if (days == D)
            return float(realOf(b));
        return float((Extended(b.raw()) / 30 * Extended(days)) / Extended(Scale));
    };
    // A scaled bound's effective value in ten-thousandths.
    const auto effective = [&](Money b) -> Extended {
        // Starts and ends get the same multiplier and allowance, so neighbouring steps that share
        // a bound still meet after the shift.
        const Extended value = Extended(bound(b)) * Extended(mult) + Extended(extra);
        return value * Extended(Scale);
    };
    const Extended sysl = Extended(row.sysl.raw());

    if (const auto &s = levels.steps[0]) {
        row.j1bl = s->bl;
        const Extended limit1 = effective(s->ed);
        // With unscaled bounds 20 and 30, a volume of 35 splits into 20, 10 and 5. A negative
        // volume, possible when the current reading is below the previous one, lands wholly in
        // this first tier.
        row.j1sl = limit1 > sysl ? row.sysl : fixedFromTenThousandths(limit1);
    } else {
        fault = true;
    }
    if (const auto &s = levels.steps[1]) {
        row.j2bl = s->bl;
        const Extended limit2 = effective(s->ed);
        const Extended start2 = effective(s->st);
        const Money v = fixedFromTenThousandths(limit2 > sysl ? sysl - start2 : limit2 - start2);
        // A volume that ends below this step gives a negative difference: 15 against a start of 20
        // is -5, which must count as 0.
        row.j2sl = v.isNegative() ? Money() : v;
    } else {
        fault = true;
    }
    if (const auto &s = levels.steps[2]) {
        row.j3bl = s->bl;
        row.j3sl = {};
        const Extended start3 = effective(s->st);
        if (start3 <= sysl)
            row.j3sl = fixedFromTenThousandths(sysl - start3);
    } else {
        fault = true;
    }
    // The multipliers go through the same storage rule as the volumes, so under CutToCents a
    // multiplier of 1.255 is charged as 1.25.
    row.j1sl = stored(row.j1sl, rules.tierStorage);
    row.j2sl = stored(row.j2sl, rules.tierStorage);
    row.j3sl = stored(row.j3sl, rules.tierStorage);
    row.j1bl = stored(row.j1bl, rules.tierStorage);
    row.j2bl = stored(row.j2bl, rules.tierStorage);
    row.j3bl = stored(row.j3bl, rules.tierStorage);
    return !fault;
}

// Tier split on bounds scaled to the reading month, with the half-cent allowance. Persons and the
// allowance are single precision; limits and starts four-decimal values.
bool splitMonthScaled(const BillInputs &in, const BillRules &rules, BillRow &row)
{
    Levels levels = levelsFor(in, rules);
    // This is 0.005. A first limit of 20.6667 would be cut to 20.66; with the allowance it is
    // 20.6717 and is kept as 20.67.
    const Money halfCent = Money::fromRaw(50);

    float mult = 1.0f;
    float extra = 0.0f;
    bool fault = false;
    if (!in.tiers.scheme) {
        fault = true;
    } else if (!in.tiers.scheme->rs.isZero()) {
        if (in.rs > in.tiers.scheme->rs) {
            const Money persons = in.rs - in.tiers.scheme->rs;
            extra = float(scaledProduct(persons, in.tiers.scheme->sl) / 1e8L);
            // The bounds were already scaled in levelsFor(), so the allowance must follow the same
            // month: 5 with `yts` 30 and `cbts` 31 becomes about 5.1667.
            if (in.month && in.month->scales())
                extra = float(Extended(extra) / Extended(in.month->yts) * Extended(in.month->cbts));
        }
    } else {
        mult = float(realOf(in.rs));
    }

    const auto limit = [&](Money b) {
        // Limits are rounded to four decimals before they are compared with the volume, whereas
        // splitProrated() compares unrounded values. Sharing one helper could move volumes that
        // lie right at a bound.
        return fixedFromTenThousandths(Extended(b.raw()) * Extended(mult) + Extended(extra) * Extended(Scale));
    };
    const Money sysl = row.sysl;

    if (const auto &s = levels.steps[0]) {
        row.j1bl = s->bl;
        const Money limit1 = limit(s->ed);
        row.j1sl = limit1 > sysl ? sysl : limit1 + halfCent;
    } else {
        fault = true;
    }
    if (const auto &s = levels.steps[1]) {
        row.j2bl = s->bl;
        const Money limit2 = limit(s->ed);
        const Money start2 = limit(s->st);
        const Money v = limit2 > sysl ? sysl - start2 + halfCent : limit2 - start2;
        row.j2sl = v.isNegative() ? Money() : v;
    } else {
        fault = true;
    }
    if (const auto &s = levels.steps[2]) {
        row.j3bl = s->bl;
        row.j3sl = {};
        const Money start3 = limit(s->st);
        // A volume equal to the start gives 0.005 here, which only the later cut to cents turns
        // into 0.
        if (!(start3 > sysl))
            row.j3sl = sysl - start3 + halfCent;
    } else {
        fault = true;
    }
    row.j1sl = stored(row.j1sl, rules.tierStorage);
    row.j2sl = stored(row.j2sl, rules.tierStorage);
    row.j3sl = stored(row.j3sl, rules.tierStorage);
    row.j1bl = stored(row.j1bl, rules.tierStorage);
    row.j2bl = stored(row.j2bl, rules.tierStorage);
    row.j3bl = stored(row.j3bl, rules.tierStorage);
    return !fault;
}

// Needs a price: the caller tests `in.price` before the dereference. The multiplier `bs` enters
// the untiered fee only.
Money roundedWaterFee(const BillInputs &in, const BillRow &row)
{
    const Money price = *in.price;
    if (!in.jtbj)
        return in.rounding.roundProduct(row.sysl, price, row.bs);
    // Each term is ((price × multiplier) × volume); the terms are summed as (2 + 1) + 3.
    const Extended t1 = scaledProduct(price, row.j1bl, row.j1sl);
    const Extended t2 = scaledProduct(price, row.j2bl, row.j2sl);
    const Extended t3 = scaledProduct(price, row.j3bl, row.j3sl);
    return in.rounding.round((t2 + t1) + t3, ProductScale::ThreeFactors);
}

Money gridWaterFee(const BillInputs &in, const BillRow &row)
{
    const Money price = *in.price;
    if (!in.jtbj)
        return fixedProduct(price, row.sysl);
    // Each inner product is a Money again, limited to four decimals, so regrouping the factors can
    // change the last digit of the sum.
    const Money sum = fixedProduct(row.j1sl, fixedProduct(row.j1bl, price))
        + fixedProduct(row.j2sl, fixedProduct(row.j2bl, price))
        + fixedProduct(row.j3sl, fixedProduct(row.j3bl, price));
    // Int(sum × 10 + 0.5) ÷ 10, the fraction cut towards zero.
    const int64_t tenths = (sum.raw() * 10 + Scale / 2) / Scale;
    // A sum of 12.35 gives 124 tenths and so 12.4; 12.34 gives 123 and so 12.3.
    return Money::fromRaw(tenths * (Scale / 10));
}

} // namespace

float periodDays(const QDateTime &scbrq, const QDateTime &cbrq)
{
    const QDateTime from = orZeroDate(scbrq);
    const QDateTime to = orZeroDate(cbrq);
    // Day numbers plus the fraction of the day, as date values always subtracted; counted on the
    // calendar, not in elapsed seconds, so a change of daylight saving time changes nothing.
    const double whole = double(from.date().daysTo(to.date()));
    // Negative when the later reading was taken at an earlier time of day: from 18:00 to 06:00 the
    // next day is 1 - 0.5 = 0.5 days.
    const double fraction = (double(to.time().msecsSinceStartOfDay()) - double(from.time().msecsSinceStartOfDay()))
        / 86400000.0;
    return float(whole + fraction);
}

Money entryBilledVolume(Money ysds, Money jbxf, Money jmsy)
{
    return (jbxf.isZero() ? ysds : jbxf) + jmsy;
}

std::optional<Money> ledgerBilledVolume(Money ysds, Money jmsy)
{
    // Each value is tested by itself, not the sum: 5 and -5 give a billed volume of 0, not an
    // empty result.
    if (ysds.isZero() && jmsy.isZero())
        return std::nullopt;
    return ysds + jmsy;
}

Money ledgerMinimumVolume(Money ysds, Money jbxf, Money difference)
{
    // The test for 0 matters when `ysds` is negative: a minimum of 0 would be greater and would
    // replace the negative difference.
    return !jbxf.isZero() && jbxf > ysds ? jbxf : difference;
}

BillIssues computeVolumes(const BillInputs &in, const BillRules &rules, BillRow &row)
{
    const Money previous = in.syxzds.value_or(Money());
    const Money current = in.byxzds.value_or(Money());
    // Tested before anything is written, so a refused reading leaves the row untouched.
    if (previous.isNegative() || current.isNegative())
        return BillIssue::NegativeReading;
    const Money difference = current - previous;

    switch (rules.volume) {
    case VolumeRule::RollOverAndMinimum: {
        Money ysds = difference;
        if (current < previous) {
            // The meter went past its roll-over reading and started again from 0.
            if (in.kdjxz.raw() > 0 && previous > in.kdjxz)
                return BillIssue::RollOverBeyondLimit;
            // With a roll-over reading of 9999, going from 9990 to 5 gives 9999 - 9990 + 5 = 14.
            // With `kdjxz` 0 the formula yields the plain negative difference.
            ysds = in.kdjxz - previous + current;
        }
        // Starts at 0 and is written to the row in either mode, so a minimum from an earlier
        // computation does not survive a new reading.
        Money jbxf;
        const Money minimum = in.minimumVolume;
        if (ysds < minimum && minimum.raw() > 0) {
            if (rules.minimum == MinimumMode::RaiseVolume)
                ysds = minimum;
            else if (in.jtdtbj)
                jbxf = minimum;
        }
        row.ysds = ysds;
        row.jbxf = jbxf;
        row.sysl = entryBilledVolume(ysds, jbxf, in.jmsy);
        break;
    }
    case VolumeRule::LedgerMinimum:
        row.ysds = difference;
        // Here `jbxf` is read from the row and not recomputed, unlike in manual entry.
        row.sysl = ledgerMinimumVolume(row.ysds, row.jbxf, difference);
        break;
    case VolumeRule::DifferenceToBoth:
        row.ysds = difference;
        row.sysl = difference;
        break;
    case VolumeRule::DifferenceToBilled:
        row.sysl = difference;
        break;
    }
    return {};
}

BillIssues CalcTiersAndFees(const BillInputs &in, const BillRules &rules, BillRow &row)
{
    // Done before any return, so a stopped or untiered bill shows no tiers from an earlier
    // computation.
    zeroTiers(row);
    float days = 0.0f;
    if (rules.checkPeriod || rules.tiers == TierRule::ProratedByPeriod)
        days = periodDays(in.scbrq, in.cbrq);
    if (rules.checkPeriod && days <= 0.0f)
        return BillIssue::PeriodNotPositive;

    if (in.jtbj) {
        const bool ok = rules.tiers == TierRule::ProratedByPeriod ? splitProrated(in, rules, days, row)
                                                                   : splitMonthScaled(in, rules, row);
        if (!ok)
            return BillIssue::TierSetupFault;
    }

    BillIssues issues;
    if (rules.waterFee == WaterFeeRule::RoundingPair) {
        // The correction is written back to the row, but only once the period and tier checks have
        // passed.
        if (row.bs.raw() <= 0)
            row.bs = Money::fromYuan(1);
    }
    // A missing price does not end the step: the sanitation fee below depends on the volume alone.
    if (!in.price) {
        issues |= BillIssue::WaterPriceMissing;
    } else {
        row.sfje = rules.waterFee == WaterFeeRule::RoundingPair ? roundedWaterFee(in, row) : gridWaterFee(in, row);
    }
    if (rules.sanitationFee)
        row.wwf = in.rounding.roundProduct(row.sysl, in.wwfdj);
    return issues;
}

Money sewageFee(Money pwdj, Money sysl, std::optional<Money> ratio)
{
    if (ratio) {
        // ((sysl × pwdj) × ratio) carries 10^12; 0.01 enters exactly as 10^10.
        const Extended product = scaledProduct(sysl, pwdj, *ratio);
        // Volume 10, price 0.95 and ratio 0.9 give 8.55; adding 0.01 makes 85.6 tenths, rounded to
        // 86, so the fee is 8.6.
        const Extended tenths = (product + 1e10L) * 10 / 1e12L;
        return Money::fromRaw(roundHalfEven(tenths) * (Scale / 10));
    }
    // The same volume and price without a ratio give 95 + 0.5 tenths, cut to 95, so the fee is
    // 9.5.
    const Extended tenths = (scaledProduct(sysl, pwdj) * 10 + 5e7L) / 1e8L;
    return Money::fromRaw(truncate(tenths) * (Scale / 10));
}

BillIssues computeSewageFee(const BillInputs &in, const BillRules &rules, BillRow &row)
{
    if (!in.pwdj)
        return BillIssue::SewagePriceMissing;
    std::optional<Money> ratio = in.pwbl;
    // Decides what a ratio of 0 means. Dropped here, it leads to the formula without a ratio and
    // the full fee; kept under ClassFound, it gives 0.1 tenths, which rounds to a fee of 0.
    if (rules.sewage == SewageBranch::RatioNonZero && ratio && ratio->isZero())
        ratio.reset();
    row.pwje = sewageFee(*in.pwdj, row.sysl, ratio);
    return {};
}

void computeTotal(const BillInputs &in, const BillRules &rules, BillRow &row)
{
    Money total = row.sfje + row.pwje + row.wwf;
    if (rules.totalWithFixedSanitation)
        total += in.qt1;
    if (rules.totalWithLateFeeAndFine)
        total += in.cnje + in.wzhk;
    row.zje = total;
}

BillIssues computeBill(const BillInputs &in, const BillRules &rules, BillRow &row)
{
    BillIssues issues = computeVolumes(in, rules, row);
    // Without a valid volume the later steps would charge for the old one, so the fees and the
    // total stay as they were.
    if (issues)
        return issues;
    issues |= CalcTiersAndFees(in, rules, row);
    issues |= computeSewageFee(in, rules, row);
    computeTotal(in, rules, row);
    return issues;
}

} // namespace tapbill
