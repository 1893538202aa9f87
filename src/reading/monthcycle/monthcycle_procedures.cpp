#include "reading/monthcycle/monthcycle_procedures.h"

#include "platform/data/database.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/sqltext.h"
#include "reading/services/archive_fill.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kMonthExists = u"此月份资料已存在！"_s;
const QString kMonthRead = u"此月份已抄表，不能删除抄表资料！"_s;
const QString kMonthMissing = u"无此月份资料的抄表资料！"_s;

bool fail(Database &db, QString *error)
{
    if (error)
        *error = db.error().text;
    return false;
}

// A constant of the fill written into the statement (program constants, never typed values).
QString literal(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return u"NULL"_s;
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString(4);
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? u"1"_s : u"0"_s;
    if (value.metaType().id() == QMetaType::QString)
        return sqlStringLiteral(value.toString());
    return value.toString();
}

// The generated row differs from the entry's fresh row only in what tells it apart: it owes nothing
// until read, was made by the generation, and has no reading state text.
const QHash<QString, QVariant> &generatedOverrides()
{
    static const QHash<QString, QVariant> overrides{
        {u"yjbz"_s, u"3"_s}, {u"zt"_s, QVariant()}, {u"autoc"_s, true}};
    return overrides;
}

// The statement adding the month's rows: the fill's columns from the customer look-up, then the columns
// the entry's new-row defaults and an unread bill hold.
QString generationSql()
{
    QHash<QString, QString> expressions;
    for (const CustomerLookupColumn &c : customerLookupColumns())
        expressions.insert(c.alias, c.expression);
    // The number first, as the entry sets it before it fills the row.
    QStringList columns{u"code"_s};
    QStringList values{u"a.code"_s};
    for (const FillStep &step : archiveFill()) {
        columns.append(step.column);
        switch (step.source) {
        case FillSource::Lookup:
            values.append(expressions.value(step.lookup));
            break;
        case FillSource::Constant:
            values.append(literal(generatedOverrides().value(step.column, step.value)));
            break;
        case FillSource::Year:
            values.append(u"CAST(:cyear AS SMALLINT)"_s);
            break;
        case FillSource::Month:
            values.append(u"CAST(:cmonth AS SMALLINT)"_s);
            break;
        }
    }
    const QList<std::pair<QString, QString>> unread{
        {u"ysds"_s, u"0"_s}, {u"jmsy"_s, u"0"_s}, {u"jbxf"_s, u"0"_s}, {u"sfje"_s, u"0"_s}, {u"pwje"_s, u"0"_s},
        {u"wwf"_s, u"0"_s},  {u"zje"_s, u"0"_s},  {u"cbbz"_s, u"0"_s}, {u"inputfs"_s, u"'1'"_s}, {u"jby"_s, u":jbr"_s}};
    for (const auto &[column, value] : unread) {
        columns.append(column);
        values.append(value);
    }
    // Closed customers (flag or state 05) get no row; nor does anyone who has a row of the month.
    return u"INSERT INTO cb ("_s + columns.join(u", "_s) + u") SELECT "_s + values.join(u", "_s) + u" FROM "_s
        + customerLookupFrom()
        + u" WHERE a.xhbz = 0 AND COALESCE(a.sbztbh, '') <> '05' AND NOT EXISTS (SELECT 1 FROM cb c "
          "WHERE c.code = a.code AND c.cyear = :cyear AND c.cmonth = :cmonth)"_s;
}

bool periodOf(const ProcParams &p, const QString &yearName, const QString &monthName, int *year, int *month,
              QString &error)
{
    bool yearOk = false;
    bool monthOk = false;
    *year = p.value(yearName).toString().trimmed().toInt(&yearOk);
    *month = p.value(monthName).toString().trimmed().toInt(&monthOk);
    if (!yearOk || !monthOk || *month < 1 || *month > 12) {
        error = u"年份或月份不正确！"_s;
        return false;
    }
    return true;
}

bool creaCb(Database &db, const ProcParams &p, ProcResult &, QString &error)
{
    int year = 0;
    int month = 0;
    if (!periodOf(p, u"cyear"_s, u"cmonth"_s, &year, &month, error))
        return false;
    bool generated = false;
    if (!monthGenerated(db, year, month, &generated, &error))
        return false;
    if (generated) {
        error = kMonthExists;
        return false;
    }
    const QVariantMap period{{u"cyear"_s, year}, {u"cmonth"_s, month}};
    QVariantMap registerRow = period;
    registerRow.insert(u"rq"_s, p.value(u"Mcbrq"_s));
    registerRow.insert(u"jbr"_s, p.value(u"jbr"_s).toString());
    // Two workstations generating the same month meet at the register's unique index.
    if (!db.exec(u"INSERT INTO cbyfzl (cyear, cmonth, rq, cls, jbr, defa) VALUES (:cyear, :cmonth, :rq, 0, :jbr, 0)"_s,
                 registerRow))
        return false;
    QVariantMap rows = period;
    rows.insert(u"jbr"_s, p.value(u"jbr"_s).toString());
    return db.exec(generationSql(), rows);
}

bool deledb(Database &db, const ProcParams &p, ProcResult &, QString &error)
{
    int year = 0;
    int month = 0;
    if (!periodOf(p, u"year"_s, u"month"_s, &year, &month, error))
        return false;
    int read = 0;
    if (!readGeneratedRows(db, year, month, &read, &error))
        return false;
    if (read > 0) {
        error = kMonthRead;
        return false;
    }
    bool generated = false;
    if (!monthGenerated(db, year, month, &generated, &error))
        return false;
    if (!generated) {
        error = kMonthMissing;
        return false;
    }
    const QVariantMap period{{u"cyear"_s, year}, {u"cmonth"_s, month}};
    if (!db.exec(u"DELETE FROM cb WHERE cyear = :cyear AND cmonth = :cmonth AND autoc = 1 AND cbbz = 0"_s, period)
        || !db.exec(u"DELETE FROM cbyfzl WHERE cyear = :cyear AND cmonth = :cmonth"_s, period))
        return false;
    // A reading saved at another workstation while the rows went keeps the month: it is read now.
    if (!readGeneratedRows(db, year, month, &read, &error))
        return false;
    if (read > 0) {
        error = kMonthRead;
        return false;
    }
    return true;
}

} // namespace

bool monthGenerated(Database &db, int year, int month, bool *generated, QString *error)
{
    const QVariant n = db.scalar(u"SELECT COUNT(*) FROM cbyfzl WHERE cyear = :cyear AND cmonth = :cmonth"_s,
                                 {{u"cyear"_s, year}, {u"cmonth"_s, month}});
    if (!n.isValid())
        return fail(db, error);
    *generated = n.toInt() > 0;
    return true;
}

bool readGeneratedRows(Database &db, int year, int month, int *count, QString *error)
{
    const QVariant n = db.scalar(
        u"SELECT COUNT(*) FROM cb WHERE cyear = :cyear AND cmonth = :cmonth AND autoc = 1 AND cbbz = 1"_s,
        {{u"cyear"_s, year}, {u"cmonth"_s, month}});
    if (!n.isValid())
        return fail(db, error);
    *count = n.toInt();
    return true;
}

void registerMonthCycleProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    if (registry.contains(u"crea_cb"_s))
        return;
    registry.add(u"crea_cb"_s, {u"Mcbrq"_s, u"cyear"_s, u"cmonth"_s, u"jbr"_s}, creaCb);
    registry.add(u"deledb"_s, {u"year"_s, u"month"_s}, deledb);
}

} // namespace tapbill
