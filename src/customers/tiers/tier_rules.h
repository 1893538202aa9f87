#pragma once

// The rules of tier schemes that need no database: the step bounds as they apply to one household (shown
// by the registration window only; the bill computation scales bounds by its own rule), the comparison of
// a customer's average consumption with the first step, and how the steps of a scheme are completed and
// checked before they are saved.

#include "platform/data/money.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tapbill {

// The upper bound of a step that has none (thirteen nines).
inline constexpr qint64 kOpenUpperBound = 9999999999999;

// The two bounds of a step, in cubic metres.
struct TierBounds
{
    qint64 st = 0;
    qint64 ed = 0;
    friend bool operator==(const TierBounds &, const TierBounds &) = default;
};

// A step's bounds for a household of `persons` on a scheme set for `schemePersons` (`rs`) persons that
// adds `addedPerPerson` (`sl`) for every further person:
// - `rs` > 0 and more persons than `rs`: each bound grows by (persons - rs) x sl;
// - `rs` <= 0: the bounds are per person, each is multiplied by the persons;
// - `rs` > 0 and no more persons than `rs`: the bounds as stored.
// A lower bound 0 and an open upper bound stay as they are. A bound that would outgrow the numbers the
// office stores is shown as open.
TierBounds householdBounds(TierBounds stored, qint64 schemePersons, qint64 addedPerPerson, qint64 persons);

// A customer's billed volume over the bills of one year: their sum and how many there were.
struct ConsumptionAverage
{
    Money total;
    qint64 bills = 0;

    // The sum divided by the number of bills, as a decimal (not a whole-number division); 0 without bills.
    Money value() const;
    bool isZero() const { return bills <= 0 || total.raw() == 0; }
};

// Whether the registration window asks to check the household's persons: the average is not 0 and lies
// below `percent` per cent of the first step's (household) upper bound. Compared exactly. No first step:
// nothing to compare with.
bool personsNeedChecking(const ConsumptionAverage &average, std::optional<qint64> firstUpperBound, int percent);

// Printing the tier survey form marks the customer (`jtdtbj`) only at sites where that flag has no other
// meaning: neither the town-works switch ('QVC') nor the minimum-consumption switch ('DUZ') is present.
bool surveyMarksCustomer(bool townWorksSite, bool minimumConsumptionSite);

// A tier scheme (`jtlb`) as it is saved. Numbers are null when left empty.
struct TierSchemeValues
{
    QString bh;
    QString name;
    QVariant rs;
    QVariant sl;
    QString meno;
};

// A step (`jtbhs`) as it is saved. Numbers are null when left empty.
struct TierStepValues
{
    QString bh;
    QVariant jb;
    QString name;
    QVariant st;
    QVariant ed;
    QVariant bl;
    QString meno;
    QVariant hst; // Hst, Hed: kept as loaded; no window sets them
    QVariant hed;
    QVariant rs;
    QVariant sl;
};

// What saving a scheme does to its steps: each takes the scheme's number when it has none, and the
// scheme's `rs` and `sl`.
void completeSteps(QList<TierStepValues> &steps, const TierSchemeValues &scheme);

// Why steps cannot be saved as they are, in the operator's words; empty when they can. A step needs its
// level, and no two steps of a scheme share one.
QString stepsRefusal(const QList<TierStepValues> &steps);

} // namespace tapbill
