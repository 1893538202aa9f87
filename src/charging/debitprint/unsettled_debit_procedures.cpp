/*
 * Builds one grouped SELECT over cb and jmda from the parameters that are filled in and returns
 * its rows as a procedure result. Each filled parameter adds a piece of WHERE text together with
 * its bound value, so the two grow in step. Registration puts the query into the shared
 * ProcedureRegistry, where callers reach it by name.
 */
#include "charging/debitprint/unsettled_debit_procedures.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

QDateTime dayBegins(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A parameter left empty gives an invalid QDate, which the caller takes as an open end of the
// range.
QDate dateParameter(const ProcParams &params, const QString &name)
{
    return params.isNullOrEmpty(name) ? QDate() : Database::readDate(params.value(name));
}

bool unsettledDebits(Database &db, const ProcParams &params, ProcResult &result, QString &error)
{
    const QDate from = dateParameter(params, u"rq1"_s);
    const QDate to = dateParameter(params, u"rq2"_s);
    // The list's usual range runs from 1900 to today: over more than about a month the reading date is
    // compared on an expression no index serves, so that SQLite reads the table instead of walking the
    // reading-date index over most of it.
    const bool wide = !from.isValid() || !to.isValid() || from.daysTo(to) > 31;
    // COALESCE of the column with itself has the column's own value, so the choice changes how
    // rows are found and not which. 1 March to 1 April is 31 days and keeps the plain column; to 2
    // April is 32 and takes the expression.
    const QString cbrq = wide ? u"COALESCE(cb.cbrq, cb.cbrq)"_s : u"cb.cbrq"_s;
    QString where = u"cb.yjbz = '0' AND cb.jffs = '3'"_s;
    QVariantMap bound;
    if (from.isValid()) {
        where += u" AND %1 >= :rq1"_s.arg(cbrq);
        bound.insert(u"rq1"_s, dayBegins(from));
    }
    if (to.isValid()) {
        where += u" AND %1 < :rq2"_s.arg(cbrq);
        // The bound is midnight after the last day, compared with <, so a reading at 15:00 on 31
        // March still counts when rq2 is 31 March.
        bound.insert(u"rq2"_s, dayBegins(to.addDays(1)));
    }
    // The parameter name is also the placeholder name, so it must be spelled the same in the SQL
    // piece.
    const auto condition = [&](const QString &name, const QString &sql) {
        if (params.isNullOrEmpty(name))
            return;
        where += u" AND "_s + sql;
        bound.insert(name, params.value(name).toString().trimmed());
    };
    condition(u"bh1"_s, u"cb.code >= :bh1"_s);
    condition(u"bh2"_s, u"cb.code <= :bh2"_s);
    condition(u"qhbh"_s, u"j.tsdm = :qhbh"_s);
    condition(u"cbch"_s, u"cb.cbch = :cbch"_s);
    condition(u"yslb"_s, u"cb.yslb = :yslb"_s);
    condition(u"sbxh"_s, u"cb.sbxh = :sbxh"_s);

    // The list prints by reading sequence.
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    if (!db.exec(u"SELECT j.code, j.zbxh, j.hm, j.dz, j.phone, j.xtl, SUM(COALESCE(cb.zje, 0)) "
                 u"FROM cb JOIN jmda j ON j.code = cb.code WHERE "_s
                     + where
                     + u" GROUP BY j.code, j.zbxh, j.hm, j.dz, j.phone, j.xtl ORDER BY "_s
                     + db.dialect().orderNullsLowest(u"j.zbxh"_s) + u", j.code"_s,
                 bound, &q)) {
        error = db.error().text;
        return false;
    }
    // Values are added by position: the SELECT, addRow and unsettledDebitColumns() must keep one
    // order.
    result.columns = unsettledDebitColumns();
    while (q.next())
        result.addRow({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString(), q.value(5).toString(),
                       QVariant::fromValue(Money::fromVariant(q.value(6)).rounded(2))});
    return true;
}

} // namespace

QStringList unsettledDebitColumns()
{
    return {u"code"_s, u"zbxh"_s, u"hm"_s, u"dz"_s, u"phone"_s, u"xtl"_s, u"je"_s};
}

void registerUnsettledDebitProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    // A repeated call leaves the first registration in place.
    if (registry.contains(u"N_yhxqjmxb"_s))
        return;
    registry.add(u"N_yhxqjmxb"_s,
                 {u"rq1"_s, u"rq2"_s, u"bh1"_s, u"bh2"_s, u"qhbh"_s, u"cbch"_s, u"yslb"_s, u"sbxh"_s},
                 unsettledDebits);
}

} // namespace tapbill
