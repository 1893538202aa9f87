#include "reports/sewage/sewage_procedures.h"

#include "reports/receivable/receivable_procedures.h"
#include "reports/received/received_procedures.h"
#include "reports/services/bill_aggregate.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

using T = ValueType;

// The volume that bears the sewage fee, in thousandths of a cubic metre: the sum of sysl × the bill's
// sewage-class share pwlb.a5, a share of 0 or a class missing from the list counting as 1.
QString chargedVolumeMilliExpression()
{
    // The share has three decimals: in thousandths it is a whole number, so the sum is exact on both
    // databases. The class list is joined by its key (chargedVolumeJoin); a bill of no listed class, or
    // of a class without a share, is charged its whole volume.
    return u"COALESCE(SUM(CAST(COALESCE(b.sysl, 0) AS BIGINT) * COALESCE(NULLIF(CAST(ROUND(p.a5 * 1000) AS BIGINT), 0), "
           "1000)), 0)"_s;
}

QString chargedVolumeJoin()
{
    return u" LEFT JOIN pwlb p ON p.a1 = b.pwlb"_s;
}

ReportMeasure own(const QString &column, T type)
{
    return {column, u"b."_s + column, type};
}

// The charged volume as the report's column at `at`, with the class list it reads joined.
void addChargedVolume(BillReport &r, qsizetype at)
{
    r.columns.insert(at, ReportMeasure{u"jfsl"_s, chargedVolumeMilliExpression(), T::Milli});
    r.joins = chargedVolumeJoin();
}

// The bills of the billing month, in every state, that carry a sewage fee.
BillReport receivable(const QStringList &parameters)
{
    BillReport r;
    r.period = BillPeriod::BillingMonth;
    r.states = BillStates::Any;
    r.sewageOnly = true;
    r.periodFrom = parameters.at(2);
    r.periodTo = parameters.at(3);
    r.criteria = standardCriteria();
    return r;
}

BillReport receivableByClass(const QStringList &parameters)
{
    BillReport r = receivable(parameters);
    r.group = ReportGroup::waterClass();
    r.columns = measures::receivable();
    addChargedVolume(r, 1);
    return r;
}

BillReport receivableDetail(const QStringList &parameters)
{
    BillReport r = receivable(parameters);
    r.columns = {own(u"zbxh"_s, T::Text),   own(u"code"_s, T::Text),   own(u"hm"_s, T::Text),
                 own(u"syxzds"_s, T::Whole), own(u"byxzds"_s, T::Whole), own(u"sysl"_s, T::Whole),
                 own(u"price"_s, T::Money),  own(u"sfje"_s, T::Money),
                 {u"wwf"_s, owedSanitationExpression(), T::Money},
                 own(u"pwje"_s, T::Money),   own(u"cnje"_s, T::Money),  own(u"zje"_s, T::Money),
                 own(u"cbrq"_s, T::Moment),  own(u"yslb"_s, T::Text),   own(u"yhlb"_s, T::Text),
                 own(u"pwlb"_s, T::Text),    own(u"pwdj"_s, T::Money),  own(u"bj"_s, T::Text),
                 own(u"bz"_s, T::Text),      own(u"cby"_s, T::Text),    own(u"sbxh"_s, T::Text)};
    r.detailOrder = {u"b.code"_s, u"b.cbrq"_s, u"b.id"_s};
    return r;
}

// The bills paid in the calendar month that carry a sewage fee; the receipt range is that of the
// sewage voucher, an empty upper bound setting none.
BillReport received()
{
    BillReport r;
    r.period = BillPeriod::PaymentMonth;
    r.states = BillStates::Paid;
    r.sewageOnly = true;
    r.periodFrom = u"rq1"_s;
    r.periodTo = u"rq2"_s;
    for (const ReportCriterion &c : standardCriteria())
        if (c.kind != ReportCriterion::NumberAtLeast && c.kind != ReportCriterion::NumberAtMost)
            r.criteria << c;
    r.criteria << ReportCriterion{u"yhbh"_s, u"yhbh"_s, ReportCriterion::Equals}
               << ReportCriterion{u"pjbh1"_s, u"wf_no"_s, ReportCriterion::AtLeast}
               << ReportCriterion{u"pjbh2"_s, u"wf_no"_s, ReportCriterion::AtMost};
    return r;
}

BillReport receivedGrouped(const ReportGroup &group, bool receipts)
{
    BillReport r = received();
    r.group = group;
    r.columns = measures::receivable();
    addChargedVolume(r, r.columns.size());
    r.columns << measures::sum(u"ysds"_s, T::Whole) << measures::sum(u"jmsy"_s, T::Whole)
              << ReportMeasure{u"jtje"_s, u"COALESCE(SUM("_s + receivedmeasures::overLimitFenExpression() + u"), 0)"_s, T::Fen}
              << measures::deductedAmount();
    if (receipts)
        r.columns << measures::distinct(u"fszs"_s, receivedmeasures::receiptKeyExpression());
    return r;
}

BillReport receivedDetail()
{
    BillReport r = received();
    r.columns = {own(u"code"_s, T::Text),   own(u"hm"_s, T::Text),     own(u"syxzds"_s, T::Whole),
                 own(u"byxzds"_s, T::Whole), own(u"sysl"_s, T::Whole),  own(u"price"_s, T::Money),
                 own(u"sfje"_s, T::Money),  own(u"cnje"_s, T::Money),  own(u"zje"_s, T::Money),
                 own(u"cbrq"_s, T::Moment), own(u"jkrq"_s, T::Moment), own(u"cby"_s, T::Text),
                 own(u"sky"_s, T::Text),    own(u"yslb"_s, T::Text),   own(u"pwlb"_s, T::Text),
                 own(u"pwdj"_s, T::Money),  own(u"pwje"_s, T::Money),  own(u"bj"_s, T::Text),
                 own(u"zbxh"_s, T::Text),   own(u"yhlb"_s, T::Text),   own(u"bz"_s, T::Text),
                 own(u"wwf"_s, T::Money),
                 {u"wwf1"_s, owedSanitationExpression(), T::Money},
                 own(u"jbxf"_s, T::Whole),  own(u"ysds"_s, T::Whole),  own(u"jmsy"_s, T::Whole),
                 own(u"bs"_s, T::Money),    own(u"shyf"_s, T::Text),   own(u"syqj"_s, T::Money),
                 own(u"byqj"_s, T::Money),  own(u"sjje"_s, T::Money),
                 ReportMeasure{u"jmje"_s, deductedFenExpression(), T::Fen},
                 own(u"lsh"_s, T::Text),    own(u"sf_no"_s, T::Text),  own(u"wf_no"_s, T::Text),
                 own(u"sbxh"_s, T::Text)};
    r.detailOrder = {u"b.jkrq"_s, u"b.code"_s, u"b.cbrq"_s, u"b.id"_s};
    return r;
}

ReportGroup sewageCollectionWay()
{
    return {u"skfsbh"_s, u"skfsbh"_s, u"skfs"_s, u"skfs"_s, u"bh"_s, u"fs"_s, false};
}

} // namespace

void registerSewageProcedures()
{
    auto add = [&](const QString &name, const QStringList &parameters, const BillReport &r) {
        addBillReport(name, parameters, r);
    };
    const QStringList monthly = monthlyReportParameters(u"N_ysypwrate"_s);
    add(u"N_ysypwrate"_s, monthly, receivableByClass(monthly));
    add(u"N_ysypwmxb"_s, monthly, receivableDetail(monthly));
    const QStringList paid = receivedReportParameters();
    add(u"N_rsypwlb"_s, paid, receivedGrouped(ReportGroup::waterClass(), false));
    add(u"N_rsypwmxb"_s, paid, receivedDetail());
    add(u"N_rsypwskfs"_s, paid, receivedGrouped(sewageCollectionWay(), true));
}

} // namespace tapbill
