#pragma once

#include <QDate>
#include <QDateTime>

namespace tapbill {

// "Today" and "now" for the whole program. Tests fix the clock to a day of their choosing.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Fixes the clock (an invalid value lets it run again).
    static void setFixed(const QDateTime &moment);
};

} // namespace tapbill
