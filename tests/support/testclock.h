#pragma once

#include "platform/data/clock.h"

namespace tapbill::test {

// Fixes the program's clock for the lifetime of the object.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &moment) { Clock::setFixed(moment); }
    explicit FixedClock(const QDate &day) { Clock::setFixed(day.startOfDay().addSecs(9 * 3600)); }
    ~FixedClock() { Clock::setFixed({}); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
};

} // namespace tapbill::test
