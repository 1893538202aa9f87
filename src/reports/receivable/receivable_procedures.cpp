/*
 * Describes the receivable reports as data and registers each under its procedure name through
 * addBillReport. Every report starts from receivable(), which sets the period, the parameters that
 * bound it, the criteria and the measures; a group then decides what one row stands for. The
 * parameter lists are shared with that step by position, so their order matters as much as their
 * names.
 */
#include "reports/receivable/receivable_procedures.h"

#include "reports/services/bill_aggregate.h"

using namespace Qt::StringLiterals;

namespace tapbill {

QStringList dailyReportParameters()
{
    // receivable() takes the third and fourth names as the ends of the period, so those two must
    // keep their places.
    return {u"jffs"_s, u"cby"_s,  u"rq1"_s, u"rq2"_s, u"bh1"_s,  u"bh2"_s,
            u"qhbh"_s, u"cbch"_s, u"sky"_s, u"yslb"_s, u"sbxh"_s, u"zbbh"_s};
}

QStringList monthlyReportParameters(const QString &procedure)
{
    // Two of the monthly procedures name the period after what it is.
    const bool named = procedure.compare(u"N_ysytjqh"_s, Qt::CaseInsensitive) == 0
        || procedure.compare(u"N_ysyzb"_s, Qt::CaseInsensitive) == 0;
    // N_ysyzb gets cyear and cmonth in the third and fourth places, N_ysyrate gets rq1 and rq2.
    // The places are the same for both, so only the names differ.
    return {u"jffs"_s, u"cby"_s,  named ? u"cyear"_s : u"rq1"_s, named ? u"cmonth"_s : u"rq2"_s,
            u"bh1"_s,  u"bh2"_s,  u"qhbh"_s, u"cbch"_s, u"sky"_s, u"yslb"_s, u"sbxh"_s, u"sysl1"_s,
            u"sysl2"_s, u"zbbh"_s};
}

namespace {

BillReport receivable(BillPeriod period, const QStringList &parameters, std::optional<ReportGroup> group)
{
    BillReport r;
    r.period = period;
    // Bills count whatever their state.
    r.states = BillStates::Any;
    // The list needs at least four names, with the period at indexes 2 and 3.
    r.periodFrom = parameters.at(2);
    r.periodTo = parameters.at(3);
    r.criteria = standardCriteria();
    r.group = std::move(group);
    r.columns = measures::receivable();
    return r;
}

// One row per bill read in the days, with the bill's own columns; the sanitation fee whole.
BillReport dailyDetail()
{
    // Built without a group and then given other columns, so it selects its bills by the same
    // period, states and criteria as the daily totals.
    BillReport r = receivable(BillPeriod::ReadingDays, dailyReportParameters(), std::nullopt);
    using T = ValueType;
    // Yields the column under its own name, so code is read as b.code and returned as code.
    auto own = [](const QString &c, T type) { return ReportMeasure{c, u"b."_s + c, type}; };
    r.columns = {own(u"code"_s, T::Text),   own(u"hm"_s, T::Text),     own(u"syxzds"_s, T::Whole),
                 own(u"byxzds"_s, T::Whole), own(u"sysl"_s, T::Whole),  own(u"price"_s, T::Money),
                 own(u"sfje"_s, T::Money),  own(u"cnje"_s, T::Money),  own(u"zje"_s, T::Money),
                 own(u"cbrq"_s, T::Moment), own(u"cby"_s, T::Text),    own(u"sky"_s, T::Text),
                 own(u"yslb"_s, T::Text),   own(u"pwlb"_s, T::Text),   own(u"pwdj"_s, T::Money),
                 own(u"pwje"_s, T::Money),  own(u"bj"_s, T::Text),     own(u"zbxh"_s, T::Text),
                 own(u"yhlb"_s, T::Text),   own(u"bz"_s, T::Text),
                 {u"wwf"_s, owedSanitationExpression(), T::Money}, own(u"sbxh"_s, T::Text)};
    // The id settles the order of two bills with the same customer and reading date.
    r.detailOrder = {u"b.code"_s, u"b.cbrq"_s, u"b.id"_s};
    return r;
}

} // namespace

void registerReceivableProcedures()
{
    // Adding again replaces: cheap, and it puts the real procedures back over a test's stand-ins.
    const QStringList daily = dailyReportParameters();
    auto addDaily = [&](const QString &name, const BillReport &r) { addBillReport(name, daily, r); };
    addDaily(u"N_ysrhzrate"_s, receivable(BillPeriod::ReadingDays, daily, ReportGroup::waterClass()));
    addDaily(u"N_ysrsbkj"_s, receivable(BillPeriod::ReadingDays, daily, ReportGroup::calibre()));
    addDaily(u"N_ysrtjqh"_s, receivable(BillPeriod::ReadingDays, daily, ReportGroup::area()));
    addDaily(u"N_ysrtjcbch"_s, receivable(BillPeriod::ReadingDays, daily, ReportGroup::book()));
    addDaily(u"N_ysrbmxb"_s, dailyDetail());

    auto addMonthly = [&](const QString &name, const ReportGroup &group) {
        // Asked for by name because the period names vary. The same list goes to both calls, so
        // the period always refers to declared parameters.
        const QStringList parameters = monthlyReportParameters(name);
        addBillReport(name, parameters, receivable(BillPeriod::BillingMonth, parameters, group));
    };
    addMonthly(u"N_ysyrate"_s, ReportGroup::waterClass());
    addMonthly(u"N_ysytjsbkj"_s, ReportGroup::calibre());
    addMonthly(u"N_ysytjqh"_s, ReportGroup::area());
    addMonthly(u"N_ysytjcbch"_s, ReportGroup::book());
    addMonthly(u"N_ysyzb"_s, ReportGroup::masterMeter());
}

} // namespace tapbill
