#include "reports/analysis/analysis_procedures.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QDate>
#include <optional>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// A whole number passed as a number or as the text of a box; nullopt when it is neither.
std::optional<qint64> wholeOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QDate dayOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    QDate d = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
    return d;
}

// A text criterion used whole, as typed; null or blank sets none.
void addText(const ProcParams &p, const QString &name, const QString &condition, QString &sql, QVariantMap &binds)
{
    if (p.isNullOrEmpty(name))
        return;
    sql += condition;
    binds.insert(name, p.value(name).toString());
}

bool readRows(Database &db, QSqlQuery &q, ProcResult &result, const QList<int> &wholeColumns)
{
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < result.columns.size(); ++i) {
            if (wholeColumns.contains(i))
                row << QVariant::fromValue(Money::fromVariant(q.value(i)));
            else
                row << q.value(i).toString();
        }
        result.addRow(row);
    }
    if (q.lastError().isValid()) {
        db.setError(q.lastError());
        return false;
    }
    return true;
}

// One customer's month: volumes summed, the previous reading of the earliest bill and the current reading
// of the latest by reading date (bills without a date after the dated ones, then by entry order).
// Nearly every customer has one bill a month, whose readings are its group's only values; only a
// customer with several looks his first and last bill up, through the index on code and month. Window
// functions over the month would sort every bill twice more, which SQLite does slowly. The criteria
// name bare columns: in the look-ups they are those of the bill looked up.
QString monthSide(const QString &year, const QString &month, const QString &conditions)
{
    const QString undated = u"CASE WHEN f.cbrq IS NULL THEN 1 ELSE 0 END"_s;
    auto edge = [&](const QString &column, const QString &direction) {
        return u"(SELECT f.%1 FROM cb f WHERE f.code = m.code AND f.cyear = :%2 AND f.cmonth = :%3%4 "
               u"ORDER BY %5%6, f.cbrq%6, f.id%6 LIMIT 1)"_s.arg(column, year, month, conditions, undated, direction);
    };
    return u"SELECT m.code, SUM(COALESCE(m.sysl, 0)) AS sysl, "
           u"CASE WHEN COUNT(*) = 1 THEN MIN(m.syxzds) ELSE %1 END AS syxzds, "
           u"CASE WHEN COUNT(*) = 1 THEN MAX(m.byxzds) ELSE %2 END AS byxzds "
           u"FROM cb m WHERE m.cyear = :%3 AND m.cmonth = :%4%5 GROUP BY m.code"_s
        .arg(edge(u"syxzds"_s, QString()), edge(u"byxzds"_s, u" DESC"_s), year, month, conditions);
}

bool fxSldb(Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    const auto byear = wholeOf(p.value(u"byear"_s));
    const auto bmon = wholeOf(p.value(u"bmon"_s));
    const auto syear = wholeOf(p.value(u"syear"_s));
    const auto smon = wholeOf(p.value(u"smon"_s));
    if (!byear || !bmon || !syear || !smon || *bmon < 1 || *bmon > 12 || *smon < 1 || *smon > 12) {
        error = u"月份输入有误！"_s;
        return false;
    }
    const qint64 threshold = wholeOf(p.value(u"xcds"_s)).value_or(0);
    QVariantMap binds{{u"byear"_s, *byear}, {u"bmon"_s, *bmon}, {u"syear"_s, *syear},
                      {u"smon"_s, *smon},   {u"xcds"_s, threshold}};
    // The criteria choose the customers by their bills of the counted month; the comparison side is
    // every bill of those customers in the other month.
    QString conditions;
    addText(p, u"bh1"_s, u" AND code >= :bh1"_s, conditions, binds);
    addText(p, u"bh2"_s, u" AND code <= :bh2"_s, conditions, binds);
    addText(p, u"zbbh"_s, u" AND zbbh = :zbbh"_s, conditions, binds);
    addText(p, u"cbch"_s, u" AND cbch = :cbch"_s, conditions, binds);
    addText(p, u"yslb"_s, u" AND yslb = :yslb"_s, conditions, binds);
    addText(p, u"sbxh"_s, u" AND sbxh = :sbxh"_s, conditions, binds);
    addText(p, u"qhbh"_s, u" AND qhbh = :qhbh"_s, conditions, binds);
    QString compared;
    if (binds.contains(u"bh1"_s))
        compared += u" AND code >= :bh1"_s;
    if (binds.contains(u"bh2"_s))
        compared += u" AND code <= :bh2"_s;
    const QString difference = u"(b.sysl - COALESCE(s.sysl, 0))"_s;
    // Printed by customer; bills without a customer number form a group of their own.
    const QString sql = u"SELECT b.code, a.hm, b.syxzds, b.byxzds, b.sysl, COALESCE(s.syxzds, 0), "
                        u"COALESCE(s.byxzds, 0), COALESCE(s.sysl, 0), %1 FROM ("_s.arg(difference)
        + monthSide(u"byear"_s, u"bmon"_s, conditions) + u") b LEFT JOIN ("_s
        + monthSide(u"syear"_s, u"smon"_s, compared) + u") s ON s.code = b.code "
        u"LEFT JOIN jmda a ON a.code = b.code "
        u"WHERE ABS(%1) >= :xcds ORDER BY "_s.arg(difference)
        + db.dialect().orderNullsLowest(u"b.code"_s);
    QSqlQuery q = db.newQuery();
    if (!db.exec(sql, binds, &q))
        return false;
    result.columns = {u"code"_s,     u"hm"_s,       u"B_syxzds"_s, u"B_byxzds"_s, u"B_sysl"_s,
                      u"s_syxzds"_s, u"s_byxzds"_s, u"s_sysl"_s,   u"xcsl"_s};
    return readRows(db, q, result, {2, 3, 4, 5, 6, 7, 8});
}

bool nHbhstj(Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    const QDate from = dayOf(p.value(u"rq1"_s));
    const QDate to = dayOf(p.value(u"rq2"_s));
    if (!from.isValid() || !to.isValid()) {
        error = u"请输入统计日期！"_s;
        return false;
    }
    // Whole days: from the start of the first to before the start of the day after the last.
    QVariantMap binds{{u"d_from"_s, from.startOfDay()}, {u"d_to"_s, to.addDays(1).startOfDay()}};
    QString conditions;
    addText(p, u"code1"_s, u" AND h.code >= :code1"_s, conditions, binds);
    addText(p, u"code2"_s, u" AND h.code <= :code2"_s, conditions, binds);
    addText(p, u"yybh"_s, u" AND h.yybh = :yybh"_s, conditions, binds);
    addText(p, u"yslb"_s, u" AND a.yslb = :yslb"_s, conditions, binds);
    addText(p, u"zbxh"_s, u" AND (a.cbch = :zbxh OR a.qhbh = :zbxh)"_s, conditions, binds);
    const QString key = u"COALESCE(h.osbxh, '')"_s;
    // The archive only when a criterion is the customer's class, area or book.
    const QString archive = binds.contains(u"yslb"_s) || binds.contains(u"zbxh"_s)
        ? u"LEFT JOIN jmda a ON a.code = h.code "_s
        : QString();
    const QString sql = u"SELECT %1 AS osbxh, COUNT(DISTINCT h.code) AS hs FROM hbjl h %3"
                        u"WHERE h.hbrq >= :d_from AND h.hbrq < :d_to%2 GROUP BY %1 "
                        u"ORDER BY SUBSTR('000000', 1, 6 - LENGTH(%1)) || %1, %1"_s.arg(key, conditions, archive);
    QSqlQuery q = db.newQuery();
    if (!db.exec(sql, binds, &q))
        return false;
    result.columns = {u"osbxh"_s, u"hs"_s};
    while (q.next())
        result.addRow({q.value(0).toString(), q.value(1).toInt()});
    if (q.lastError().isValid()) {
        db.setError(q.lastError());
        return false;
    }
    return true;
}

} // namespace

QStringList customerComparisonParameters()
{
    return {u"byear"_s, u"bmon"_s, u"syear"_s, u"smon"_s, u"bh1"_s, u"bh2"_s,
            u"zbbh"_s,  u"cbch"_s, u"yslb"_s,  u"sbxh"_s, u"xcds"_s, u"qhbh"_s};
}

QStringList meterChangeParameters()
{
    return {u"rq1"_s, u"rq2"_s, u"code1"_s, u"code2"_s, u"yybh"_s, u"yslb"_s, u"zbxh"_s};
}

void registerAnalysisProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    registry.add(u"FX_SLDB"_s, customerComparisonParameters(), fxSldb);
    registry.add(u"N_hbhstj"_s, meterChangeParameters(), nHbhstj);
}

} // namespace tapbill
