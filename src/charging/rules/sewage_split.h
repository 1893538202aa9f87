#pragma once

#include "platform/data/money.h"

#include <QDate>

#include <optional>

// A bill's sewage fee printed on the receipts in two price tiers. The split is computed for printing
// only and never stored. Values carry four decimals; a list that shows them rounds them half away
// from zero to its column's decimals (Money::rounded).

namespace tapbill {

// The split columns of a sewage class (`pwlb`): the share of the billed volume that bears the sewage
// fee `a5`, the first tier's price `dj1` and share of that volume `bl1`, the second tier's price `dj2`.
struct SewageClassSplit
{
    Money a5;
    Money dj1;
    Money bl1;
    Money dj2;
};

// The bill columns the split reads.
struct SewageSplitBill
{
    Money sysl; // billed volume
    Money pwdj; // stored sewage price
    Money pwje; // stored sewage fee
    QDate cbrq; // reading date
};

struct SewageSplit
{
    Money pwdj1, pwsl1, pwje1; // first tier: price, volume, amount
    Money pwdj2, pwsl2, pwje2; // second tier
};

// `SplitSewageFee`. `sewageClass` is the bill's class row, empty when the class is not in the list.
// - no class, or `a5` 0: the whole stored fee in the first tier at the stored price;
// - `dj1` 0: first tier volume `sysl` × `a5`, stored price and fee;
// - read on or before 1 January 2006: the old prices 0.60 and 0.50, the second amount being what is
//   left of the stored fee, so that both add up to it;
// - later: `dj1` and `dj2` on `sysl` × `a5` × `bl1` and the rest of `sysl` × `a5`.
// A bill without a reading date counts as read before 2006, as the empty date always did.
SewageSplit SplitSewageFee(const SewageSplitBill &bill, const std::optional<SewageClassSplit> &sewageClass);

} // namespace tapbill
