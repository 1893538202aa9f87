/*
 * Builds twelve bill reports over paid bills, six for a range of payment days and six for a
 * payment month, and registers each under its procedure name. Every report starts from base(),
 * which sets the period, the paid state and the criteria; grouped() then adds a key and sums,
 * while detail() lists single bills. The two SQL expressions in receivedmeasures supply the
 * receipt count and the over-limit amount of the grouped reports. The names registered here are
 * the ones the kinds in receivedreports.cpp ask for, so a name has to change in both places.
 */
#include "reports/received/received_procedures.h"

#include "reports/services/bill_aggregate.h"

using namespace Qt::StringLiterals;

namespace tapbill {

QStringList receivedReportParameters()
{
    // Arguments arrive as a plain list, so the order matters: pjbh1 and pjbh2 stand last because
    // TReceivedReportForm::procedureArguments() appends them after the frame's own.
    return {u"jffs"_s, u"cby"_s,  u"rq1"_s,  u"rq2"_s,  u"bh1"_s,  u"bh2"_s,  u"qhbh"_s, u"cbch"_s,
            u"sky"_s,  u"yslb"_s, u"sbxh"_s, u"yhbh"_s, u"zbbh"_s, u"pjbh1"_s, u"pjbh2"_s};
}

namespace receivedmeasures {

// Each part is coalesced because one null would turn the whole concatenation null, and the bars
// keep neighbours apart: 'ab' with 'c' and 'a' with 'bc' give different keys.
QString receiptKeyExpression()
{
    // The payment moment as text keeps the key one value on both databases.
    return u"COALESCE(b.code, '') || '|' || COALESCE(b.lsh, '') || '|' || "
           "COALESCE(CAST(b.jkrq AS VARCHAR(40)), '') || '|' || COALESCE(b.sky, '')"_s;
}

// Worked case: ratio 1.5, price 2.345 and volume 10 give (150 - 100) * 2345 * 1000 = 117250000
// units, or 11.725 yuan. Adding 500000 and dividing by 1000000 leaves 117 dimes, and times 10 that
// is 1170 fen.
QString overLimitFenExpression()
{
    // Ratios and volumes have two decimals, the price three: their product in units of 1e-7 yuan is a
    // whole number, and the dime is 1e6 of them.
    auto part = [](const QString &ratio, const QString &volume) {
        return u"(CAST(ROUND(COALESCE(b.%1, 0) * 100) AS BIGINT) - 100) * CAST(ROUND(COALESCE(b.price, 0) * 1000) AS BIGINT)"
               " * CAST(ROUND(COALESCE(b.%2, 0) * 100) AS BIGINT)"_s.arg(ratio, volume);
    };
    const QString units = u"("_s + part(u"j2bl"_s, u"j2sl"_s) + u" + "_s + part(u"j3bl"_s, u"j3sl"_s) + u")"_s;
    // The division must stay between whole numbers, since dropping the remainder is what completes
    // the rounding. A ratio below 1 makes its part negative, hence the half dime taken off instead
    // of added when the sum is below zero.
    return u"CASE WHEN b.jtbj = 1 THEN ((%1 + CASE WHEN %1 < 0 THEN -500000 ELSE 500000 END) / 1000000) * 10 ELSE 0 END"_s
        .arg(units);
}

} // namespace receivedmeasures

namespace {

using T = ValueType;

// The standard criteria without the numeric thresholds, for which the fifteen parameters have no
// entry, plus the three that only the received reports take.
QList<ReportCriterion> receivedCriteria()
{
    QList<ReportCriterion> criteria;
    for (const ReportCriterion &c : standardCriteria()) {
        if (c.kind != ReportCriterion::NumberAtLeast && c.kind != ReportCriterion::NumberAtMost)
            criteria << c;
    }
    // The bank's code whole; the receipt range over the water-fee invoice number, an empty upper
    // bound setting none.
    criteria << ReportCriterion{u"yhbh"_s, u"yhbh"_s, ReportCriterion::Equals}
             << ReportCriterion{u"pjbh1"_s, u"sf_no"_s, ReportCriterion::AtLeast}
             << ReportCriterion{u"pjbh2"_s, u"sf_no"_s, ReportCriterion::AtMost};
    return criteria;
}

// Common ground of grouped and detail reports. rq1 and rq2 name the period in both cases; only
// r.period decides whether they are read as days or as year and month.
BillReport base(bool monthly)
{
    BillReport r;
    r.period = monthly ? BillPeriod::PaymentMonth : BillPeriod::PaymentDays;
    r.states = BillStates::Paid;
    r.periodFrom = u"rq1"_s;
    r.periodTo = u"rq2"_s;
    r.criteria = receivedCriteria();
    return r;
}

// The receipt count is added only on request, which the collection-way reports make; their window
// kind is the one that shows fszs. The monthly form also carries the metered and deducted volumes
// and the deducted amount.
BillReport grouped(bool monthly, const ReportGroup &group, bool receipts = false)
{
    BillReport r = base(monthly);
    r.group = group;
    r.columns = measures::receivable();
    r.columns << ReportMeasure{u"jtje"_s, u"COALESCE(SUM("_s + receivedmeasures::overLimitFenExpression() + u"), 0)"_s, T::Fen};
    if (receipts)
        r.columns << measures::distinct(u"fszs"_s, receivedmeasures::receiptKeyExpression());
    if (monthly)
        r.columns << measures::sum(u"ysds"_s, T::Whole) << measures::sum(u"jmsy"_s, T::Whole)
                  << measures::deductedAmount();
    return r;
}

ReportGroup collectionWay()
{
    return {u"skfsbh"_s, u"skfsbh"_s, u"skfs"_s, u"skfs"_s, u"bh"_s, u"fs"_s, false};
}

BillReport detail(bool monthly)
{
    BillReport r = base(monthly);
    // Gives a bill column out under its own name, so the field names the window's detail columns
    // use are the bill's.
    auto own = [](const QString &c, T type) { return ReportMeasure{c, u"b."_s + c, type}; };
    r.columns = {own(u"code"_s, T::Text),   own(u"hm"_s, T::Text),    own(u"syxzds"_s, T::Whole),
                 own(u"byxzds"_s, T::Whole), own(u"sysl"_s, T::Whole), own(u"price"_s, T::Money),
                 own(u"sfje"_s, T::Money),  own(u"cnje"_s, T::Money), own(u"zje"_s, T::Money),
                 own(u"cbrq"_s, T::Moment), own(u"jkrq"_s, T::Moment), own(u"sky"_s, T::Text),
                 own(u"yslb"_s, T::Text),   own(u"pwlb"_s, T::Text),  own(u"pwdj"_s, T::Money),
                 own(u"pwje"_s, T::Money),  own(u"bj"_s, T::Text),    own(u"zbxh"_s, T::Text),
                 own(u"yhlb"_s, T::Text),   own(u"bz"_s, T::Text),    own(u"lsh"_s, T::Text),
                 own(u"sf_no"_s, T::Text),  own(u"wf_no"_s, T::Text),
                 {u"wwf1"_s, owedSanitationExpression(), T::Money}};
    if (monthly) {
        r.columns << own(u"cby"_s, T::Text) << own(u"jbxf"_s, T::Whole) << own(u"ysds"_s, T::Whole)
                  << own(u"jmsy"_s, T::Whole) << own(u"bs"_s, T::Money) << own(u"shyf"_s, T::Text)
                  << own(u"syqj"_s, T::Money) << own(u"byqj"_s, T::Money) << own(u"sjje"_s, T::Money)
                  << ReportMeasure{u"jmje"_s, deductedFenExpression(), T::Fen} << own(u"sbxh"_s, T::Text)
                  << own(u"wwf"_s, T::Money);
    }
    // Code, reading date and id settle the order of bills that share a payment moment.
    r.detailOrder = {u"b.jkrq"_s, u"b.code"_s, u"b.cbrq"_s, u"b.id"_s};
    return r;
}

} // namespace

void registerReceivedProcedures()
{
    const QStringList parameters = receivedReportParameters();
    auto add = [&](const QString &name, const BillReport &r) { addBillReport(name, parameters, r); };
    add(u"N_rsrate"_s, grouped(false, ReportGroup::waterClass()));
    add(u"N_rsrsbkj"_s, grouped(false, ReportGroup::calibre()));
    add(u"N_rsrqh"_s, grouped(false, ReportGroup::area()));
    add(u"N_rsrcbch"_s, grouped(false, ReportGroup::book()));
    add(u"N_rsrmxb"_s, detail(false));
    add(u"N_rsrskfs"_s, grouped(false, collectionWay(), true));
    add(u"N_rsytjrate"_s, grouped(true, ReportGroup::waterClass()));
    add(u"N_rsytjsbkj"_s, grouped(true, ReportGroup::calibre()));
    add(u"N_rsytjqh"_s, grouped(true, ReportGroup::area()));
    add(u"N_rsytjcbch"_s, grouped(true, ReportGroup::book()));
    add(u"N_rsymxb"_s, detail(true));
    add(u"N_rsyskfs"_s, grouped(true, collectionWay(), true));
}

} // namespace tapbill
