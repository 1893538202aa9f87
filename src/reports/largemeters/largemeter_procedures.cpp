/*
 * Answers two trend queries over the meter readings joined to the customer archive, and registers
 * a handler for each by name. Both handlers take one path: the criteria become shared conditions
 * with bound parameters, the chosen kind adds its own test and grouping, and the fetched rows are
 * added to the result with their figure in whole units. False means failure: unusable criteria
 * leave their text in the error argument, while a fetch that breaks off is recorded on the
 * database.
 */
#include "reports/largemeters/largemeter_procedures.h"

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The order is the calling order: largeMeterTrendArguments fills its list by position, so a name
// moved here would receive another argument's value.
const QStringList kParameters{u"rq1"_s,   u"rq2"_s,   u"cys"_s,  u"code1"_s, u"code2"_s,
                              u"zbxh1"_s, u"zbxh2"_s, u"zbxh"_s, u"hm"_s};

QDate registerDayOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    // The first ten characters hold the date, so 2024-03-05 14:30:00 gives 2024-03-05 without its
    // time being parsed.
    QDate day = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
    if (!day.isValid())
        day = QDateTime::fromString(text, Qt::ISODate).date();
    return day;
}

QString textOf(const ProcParams &p, const QString &name)
{
    return p.value(name).toString().trimmed();
}

enum class Trend { Change, OverRatedFlow };

// The readings of the range and the archive's customers the criteria choose, as a FROM clause with its
// conditions; false with `error` when the dates cannot be read.
bool selection(const ProcParams &p, QString &where, QVariantMap &params, QString &error)
{
    const QDate from = registerDayOf(p.value(u"rq1"_s));
    const QDate to = registerDayOf(p.value(u"rq2"_s));
    if (!from.isValid() || !to.isValid()) {
        error = u"请输入统计日期！"_s;
        return false;
    }
    where = u" WHERE r.cbrq >= :rq1 AND r.cbrq < :rq2"_s;
    // The upper bound is the start of the day after rq2: for 2024-03-31 it is midnight of
    // 2024-04-01, so a reading late on the 31st still counts.
    params.insert(u"rq1"_s, from.startOfDay());
    params.insert(u"rq2"_s, to.addDays(1).startOfDay());
    // A value is bound only together with its condition, so no parameter is left without a
    // placeholder in the statement.
    const auto condition = [&](const QString &name, const QString &sql) {
        const QString value = textOf(p, name);
        if (value.isEmpty())
            return;
        where += sql;
        params.insert(name, value);
    };
    condition(u"code1"_s, u" AND j.code >= :code1"_s);
    condition(u"code2"_s, u" AND j.code <= :code2"_s);
    condition(u"zbxh1"_s, u" AND j.zbxh >= :zbxh1"_s);
    condition(u"zbxh2"_s, u" AND j.zbxh <= :zbxh2"_s);
    condition(u"zbxh"_s, u" AND (j.cbch = :zbxh OR j.qhbh = :zbxh)"_s);
    // The name comes as a pattern; one of wildcards alone asks for nothing.
    const QString pattern = p.value(u"hm"_s).toString();
    // The wildcards are stripped from a copy for this test only; the pattern is bound as it came.
    if (!QString(pattern).remove(u'%').trimmed().isEmpty()) {
        where += u" AND j.hm LIKE :hm"_s;
        params.insert(u"hm"_s, pattern);
    }
    return true;
}

bool trend(Trend kind, Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    QString where;
    QVariantMap params;
    if (!selection(p, where, params, error))
        return false;
    QString sql;
    if (kind == Trend::Change) {
        // The threshold in whole units; empty is none.
        const QString typed = textOf(p, u"cys"_s);
        // Empty text takes the default amount, while text that cannot be parsed leaves the
        // optional empty and ends the call below.
        const std::optional<Money> least = typed.isEmpty() ? std::optional<Money>(Money()) : Money::parse(typed);
        if (!least) {
            error = u"相差度数输入有误！"_s;
            return false;
        }
        // Rounding comes before the division, which would otherwise cut the fraction off: 12.6
        // becomes 13, not 12.
        params.insert(u"cys"_s, qlonglong(least->rounded(0).raw() / 10000));
        sql = u"SELECT j.code, j.hm, j.zbxh, MAX(ABS(r.rysl - r.srysl)) AS maxsl, j.sbxh, j.dz "
              u"FROM cb_db r JOIN jmda j ON j.code = r.code"_s
            + where
            + u" AND r.rysl IS NOT NULL AND r.srysl IS NOT NULL GROUP BY j.code, j.hm, j.zbxh, j.sbxh, j.dz "
              u"HAVING MAX(ABS(r.rysl - r.srysl)) >= :cys ORDER BY 4 DESC, j.code"_s;
        result.columns = {u"code"_s, u"hm"_s, u"zbxh"_s, u"maxsl"_s, u"sbxh"_s, u"dz"_s};
    } else {
        // Readings are compared one by one before grouping: 8, 12 and 15 against a rated 10 list
        // the customer once, with 15. The left join keeps readings whose calibre has no rate.
        sql = u"SELECT j.code, j.hm, j.zbxh, MAX(r.rysl) AS rysl, j.sbxh, j.dz "
              u"FROM cb_db r JOIN jmda j ON j.code = r.code LEFT JOIN ratesb b ON b.sbxh = r.sbxh"_s
            + where
            + u" AND r.rysl > COALESCE(b.rysl, 0) GROUP BY j.code, j.hm, j.zbxh, j.sbxh, j.dz ORDER BY j.code"_s;
        result.columns = {u"code"_s, u"hm"_s, u"zbxh"_s, u"rysl"_s, u"sbxh"_s, u"dz"_s};
    }
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    if (!db.exec(sql, params, &q))
        return false;
    while (q.next()) {
        // Both statements select the figure fourth, so index 3 fits either kind.
        const Money figure = Money::fromVariant(q.value(3)).rounded(0);
        result.addRow({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       qlonglong(figure.raw() / 10000), q.value(4).toString(), q.value(5).toString()});
    }
    // next() returns false at the end and on a failed fetch alike; without this check a list cut
    // short would pass as complete.
    if (q.lastError().isValid()) {
        db.setError(q.lastError());
        return false;
    }
    return true;
}

} // namespace

void registerLargeMeterTrendProcedures()
{
    // Registering again puts the procedures back as they are (a test may have stood in for them).
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    registry.add(u"FX_dbsl"_s, kParameters, [](Database &db, const ProcParams &p, ProcResult &r, QString &e) {
        return trend(Trend::Change, db, p, r, e);
    });
    registry.add(u"FX_dbLL"_s, kParameters, [](Database &db, const ProcParams &p, ProcResult &r, QString &e) {
        return trend(Trend::OverRatedFlow, db, p, r, e);
    });
}

} // namespace tapbill
