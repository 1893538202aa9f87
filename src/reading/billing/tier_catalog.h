#pragma once

#include "platform/data/money.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tapbill {

// A tier scheme (`jtlb`): the persons its bounds are set for (`rs`, 0 = the bounds are per person)
// and the volume added per further person (`sl`).
struct TierScheme
{
    QString bh;
    Money rs;
    Money sl;
};

// A step of a tier scheme (`jtbhs`): level `jb` 1, 2 or 3 with its lower bound `st`, upper bound
// `ed` (9999999999999 for a step without an upper bound) and price multiplier `bl`.
struct TierStep
{
    QString bh;
    int jb = 0;
    Money st;
    Money ed;
    Money bl;
};

// What a bill's tier scheme code finds: the scheme and its three steps, each empty when missing.
struct TierLookup
{
    std::optional<TierScheme> scheme;
    std::array<std::optional<TierStep>, 3> steps; // levels 1, 2, 3
};

// The days of a reading month (`cbts` row): `yts` days of the month, `cbts` reading days. A row whose
// `yts` is 0 cannot scale anything and counts as no row.
struct ReadingMonthDays
{
    int yts = 0;
    int cbts = 0;
    bool scales() const { return yts != 0; }
};

// The tier schemes and steps a window holds, looked up by scheme code. Codes match exactly after
// trailing blanks are dropped (fixed-width codes come back padded from some databases).
class TierCatalog
{
public:
    void addScheme(const TierScheme &scheme);
    void addStep(const TierStep &step);
    void clear();
    bool isEmpty() const { return m_schemes.isEmpty() && m_steps.isEmpty(); }

    const TierScheme *scheme(QStringView bh) const;
    const TierStep *step(QStringView bh, int jb) const;
    TierLookup lookup(QStringView jtbh) const;

private:
    QList<TierScheme> m_schemes;
    QList<TierStep> m_steps;
};

} // namespace tapbill
