/*
 * Divides one bill's sewage fee into two price tiers, scaling the volume by the class share before
 * dividing it and letting the reading date choose the prices.
 */
#include "charging/rules/sewage_split.h"

#include "core/rules/extended_arithmetic.h"

namespace tapbill {

SewageSplit SplitSewageFee(const SewageSplitBill &bill, const std::optional<SewageClassSplit> &sewageClass)
{
    SewageSplit s;
    if (!sewageClass || sewageClass->a5.isZero()) {
        s.pwdj1 = bill.pwdj;
        s.pwsl1 = bill.sysl;
        s.pwje1 = bill.pwje;
        return s;
    }
    const SewageClassSplit &c = *sewageClass;
    // Four-decimal arithmetic: every product of two values is kept with four decimals.
    const Money bearing = fixedProduct(bill.sysl, c.a5);
    if (c.dj1.isZero()) {
        s.pwsl1 = bearing;
        s.pwdj1 = bill.pwdj;
        s.pwje1 = bill.pwje;
        return s;
    }
    s.pwsl1 = fixedProduct(bearing, c.bl1);
    // Taken as the remainder so both volumes add up to the bearing volume: 100 at a5 0.9 and bl1
    // 0.8 gives 90, then 72 and 18.
    s.pwsl2 = bearing - s.pwsl1;
    const bool oldPrices = !bill.cbrq.isValid() || bill.cbrq <= QDate(2006, 1, 1);
    if (oldPrices) {
        s.pwdj1 = Money::fromCents(60);
        s.pwje1 = fixedProduct(s.pwsl1, s.pwdj1);
        s.pwdj2 = Money::fromCents(50);
        // With those volumes and a stored fee of 52.20, the tiers get 43.20 and 9.00.
        s.pwje2 = bill.pwje - s.pwje1;
    } else {
        s.pwdj1 = c.dj1;
        s.pwje1 = fixedProduct(c.dj1, s.pwsl1);
        s.pwdj2 = c.dj2;
        s.pwje2 = fixedProduct(c.dj2, s.pwsl2);
    }
    return s;
}

} // namespace tapbill
