#include "reports/services/bill_aggregate.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace tapbill {

QString owedSanitationExpression(const QString &alias)
{
    const QString b = alias + u"."_s;
    return u"(COALESCE(%1wwf, 0) + CASE WHEN %1autoc = 1 AND %1cbbz = 0 THEN 0 ELSE COALESCE(%1qt1, 0) END)"_s.arg(b);
}

namespace measures {

ReportMeasure sum(const QString &column, ValueType type)
{
    return {column, u"COALESCE(SUM(b."_s + column + u"), 0)"_s, type};
}

ReportMeasure sanitation(const QString &column)
{
    return {column, u"COALESCE(SUM("_s + owedSanitationExpression() + u"), 0)"_s, ValueType::Money};
}

ReportMeasure households(const QString &column)
{
    return distinct(column, u"b.code"_s);
}

ReportMeasure distinct(const QString &column, const QString &value)
{
    return {column, u"COUNT(DISTINCT "_s + value + u")"_s, ValueType::Count, MeasureMerge::Distinct, value};
}

ReportMeasure deductedAmount(const QString &column)
{
    return {column, u"COALESCE(SUM("_s + deductedFenExpression() + u"), 0)"_s, ValueType::Fen};
}

QList<ReportMeasure> receivable()
{
    return {sum(u"sysl"_s, ValueType::Whole), sum(u"sfje"_s), sum(u"cnje"_s), sum(u"pwje"_s), sanitation(),
            sum(u"zje"_s), households()};
}

} // namespace measures

QString deductedFenExpression(const QString &alias)
{
    // Thousandths of a yuan as a whole number: the price has three decimals, so rounding its thousandfold
    // removes only the binary noise of a stored REAL. Whole-number division truncates towards zero on
    // both databases, which after adding ±5 rounds half away from zero.
    const QString thousandths = u"(CAST(COALESCE("_s + alias + u".jmsy, 0) AS BIGINT) * CAST(ROUND(COALESCE("_s
        + alias + u".price, 0) * 1000) AS BIGINT))"_s;
    return u"(("_s + thousandths + u" + CASE WHEN "_s + thousandths + u" < 0 THEN -5 ELSE 5 END) / 10)"_s;
}

ReportGroup ReportGroup::waterClass()
{
    return {u"yslb"_s, u"yslb"_s, u"yhlb"_s, u"rate"_s, u"yslb"_s, u"yhlb"_s, false};
}

ReportGroup ReportGroup::calibre()
{
    return {u"sbxh"_s, u"sbxh"_s, {}, {}, {}, {}, true};
}

ReportGroup ReportGroup::area()
{
    return {u"qhbh"_s, u"qhbh"_s, u"qhmc"_s, u"cbjda"_s, u"bh"_s, u"name"_s, false};
}

ReportGroup ReportGroup::book()
{
    return {u"cbch"_s, u"bh"_s, u"name"_s, u"cbjda"_s, u"bh"_s, u"name"_s, false};
}

ReportGroup ReportGroup::masterMeter()
{
    return {u"zbbh"_s, u"zbbh"_s, u"zbmc"_s, u"zbzl"_s, u"zbbh"_s, u"zbmc"_s, false};
}

QList<ReportCriterion> standardCriteria()
{
    using C = ReportCriterion;
    return {
        {u"jffs"_s, u"jffs"_s, C::Equals},  {u"cby"_s, u"cby"_s, C::Equals},   {u"bh1"_s, u"code"_s, C::AtLeast},
        {u"bh2"_s, u"code"_s, C::AtMost},   {u"qhbh"_s, u"qhbh"_s, C::Equals}, {u"cbch"_s, u"cbch"_s, C::Equals},
        {u"sky"_s, u"sky"_s, C::Equals},    {u"yslb"_s, u"yslb"_s, C::Equals}, {u"sbxh"_s, u"sbxh"_s, C::Equals},
        {u"zbbh"_s, u"zbbh"_s, C::Equals},  {u"sysl1"_s, u"sysl"_s, C::NumberAtLeast},
        {u"sysl2"_s, u"sysl"_s, C::NumberAtMost},
    };
}

// A column as the statement hands it on: Null made empty text or 0 and fen made yuan, so that the rows
// read straight into a data set are the rows the procedure answers.
QString typedColumn(ValueType type, const QString &expression)
{
    switch (type) {
    case ValueType::Text:
        return u"COALESCE("_s + expression + u", '')"_s;
    case ValueType::Whole:
    case ValueType::Count:
    case ValueType::Money:
        return u"COALESCE("_s + expression + u", 0)"_s;
    case ValueType::Fen:
        return u"(COALESCE("_s + expression + u", 0) / 100.0)"_s;
    case ValueType::Milli:
        return u"(COALESCE("_s + expression + u", 0) / 1000.0)"_s;
    case ValueType::Moment:
        break;
    }
    return expression;
}

FieldType fieldTypeOf(ValueType type)
{
    switch (type) {
    case ValueType::Text:
        return FieldType::String;
    case ValueType::Whole:
        return FieldType::LargeInt;
    case ValueType::Count:
        return FieldType::Integer;
    case ValueType::Money:
    case ValueType::Fen:
    case ValueType::Milli:
        return FieldType::Money;
    case ValueType::Moment:
        break;
    }
    return FieldType::DateTime;
}

QVariant typed(ValueType type, const QVariant &v)
{
    const bool isNull = !v.isValid() || v.isNull();
    switch (type) {
    case ValueType::Text:
        return isNull ? QString(u""_s) : v.toString();
    case ValueType::Whole:
        return isNull ? qlonglong(0) : qlonglong(Money::fromVariant(v).rounded(0).raw() / Money::Scale);
    case ValueType::Count:
        return isNull ? 0 : v.toInt();
    case ValueType::Money:
    case ValueType::Fen:   // made yuan by the statement
    case ValueType::Milli: // likewise
        return QVariant::fromValue(Money::fromVariant(v));
    case ValueType::Moment: {
        const QDateTime dt = Database::readDateTime(v);
        return dt.isValid() ? QVariant(dt) : QVariant(QMetaType::fromType<QDateTime>());
    }
    }
    return v;
}

namespace {

bool wholeOf(const QVariant &v, qlonglong *out)
{
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    *out = v.toString().trimmed().toLongLong(&ok);
    return ok;
}

// The condition of a whole-day range over `column`: from the start of the first day to before the start
// of the day after the last.
QString dayRange(const QString &column, const QDate &from, const QDate &to, Database::Kind kind, QVariantMap &params)
{
    params.insert(u"p_from"_s, from);
    params.insert(u"p_to"_s, to.addDays(1));
    // Over more than about a month SQLite would walk the date index in scattered order, slower than
    // reading the table: it cannot tell how many bills a range of bound dates holds. No index serves the
    // COALESCE form. PostgreSQL knows from its statistics, and the COALESCE form would only hide from it
    // how many bills the range holds (it then plans for a few thousand and sorts millions).
    const bool hidden = kind == Database::Kind::SQLite && from.daysTo(to) > 31;
    const QString subject = hidden ? u"COALESCE(b.%1, b.%1)"_s.arg(column) : u"b."_s + column;
    return subject + u" >= :p_from AND "_s + subject + u" < :p_to"_s;
}

// The figures of each group as one row per key (k), with the measures under their own names, before
// the key takes its name. Bills without the key, Null or empty, form one group with the key ''.
//
// The bills are first summed by the key column itself rather than by COALESCE(key, ''): an index that
// leads with the key then hands SQLite the bills in the key's order, with each key's customers in order,
// so that it sums and counts them without sorting the year's millions of bills. The Null and the ''
// parts are then merged. On PostgreSQL, which cannot count different values in parallel, the sums and
// each count of different values are separate steps: the sums in parallel, the counts over the pairs
// (key, value), which such an index also hands over in order. Over a month or a few weeks PostgreSQL
// reads the bills once through the date index and counts them as it sums: reading them twice would
// double the work (`wide` is false then).
QString groupFigures(const BillReport &report, const QString &conditions, Database::Kind kind, bool wide)
{
    const ReportGroup &g = *report.group;
    // One billing month: its bills are a range of the by-month index. Grouped by the bare column, SQLite
    // (without statistics) would rather walk the whole year in an index that leads with the key, for
    // its order, and fetch every bill from the table; the unary plus leaves it the month's range.
    const bool oneMonth = kind == Database::Kind::SQLite && report.period == BillPeriod::BillingMonth;
    const QString key = (oneMonth ? u"+b."_s : u"b."_s) + g.keyColumn;
    const QString from = u" FROM cb b"_s + report.joins + u" WHERE "_s + conditions;
    // The key as shown: a code without Null, or the number itself.
    const QString shown = g.plainKey ? key : u"COALESCE("_s + key + u", '')"_s;
    bool splittable = true;
    for (const ReportMeasure &m : report.columns)
        splittable = splittable && m.merge != MeasureMerge::None;
    if (!splittable || (g.plainKey && kind == Database::Kind::SQLite) || (kind == Database::Kind::PostgreSQL && !wide)) {
        // Summed in one step by the key as shown.
        QStringList select{shown + u" AS k"_s};
        for (const ReportMeasure &m : report.columns)
            select << m.expression + u" AS "_s + m.column;
        return u"SELECT "_s + select.join(u", "_s) + from + u" GROUP BY "_s + shown;
    }

    if (kind == Database::Kind::SQLite) {
        QStringList inner{key + u" AS k"_s};
        QStringList outer{u"COALESCE(r.k, '') AS k"_s};
        for (const ReportMeasure &m : report.columns) {
            inner << m.expression + u" AS "_s + m.column;
            if (m.merge == MeasureMerge::Sum) {
                outer << u"SUM(r."_s + m.column + u") AS "_s + m.column;
                continue;
            }
            // A value counted under both the Null and the '' key would count twice: taken off once.
            const QString part = u"SELECT "_s + m.distinctOf + from + u" AND "_s + key;
            const QString twice = u"(SELECT COUNT(*) FROM ("_s + part + u" IS NULL INTERSECT "_s + part + u" = '') o)"_s;
            outer << u"CASE WHEN COUNT(*) > 1 THEN SUM(r.%1) - %2 ELSE SUM(r.%1) END AS %1"_s.arg(m.column, twice);
        }
        return u"SELECT "_s + outer.join(u", "_s) + u" FROM (SELECT "_s + inner.join(u", "_s) + from + u" GROUP BY "_s
            + key + u") r GROUP BY COALESCE(r.k, '')"_s;
    }

    QStringList sums{shown + u" AS k"_s};
    QStringList columns;
    QStringList joins;
    int n = 0;
    for (const ReportMeasure &m : report.columns) {
        if (m.merge == MeasureMerge::Sum) {
            sums << m.expression + u" AS "_s + m.column;
            columns << u"s."_s + m.column;
            continue;
        }
        const QString alias = u"d%1"_s.arg(++n);
        // The pairs are different already and come in the key's order: they are counted by the bare key
        // as they come, without sorting them. Only merging the Null and the '' key could repeat a value,
        // which is then taken off once, as on SQLite.
        const QString pairs = u"(SELECT p.k, COUNT(p.v) AS n FROM (SELECT DISTINCT "_s + key + u" AS k, "_s
            + m.distinctOf + u" AS v"_s + from + u") p GROUP BY p.k) q"_s;
        QString figures;
        if (g.plainKey) {
            figures = u"SELECT q.k, q.n FROM "_s + pairs;
        } else {
            const QString part = u"SELECT "_s + m.distinctOf + from + u" AND "_s + key;
            const QString twice = u"(SELECT COUNT(*) FROM ("_s + part + u" IS NULL INTERSECT "_s + part + u" = '') o)"_s;
            figures = u"SELECT COALESCE(q.k, '') AS k, CASE WHEN COUNT(*) > 1 THEN SUM(q.n) - "_s + twice
                + u" ELSE SUM(q.n) END AS n FROM "_s + pairs + u" GROUP BY COALESCE(q.k, '')"_s;
        }
        joins << u" LEFT JOIN ("_s + figures + u") "_s + alias + u" ON "_s + alias + u".k = s.k"_s;
        columns << u"COALESCE("_s + alias + u".n, 0)"_s;
    }
    QStringList select{u"s.k"_s};
    for (int i = 0; i < report.columns.size(); ++i)
        select << columns.at(i) + u" AS "_s + report.columns.at(i).column;
    return u"SELECT "_s + select.join(u", "_s) + u" FROM (SELECT "_s + sums.join(u", "_s) + from + u" GROUP BY "_s
        + shown + u") s"_s + joins.join(QString());
}

// The whole grouped statement: the figures of each group, its name from the code list, in the group's
// order.
QString groupedSql(const BillReport &report, const QString &conditions, Database::Kind kind, bool wide)
{
    const ReportGroup &g = *report.group;
    QStringList outer{u"g.k AS "_s + g.keyName};
    if (!g.nameColumn.isEmpty())
        outer << u"COALESCE(n."_s + g.nameTableName + u", '') AS "_s + g.nameColumn;
    for (const ReportMeasure &m : report.columns)
        outer << typedColumn(m.type, u"g."_s + m.column) + u" AS "_s + m.column;
    QString sql = u"SELECT "_s + outer.join(u", "_s) + u" FROM ("_s + groupFigures(report, conditions, kind, wide) + u") g"_s;
    if (!g.nameColumn.isEmpty())
        sql += u" LEFT JOIN "_s + g.nameTable + u" n ON n."_s + g.nameTableKey + u" = g.k"_s;
    sql += u" ORDER BY "_s + (g.numericOrder ? u"SUBSTR('000000', 1, 6 - LENGTH(g.k)) || g.k, g.k"_s : u"g.k"_s);
    return sql;
}

} // namespace

bool buildBillReport(const BillReport &report, const ProcParams &params, Database::Kind kind, BuiltReport &out,
                     QString &error)
{
    QStringList where;
    out.params.clear();
    // More than a month of bills: a year's, or a long range of days.
    bool wide = report.period == BillPeriod::BillingYear;
    switch (report.period) {
    case BillPeriod::ReadingDays:
    case BillPeriod::PaymentDays: {
        const QDate from = Database::readDate(params.value(report.periodFrom));
        const QDate to = Database::readDate(params.value(report.periodTo));
        if (!from.isValid() || !to.isValid()) {
            error = u"统计日期不正确！"_s;
            return false;
        }
        wide = from.daysTo(to) > 31;
        where << dayRange(report.period == BillPeriod::ReadingDays ? u"cbrq"_s : u"jkrq"_s, from, to, kind,
                          out.params);
        break;
    }
    case BillPeriod::BillingYear: {
        qlonglong year = 0;
        if (!wholeOf(params.value(report.periodFrom), &year) || year < 1 || year > 9999) {
            error = u"年份不正确！"_s;
            return false;
        }
        where << u"b.cyear = :p_year"_s;
        out.params.insert(u"p_year"_s, int(year));
        break;
    }
    case BillPeriod::BillingMonth:
    case BillPeriod::PaymentMonth: {
        qlonglong year = 0;
        qlonglong month = 0;
        if (!wholeOf(params.value(report.periodFrom), &year) || !wholeOf(params.value(report.periodTo), &month)
            || month < 1 || month > 12 || year < 1 || year > 9999) {
            error = u"年份或月份不正确！"_s;
            return false;
        }
        if (report.period == BillPeriod::BillingMonth) {
            where << u"b.cyear = :p_year AND b.cmonth = :p_month"_s;
            out.params.insert(u"p_year"_s, int(year));
            out.params.insert(u"p_month"_s, int(month));
        } else {
            const QDate first(int(year), int(month), 1);
            where << dayRange(u"jkrq"_s, first, first.addMonths(1).addDays(-1), kind, out.params);
        }
        break;
    }
    }
    switch (report.states) {
    case BillStates::Any:
        break;
    case BillStates::Paid:
        where << u"b.yjbz = '1'"_s;
        break;
    case BillStates::Unpaid:
        where << u"b.yjbz = '0'"_s;
        break;
    }
    if (report.sewageOnly)
        where << u"COALESCE(b.pwje, 0) <> 0"_s;

    int n = 0;
    for (const ReportCriterion &c : report.criteria) {
        const QVariant v = params.value(c.parameter);
        if (params.isNullOrEmpty(c.parameter))
            continue;
        const QString name = u"c%1"_s.arg(++n);
        switch (c.kind) {
        case ReportCriterion::Equals:
            where << u"b.%1 = :%2"_s.arg(c.column, name);
            out.params.insert(name, v.toString());
            break;
        case ReportCriterion::AtLeast:
            where << u"b.%1 >= :%2"_s.arg(c.column, name);
            out.params.insert(name, v.toString());
            break;
        case ReportCriterion::AtMost:
            where << u"b.%1 <= :%2"_s.arg(c.column, name);
            out.params.insert(name, v.toString());
            break;
        case ReportCriterion::NumberAtLeast:
        case ReportCriterion::NumberAtMost: {
            qlonglong number = 0;
            if (!wholeOf(v, &number)) {
                error = u"用水量输入有误！"_s;
                return false;
            }
            where << u"b.%1 %2 :%3"_s.arg(c.column, c.kind == ReportCriterion::NumberAtLeast ? u">="_s : u"<="_s,
                                           name);
            out.params.insert(name, number);
            break;
        }
        }
    }

    const QString conditions = where.join(u" AND "_s);
    if (!report.group) {
        QStringList select;
        for (const ReportMeasure &m : report.columns)
            select << typedColumn(m.type, m.expression) + u" AS "_s + m.column;
        out.sql = u"SELECT "_s + select.join(u", "_s) + u" FROM cb b"_s + report.joins + u" WHERE "_s + conditions;
        // A detail prints in this order.
        if (!report.detailOrder.isEmpty())
            out.sql += u" ORDER BY "_s + Database::dialectOf(kind).orderByNullsLowest(report.detailOrder);
        return true;
    }

    out.sql = groupedSql(report, conditions, kind, wide);
    return true;
}

bool runBillReport(Database &db, const BillReport &report, const ProcParams &params, ProcResult &result,
                   QString &error)
{
    BuiltReport built;
    if (!buildBillReport(report, params, db.kind(), built, error))
        return false;
    QSqlQuery q;
    if (!db.exec(built.sql, built.params, &q)) {
        error = db.error().text;
        return false;
    }
    QList<ValueType> types;
    result.columns.clear();
    result.rows.clear();
    if (report.group) {
        result.columns << report.group->keyName;
        types << ValueType::Text;
        if (!report.group->nameColumn.isEmpty()) {
            result.columns << report.group->nameColumn;
            types << ValueType::Text;
        }
    }
    for (const ReportMeasure &m : report.columns) {
        result.columns << m.column;
        types << m.type;
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(types.size());
        for (int i = 0; i < types.size(); ++i)
            row.append(typed(types.at(i), q.value(i)));
        result.addRow(std::move(row));
    }
    return true;
}

ProcedureRegistry::Procedure billReportProcedure(BillReport report)
{
    return [report = std::move(report)](Database &db, const ProcParams &params, ProcResult &result, QString &error) {
        return runBillReport(db, report, params, result, error);
    };
}

ProcedureRegistry::StatementBuilder billReportStatement(BillReport report)
{
    return [report = std::move(report)](const ProcParams &params, Database::Kind kind, ProcedureRegistry::Statement &out,
                                        QString &error) {
        BuiltReport built;
        if (!buildBillReport(report, params, kind, built, error))
            return false;
        out.sql = built.sql;
        out.params = built.params;
        out.types.clear();
        if (report.group) {
            out.types.insert(report.group->keyName.toLower(), FieldType::String);
            if (!report.group->nameColumn.isEmpty())
                out.types.insert(report.group->nameColumn.toLower(), FieldType::String);
        }
        for (const ReportMeasure &m : report.columns)
            out.types.insert(m.column.toLower(), fieldTypeOf(m.type));
        return true;
    };
}

void addBillReport(const QString &name, const QStringList &parameters, const BillReport &report)
{
    ProcedureRegistry::instance().add(name, parameters, billReportProcedure(report), billReportStatement(report));
}

} // namespace tapbill
