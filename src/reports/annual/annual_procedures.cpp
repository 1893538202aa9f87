#include "reports/annual/annual_procedures.h"

#include "platform/data/database.h"
#include "platform/data/money.h"
#include "reports/services/bill_aggregate.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

QStringList annualReportParameters()
{
    return {u"jffs"_s, u"cby"_s,  u"cyear"_s, u"cmonth"_s, u"bh1"_s,  u"bh2"_s,
            u"qhbh"_s, u"cbch"_s, u"sky"_s,   u"yslb"_s,   u"sbxh"_s, u"zbbh"_s};
}

namespace {

// A share of two amounts in ten-thousandths, rounded half away from zero to six decimals; 0 when the
// whole is 0.
double share(qint64 part, qint64 whole)
{
    if (whole == 0)
        return 0.0;
    const __int128 scaled = static_cast<__int128>(part) * 1000000;
    __int128 q = scaled / whole;
    const __int128 r = scaled % whole;
    const bool negative = (part < 0) != (whole < 0);
    if (r != 0 && 2 * (r < 0 ? -r : r) >= (whole < 0 ? -static_cast<__int128>(whole) : static_cast<__int128>(whole)))
        q += negative ? -1 : 1;
    return double(static_cast<qint64>(q)) / 1e6;
}

struct Figures
{
    Money sysl, rssl, yssf, rssf, yspw, rspw, yswf, rswf, cnje;
    int hs = 0;
};

bool annual(Database &db, const ProcParams &params, ProcResult &result, QString &error, bool byClass,
            bool withMoney)
{
    // The bills of the year with the criteria, as the builder selects them; summed by month or class.
    BillReport bills;
    bills.period = BillPeriod::BillingYear;
    bills.states = BillStates::Any;
    bills.periodFrom = u"cyear"_s;
    bills.periodTo = u"cmonth"_s;
    bills.criteria = standardCriteria();
    // The month is a number: as text its Null would be compared with '' (PostgreSQL refuses that).
    bills.columns = {{u"k"_s, byClass ? u"COALESCE(b.yslb, '')"_s : u"b.cmonth"_s,
                      byClass ? ValueType::Text : ValueType::Count},
                     {u"code"_s, u"b.code"_s, ValueType::Text},
                     {u"paid"_s, u"CASE WHEN b.yjbz = '1' THEN 1 ELSE 0 END"_s, ValueType::Count},
                     {u"sysl"_s, u"COALESCE(b.sysl, 0)"_s, ValueType::Whole},
                     {u"sfje"_s, u"COALESCE(b.sfje, 0)"_s, ValueType::Money},
                     {u"pwje"_s, u"COALESCE(b.pwje, 0)"_s, ValueType::Money},
                     {u"wwf"_s, u"COALESCE(b.wwf, 0) + COALESCE(b.qt1, 0)"_s, ValueType::Money},
                     {u"cnje"_s, u"COALESCE(b.cnje, 0)"_s, ValueType::Money}};
    BuiltReport built;
    if (!buildBillReport(bills, params, built, error))
        return false;
    auto paidSum = [](const QString &c) { return u"SUM(CASE WHEN x.paid = 1 THEN x.%1 ELSE 0 END)"_s.arg(c); };
    const QString sql = u"SELECT x.k, SUM(x.sysl), "_s + paidSum(u"sysl"_s) + u", SUM(x.sfje), "_s + paidSum(u"sfje"_s)
        + u", SUM(x.pwje), "_s + paidSum(u"pwje"_s) + u", SUM(x.wwf), "_s + paidSum(u"wwf"_s) + u", "_s
        + paidSum(u"cnje"_s) + u", COUNT(DISTINCT x.code) FROM ("_s + built.sql + u") x GROUP BY x.k ORDER BY x.k"_s;
    QSqlQuery q;
    if (!db.exec(sql, built.params, &q)) {
        error = db.error().text;
        return false;
    }
    QList<QPair<QString, Figures>> groups;
    while (q.next()) {
        Figures f;
        Money *m[] = {&f.sysl, &f.rssl, &f.yssf, &f.rssf, &f.yspw, &f.rspw, &f.yswf, &f.rswf, &f.cnje};
        for (int i = 0; i < 9; ++i)
            *m[i] = Money::fromVariant(q.value(i + 1));
        f.hs = q.value(10).toInt();
        groups.append({q.value(0).toString(), f});
    }
    QHash<QString, QString> names;
    if (byClass) {
        QSqlQuery n;
        if (!db.exec(u"SELECT yslb, yhlb FROM rate"_s, {}, &n)) {
            error = db.error().text;
            return false;
        }
        while (n.next())
            names.insert(n.value(0).toString(), n.value(1).toString());
    } else {
        // Twelve months, those without bills as zeros.
        QHash<int, Figures> byMonth;
        for (const auto &[k, f] : std::as_const(groups))
            byMonth.insert(k.toInt(), f);
        groups.clear();
        for (int m = 1; m <= 12; ++m)
            groups.append({QString::number(m), byMonth.value(m)});
    }

    auto whole = [](Money v) { return QVariant(qlonglong(v.rounded(0).raw() / Money::Scale)); };
    auto money = [](Money v) { return QVariant::fromValue(v); };
    result.columns = byClass ? QStringList{u"yslb"_s, u"yhlb"_s} : QStringList{u"nmon"_s, u"cmon"_s};
    if (withMoney)
        result.columns << u"sysl"_s << u"rssl"_s << u"yssf"_s << u"rssf"_s << u"dssf"_s << u"yspw"_s << u"rspw"_s
                       << u"dspw"_s << u"yswf"_s << u"rswf"_s << u"dswf"_s << u"cnje"_s << u"hs"_s << u"bl"_s;
    else
        result.columns << u"sysl"_s << u"rssl"_s << u"dssl"_s << u"hs"_s << u"bl"_s;
    result.rows.clear();
    for (const auto &[k, f] : std::as_const(groups)) {
        QVariantList row;
        if (byClass)
            row << k << names.value(k);
        else
            row << k.toInt() << QString(k + u"月"_s);
        if (withMoney)
            row << whole(f.sysl) << whole(f.rssl) << money(f.yssf) << money(f.rssf) << money(f.yssf - f.rssf)
                << money(f.yspw) << money(f.rspw) << money(f.yspw - f.rspw) << money(f.yswf) << money(f.rswf)
                << money(f.yswf - f.rswf) << money(f.cnje) << f.hs << share(f.rssf.raw(), f.yssf.raw());
        else
            row << whole(f.sysl) << whole(f.rssl) << whole(f.sysl - f.rssl) << f.hs
                << share(f.rssl.raw(), f.sysl.raw());
        result.addRow(std::move(row));
    }
    return true;
}

} // namespace

void registerAnnualProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    const QStringList parameters = annualReportParameters();
    auto add = [&](const QString &name, bool byClass, bool withMoney) {
        registry.add(name, parameters, [byClass, withMoney](Database &db, const ProcParams &p, ProcResult &r, QString &e) {
            return annual(db, p, r, e, byClass, withMoney);
        });
    };
    add(u"N_nb1"_s, false, true);
    add(u"N_nb2"_s, true, true);
    add(u"N_nb3"_s, false, false);
    add(u"N_nb4"_s, true, false);
}

} // namespace tapbill
