/*
 * Builds the SQL of the four annual reports, runs it and shapes the rows. registerAnnualProcedures
 * binds each name to annual() with two flags, by class or by month and with or without money.
 * annual() gets its text and bound values from annualReportStatement, reads the answer by column
 * position, and derives the outstanding amounts and the ratio itself. The order in which the
 * statement adds its measures is therefore a contract between the two functions: change one and
 * the other must follow.
 */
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
    // Widened to 128 bits because an amount times 1000000 can pass the 64-bit range.
    const __int128 scaled = static_cast<__int128>(part) * 1000000;
    __int128 q = scaled / whole;
    const __int128 r = scaled % whole;
    const bool negative = (part < 0) != (whole < 0);
    // Division truncates towards zero, so a remainder of at least half the whole moves q one step
    // away from zero. For 2 of 3, q is 666666 and r is 2; 4 >= 3 makes it 666667, returned as
    // 0.666667. For 1 of 3, 2 >= 3 fails and 0.333333 stays.
    if (r != 0 && 2 * (r < 0 ? -r : r) >= (whole < 0 ? -static_cast<__int128>(whole) : static_cast<__int128>(whole)))
        q += negative ? -1 : 1;
    return double(static_cast<qint64>(q)) / 1e6;
}

// The totals of one month or class. In the volume-only reports the amounts after rssl keep their
// defaults.
struct Figures
{
    Money sysl, rssl, yssf, rssf, yspw, rspw, yswf, rswf, cnje;
    int hs = 0;
};

bool annual(Database &db, const ProcParams &params, ProcResult &result, QString &error, bool byClass,
            bool withMoney)
{
    QString sql;
    QVariantMap bound;
    if (!annualReportStatement(params, byClass, withMoney, db.kind(), &sql, &bound, &error))
        return false;
    QSqlQuery q;
    if (!db.exec(sql, bound, &q)) {
        error = db.error().text;
        return false;
    }
    // The key, the class name when by class, then the measures in the statement's order.
    const int first = byClass ? 2 : 1;
    QList<QPair<QString, Figures>> groups;
    QHash<QString, QString> names;
    while (q.next()) {
        Figures f;
        auto at = [&](int i) { return Money::fromVariant(q.value(first + i)); };
        f.sysl = at(0);
        f.rssl = at(1);
        if (withMoney) {
            // The targets stand in the order annualReportStatement adds its measures after the two
            // volumes; a swap here would put amounts under the wrong heading without any error.
            Money *m[] = {&f.yssf, &f.rssf, &f.yspw, &f.rspw, &f.yswf, &f.rswf, &f.cnje};
            for (int i = 0; i < 7; ++i)
                *m[i] = at(2 + i);
        }
        // The household count comes last, after nine measures with money or two without: column 10
        // or 2 by month, 11 or 3 by class.
        f.hs = q.value(first + (withMoney ? 9 : 2)).toInt();
        const QString key = q.value(0).toString();
        if (byClass)
            names.insert(key, q.value(1).toString());
        groups.append({key, f});
    }
    if (!byClass) {
        // Twelve months, those without bills as zeros.
        QHash<int, Figures> byMonth;
        // Keyed by number, so the loop below can ask for months 1 to 12 in calendar order,
        // whatever order the rows came in.
        for (const auto &[k, f] : std::as_const(groups))
            byMonth.insert(k.toInt(), f);
        groups.clear();
        for (int m = 1; m <= 12; ++m)
            groups.append({QString::number(m), byMonth.value(m)});
    }

    auto whole = [](Money v) { return QVariant(qlonglong(v.rounded(0).raw() / Money::Scale)); };
    auto money = [](Money v) { return QVariant::fromValue(v); };
    // The names must match, one for one, the values streamed into each row below.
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
        // Outstanding is receivable minus received, taken here and not in SQL. The ratio compares
        // water fees in the money reports and volumes in the others.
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

// Fills sql and bound only on success, and both must be non-null; error may be null.
bool annualReportStatement(const ProcParams &params, bool byClass, bool withMoney, Database::Kind kind, QString *sql,
                           QVariantMap *bound, QString *error)
{
    // The bills of the year with the criteria, summed by month or by class; the paid ones apart.
    BillReport bills;
    bills.period = BillPeriod::BillingYear;
    bills.states = BillStates::Any;
    bills.periodFrom = u"cyear"_s;
    bills.periodTo = u"cmonth"_s;
    bills.criteria = standardCriteria();
    if (byClass) {
        bills.group = ReportGroup::waterClass();
    } else {
        ReportGroup month{u"cmonth"_s, u"k"_s, {}, {}, {}, {}, false};
        month.plainKey = true;
        bills.group = month;
    }
    // Adds a receivable column and its received twin, which counts a bill only when yjbz is '1'.
    // Bills of 10 and 5 with only the first paid give 15 and 10. The value is pasted into the SQL
    // text, so it must be a fixed expression, not input.
    auto both = [&](const QString &column, const QString &paidColumn, const QString &value) {
        bills.columns << ReportMeasure{column, u"COALESCE(SUM("_s + value + u"), 0)"_s, ValueType::Money}
                      << ReportMeasure{paidColumn, u"COALESCE(SUM(CASE WHEN b.yjbz = '1' THEN "_s + value
                                                       + u" ELSE 0 END), 0)"_s,
                                       ValueType::Money};
    };
    both(u"sysl"_s, u"rssl"_s, u"COALESCE(b.sysl, 0)"_s);
    if (withMoney) {
        both(u"sfje"_s, u"rssf"_s, u"COALESCE(b.sfje, 0)"_s);
        both(u"pwje"_s, u"rspw"_s, u"COALESCE(b.pwje, 0)"_s);
        both(u"wwf"_s, u"rswf"_s, owedSanitationExpression());
        // Has no receivable twin: the late fee is summed over paid bills alone.
        bills.columns << ReportMeasure{u"cnje"_s, u"COALESCE(SUM(CASE WHEN b.yjbz = '1' THEN COALESCE(b.cnje, 0) ELSE 0 END), 0)"_s,
                                      ValueType::Money};
    }
    bills.columns << measures::households();
    BuiltReport built;
    QString why;
    if (!buildBillReport(bills, params, kind, built, why)) {
        if (error)
            *error = why;
        return false;
    }
    *sql = built.sql;
    *bound = built.params;
    return true;
}

void registerAnnualProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    const QStringList parameters = annualReportParameters();
    auto add = [&](const QString &name, bool byClass, bool withMoney) {
        // The flags are captured by value because the registry keeps the handler after this
        // function has returned.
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
