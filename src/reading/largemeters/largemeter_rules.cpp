/*
 * Integer arithmetic for meter volumes and day counts; dailyVolume builds on daysBetween, and
 * everything here is free of shared state.
 */
#include "reading/largemeters/largemeter_rules.h"

namespace tapbill {

qint64 readingDifference(qint64 previous, qint64 current)
{
    return current - previous;
}

qint64 manualEntryVolume(qint64 previous, qint64 current, qint64 rollOver)
{
    if (current >= previous)
        return current - previous;
    // With previous 9990, current 15 and rollOver 10000 this gives 25; with rollOver 0 it is the
    // plain negative difference.
    return rollOver - previous + current;
}

std::optional<qint64> daysBetween(const QDate &previous, const QDate &current)
{
    if (!previous.isValid() || !current.isValid())
        return std::nullopt;
    return previous.daysTo(current);
}

std::optional<qint64> dailyVolume(qint64 volume, const QDate &previous, const QDate &current)
{
    const std::optional<qint64> days = daysBetween(previous, current);
    if (!days || *days == 0)
        return std::nullopt;
    // Whole numbers, halves away from zero, without going through floating point.
    const qint64 d = *days < 0 ? -*days : *days;
    const qint64 v = *days < 0 ? -volume : volume;
    // Adding d before dividing by 2d rounds the half up: 7 over 2 days is (14 + 2) / 4 = 4, and -7
    // gives -4.
    const qint64 magnitude = ((v < 0 ? -v : v) * 2 + d) / (2 * d);
    return v < 0 ? -magnitude : magnitude;
}

} // namespace tapbill
