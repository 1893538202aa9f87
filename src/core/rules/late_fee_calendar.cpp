#include "core/rules/late_fee_calendar.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The date with this year, month and day; a day the month lacks becomes the month's last day.
QDate clampedDate(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

} // namespace

QString dateErrorText()
{
    return u"日期有误，请检查！"_s;
}

QDate SameDayPreviousMonth(const QDate &date)
{
    if (!date.isValid())
        return {};
    const int year = date.month() == 1 ? date.year() - 1 : date.year();
    const int month = date.month() == 1 ? 12 : date.month() - 1;
    if (year == 0) // there is no year 0 in the calendar the dates use
        return {};
    return clampedDate(year, month, date.day());
}

Checked<QDate> LateFeeStartInMonth(const QDate &date, QStringView a1)
{
    const std::optional<int> day = lateFeeAnchorDay(a1);
    if (!day)
        return Checked<QDate>::failure(lateFeeParameterErrorText());
    if (!date.isValid())
        return Checked<QDate>::failure(dateErrorText());
    return clampedDate(date.year(), date.month(), *day);
}

Checked<QDate> LateFeeDueDate(int year, int month, QStringView a1, int a3)
{
    const std::optional<int> day = lateFeeAnchorDay(a1);
    if (!day || a3 < 0)
        return Checked<QDate>::failure(lateFeeParameterErrorText());
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return Checked<QDate>::failure(dateErrorText());
    // QDate::addMonths keeps the day where the target month has it and otherwise takes the month's
    // last day, which is how the due date was always moved.
    return clampedDate(year, month, *day).addMonths(a3).addDays(-1);
}

Checked<QDate> LateFeeDueDate(int year, int month, const LateFeeParameters &parameters)
{
    if (!parameters.isUsable())
        return Checked<QDate>::failure(parameters.problem());
    return LateFeeDueDate(year, month, parameters.a1, parameters.a3);
}

} // namespace tapbill
