/*
 * Builds the rows of a handheld reading task as procedures that are called by name.
 * registerHandheldProcedures enters two functions in the registry: one clears this workstation's
 * rows of cbsele, the other checks its parameters, puts together the FROM, WHERE and ORDER BY text
 * and hands it with the column list to selectTaskRows. That function runs the SELECT and passes
 * each value through a typing function, so empty cells still carry a type. In book mode the task
 * is read from what cbsele holds under the workstation's key, so the selection has to be stored
 * there first.
 */
#include "reading/handheld/handheld_procedures.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace tapbill {

QString workstationKey(const Database &db)
{
    return db.catalogKey();
}

QVariant taskNull(TaskValue kind)
{
    // A QVariant made from a metatype alone is null yet still reports that type. The switch has no
    // default, so a compiler can warn when a new kind is added without a case.
    switch (kind) {
    case TaskValue::Text:
        return QVariant(QMetaType::fromType<QString>());
    case TaskValue::Whole:
        return QVariant(QMetaType::fromType<qint64>());
    case TaskValue::Real:
        return QVariant(QMetaType::fromType<double>());
    case TaskValue::Amount:
        return QVariant(QMetaType::fromType<Money>());
    case TaskValue::DateTime:
    case TaskValue::Null:
        return QVariant(QMetaType::fromType<QDateTime>());
    case TaskValue::Int:
        return QVariant(QMetaType::fromType<int>());
    }
    return {};
}

bool selectTaskRows(Database &db, const QList<TaskColumn> &columns, const QString &rest, const QVariantMap &params,
                    QVariant (*typed)(const QVariant &value, TaskValue kind), ProcResult &result)
{
    QStringList select;
    // The order of `columns` fixes the positions for the whole function. An entry with expression
    // a.hm and name hm becomes "a.hm AS hm".
    for (const TaskColumn &c : columns)
        select.append(c.expression + u" AS "_s + c.name);
    QSqlQuery q = db.newQuery();
    // `rest` follows the last expression directly, so it must begin with a space. On failure
    // `result` is still untouched.
    if (!db.exec(u"SELECT "_s + select.join(u", "_s) + rest, params, &q))
        return false;
    for (const TaskColumn &c : columns)
        result.columns.append(c.name);
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size());
        // Values are fetched by position, so the spelling in which the driver reports an alias
        // does not matter.
        for (int i = 0; i < columns.size(); ++i)
            row.append(typed(q.value(i), columns.at(i).kind));
        result.addRow(std::move(row));
    }
    return true;
}

namespace {

using Kind = TaskValue;
using Column = TaskColumn;

// The task row's columns in the order the windows and the report know them.
const QList<Column> &taskColumns()
{
    // Built once, on the first call. The cnys expression contains the placeholder :period, so a
    // query using this list has to bind it, as getcbzl2 does.
    static const QList<Column> columns{
        {u"code"_s, u"a.code"_s, Kind::Text},
        {u"hm"_s, u"a.hm"_s, Kind::Text},
        {u"dz"_s, u"a.dz"_s, Kind::Text},
        {u"phone"_s, u"a.phone"_s, Kind::Text},
        {u"syxzds"_s, u"a.syxzds"_s, Kind::Whole},
        {u"byxzds"_s, u"a.byxzds"_s, Kind::Whole},
        {u"syxd"_s, u"a.syxd"_s, Kind::Whole},
        {u"yslb"_s, u"a.yslb"_s, Kind::Text},
        {u"pwlb"_s, u"a.pwlb"_s, Kind::Text},
        {u"jybz"_s, u"a.jybz"_s, Kind::Text},
        {u"sbxh"_s, u"a.sbxh"_s, Kind::Text},
        {u"zbxh"_s, u"a.zbxh"_s, Kind::Text},
        {u"kdjxz"_s, u"s.kdjxz"_s, Kind::Real},
        {u"yhlb"_s, u"r.yhlb"_s, Kind::Text},
        {u"price"_s, u"r.price"_s, Kind::Amount},
        {u"V_pwdj"_s, u"p.a3"_s, Kind::Amount},
        {u"cbrq"_s, u"a.cbrq"_s, Kind::DateTime},
        {u"bj"_s, u"a.bj"_s, Kind::Text},
        {u"tbbz"_s, u"a.tbbz"_s, Kind::Int},
        {u"xcrq"_s, u"NULL"_s, Kind::Null},
        {u"cbzq"_s, u"a.cbzq"_s, Kind::Text},
        // Unpaid bills up to the month; the number-and-state index of cb serves it.
        {u"cnys"_s,
         u"(SELECT COUNT(*) FROM cb c WHERE c.code = a.code AND c.yjbz = '0' "
         "AND c.cyear * 100 + c.cmonth <= :period)"_s,
         Kind::Int},
        {u"post_Flag"_s, QString::fromLatin1(kTaskMeterMarkSql), Kind::Text},
        {u"cbch"_s, u"a.cbch"_s, Kind::Text},
        {u"cbid"_s, u"a.cbid"_s, Kind::Int},
    };
    return columns;
}

QVariant typed(const QVariant &v, Kind kind)
{
    // Nulls leave here first; otherwise the conversions below would turn an empty number into 0
    // and an empty text into a plain empty string.
    if (kind == Kind::Null || v.isNull())
        return taskNull(kind);
    switch (kind) {
    case Kind::Text:
        return v.toString();
    case Kind::Whole:
        return v.toLongLong();
    case Kind::Real:
        return v.toDouble();
    case Kind::Amount:
        return QVariant::fromValue(Money::fromVariant(v));
    case Kind::DateTime:
        return Database::readDateTime(v);
    // Serves Int; Null has already returned above.
    default:
        return v.toInt();
    }
}

bool wholeParameter(const ProcParams &p, const QString &name, int *out)
{
    // Going through trimmed text accepts both the number 3 and the string "03". When the text is
    // no whole number, *out becomes 0 and the answer is false, so a default the caller put there
    // is lost.
    bool ok = false;
    *out = p.value(name).toString().trimmed().toInt(&ok);
    return ok;
}

bool dcbsele(Database &db, const ProcParams &, ProcResult &, QString &)
{
    // The wsid condition keeps the selections of other workstations in place.
    return db.exec(u"DELETE FROM cbsele WHERE wsid = :wsid"_s, {{u"wsid"_s, workstationKey(db)}});
}

bool getcbzl2(Database &db, const ProcParams &p, ProcResult &result, QString &error)
{
    int year = 0;
    int month = 0;
    int lb = 0;
    int pxlb = 1;
    // Both values must parse before the month's range is tested, and all parameter checks come
    // before any SQL is run.
    if (!wholeParameter(p, u"year"_s, &year) || !wholeParameter(p, u"month"_s, &month) || month < 1 || month > 12) {
        error = u"年份或月份不正确！"_s;
        return false;
    }
    if (!wholeParameter(p, u"lb"_s, &lb) || (lb != 1 && lb != 2)) {
        error = u"生成数据方式不正确！"_s;
        return false;
    }
    // Sorting is optional: without the parameter pxlb stays 1. Whatever comes out other than 2
    // sorts by book below.
    if (!p.isNullOrEmpty(u"pxlb"_s))
        wholeParameter(p, u"pxlb"_s, &pxlb);

    // The LEFT JOINs keep a customer whose category, calibre or sewage code has no matching row;
    // those columns then come out empty. COALESCE is needed because a null state compared with
    // '05' gives null, which would drop the customer.
    QString from = u" FROM jmda a LEFT JOIN rate r ON r.yslb = a.yslb LEFT JOIN ratesb s ON s.sbxh = a.sbxh "
                   "LEFT JOIN pwlb p ON p.a1 = a.pwlb "
                   "WHERE a.xhbz = 0 AND COALESCE(a.sbztbh, '') <> '05' AND "_s;
    // Year and month become one number that sorts across years: December 2023 is 202312, below
    // January 2024 at 202401. It must be built the same way as cyear * 100 + cmonth in the cnys
    // expression.
    QVariantMap params{{u"period"_s, year * 100 + month}};
    if (lb == 1) {
        from += u"a.cbch IN (SELECT TRIM(bh) FROM cbsele WHERE wsid = :wsid)"_s;
        params.insert(u"wsid"_s, workstationKey(db));
    } else {
        // In this mode cbch1 and cbch2 hold customer numbers, not books, and both bounds are
        // included.
        from += u"a.code >= :code1 AND a.code <= :code2"_s;
        params.insert(u"code1"_s, p.value(u"cbch1"_s).toString().trimmed());
        params.insert(u"code2"_s, p.value(u"cbch2"_s).toString().trimmed());
    }
    // The reader's terminal walks the task in this order; a customer without a book or position first.
    const Dialect &dialect = db.dialect();
    // The number also ends the other ordering, so customers sharing a book and position still come
    // in a fixed order.
    if (pxlb == 2)
        from += u" ORDER BY a.code"_s;
    else
        from += u" ORDER BY "_s + dialect.orderByNullsLowest({u"a.cbch"_s, u"a.cbid"_s}) + u", a.code"_s;

    return selectTaskRows(db, taskColumns(), from, params, typed, result);
}

} // namespace

void registerHandheldProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    // N_getcbzl2 is added last, so finding it means both are registered and a repeated call does
    // nothing.
    if (registry.contains(u"N_getcbzl2"_s))
        return;
    registry.add(u"N_dcbsele"_s, {}, dcbsele);
    registry.add(u"N_getcbzl2"_s, {u"cbch1"_s, u"cbch2"_s, u"year"_s, u"month"_s, u"lb"_s, u"pxlb"_s}, getcbzl2);
}

} // namespace tapbill
