/*
 * Builds the SQL for the large-meter register, the manual look-up and the readings list, and runs
 * the statements that find and store readings. The search is only assembled here, text and bound
 * values together, while the look-ups and saves run on the caller's Database and report a failure
 * through `error`. A manual save keeps a fixed order inside one transaction: the day check for a
 * new reading, the insert or update in cb_db, then the forward move of jmda_db. Days are matched
 * as half-open ranges, from midnight up to the next midnight.
 */
#include "reading/largemeters/largemeter_service.h"

#include "core/rules/customer_code.h"
#include "core/rules/reading_sequence.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/sqltext.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

QString errorOf(Database &db)
{
    return db.error().text;
}

} // namespace

QString largeMeterRegisterSql()
{
    // The archive's columns come from the archive itself, so every row shows its customer whatever
    // another window last read; the names the print shows come with them.
    return u"select a.*, b.hm, b.dz, b.phone, b.sbxh, b.czrq, b.yslb, b.pwlb, b.zbxh, b.cbid, b.xyrq, b.xyqx, "
           u"b.hbbz, b.cbbz, b.xhbz, b.fbbz, b.bj, b.tbbz, c.yhlb as Tyslb, d.a2 as Tpwlb, e.ztmc as sbztmc "
           u"from jmda_db a left outer join jmda b on a.code = b.code "
           u"left outer join rate c on b.yslb = c.yslb "
           u"left outer join pwlb d on b.pwlb = d.a1 "
           u"left outer join sbzt e on b.sbztbh = e.ztbh "
           u"order by a.code"_s;
}

// The left join keeps the register row even when jmda has no customer of that number; hm, sbxh and
// zbxh are then null.
QString largeMeterRegisterRowSql()
{
    return u"select a.*, b.hm, b.sbxh, b.zbxh from jmda_db a left outer join jmda b on a.code = b.code "
           u"where a.code = :code"_s;
}

QString manualEntryLookupSql()
{
    // A calibre without a row in ratesb, or with a null kdjxz, comes out as 0, so the caller can
    // pass the value straight on as the roll-over.
    return u"select a.*, b.hm, b.sbxh, b.zbxh, coalesce(c.kdjxz, 0) as kdjxz from jmda_db a "
           u"left outer join jmda b on a.code = b.code left outer join ratesb c on b.sbxh = c.sbxh "
           u"where a.code = :code"_s;
}

QString readingsOfDaySql()
{
    return u"select * from cb_db where code = :code and cbrq >= :day and cbrq < :nextDay order by id"_s;
}

QString emptyReadingsSql()
{
    // The select list matches the one in largeMeterReadingSearchStatement; a column added to one
    // belongs in the other too, or the list changes its columns at the first search.
    return u"select a.*, b.hm from cb_db a left outer join jmda b on a.code = b.code where 1 = 0"_s;
}

SqlStatement largeMeterReadingSearchStatement(const LargeMeterReadingSearch &s, const Dialect &dialect)
{
    SqlStatement st;
    QString &sql = st.sql;
    QVariantMap &p = st.params;
    // The condition that always holds lets every criterion below append itself with a leading "
    // and ", whichever of them are filled.
    sql = u"select a.*, b.hm from cb_db a left outer join jmda b on a.code = b.code where 1 = 1"_s;
    if (!s.book.trimmed().isEmpty()) {
        // The contains pattern without its leading '%': the sequence number begins with the book.
        sql += u" and "_s + dialect.containsCondition(u"a.zbxh"_s, u":book"_s);
        p.insert(u"book"_s, likeContainsPattern(s.book.trimmed()).mid(1));
    }
    // Column names come from the literals in the calls below and become part of the SQL text; the
    // values are only ever bound. With low 000012 and no high, both code1 and code2 are bound to
    // 000012. With a high alone there is no lower bound.
    const auto range = [&](const QString &column, const QString &low, QString high) {
        if (high.isEmpty())
            high = low;
        if (!low.isEmpty()) {
            sql += u" and a."_s + column + u" >= :"_s + column + u"1"_s;
            p.insert(column + u"1"_s, low);
        }
        if (!high.isEmpty()) {
            sql += u" and a."_s + column + u" <= :"_s + column + u"2"_s;
            p.insert(column + u"2"_s, high);
        }
    };
    // The numbers are filled whatever the office's fill setting says, as every large-meter window does.
    range(u"code"_s, CodeZeroPad(s.code1, s.codelen, true), CodeZeroPad(s.code2, s.codelen, true));
    range(u"zbxh"_s, SequenceZeroPad(s.zbxh1), SequenceZeroPad(s.zbxh2));
    if (s.byDate) {
        // The whole last day counts, whatever the time of day stored with the date.
        sql += u" and a.cbrq >= :rq1 and a.cbrq < :rq2"_s;
        p.insert(u"rq1"_s, QDateTime(s.rq1, QTime(0, 0)));
        // A last day of 31 May is bound as 1 June 00:00, so a reading stored on 31 May at 15:20 is
        // still found.
        p.insert(u"rq2"_s, QDateTime(s.rq2.addDays(1), QTime(0, 0)));
    }
    if (!s.sbxh.trimmed().isEmpty()) {
        sql += u" and a.sbxh = :sbxh"_s;
        p.insert(u"sbxh"_s, s.sbxh.trimmed());
    }
    // Listed and exported in this order.
    sql += u" order by "_s + dialect.orderByNullsLowest({u"a.code"_s, u"a.cbrq"_s});
    return st;
}

// Finding no reading is a success: the result is true and `id` stays empty, so callers must test
// both. `id` must not be null, `error` may be. When a day holds several readings, the order by id
// makes the lowest id the answer.
bool findReadingOfDay(Database &db, const QString &code, const QDate &day, std::optional<qint64> *id, QString *error)
{
    // Cleared first, so that a failed statement cannot leave an id from an earlier call behind.
    id->reset();
    QSqlQuery q;
    if (!db.exec(readingsOfDaySql(),
                 {{u"code"_s, code}, {u"day"_s, QDateTime(day, QTime(0, 0))},
                  {u"nextDay"_s, QDateTime(day.addDays(1), QTime(0, 0))}},
                 &q)) {
        if (error)
            *error = errorOf(db);
        return false;
    }
    if (q.next())
        *id = q.value(u"id"_s).toLongLong();
    return true;
}

bool nextRegisterCode(Database &db, const QString &code, QString *next, QString *error)
{
    next->clear();
    QSqlQuery q;
    // From nothing: the first number (an empty bound would be bound as null and find none).
    const bool fromStart = code.isEmpty();
    if (!db.exec(fromStart ? u"select min(code) from jmda_db"_s : u"select min(code) from jmda_db where code > :code"_s,
                 fromStart ? QVariantMap() : QVariantMap{{u"code"_s, code}}, &q)) {
        if (error)
            *error = errorOf(db);
        return false;
    }
    // min() returns one row even when nothing matches, with a null in it; that null is how the end
    // of the register shows, and `next` stays empty.
    if (q.next() && !q.value(0).isNull())
        *next = q.value(0).toString();
    return true;
}

// Zero rows changed is not a failure: the result is still true and `moved` is false, because the
// register has a later date or no row for the number. The date test uses the next midnight, so a
// reading of the same day replaces the register's values: a register at 5 March takes another
// reading of 5 March, one at 6 March does not.
bool moveRegisterForward(Database &db, const RegisterMove &m, bool *moved, QString *error)
{
    if (moved)
        *moved = false;
    QString sets = u"byxzds = :byxzds, cbrq = :cbrq, sysl = :sysl, rysl = :rysl"_s;
    QVariantMap p{{u"code"_s, m.code},
                  {u"byxzds"_s, m.byxzds},
                  {u"cbrq"_s, QDateTime(m.cbrq, QTime(0, 0))},
                  {u"nextDay"_s, QDateTime(m.cbrq.addDays(1), QTime(0, 0))},
                  {u"sysl"_s, m.sysl},
                  {u"rysl"_s, m.rysl}};
    // Left out of the statement when not given, so the register keeps the syxzds it has.
    if (m.syxzds) {
        sets += u", syxzds = :syxzds"_s;
        p.insert(u"syxzds"_s, *m.syxzds);
    }
    // The register moves only forward; the test sits in the statement, so that a reading saved
    // meanwhile at another workstation is never overtaken by an older one.
    QSqlQuery q;
    if (!db.exec(u"update jmda_db set "_s + sets + u" where code = :code and (cbrq is null or cbrq < :nextDay)"_s, p,
                 &q)) {
        if (error)
            *error = errorOf(db);
        return false;
    }
    if (moved)
        *moved = q.numRowsAffected() > 0;
    return true;
}

// The one list behind the insert, the update and the row the entry window collects. Each name
// serves as column and as placeholder, so a new entry must exist in cb_db. The id is not listed;
// it is bound separately for an update.
QStringList largeMeterReadingColumns()
{
    return {u"code"_s, u"zbxh"_s, u"cbrq"_s, u"scbrq"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s,
            u"rysl"_s, u"srysl"_s, u"sbxh"_s, u"cby"_s};
}

ManualSaveOutcome saveManualReading(Database &db, const ManualReading &reading, QString *error)
{
    const auto fail = [&] {
        if (error)
            *error = errorOf(db);
        return ManualSaveOutcome::Failed;
    };
    const QVariantMap &row = reading.row;
    const QString code = row.value(u"code"_s).toString();
    const QDate day = row.value(u"cbrq"_s).toDate();
    Transaction tx(&db);
    if (!tx.isActive())
        return fail();
    QVariantMap p;
    for (const QString &c : largeMeterReadingColumns()) {
        const QVariant v = row.value(c);
        // Both dates are stored at midnight, and a missing one is bound as a null of the date-time
        // type, not as an untyped value.
        p.insert(c, c == u"cbrq" || c == u"scbrq" ? (v.toDate().isValid() ? QVariant(QDateTime(v.toDate(), QTime(0, 0)))
                                                                            : QVariant(QMetaType::fromType<QDateTime>()))
                                                  : v);
    }
    if (!reading.id) {
        // Checked again inside the transaction: another workstation may have entered the day meanwhile.
        std::optional<qint64> existing;
        if (!findReadingOfDay(db, code, day, &existing, error))
            return ManualSaveOutcome::Failed;
        if (existing)
            return ManualSaveOutcome::Duplicate;
        const QStringList columns = largeMeterReadingColumns();
        QStringList names;
        for (const QString &c : columns)
            names << u':' + c;
        if (!db.exec(u"insert into cb_db ("_s + columns.join(u", "_s) + u") values ("_s + names.join(u", "_s) + u')', p))
            return fail();
    } else {
        QStringList sets;
        for (const QString &c : largeMeterReadingColumns())
            sets << c + u" = :"_s + c;
        // Bound only here, since the insert has no :id placeholder.
        p.insert(u"id"_s, *reading.id);
        QSqlQuery q;
        if (!db.exec(u"update cb_db set "_s + sets.join(u", "_s) + u" where id = :id"_s, p, &q))
            return fail();
        // The statement itself succeeded, so the database has no error text to pass on and the
        // message is set here. Returning before the commit also keeps the register from moving for
        // a reading that was not written.
        if (q.numRowsAffected() != 1) {
            if (error)
                *error = u"此记录已被其他用户修改或删除，请刷新后重试！"_s;
            return ManualSaveOutcome::Failed;
        }
    }
    // syxzds is always handed over, even as a null value, so a manual reading that moves the
    // register sets its previous reading too.
    RegisterMove move{code, day, row.value(u"byxzds"_s), row.value(u"sysl"_s), row.value(u"rysl"_s),
                      row.value(u"syxzds"_s)};
    // The `moved` answer is not asked for: a reading older than the register's date is still
    // saved, and the register stays as it is.
    if (!moveRegisterForward(db, move, nullptr, error))
        return ManualSaveOutcome::Failed;
    if (!tx.commit())
        return fail();
    return ManualSaveOutcome::Saved;
}

} // namespace tapbill
