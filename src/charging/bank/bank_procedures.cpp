#include "charging/bank/bank_procedures.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

int yearMonth(const QVariant &v)
{
    return v.toString().trimmed().toInt();
}

// The collection list as one statement, its columns those of bankCollectionColumns() with the values
// as getYhout() answers them, so that a data set reads it straight into its store off the interface
// thread.
bool getYhoutStatement(const ProcParams &params, Database::Kind kind, ProcedureRegistry::Statement &out, QString &)
{
    // The bank's file lists the bills in this order.
    out.sql = u"SELECT cb.id, SUBSTR(cb.code || '          ', 1, 10) AS code, j.yhzh AS J_yhzh, j.kfmc, "
              u"COALESCE(cb.zje, 0) AS zje, '' AS lsh, cb.cbrq, COALESCE(cb.bs, 0) AS bs, cb.zbxh, cb.hm, "
              u"COALESCE(cb.sfje, 0) AS sfje, COALESCE(cb.pwje, 0) AS pwje, COALESCE(cb.wwf, 0) AS wwf, "
              u"COALESCE(cb.qt1, 0) AS qt1, COALESCE(cb.cnje, 0) AS cnje, "
              u"COALESCE(cb.wwf, 0) + COALESCE(cb.qt1, 0) AS wwf1, '' AS yhhth, COALESCE(cb.cnjts, 0) AS cnjts, "
              u"COALESCE(cb.cyear, 0) AS cyear, COALESCE(cb.cmonth, 0) AS cmonth, COALESCE(cb.cnj, 0) AS cnj, "
              u"cb.wwflb, COALESCE(cb.wwfdj, 0) AS wwfdj "
              u"FROM jmda j JOIN cb ON cb.code = j.code "
              u"WHERE j.yhbh = :yhbh AND TRIM(COALESCE(j.yhzh, '')) <> '' AND cb.yjbz = '0' AND cb.jffs = '3' "
              u"AND cb.cyear * 100 + cb.cmonth >= :ny1 AND cb.cyear * 100 + cb.cmonth <= :ny2 "
              u"ORDER BY cb.code, "_s + Database::dialectOf(kind).orderNullsLowest(u"cb.cbrq"_s) + u", cb.id"_s;
    out.params = {{u"yhbh"_s, params.value(u"yhbh"_s).toString()},
                  {u"ny1"_s, yearMonth(params.value(u"ny1"_s))},
                  {u"ny2"_s, yearMonth(params.value(u"ny2"_s))}};
    out.types.clear();
    out.types.insert(u"id"_s, FieldType::LargeInt);
    for (const QString &c : {u"code"_s, u"j_yhzh"_s, u"kfmc"_s, u"lsh"_s, u"zbxh"_s, u"hm"_s, u"yhhth"_s, u"wwflb"_s})
        out.types.insert(c, FieldType::String);
    for (const QString &c : {u"zje"_s, u"bs"_s, u"sfje"_s, u"pwje"_s, u"wwf"_s, u"qt1"_s, u"cnje"_s, u"wwf1"_s,
                             u"wwfdj"_s})
        out.types.insert(c, FieldType::Money);
    for (const QString &c : {u"cnjts"_s, u"cyear"_s, u"cmonth"_s, u"cnj"_s})
        out.types.insert(c, FieldType::Integer);
    out.types.insert(u"cbrq"_s, FieldType::DateTime);
    return true;
}

bool getYhout(Database &db, const ProcParams &params, ProcResult &result, QString &error)
{
    QSqlQuery q = db.newQuery();
    q.setForwardOnly(true);
    ProcedureRegistry::Statement statement;
    getYhoutStatement(params, db.kind(), statement, error);
    if (!db.exec(statement.sql, statement.params, &q)) {
        error = db.error().text;
        return false;
    }
    result.columns = bankCollectionColumns();
    auto money = [&](int i) { return QVariant::fromValue(Money::fromVariant(q.value(i))); };
    while (q.next()) {
        const Money wwf = Money::fromVariant(q.value(12)), qt1 = Money::fromVariant(q.value(13));
        result.addRow({q.value(0).toLongLong(), q.value(1).toString().leftJustified(10, u' '), q.value(2).toString(),
                       q.value(3).toString(), money(4), QString(), Database::readDateTime(q.value(6)), money(7),
                       q.value(8).toString(), q.value(9).toString(), money(10), money(11), QVariant::fromValue(wwf),
                       QVariant::fromValue(qt1), money(14), QVariant::fromValue(wwf + qt1), QString(),
                       q.value(17).toInt(), q.value(18).toInt(), q.value(19).toInt(), q.value(20).toInt(),
                       q.value(21).toString(), money(22)});
    }
    return true;
}

// The bills answering this workstation's staged rows: a bill answers a row when it has the row's
// customer number and reading day, is unpaid, by bank debit, of a customer of the row's bank. One row
// per staged row that exactly one bill answers, with that bill.
QString matchedRows(const Dialect &d)
{
    return u"SELECT t.id AS tid, MIN(cb.id) AS cb_id FROM tmpyhin t "
           u"JOIN cb ON cb.code = TRIM(t.code) AND cb.yjbz = '0' AND cb.jffs = '3' "
           u"JOIN jmda j ON j.code = cb.code AND j.yhbh = t.yhbh "
           u"WHERE t.wsid = :wsid AND SUBSTR(%1, 1, 10) = SUBSTR(%2, 1, 10) "
           u"GROUP BY t.id HAVING COUNT(*) = 1"_s.arg(d.castToText(u"cb.cbrq"_s), d.castToText(u"t.cbrq"_s));
}

bool tryInput(Database &db, const ProcParams &params, ProcResult &, QString &error)
{
    const QVariantMap ws{{u"wsid"_s, params.value(u"wsid"_s).toString()}};
    // Every row unmarked (only those a trial before marked), then the rows one bill answers marked
    // in one join of the stage with the bills: a sub-select per row read the bills once per row.
    if (!db.exec(u"UPDATE tmpyhin SET bj = 0, cb_id = NULL WHERE wsid = :wsid AND (bj <> 0 OR cb_id IS NOT NULL)"_s,
                 ws)
        || !db.exec(u"UPDATE tmpyhin SET bj = 1, cb_id = m.cb_id FROM ("_s + matchedRows(db.dialect())
                        + u") m WHERE tmpyhin.id = m.tid"_s,
                    ws)) {
        error = db.error().text;
        return false;
    }
    return true;
}

bool input(Database &db, const ProcParams &params, ProcResult &, QString &error)
{
    const QVariantMap ws{{u"wsid"_s, params.value(u"wsid"_s).toString()}};
    // Each debited bill once, with the latest posting date of its rows.
    const QString posted = u"SELECT cb_id, MAX(jkrq) AS jkrq FROM tmpyhin "
                           u"WHERE wsid = :wsid AND bj = 1 AND skje <> 0 AND cb_id IS NOT NULL GROUP BY cb_id"_s;
    const QVariant expected = db.scalar(u"SELECT COUNT(*) FROM ("_s + posted + u") p"_s, ws);
    QSqlQuery q = db.newQuery();
    // One join of the bills with the grouped stage (SQLite and PostgreSQL say it alike). A sub-select
    // per bill read the stage once per bill: with statistics that took the stage for empty, PostgreSQL
    // walked all of it every time.
    if (!expected.isValid()
        || !db.exec(u"UPDATE cb SET yjbz = '1', jkrq = p.jkrq FROM ("_s + posted
                        + u") p WHERE cb.id = p.cb_id AND cb.yjbz = '0'"_s,
                    ws, &q)) {
        error = db.error().text;
        return false;
    }
    if (q.numRowsAffected() != expected.toInt()) {
        // A bill was settled elsewhere since the trial: the whole posting waits for a clean file.
        error = bankResultFaultText();
        return false;
    }
    if (!db.exec(u"UPDATE dkyh SET lock = 0 WHERE yhbh = :yhbh"_s, {{u"yhbh"_s, params.value(u"yhbh"_s).toString()}})) {
        error = db.error().text;
        return false;
    }
    return true;
}

} // namespace

QStringList bankCollectionColumns()
{
    return {u"id"_s,   u"code"_s, u"J_yhzh"_s, u"kfmc"_s,  u"zje"_s,   u"lsh"_s,  u"cbrq"_s,  u"bs"_s,
            u"zbxh"_s, u"hm"_s,   u"sfje"_s,   u"pwje"_s,  u"wwf"_s,   u"qt1"_s,  u"cnje"_s,  u"wwf1"_s,
            u"yhhth"_s, u"cnjts"_s, u"cyear"_s, u"cmonth"_s, u"cnj"_s, u"wwflb"_s, u"wwfdj"_s};
}

QString bankResultFaultText()
{
    return u"数据有误，请检查！"_s;
}

void registerBankProcedures()
{
    ProcedureRegistry &registry = ProcedureRegistry::instance();
    if (registry.contains(u"N_getyhout"_s))
        return;
    registry.add(u"N_getyhout"_s, {u"ny1"_s, u"ny2"_s, u"yhbh"_s}, getYhout, getYhoutStatement);
    registry.add(u"yh_tryinput"_s, {u"wsid"_s}, tryInput);
    registry.add(u"yh_input"_s, {u"wsid"_s, u"yhbh"_s}, input);
}

} // namespace tapbill
