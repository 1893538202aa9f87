#include "reports/arrears/arrears_procedures.h"

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "reports/receivable/receivable_procedures.h"
#include "reports/services/bill_aggregate.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

using T = ValueType;

// The unpaid bills read in the days; generated bills not yet read have no reading date and never count.
BillReport unpaid()
{
    const QStringList parameters = dailyReportParameters();
    BillReport r;
    r.period = BillPeriod::ReadingDays;
    r.states = BillStates::Unpaid;
    r.periodFrom = parameters.at(2);
    r.periodTo = parameters.at(3);
    r.criteria = standardCriteria();
    return r;
}

BillReport grouped(const ReportGroup &group)
{
    BillReport r = unpaid();
    r.group = group;
    r.columns = measures::receivable();
    return r;
}

// One row per bill owed with its stored late fee (the window recomputes it) and the customer's mobile
// number from the archive.
BillReport detail()
{
    BillReport r = unpaid();
    auto own = [](const QString &c, T type) { return ReportMeasure{c, u"b."_s + c, type}; };
    r.columns = {own(u"code"_s, T::Text),   own(u"hm"_s, T::Text),     own(u"syxzds"_s, T::Whole),
                 own(u"byxzds"_s, T::Whole), own(u"sysl"_s, T::Whole),  own(u"price"_s, T::Money),
                 own(u"sfje"_s, T::Money),  own(u"cnje"_s, T::Money),  own(u"zje"_s, T::Money),
                 own(u"cbrq"_s, T::Moment), own(u"jkrq"_s, T::Moment), own(u"cby"_s, T::Text),
                 own(u"sky"_s, T::Text),    own(u"yslb"_s, T::Text),   own(u"pwlb"_s, T::Text),
                 own(u"pwdj"_s, T::Money),  own(u"pwje"_s, T::Money),  own(u"bj"_s, T::Text),
                 own(u"zbxh"_s, T::Text),   own(u"yhlb"_s, T::Text),   own(u"bz"_s, T::Text),
                 own(u"wwf"_s, T::Money),   own(u"cyear"_s, T::Count), own(u"cmonth"_s, T::Count),
                 {u"cnj"_s, u"COALESCE(b.cnj, 0)"_s, T::Count}, own(u"cnjts"_s, T::Count),
                 own(u"qt1"_s, T::Money),   own(u"sbxh"_s, T::Text),
                 {u"hand"_s, u"j.hand"_s, T::Text}};
    // The archive is keyed by the number, so the join keeps one row per bill; the databases join it in
    // one go where a look-up per bill would cost a visit to the archive's index each.
    r.joins = u" LEFT JOIN jmda j ON j.code = b.code"_s;
    r.detailOrder = {u"b.code"_s, u"b.cyear"_s, u"b.cmonth"_s, u"b.id"_s};
    return r;
}

// One row per customer owing: the sums, the number of bills owed and the first and last reading date;
// name, address and phone from the archive, the bills' name when the customer is no longer there.
BillReport perCustomerSums()
{
    BillReport r = unpaid();
    r.group = ReportGroup{u"code"_s, u"bh"_s, {}, {}, {}, {}, false};
    r.columns = {measures::sum(u"sysl"_s, T::Money), measures::sum(u"sfje"_s), measures::sum(u"cnje"_s),
                 measures::sum(u"pwje"_s), measures::sum(u"zje"_s), measures::sum(u"qt1"_s),
                 {u"hs"_s, u"COUNT(*)"_s, T::Count},
                 {u"mincbrq"_s, u"MIN(b.cbrq)"_s, T::Moment, MeasureMerge::None},
                 {u"maxcbrq"_s, u"MAX(b.cbrq)"_s, T::Moment, MeasureMerge::None},
                 {u"billname"_s, u"MAX(b.hm)"_s, T::Text, MeasureMerge::None}};
    return r;
}

// The customers' sums, then each group (one per customer) takes the archive's name, address and phone, in
// one statement; a customer no longer in the archive keeps the name on his bills. A data set reads it
// straight into its store.
bool perCustomerStatement(const ProcParams &params, Database::Kind kind, ProcedureRegistry::Statement &out,
                          QString &error)
{
    BuiltReport built;
    if (!buildBillReport(perCustomerSums(), params, kind, built, error))
        return false;
    out.sql = u"SELECT s.bh, COALESCE(j.hm, s.billname) AS name, COALESCE(j.dz, '') AS dz, "
              "COALESCE(j.phone, '') AS phone, s.sysl, s.sfje, s.cnje, s.pwje, s.zje, s.hs, s.mincbrq, s.maxcbrq, "
              "s.qt1 FROM ("_s
        + built.sql + u") s LEFT JOIN jmda j ON j.code = s.bh ORDER BY s.bh"_s;
    out.params = built.params;
    out.types.clear();
    for (const QString &c : {u"bh"_s, u"name"_s, u"dz"_s, u"phone"_s})
        out.types.insert(c, FieldType::String);
    for (const QString &c : {u"sysl"_s, u"sfje"_s, u"cnje"_s, u"pwje"_s, u"zje"_s, u"qt1"_s})
        out.types.insert(c, FieldType::Money);
    out.types.insert(u"hs"_s, FieldType::Integer);
    out.types.insert(u"mincbrq"_s, FieldType::DateTime);
    out.types.insert(u"maxcbrq"_s, FieldType::DateTime);
    return true;
}

bool perCustomer(Database &db, const ProcParams &params, ProcResult &result, QString &error)
{
    ProcedureRegistry::Statement statement;
    if (!perCustomerStatement(params, db.kind(), statement, error))
        return false;
    QSqlQuery q;
    if (!db.exec(statement.sql, statement.params, &q)) {
        error = db.error().text;
        return false;
    }
    result.columns = {u"bh"_s,  u"name"_s, u"dz"_s,  u"phone"_s, u"sysl"_s,    u"sfje"_s,    u"cnje"_s,
                      u"pwje"_s, u"zje"_s, u"hs"_s, u"mincbrq"_s, u"maxcbrq"_s, u"qt1"_s};
    result.rows.clear();
    auto money = [&q](int i) { return QVariant::fromValue(Money::fromVariant(q.value(i))); };
    auto moment = [&q](int i) {
        const QDateTime dt = Database::readDateTime(q.value(i));
        return dt.isValid() ? QVariant(dt) : QVariant(QMetaType::fromType<QDateTime>());
    };
    while (q.next()) {
        result.addRow({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       money(4), money(5), money(6), money(7), money(8), q.value(9).toInt(), moment(10), moment(11),
                       money(12)});
    }
    return true;
}

} // namespace

void registerArrearsProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    const QStringList parameters = dailyReportParameters();
    auto add = [&](const QString &name, const BillReport &r) { addBillReport(name, parameters, r); };
    add(u"N_QJrate"_s, grouped(ReportGroup::waterClass()));
    add(u"N_QJsbkj"_s, grouped(ReportGroup::calibre()));
    add(u"N_QJqh"_s, grouped(ReportGroup::area()));
    add(u"N_QJcbch"_s, grouped(ReportGroup::book()));
    add(u"N_QJmxb"_s, detail());
    registry.add(u"N_QJQS"_s, parameters, perCustomer, perCustomerStatement);
}

} // namespace tapbill
