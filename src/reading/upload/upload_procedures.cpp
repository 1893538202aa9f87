#include "reading/upload/upload_procedures.h"

#include "customers/changes/change_rules.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/procedure_registry.h"
#include "platform/data/schema.h"
#include "reading/handheld/handheld_procedures.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/services/archive_fill.h"
#include "reading/upload/rules/upload_rules.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kAlreadyRead = u"本月已有抄表记录，不再上传"_s;
const QString kNotInArchive = u"档案中无此用户"_s;

// Columns the procedure decides itself rather than taking them from the staged row.
const QSet<QString> &decidedColumns()
{
    static const QSet<QString> columns{u"id"_s,   u"wsid"_s, u"autoc"_s, u"cbbz"_s, u"inputfs"_s, u"cnj"_s,
                                       u"yjbz"_s, u"pwje"_s, u"wwf"_s,   u"zje"_s};
    return columns;
}

// Staged values hold a text only when it is more than blanks: a blank staged text leaves the bill's own.
bool isLacking(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// The same test in SQL over the staged row's column.
QString lackingSql(const ColumnDef &column)
{
    const QString staged = u"t."_s + column.name;
    if (column.type == ColumnType::Text)
        return u"("_s + staged + u" IS NULL OR TRIM("_s + staged + u") = '')"_s;
    return staged + u" IS NULL"_s;
}

// A value read from the database as the bill's column holds it in memory.
QVariant asColumn(const ColumnDef *column, const QVariant &v)
{
    if (!column || !v.isValid() || v.isNull())
        return v;
    switch (column->type) {
    case ColumnType::Date:
    case ColumnType::DateTime:
        return Database::readDateTime(v);
    case ColumnType::Text:
        return v.toString();
    default:
        break;
    }
    if (column->isFixedPoint() || column->type == ColumnType::Decimal)
        return QVariant::fromValue(Money::fromVariant(v).rounded(std::clamp(column->decimals(), 0, 4)));
    return v;
}

QString periodKey(const QVariant &code, const QVariant &year, const QVariant &month)
{
    return code.toString().trimmed() + u'|' + QString::number(Money::fromVariant(year).raw() / Money::Scale) + u'|'
        + QString::number(Money::fromVariant(month).raw() / Money::Scale);
}

std::optional<Money> optionalMoney(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return Money::fromVariant(v);
}

// The rows of a read, each a list of values in the order of the read's columns: a hash per row costs
// more than the database takes to send the rows.
struct ReadRows
{
    QStringList names; // lower case
    QList<QVariantList> rows;

    // The position of the column `name` (lower case).
    int at(const QString &name) const { return int(names.indexOf(name)); }
};

// The rows of `sql`, each value typed as the cb column of its name (of `as`, when given) holds it.
bool readRows(Database &db, const QString &sql, const QVariantMap &params, const QHash<QString, QString> &as,
              ReadRows *out)
{
    const TableDef *cb = SchemaRegistry::instance().table(u"cb"_s);
    QSqlQuery q = db.newQuery();
    if (!db.exec(sql, params, &q))
        return false;
    const QSqlRecord rec = q.record();
    QList<const ColumnDef *> columns;
    for (int i = 0; i < rec.count(); ++i) {
        out->names.append(rec.fieldName(i).toLower());
        columns.append(cb->column(as.value(out->names.last(), out->names.last())));
    }
    const int width = int(columns.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row.append(asColumn(columns.at(i), q.value(i)));
        out->rows.append(std::move(row));
    }
    return true;
}

// The values a staged row falls back on where its own are lacking: the generated row it fills, or
// manual entry's fill of a new one. Invalid where neither gives one.
struct BaseValues
{
    QVariant sysl, sfje, pwlb, pwdj, wwfdj, qt1;
};

// The staged value, else the value of the row it fills.
QVariant effective(const QVariant &staged, const QVariant &base)
{
    return isLacking(staged) ? base : staged;
}

// What the carrying decided for one staged row: carried into a bill, or held back for manual entry as a
// meter change whose record is registered all the same (`held`: no bill, no move of the archive).
struct Carried
{
    qint64 id = 0;
    std::optional<qint64> fills; // the generated row it fills; none: a new row
    CarriedFees fees;
    QString state;
    bool movesArchive = false;
    bool held = false;
};

// Rows per statement of the write-back and of the look-ups by id: few statements for thousands of
// rows, few enough parameters for either database.
constexpr int kRowsPerStatement = 400;

// Runs a statement over `items` things, `perBatch` at a time: prepared once for each batch size and
// its values bound by position (`valuesOf` appends one thing's), as thousands of named values cost
// more to bind than the database takes to do the work.
bool execByPosition(Database &db, qsizetype items, qsizetype perBatch,
                    const std::function<QString(qsizetype count)> &sqlFor,
                    const std::function<void(qsizetype item, QVariantList &values)> &valuesOf)
{
    QSqlQuery q = db.newQuery();
    qsizetype prepared = 0;
    QVariantList values;
    for (qsizetype from = 0; from < items; from += perBatch) {
        const qsizetype count = std::min(items - from, perBatch);
        if (count != prepared) {
            q = db.newQuery();
            if (!db.readyForStatement() || !q.prepare(sqlFor(count))) {
                db.setError(q.lastError());
                return false;
            }
            prepared = count;
        }
        values.clear();
        for (qsizetype i = from; i < from + count; ++i)
            valuesOf(i, values);
        for (qsizetype p = 0; p < values.size(); ++p)
            q.bindValue(int(p), db.toDb(values.at(p)));
        if (!q.exec()) {
            db.setError(q.lastError());
            return false;
        }
    }
    return true;
}

// `count` copies of `tuple`, comma-separated.
QString repeatedTuple(const QString &tuple, qsizetype count)
{
    QStringList tuples;
    for (qsizetype i = 0; i < count; ++i)
        tuples.append(tuple);
    return tuples.join(u", "_s);
}

// An array literal of PostgreSQL of `values` (already exact text, or null), each quoted.
QString arrayLiteral(const QStringList &values)
{
    QString literal = u"{"_s;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            literal += u',';
        const QString &v = values.at(i);
        if (v.isNull()) {
            literal += u"NULL"_s;
        } else {
            QString quoted = v;
            quoted.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
            literal += u'"' + quoted + u'"';
        }
    }
    return literal + u'}';
}

// The decisions as one statement over arrays, one array a column: the server reads thousands of values
// from a few array texts far sooner than from as many bound parameters of a VALUES list.
bool writeDecisionsAsArrays(Database &db, const QList<Carried> &carried, const ColumnDef *pwje, const ColumnDef *wwf,
                            const ColumnDef *zje)
{
    QStringList ids, fills, pwjes, wwfs, zjes, states, moves, held;
    const auto amount = [](const ColumnDef *column, const Money &m) {
        return asColumn(column, QVariant::fromValue(m)).value<Money>().toDbValue().toString();
    };
    for (const Carried &c : carried) {
        ids.append(QString::number(c.id));
        fills.append(c.fills ? QString::number(*c.fills) : QString());
        pwjes.append(amount(pwje, c.fees.pwje));
        wwfs.append(amount(wwf, c.fees.wwf));
        zjes.append(amount(zje, c.fees.zje));
        states.append(c.state);
        moves.append(c.movesArchive ? u"1"_s : u"0"_s);
        held.append(c.held ? u"1"_s : u"0"_s);
    }
    return db.exec(u"UPDATE cbtmp SET hd_cbid = v.fills, pwje = v.pwje, wwf = v.wwf, zje = v.zje, yjbz = v.yjbz, "
                   "hd_jmda = v.moves, hd_held = v.held FROM unnest(CAST(:ids AS BIGINT[]), CAST(:fills AS BIGINT[]), "
                   "CAST(:pwje AS NUMERIC[]), CAST(:wwf AS NUMERIC[]), CAST(:zje AS NUMERIC[]), "
                   "CAST(:yjbz AS VARCHAR(1)[]), CAST(:moves AS SMALLINT[]), CAST(:held AS SMALLINT[])) "
                   "AS v(id, fills, pwje, wwf, zje, yjbz, moves, held) WHERE cbtmp.id = v.id"_s,
                   {{u"ids"_s, arrayLiteral(ids)},
                    {u"fills"_s, arrayLiteral(fills)},
                    {u"pwje"_s, arrayLiteral(pwjes)},
                    {u"wwf"_s, arrayLiteral(wwfs)},
                    {u"zje"_s, arrayLiteral(zjes)},
                    {u"yjbz"_s, arrayLiteral(states)},
                    {u"moves"_s, arrayLiteral(moves)},
                    {u"held"_s, arrayLiteral(held)}});
}

// Where the statements after the decisions find them, as expressions over the staged row `t`.
struct DecisionSource
{
    QString join; // follows "cbtmp t"
    QString fills, pwje, wwf, zje, yjbz, moves, held;
};

// SQLite keeps the decisions in a narrow table of the connection's own, joined by the staged row's id:
// rewriting twenty thousand wide staged rows (and logging every page of them) costs it more than the
// carrying itself. PostgreSQL takes them into the staged rows in one statement over arrays.
DecisionSource decisionSource(const Database &db)
{
    if (db.kind() == Database::Kind::PostgreSQL)
        return {QString(), u"t.hd_cbid"_s, u"t.pwje"_s,    u"t.wwf"_s,
                u"t.zje"_s, u"t.yjbz"_s,   u"t.hd_jmda"_s, u"t.hd_held"_s};
    return {u" JOIN temp.hd_decided d ON d.id = t.id"_s, u"d.fills"_s, u"d.pwje"_s, u"d.wwf"_s, u"d.zje"_s,
            u"d.yjbz"_s, u"d.moves"_s, u"d.held"_s};
}

bool writeDecisions(Database &db, const QList<Carried> &carried)
{
    const TableDef *cbtmp = SchemaRegistry::instance().table(u"cbtmp"_s);
    const ColumnDef *pwje = cbtmp->column(u"pwje"_s);
    const ColumnDef *wwf = cbtmp->column(u"wwf"_s);
    const ColumnDef *zje = cbtmp->column(u"zje"_s);
    if (db.kind() == Database::Kind::PostgreSQL)
        return carried.isEmpty() || writeDecisionsAsArrays(db, carried, pwje, wwf, zje);
    // Left over only by a carrying that failed before its end on this connection.
    if (!db.exec(u"DROP TABLE IF EXISTS temp.hd_decided"_s)
        || !db.exec(u"CREATE TEMP TABLE hd_decided (id INTEGER PRIMARY KEY, fills INTEGER, pwje NUMERIC, "
                    "wwf NUMERIC, zje NUMERIC, yjbz VARCHAR(1), moves INTEGER, held INTEGER)"_s))
        return false;
    return execByPosition(
        db, carried.size(), kRowsPerStatement,
        [](qsizetype count) -> QString {
            return u"INSERT INTO temp.hd_decided (id, fills, pwje, wwf, zje, yjbz, moves, held) VALUES "_s
                + repeatedTuple(u"(?, ?, ?, ?, ?, ?, ?, ?)"_s, count);
        },
        [&](qsizetype i, QVariantList &values) {
            const Carried &c = carried.at(i);
            values << c.id << (c.fills ? QVariant(*c.fills) : QVariant(QMetaType::fromType<qint64>()))
                   << asColumn(pwje, QVariant::fromValue(c.fees.pwje)) << asColumn(wwf, QVariant::fromValue(c.fees.wwf))
                   << asColumn(zje, QVariant::fromValue(c.fees.zje)) << c.state << (c.movesArchive ? 1 : 0)
                   << (c.held ? 1 : 0);
        });
}

bool dropDecisions(Database &db)
{
    return db.kind() == Database::Kind::PostgreSQL || db.exec(u"DROP TABLE temp.hd_decided"_s);
}

bool dropRows(Database &db, const QList<qint64> &ids)
{
    return execByPosition(
        db, ids.size(), kRowsPerStatement,
        [](qsizetype count) -> QString {
            return u"DELETE FROM cbtmp WHERE id IN ("_s + repeatedTuple(u"?"_s, count) + u")"_s;
        },
        [&](qsizetype i, QVariantList &values) { values << ids.at(i); });
}

// The bill columns a staged row brings (all but those decided here).
QList<const ColumnDef *> stagedColumns()
{
    QList<const ColumnDef *> columns;
    const TableDef *cb = SchemaRegistry::instance().table(u"cb"_s);
    for (const ColumnDef &c : cb->columns)
        if (c.type != ColumnType::Identity && !decidedColumns().contains(c.name))
            columns.append(&c);
    return columns;
}

// A value that is null: the column's default where it has one, as an INSERT that leaves it out.
QString orDefault(const ColumnDef &column, const QString &expression)
{
    if (!column.defaultValue.isValid() || column.defaultValue.isNull())
        return expression;
    return u"COALESCE("_s + expression + u", "_s + ddl::literal(column.defaultValue) + u")"_s;
}

// The staged columns that hold a value in some row of this workstation that fills a generated row. A
// column no such row gives a value keeps every bill's own and is left out of the UPDATE: each column
// assigned makes SQLite rewrite every index of cb over it, whatever the value. The number and period
// are left out as well: a staged row fills the generated row found by exactly its own.
bool columnsHoldingValues(Database &db, const DecisionSource &d, const QVariantMap &ws,
                          QList<const ColumnDef *> *holding)
{
    QList<const ColumnDef *> columns = stagedColumns();
    columns.removeIf([](const ColumnDef *c) {
        return c->name == u"code"_s || c->name == u"cyear"_s || c->name == u"cmonth"_s;
    });
    QStringList tests;
    for (const ColumnDef *c : columns)
        tests.append(u"MAX(CASE WHEN "_s + lackingSql(*c) + u" THEN 0 ELSE 1 END)"_s);
    QSqlQuery q = db.newQuery();
    if (!db.exec(u"SELECT "_s + tests.join(u", "_s)
                     + u" FROM cbtmp t"_s + d.join + u" WHERE t.wsid = :wsid AND "_s + d.fills + u" IS NOT NULL"_s,
                 ws, &q))
        return false;
    holding->clear();
    if (q.next()) {
        for (int i = 0; i < columns.size(); ++i)
            if (q.value(i).toInt() == 1)
                holding->append(columns.at(i));
    }
    return true;
}

// The generated rows the staged rows fill: each of `columns` that holds a value in the staged row
// replaces the row's, the fees and marks come from the decisions.
QString fillGeneratedSql(const DecisionSource &d, const QList<const ColumnDef *> &columns)
{
    QStringList assignments;
    for (const ColumnDef *c : columns)
        assignments.append(c->name + u" = CASE WHEN "_s + lackingSql(*c) + u" THEN cb."_s + c->name + u" ELSE t."_s
                           + c->name + u" END"_s);
    assignments << u"pwje = "_s + d.pwje << u"wwf = "_s + d.wwf << u"zje = "_s + d.zje << u"yjbz = "_s + d.yjbz
                << u"cbbz = 1"_s << u"inputfs = 'C'"_s << u"cnj = 0"_s;
    return u"UPDATE cb SET "_s + assignments.join(u", "_s) + u" FROM cbtmp t"_s + d.join + u" WHERE cb.id = "_s + d.fills
        + u" AND t.wsid = :wsid"_s;
}

// New rows: each staged column that holds a value, else manual entry's fill from the archive and
// tariffs; the fees and marks from the decisions; in the order of the staged rows.
QString insertNewSql(const DecisionSource &d)
{
    QHash<QString, QString> lookups;
    for (const CustomerLookupColumn &c : customerLookupColumns())
        lookups.insert(c.alias, c.expression);
    QHash<QString, QString> fill;
    for (const FillStep &step : archiveFill()) {
        switch (step.source) {
        case FillSource::Lookup:
            fill.insert(step.column, lookups.value(step.lookup));
            break;
        case FillSource::Constant:
            fill.insert(step.column, ddl::literal(step.value));
            break;
        case FillSource::Year:
            fill.insert(step.column, u"t.cyear"_s);
            break;
        case FillSource::Month:
            fill.insert(step.column, u"t.cmonth"_s);
            break;
        }
    }
    fill.insert(u"code"_s, u"a.code"_s);
    fill.insert(u"dz"_s, u"a.dz"_s);
    QStringList columns;
    QStringList values;
    for (const ColumnDef *c : stagedColumns()) {
        columns.append(c->name);
        const QString from = fill.value(c->name, u"NULL"_s);
        values.append(orDefault(*c, u"CASE WHEN "_s + lackingSql(*c) + u" THEN "_s + from + u" ELSE t."_s + c->name
                                        + u" END"_s));
    }
    columns << u"pwje"_s << u"wwf"_s << u"zje"_s << u"yjbz"_s << u"cbbz"_s << u"inputfs"_s << u"cnj"_s << u"autoc"_s;
    values << d.pwje << d.wwf << d.zje << d.yjbz << u"1"_s << u"'C'"_s << u"0"_s << u"0"_s;
    return u"INSERT INTO cb ("_s + columns.join(u", "_s) + u") SELECT "_s + values.join(u", "_s) + u" FROM cbtmp t"_s
        + d.join + u" "_s + customerLookupJoin(u"JOIN"_s, u"a.code = t.code"_s) + u" WHERE t.wsid = :wsid AND "_s
        + d.fills + u" IS NULL AND "_s + d.held + u" = 0 ORDER BY t.id"_s;
}

// The meter-change record the office completes and approves, for a meter change carried or held back
// for manual entry alike: the customer's data as the register copies it (before the archive moves), the
// reading date as change and installation date, registered automatically. A record the upload already
// registered for that customer and day, and the office has not approved yet, is not registered again:
// a file handed in twice leaves one.
QString meterChangeSql(const DecisionSource &d)
{
    QStringList columns{u"code"_s};
    QStringList values{u"a.code"_s};
    for (const auto &[from, to] : meterChangeKind().copies) {
        columns.append(to);
        values.append(u"a."_s + from);
    }
    columns << u"hbrq"_s << u"zbrq"_s << u"cby"_s << u"shbj"_s << u"auto"_s << u"dj"_s << u"xyqx"_s;
    values << u"t.cbrq"_s << u"t.cbrq"_s << u"t.cby"_s << u"0"_s << u"1"_s << u"0"_s << u"0"_s;
    return u"INSERT INTO hbjl ("_s + columns.join(u", "_s) + u") SELECT "_s + values.join(u", "_s)
        + u" FROM cbtmp t"_s + d.join
        + u" JOIN jmda a ON a.code = t.code WHERE t.wsid = :wsid AND TRIM(t.zt) = :changed AND NOT EXISTS "
          "(SELECT 1 FROM hbjl h WHERE h.code = t.code AND h.auto = 1 AND h.shbj = 0 AND h.hbrq = t.cbrq) "
          "ORDER BY t.id"_s;
}

// The archive moves to the reading that the row-by-row moves would leave it at, as manual entry moves
// it: readings, volume, daily volume over the customer's cycle, date and period.
QString moveArchiveSql(const DecisionSource &d)
{
    return u"UPDATE jmda SET rysl = CAST(t.sysl AS BIGINT) / "_s + cycleDaysSql(u"jmda.cbzq"_s)
        + u", syxzds = t.syxzds, byxzds = t.byxzds, syxd = t.sysl, cbrq = t.cbrq, cyear = t.cyear, "
          "cmonth = t.cmonth FROM cbtmp t"_s
        + d.join + u" WHERE jmda.code = t.code AND t.wsid = :wsid AND "_s + d.moves + u" = 1"_s;
}

bool readhd(Database &db, const ProcParams &, ProcResult &result, QString &)
{
    result.columns = {u"code"_s, u"reason"_s};
    const QVariantMap ws{{u"wsid"_s, workstationKey(db)}};
    const QString staged = u"SELECT code FROM cbtmp WHERE wsid = :wsid"_s;

    // The customers' archive rows first: a second workstation carrying one of them waits here until this
    // one is done, and then sees its read rows.
    if (!db.exec(db.dialect().lockRowsSql(u"jmda"_s, u"code IN ("_s + staged + u')'), ws))
        return false;

    // What the decisions need of the staged rows, of the customers' archive and tariffs, and of the
    // customers' rows of the staged periods (lowest id first): three reads over the staged rows.
    ReadRows stagedRows;
    QHash<QString, QString> lookupAs;
    QStringList lookups;
    for (const CustomerLookupColumn &c : customerLookupColumns()) {
        if (c.alias == u"syxd" || c.alias == u"cbrq" || c.alias == u"pwlb" || c.alias == u"pwdj"
            || c.alias == u"wwfdj") {
            lookups.append(c.expression + u" AS a_"_s + c.alias);
            lookupAs.insert(u"a_"_s + c.alias, c.alias);
        } else if (c.alias == u"fill_qt1") {
            lookups.append(c.expression + u" AS a_qt1"_s);
        }
    }
    if (!readRows(db,
                  u"SELECT t.id, t.code, t.cyear, t.cmonth, t.syxzds, t.byxzds, t.sysl, t.sfje, t.pwdj, t.pwlb, "
                  "t.wwfdj, t.qt1, t.zt, t.cbrq, a.code AS a_code, a.hbrq AS a_hbrq, "_s
                      + lookups.join(u", "_s) + u" FROM cbtmp t "_s
                      + customerLookupJoin(u"LEFT JOIN"_s, u"a.code = t.code"_s)
                      + u" WHERE t.wsid = :wsid ORDER BY t.id"_s,
                  ws, lookupAs, &stagedRows))
        return false;
    ReadRows periodRows;
    if (!readRows(db,
                  // From the staged rows to the bills by number and period (the index of cb on them), never
                  // a walk over the bills.
                  u"SELECT DISTINCT c.id, c.code, c.cyear, c.cmonth, c.cbbz, c.autoc, c.pwlb, c.pwdj, c.wwfdj, "
                  "c.qt1 FROM cbtmp t JOIN cb c ON c.code = t.code AND c.cyear = t.cyear AND "
                  "c.cmonth = t.cmonth WHERE t.wsid = :wsid ORDER BY c.id"_s,
                  ws, {}, &periodRows))
        return false;
    QHash<QString, std::optional<Money>> sewageRatios;
    {
        QSqlQuery q = db.newQuery();
        if (!db.exec(u"SELECT a1, a5 FROM pwlb"_s, {}, &q))
            return false;
        while (q.next())
            sewageRatios.insert(q.value(0).toString().trimmed(), optionalMoney(q.value(1)));
    }
    const QVariant roundingCs = db.scalar(u"SELECT cs FROM syscs1 WHERE bh = '004'"_s);
    const RoundingPair rounding = RoundingPair::fromParameter(
        roundingCs.isValid() && !roundingCs.isNull() ? std::optional<int>(roundingCs.toInt()) : std::nullopt);

    // The customers' rows of the staged periods: read ones, and the first unread generated one of each.
    struct Generated
    {
        qint64 id = 0;
        BaseValues base;
    };
    QSet<QString> read;
    QHash<QString, Generated> unread; // lowest id first
    {
        const int id = periodRows.at(u"id"_s), code = periodRows.at(u"code"_s), year = periodRows.at(u"cyear"_s),
                  month = periodRows.at(u"cmonth"_s), cbbz = periodRows.at(u"cbbz"_s),
                  autoc = periodRows.at(u"autoc"_s), pwlb = periodRows.at(u"pwlb"_s), pwdj = periodRows.at(u"pwdj"_s),
                  wwfdj = periodRows.at(u"wwfdj"_s), qt1 = periodRows.at(u"qt1"_s);
        for (const QVariantList &c : std::as_const(periodRows.rows)) {
            const QString key = periodKey(c.at(code), c.at(year), c.at(month));
            if (c.at(cbbz).toInt() == 1) {
                read.insert(key);
            } else if (c.at(autoc).toInt() == 1 && !unread.contains(key)) {
                // The generated row has no volume or water fee of its own to fall back on.
                unread.insert(key, Generated{c.at(id).toLongLong(),
                                             BaseValues{QVariant(), QVariant(), c.at(pwlb), c.at(pwdj), c.at(wwfdj),
                                                        c.at(qt1)}});
            }
        }
    }
    periodRows = {};

    // The decisions, staged row after staged row, as the rows would be carried one by one.
    QList<Carried> carried;
    carried.reserve(stagedRows.rows.size());
    QList<qint64> notCarried;
    // The meter changes held back whose record is registered: one per customer and day.
    QSet<QString> heldChanges;
    // Where each customer's archive stands as the carried rows move it forward: its reading date, and
    // the carried row that moved it last.
    struct ArchiveState
    {
        QVariant cbrq;
        qsizetype mover = -1;
    };
    QHash<QString, ArchiveState> archive;
    const int sId = stagedRows.at(u"id"_s), sCode = stagedRows.at(u"code"_s), sYear = stagedRows.at(u"cyear"_s),
              sMonth = stagedRows.at(u"cmonth"_s), sSyxzds = stagedRows.at(u"syxzds"_s),
              sByxzds = stagedRows.at(u"byxzds"_s), sSysl = stagedRows.at(u"sysl"_s), sSfje = stagedRows.at(u"sfje"_s),
              sPwdj = stagedRows.at(u"pwdj"_s), sPwlb = stagedRows.at(u"pwlb"_s), sWwfdj = stagedRows.at(u"wwfdj"_s),
              sQt1 = stagedRows.at(u"qt1"_s), sZt = stagedRows.at(u"zt"_s), sCbrq = stagedRows.at(u"cbrq"_s),
              aCode = stagedRows.at(u"a_code"_s), aHbrq = stagedRows.at(u"a_hbrq"_s),
              aSyxd = stagedRows.at(u"a_syxd"_s), aCbrq = stagedRows.at(u"a_cbrq"_s),
              aPwlb = stagedRows.at(u"a_pwlb"_s), aPwdj = stagedRows.at(u"a_pwdj"_s),
              aWwfdj = stagedRows.at(u"a_wwfdj"_s), aQt1 = stagedRows.at(u"a_qt1"_s);
    for (const QVariantList &s : std::as_const(stagedRows.rows)) {
        const qint64 id = s.at(sId).toLongLong();
        const QString code = s.at(sCode).toString().trimmed();
        const QString key = periodKey(code, s.at(sYear), s.at(sMonth));
        const auto refuse = [&](const QString &why) {
            result.addRow({code, why});
            notCarried.append(id);
        };
        if (read.contains(key)) {
            refuse(kAlreadyRead);
            continue;
        }
        const auto generated = unread.constFind(key);
        const bool fromGenerated = generated != unread.cend();
        const bool inArchive = !s.at(aCode).isNull();
        if (!fromGenerated && !inArchive) {
            refuse(kNotInArchive);
            continue;
        }
        // A roll-over or a meter change beyond the plausible waits for the office's hand.
        const bool rolledOver = Money::fromVariant(s.at(sSyxzds)) > Money::fromVariant(s.at(sByxzds));
        const bool meterChanged = s.at(sZt).toString().trimmed() == ReadingNote::MeterChanged;
        const Money lastVolume = inArchive ? Money::fromVariant(s.at(aSyxd)) : Money();
        const Money volume = Money::fromVariant(s.at(sSysl));
        if (uploadNeedsManualEntry(volume, lastVolume, rolledOver, meterChanged)) {
            result.addRow({code, manualEntryReason(volume, lastVolume, rolledOver, meterChanged)});
            // Only the bill and the archive's move wait for the office: the meter change is registered
            // now, so that the list of meter changes from the terminals shows it to be completed.
            const QString day = code + u'|' + s.at(sCbrq).toDateTime().toString(Qt::ISODate);
            if (meterChanged && inArchive && !heldChanges.contains(day)) {
                heldChanges.insert(day);
                Carried h;
                h.id = id;
                h.held = true;
                carried.append(h);
            } else {
                notCarried.append(id);
            }
            continue;
        }

        // The fees from the row as it will stand: the staged values over the generated row's, or over
        // manual entry's fill of a new row (volume 0 until read).
        const BaseValues base = fromGenerated
            ? generated->base
            : BaseValues{QVariant::fromValue(Money()), QVariant(), s.at(aPwlb), s.at(aPwdj), s.at(aWwfdj), s.at(aQt1)};
        const Money sysl = Money::fromVariant(effective(s.at(sSysl), base.sysl));
        const QString pwlb = effective(s.at(sPwlb), base.pwlb).toString().trimmed();
        Carried c;
        c.id = id;
        if (fromGenerated)
            c.fills = generated->id;
        c.fees = carriedFees({sysl, Money::fromVariant(effective(s.at(sSfje), base.sfje)),
                              optionalMoney(effective(s.at(sPwdj), base.pwdj)), sewageRatios.value(pwlb),
                              Money::fromVariant(effective(s.at(sWwfdj), base.wwfdj)),
                              Money::fromVariant(effective(s.at(sQt1), base.qt1)), rounding});
        c.state = carriedBillState(c.fees.zje);
        read.insert(key);

        // The archive moves forward as manual entry moves it, never back past a later reading, and never
        // to a reading of the meter it has been changed from.
        if (inArchive
            && readsTheArchivesMeter(Database::readDate(s.at(sCbrq)), Database::readDate(s.at(aHbrq)), meterChanged)) {
            auto state = archive.find(code);
            if (state == archive.end())
                state = archive.insert(code, ArchiveState{s.at(aCbrq), -1});
            const QVariant cbrq = s.at(sCbrq);
            const bool forward = state->cbrq.isNull()
                || (!cbrq.isNull() && state->cbrq.toDateTime() <= cbrq.toDateTime());
            if (forward) {
                if (state->mover >= 0)
                    carried[state->mover].movesArchive = false;
                state->cbrq = cbrq;
                state->mover = carried.size();
                c.movesArchive = true;
            }
        }
        carried.append(c);
    }

    const QVariantMap changed{{u"wsid"_s, ws.value(u"wsid"_s)}, {u"changed"_s, ReadingNote::MeterChanged}};
    QList<const ColumnDef *> filled;
    const DecisionSource d = decisionSource(db);
    // The rows not carried have no decision: joined to the decisions, SQLite's statements pass them by.
    return (!d.join.isEmpty() || dropRows(db, notCarried)) && writeDecisions(db, carried)
        && columnsHoldingValues(db, d, ws, &filled) && db.exec(fillGeneratedSql(d, filled), ws)
        && db.exec(insertNewSql(d), ws) && db.exec(meterChangeSql(d), changed) && db.exec(moveArchiveSql(d), ws)
        && db.exec(u"DELETE FROM cbtmp WHERE wsid = :wsid"_s, ws) && dropDecisions(db);
}

} // namespace

void registerUploadProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    if (registry.contains(u"N_readhd"_s))
        return;
    registry.add(u"N_readhd"_s, {}, readhd);
}

} // namespace tapbill
