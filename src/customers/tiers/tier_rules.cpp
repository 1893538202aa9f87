/*
 * Does arithmetic and checks on the values handed in and keeps no state between calls. Step bounds
 * are scaled to one household, and the scaled upper bound of the first step can then be compared
 * with the customer's average bill. Separately, the steps of a scheme are first completed from the
 * scheme and then checked for missing or repeated levels. Products and sums that could outgrow 64
 * bits are caught by overflow checks or worked out in 128 bits.
 */
#include "customers/tiers/tier_rules.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The largest bound NUMERIC(18,0) holds; anything past it can only mean "no limit".
constexpr qint64 kLargestStored = 999999999999999999;

qint64 grown(qint64 bound, qint64 by)
{
    qint64 out = 0;
    if (__builtin_add_overflow(bound, by, &out) || out > kLargestStored)
        return kOpenUpperBound;
    return out;
}

qint64 multiplied(qint64 bound, qint64 by)
{
    qint64 out = 0;
    if (__builtin_mul_overflow(bound, by, &out) || out > kLargestStored)
        return kOpenUpperBound;
    return out;
}

} // namespace

TierBounds householdBounds(TierBounds stored, qint64 schemePersons, qint64 addedPerPerson, qint64 persons)
{
    TierBounds out = stored;
    const auto adjust = [&](qint64 &bound, bool upper, auto change) {
        if (bound == 0 || (upper && bound == kOpenUpperBound))
            return;
        bound = change(bound);
    };
    // With rs 4, sl 5 and 6 persons, added is (6 - 4) x 5 = 10, so a step from 21 to 40 becomes 31
    // to 50.
    if (schemePersons > 0 && persons > schemePersons) {
        qint64 added = 0;
        if (__builtin_mul_overflow(persons - schemePersons, addedPerPerson, &added))
            added = kLargestStored;
        const auto grow = [added](qint64 b) { return grown(b, added); };
        adjust(out.st, false, grow);
        adjust(out.ed, true, grow);
    } else if (schemePersons <= 0) {
        const auto times = [persons](qint64 b) { return multiplied(b, persons); };
        adjust(out.st, false, times);
        adjust(out.ed, true, times);
    }
    return out;
}

Money ConsumptionAverage::value() const
{
    if (bills <= 0)
        return {};
    // Ten-thousandths divided by the count, rounded half away from zero.
    const __int128 raw = total.raw();
    // Adding half the count before the truncating division does the rounding: 20 over 3 bills is
    // (200000 + 1) / 3 = 66667, that is 6.6667.
    const __int128 half = bills / 2;
    const __int128 q = raw >= 0 ? (raw + half) / bills : -((-raw + half) / bills);
    return Money::fromRaw(static_cast<int64_t>(q));
}

bool personsNeedChecking(const ConsumptionAverage &average, std::optional<qint64> firstUpperBound, int percent)
{
    if (average.isZero() || !firstUpperBound)
        return false;
    // total / bills < ed x percent / 100, without rounding either side.
    const __int128 left = static_cast<__int128>(average.total.raw()) * 100;
    // raw() already carries Money::Scale, so the right side is multiplied by it too. A total of
    // 170 over 12 bills against a bound of 20 at 75 per cent compares 17000 with 18000, both times
    // the scale, and gives true.
    const __int128 right = static_cast<__int128>(*firstUpperBound) * percent * average.bills * Money::Scale;
    return left < right;
}

bool surveyMarksCustomer(bool townWorksSite, bool minimumConsumptionSite)
{
    return !townWorksSite && !minimumConsumptionSite;
}

void completeSteps(QList<TierStepValues> &steps, const TierSchemeValues &scheme)
{
    for (TierStepValues &step : steps) {
        if (step.bh.trimmed().isEmpty())
            step.bh = scheme.bh;
        step.rs = scheme.rs;
        step.sl = scheme.sl;
    }
}

QString stepsRefusal(const QList<TierStepValues> &steps)
{
    QSet<qint64> levels;
    for (const TierStepValues &step : steps) {
        const bool blank = !step.jb.isValid() || step.jb.isNull()
                           || (step.jb.typeId() == QMetaType::QString && step.jb.toString().trimmed().isEmpty());
        if (blank)
            return u"级别不能为空！"_s;
        // Levels are compared after rounding to whole numbers, so 1 and 1.4 count as the same
        // level.
        const qint64 level = Money::fromVariant(step.jb).rounded(0).raw() / Money::Scale;
        if (levels.contains(level))
            return u"级别不能重复！"_s;
        levels.insert(level);
    }
    return {};
}

} // namespace tapbill
