/*
 * Creates a month's master-meter readings and computes the monthly water loss, as two procedures
 * called by name through the procedure registry. Both first turn the year and month texts into
 * numbers and stop with a message when these are unusable. The first then writes with a single
 * INSERT, while the second only reads and fills the result rows.
 */
#include "reading/mastermeter/mastermeter_procedures.h"

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "reading/mastermeter/rules/water_loss.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The period as the windows pass it: the texts of their year and month boxes ("3" or "03").
bool periodOf(const ProcParams &p, int *year, int *month, QString &error)
{
    // A missing parameter becomes an empty text, fails the conversion and is refused like a wrong
    // one. Months run from 1 to 12, while the year only has to be at least 1.
    bool yearOk = false;
    bool monthOk = false;
    *year = p.value(u"cyear"_s).toString().trimmed().toInt(&yearOk);
    *month = p.value(u"cmonth"_s).toString().trimmed().toInt(&monthOk);
    if (!yearOk || !monthOk || *year < 1 || *month < 1 || *month > 12) {
        error = u"年份或月份不正确！"_s;
        return false;
    }
    return true;
}

// Accepts a date, a date with time, or text in ISO form; a plain date becomes the start of that
// day. Text that cannot be read gives an invalid value, which the caller must test.
QDateTime dateOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDate::fromString(text, u"yyyy-MM-dd"_s).startOfDay();
    return dt;
}

// One INSERT ... SELECT serves all meters, and its NOT EXISTS test is what leaves out those
// already having a row for the month. A meter standing at 500 gets 500 as both previous and
// current reading and a volume of 0; a meter with no reading yet starts from 0.
bool creaZbcb(Database &db, const ProcParams &p, ProcResult &, QString &error)
{
    int year = 0;
    int month = 0;
    if (!periodOf(p, &year, &month, error))
        return false;
    const QDateTime cbrq = dateOf(p.value(u"cbrq"_s));
    if (!cbrq.isValid()) {
        error = u"请输入抄表日期！"_s;
        return false;
    }
    // The reader of the newest dated reading; a meter without one gets none.
    const QString sql = u"INSERT INTO zbcbjl (bh, cyear, cmonth, cbrq, scbrq, syxzds, byxzds, sysl, cby, czy) "
                        u"SELECT z.zbbh, CAST(:cyear AS SMALLINT), CAST(:cmonth AS SMALLINT), :cbrq, z.cbrq, "
                        u"COALESCE(z.byxzds, 0), COALESCE(z.byxzds, 0), 0, "
                        u"(SELECT r.cby FROM zbcbjl r WHERE r.bh = z.zbbh AND r.cbrq IS NOT NULL "
                        u"ORDER BY r.cbrq DESC, r.id DESC LIMIT 1), :jbr "
                        u"FROM zbzl z WHERE NOT EXISTS (SELECT 1 FROM zbcbjl c WHERE c.bh = z.zbbh "
                        u"AND c.cyear = :cyear AND c.cmonth = :cmonth)"_s;
    return db.exec(sql, {{u"cyear"_s, year}, {u"cmonth"_s, month}, {u"cbrq"_s, cbrq},
                         {u"jbr"_s, p.value(u"jbr"_s).toString()}});
}

bool nZbsxtj(Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    int year = 0;
    int month = 0;
    if (!periodOf(p, &year, &month, error))
        return false;
    // Each side summed once over the month (one pass over the month's bills), then set beside the meters.
    const QString sql =
        u"SELECT z.zbbh, z.zbmc, COALESCE(r.zb_sysl, 0), COALESCE(f.fb_sysl, 0), COALESCE(f.hs, 0) FROM zbzl z "
        u"LEFT JOIN (SELECT bh, SUM(sysl) AS zb_sysl FROM zbcbjl WHERE cyear = :cyear AND cmonth = :cmonth "
        u"GROUP BY bh) r ON r.bh = z.zbbh "
        u"LEFT JOIN (SELECT zbbh, SUM(sysl) AS fb_sysl, COUNT(DISTINCT code) AS hs FROM cb "
        u"WHERE cyear = :cyear AND cmonth = :cmonth AND cbbz = 1 AND zbbh IS NOT NULL GROUP BY zbbh) f "
        u"ON f.zbbh = z.zbbh ORDER BY z.zbbh"_s;
    // The sums are grouped before the join because joining raw rows would multiply them. With
    // readings of 60 and 40 and three bills of 30, the result is 100 and 90; joined directly, the
    // six combined rows would give 300 and 180. The left joins keep meters without readings or
    // bills, with zeros.
    QSqlQuery q = db.newQuery();
    if (!db.exec(sql, {{u"cyear"_s, year}, {u"cmonth"_s, month}}, &q))
        return false;
    // The order must match the values in addRow; the last column is computed here, not selected.
    result.columns = {u"zbbh"_s, u"zbmc"_s, u"zb_sysl"_s, u"fb_sysl"_s, u"hs"_s, u"sx"_s};
    while (q.next()) {
        const Money measured = Money::fromVariant(q.value(2));
        const Money delivered = Money::fromVariant(q.value(3));
        result.addRow({q.value(0).toString(), q.value(1).toString(), QVariant::fromValue(measured),
                       QVariant::fromValue(delivered), q.value(4).toInt(),
                       QVariant::fromValue(waterLossPercent(measured, delivered, Money()))});
    }
    // next() returns false at the end and on an error alike, so the error is checked before a
    // shortened list passes as complete.
    if (q.lastError().isValid()) {
        db.setError(q.lastError());
        return false;
    }
    return true;
}

} // namespace

void registerMasterMeterProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    // The two are added together, so finding the first means both are there and a second call
    // changes nothing.
    if (registry.contains(u"crea_zbcb"_s))
        return;
    registry.add(u"crea_zbcb"_s, {u"cyear"_s, u"cmonth"_s, u"cbrq"_s, u"jbr"_s}, creaZbcb);
    registry.add(u"N_zbsxtj"_s, {u"cyear"_s, u"cmonth"_s}, nZbsxtj);
}

} // namespace tapbill
