/*
 * Works out, without keeping any state, what the trend windows pass on and show. For a run the
 * criteria are filled first and the filled copy is turned into procedure arguments; the history
 * statement, day count and colour test then serve the customer picked from the answer.
 */
#include "reports/largemeters/largemeter_trend_rules.h"

#include "core/rules/customer_code.h"
#include "core/rules/reading_sequence.h"
#include "platform/data/database.h"
#include "platform/data/money.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

QDate calendarDay(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    if (stored.metaType().id() == QMetaType::QDate)
        return stored.toDate();
    return Database::readDateTime(stored).date();
}

} // namespace

QString largeMeterTrendProcedure(LargeMeterTrend kind)
{
    // These names must match the ones registerLargeMeterTrendProcedures registers.
    return kind == LargeMeterTrend::Change ? u"FX_dbsl"_s : u"FX_dbLL"_s;
}

LargeMeterTrendCriteria filledTrendCriteria(LargeMeterTrendCriteria c, int codelen)
{
    c.code1 = CodeZeroPad(c.code1, codelen, true);
    c.code2 = CodeZeroPad(c.code2, codelen, true);
    // Copied after the filling, so a single number selects that customer alone: with a length of
    // 6, 123 gives 000123 to 000123. An upper bound typed alone leaves the lower end open.
    if (c.code2.isEmpty())
        c.code2 = c.code1;
    c.zbxh1 = SequenceZeroPad(c.zbxh1);
    c.zbxh2 = SequenceZeroPad(c.zbxh2);
    if (c.zbxh2.isEmpty())
        c.zbxh2 = c.zbxh1;
    return c;
}

std::optional<QVariantList> largeMeterTrendArguments(const LargeMeterTrendCriteria &c)
{
    if (!c.rq1.isValid() || !c.rq2.isValid())
        return std::nullopt;
    // QString() would reach the procedure as null; an empty box is an empty text.
    const auto text = [](const QString &s) { return QVariant(s.isNull() ? u""_s : s); };
    // Same order as kParameters. An empty name gives %%, which the procedures take as no
    // condition.
    return QVariantList{c.rq1,          c.rq2,          text(c.cys),  text(c.code1),
                        text(c.code2),  text(c.zbxh1),  text(c.zbxh2), text(c.book),
                        QVariant(u"%"_s + c.hm + u"%"_s)};
}

QString thresholdOnLeaving(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return u"0"_s;
    const std::optional<Money> value = Money::parse(t);
    // The sign alone is enough, so a lone minus also becomes 0. Other text that does not parse is
    // kept as typed.
    if (t.startsWith(u'-') || (value && value->isNegative()))
        return u"0"_s;
    return typed;
}

QString trendChartTitle(LargeMeterTrend kind, int rank, const QString &zbxh, const QString &hm)
{
    if (kind == LargeMeterTrend::Change)
        return u"名次："_s + QString::number(rank) + u"   抄表序号："_s + zbxh + u"  户名："_s + hm + u"走势图"_s;
    return zbxh + u" "_s + hm + u"走势图"_s;
}

QString initialTrendChartTitle()
{
    return u"日均用水量走势图"_s;
}

TrendHistoryStatement trendHistoryStatement(const QString &code, const QDate &from, const QDate &to)
{
    TrendHistoryStatement st;
    // The id settles the order of readings that share the same cbrq.
    st.sql = u"SELECT a.*, b.rysl AS trysl FROM cb_db a LEFT OUTER JOIN ratesb b ON a.sbxh = b.sbxh "
             u"WHERE a.code = :code AND a.cbrq >= :cbrq1 AND a.cbrq < :cbrq2 ORDER BY a.cbrq, a.id"_s;
    st.params = {{u"code"_s, code},
                 {u"cbrq1"_s, from.startOfDay()},
                 {u"cbrq2"_s, to.addDays(1).startOfDay()}};
    return st;
}

QVariant readingDays(const QVariant &previous, const QVariant &current)
{
    const QDate a = calendarDay(previous);
    const QDate b = calendarDay(current);
    if (!a.isValid() || !b.isValid())
        return {};
    // The count is signed: 2024-03-01 to 2024-03-31 gives 30, and a current date before the
    // previous one gives a negative number.
    return QVariant(qlonglong(a.daysTo(b)));
}

bool aboveRatedFlow(const QVariant &rysl, const QVariant &trysl)
{
    // Strictly above, as in the FX_dbLL query: an average equal to the rated flow does not count.
    return Money::fromVariant(rysl) > Money::fromVariant(trysl);
}

} // namespace tapbill
