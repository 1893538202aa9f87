#pragma once

// The arithmetic of large-meter readings: the volume between two readings and the average daily
// volume. Large meters are read at any date, apart from the bills.

#include <QDate>
#include <QString>

#include <optional>

namespace tapbill {

// The readings list's volume: the difference of the readings, negative when the current reading is
// lower (no roll-over there; the operator sees the odd row).
qint64 readingDifference(qint64 previous, qint64 current);

// Manual entry's volume: the difference, or past the roll-over `rollOver` (the calibre's highest
// reading; 0 when the calibre has none) when the current reading is lower than the previous one.
qint64 manualEntryVolume(qint64 previous, qint64 current, qint64 rollOver);

// The days from the previous to this reading; nothing when either date is missing.
std::optional<qint64> daysBetween(const QDate &previous, const QDate &current);

// The average daily volume (whole cubic metres, halves away from zero); nothing when the days are
// unknown or 0.
std::optional<qint64> dailyVolume(qint64 volume, const QDate &previous, const QDate &current);

} // namespace tapbill
