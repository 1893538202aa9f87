#pragma once

// What the two large-meter trend windows work out from their criteria and their current customer,
// apart from any widget: the numbers as they are filled, the nine arguments of the trend procedures,
// the threshold as it is kept, the chart titles and the history statement.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace tapbill {

enum class LargeMeterTrend {
    Change,        // 大表水量差异查询: the largest change of daily average
    OverRatedFlow, // 日均用水量超标用户资料: daily averages above the calibre's rated flow
};

// The procedure a window calls.
QString largeMeterTrendProcedure(LargeMeterTrend kind);

// The criteria as the boxes hold them (texts as typed).
struct LargeMeterTrendCriteria
{
    QDate rq1;
    QDate rq2;
    QString cys; // the threshold of changes; the over-rated-flow window passes "0"
    QString code1;
    QString code2;
    QString zbxh1;
    QString zbxh2;
    QString book; // the area or book code chosen, empty for all
    QString hm;   // a part of the name
};

// The criteria with both number ranges filled and each empty upper bound taking its lower one; what
// the boxes show after a run. Customer numbers are left-filled with '0' to `codelen` whatever the
// office's fill setting says; reading sequence numbers are right-filled to ten, so a book's four
// digits stand for the book's first number.
LargeMeterTrendCriteria filledTrendCriteria(LargeMeterTrendCriteria c, int codelen);

// The nine arguments by position: the two dates, the threshold, the number and sequence ranges, the
// book and the name pattern "%" + part + "%". Empty texts stay empty texts, never null.
// Nothing when a date is missing ("请输入统计日期！").
std::optional<QVariantList> largeMeterTrendArguments(const LargeMeterTrendCriteria &filled);

// The threshold box once it is left: empty, or a negative number, becomes "0".
QString thresholdOnLeaving(const QString &typed);

// The chart's title for the customer at `rank` (1-based place in the list).
QString trendChartTitle(LargeMeterTrend kind, int rank, const QString &zbxh, const QString &hm);
// Before the first run.
QString initialTrendChartTitle();

// One customer's readings in the range, in reading order, each with the rated daily flow `trysl`
// of its calibre (null when the calibre has none); the last day counts whole.
struct TrendHistoryStatement
{
    QString sql;
    QVariantMap params;
};
TrendHistoryStatement trendHistoryStatement(const QString &code, const QDate &from, const QDate &to);

// Days between two readings as calendar dates (the time of day does not count); null when one is
// missing.
QVariant readingDays(const QVariant &previous, const QVariant &current);

// Whether a history row is drawn red in the over-rated-flow window: its daily average above the rated
// flow, a missing rated flow counting as 0.
bool aboveRatedFlow(const QVariant &rysl, const QVariant &trysl);

} // namespace tapbill
