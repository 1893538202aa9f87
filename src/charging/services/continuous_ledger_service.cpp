/*
 * Lists the bills of cb that carry skbj 'C' and moves them between collected and unpaid. A listed
 * row goes on either as a ListedContinuousBill for the bulk move or as a map from listedRow() for
 * the single return. Both updates repeat the listed id, number and serial in their WHERE clause,
 * so a bill changed since the listing matches no row. The single return also writes a log row and
 * a cbzf row, both taken from the listed values.
 */
#include "charging/services/continuous_ledger_service.h"

#include "charging/services/bill_change_log.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/serviceoutcome.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// An absent column and a null both give an empty text.
QString textOf(const QVariantMap &row, const QString &column)
{
    return row.value(column).toString().trimmed();
}

// A listed number bound back as it was listed; null stays null.
QVariant numberOf(const QVariantMap &row, const QString &column)
{
    const QVariant v = row.value(column);
    return v.isNull() || !v.isValid() ? QVariant() : QVariant::fromValue(Money::fromVariant(v));
}

QVariant dateTimeOf(const QVariantMap &row, const QString &column)
{
    const QVariant v = row.value(column);
    return v.isNull() || !v.isValid() ? QVariant() : QVariant(Database::readDateTime(v));
}

// Takes the values as they were listed, so the log shows the total from before a return takes the
// late fee out of it.
LoggedBill loggedOf(const QVariantMap &row)
{
    LoggedBill b;
    b.code = textOf(row, u"code"_s);
    b.cbrq = Database::readDateTime(row.value(u"cbrq"_s));
    b.syxzds = numberOf(row, u"syxzds"_s);
    b.byxzds = numberOf(row, u"byxzds"_s);
    b.sysl = numberOf(row, u"sysl"_s);
    b.sfje = numberOf(row, u"sfje"_s);
    b.pwje = numberOf(row, u"pwje"_s);
    b.zje = numberOf(row, u"zje"_s);
    b.yslb = textOf(row, u"yslb"_s);
    return b;
}

// The clearing that both the bulk return and the single return make: unpaid, no payment date,
// collector, serial or invoice numbers, nothing printed.
const QString kCleared =
    u"yjbz = '0', jkrq = null, sky = '', lsh = null, sf_no = null, wf_no = null, pr_sf = 0, pr_pw = 0"_s;

// The bill as listed: its state and the serial it was printed with.
const QString kAsListed = u"id = :id and code = :code and skbj = 'C' and COALESCE(lsh, '') = :lsh"_s;

} // namespace

// The day range is half open: 1 March to 3 March becomes from 1 March 00:00 up to but excluding 4
// March 00:00, so a bill stamped at 17:30 on the last day is still found. Customer and book limits
// are added only when at least one end is given.
UnpaidStatement continuousLedgerStatement(const ContinuousLedgerSearch &s, const Dialect &dialect)
{
    UnpaidStatement st;
    // Stores the value and returns its placeholder, so bind("rq1", ...) adds the parameter rq1 and
    // puts ":rq1" in the text; the names in both cannot drift apart.
    const auto bind = [&st](const QString &name, const QVariant &value) -> QString {
        st.params.insert(name, value);
        return u":"_s + name;
    };
    // Whole days: any time of the last day counts.
    st.sql = u"select a.* from cb a where a.jkrq >= "_s + bind(u"rq1"_s, s.rq1.startOfDay()) + u" and a.jkrq < "_s
        + bind(u"rq2"_s, s.rq2.addDays(1).startOfDay()) + u" and a.skbj = 'C'"_s;
    if (!s.code1.isEmpty() || !s.code2.isEmpty()) {
        // A null text would be bound as SQL NULL, and a comparison with NULL holds for no row.
        st.sql += u" and a.code >= "_s + bind(u"code1"_s, s.code1.isNull() ? u""_s : s.code1);
        // With only a lower number, say 00010, both limits become 00010 and a single customer is
        // listed. With only an upper number the list runs from the start up to it.
        st.sql += u" and a.code <= "_s + bind(u"code2"_s, s.code2.isEmpty() ? s.code1 : s.code2);
    }
    const QString book1 = s.book1.value_or(QString()).trimmed();
    const QString book2 = s.book2.value_or(QString()).trimmed();
    if (!book1.isEmpty() || !book2.isEmpty()) {
        // An end book alone covers every book up to it.
        st.sql += u" and a.cbch >= "_s + bind(u"cbch1"_s, book1.isNull() ? u""_s : book1);
        st.sql += u" and a.cbch <= "_s + bind(u"cbch2"_s, book2.isEmpty() ? book1 : book2);
    }
    st.sql += u" and a.yjbz = "_s + bind(u"yjbz"_s, s.collected ? u"1"_s : u"0"_s);
    // Listed and exported in this order.
    st.sql += u" order by "_s + dialect.orderByNullsLowest({u"a.code"_s, u"a.cbrq"_s});
    return st;
}

ContinuousLedgerSearch continuousLedgerSearchOf(const SearchCriteria &c, bool collected)
{
    // An empty key counts as no book chosen.
    const auto book = [&c](const QString &name) -> std::optional<QString> {
        const QString key = c.key(name);
        return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    };
    ContinuousLedgerSearch s;
    s.rq1 = c.date1.value_or(QDate());
    s.rq2 = c.date2.value_or(QDate());
    s.code1 = c.code1;
    s.code2 = c.code2;
    s.book1 = book(u"cbch1"_s);
    s.book2 = book(u"cbch2"_s);
    s.collected = collected;
    return s;
}

// A null serial becomes an empty text here, which is also what COALESCE(lsh, '') gives in the
// guard, so a bill without a serial can still be matched.
ListedContinuousBill ListedContinuousBill::fromRow(const DataSet &bills)
{
    ListedContinuousBill b;
    b.id = bills.value(u"id"_s).toLongLong();
    b.code = bills.value(u"code"_s).toString().trimmed();
    b.lsh = bills.value(u"lsh"_s).toString().trimmed();
    return b;
}

BulkMoveOutcome moveContinuousBills(Database &db, const QList<ListedContinuousBill> &bills, bool toCollected)
{
    // Each direction accepts only bills in the opposite state, so one that was already moved is
    // skipped and not changed twice.
    const QString sql = toCollected
        ? QString(u"update cb set yjbz = '1' where "_s + kAsListed + u" and yjbz = '0'"_s)
        : QString(u"update cb set "_s + kCleared + u" where "_s + kAsListed + u" and yjbz = '1'"_s);
    BulkMoveOutcome result;
    // Prepared once: the loop then only binds, as a list of thousands of bills needs.
    // The connection and the file are checked once for the whole loop, as exec() does per statement.
    if (!db.readyForStatement() || !db.storageIntact()) {
        result.error = databaseFailureText(db);
        return result;
    }
    QSqlQuery q = db.newQuery();
    if (!q.prepare(sql)) {
        db.setError(q.lastError());
        result.error = databaseFailureText(db);
        return result;
    }
    for (const ListedContinuousBill &b : bills) {
        db.bind(q, {{u"id"_s, b.id}, {u"code"_s, b.code}, {u"lsh"_s, b.lsh}});
        // No transaction is opened around the loop. On a failure the bills already handled stay in
        // their lists, while the failing one and those after it appear in neither.
        if (!q.exec()) {
            db.setError(q.lastError());
            result.error = databaseFailureText(db);
            return result;
        }
        // The guard decides this count: a bill listed with serial 105 that has since been given
        // serial 230 matches no row and goes to the skipped ones.
        if (q.numRowsAffected() == 1)
            result.moved.append(b.id);
        else
            result.skipped.append(b.id);
    }
    return result;
}

QVariantMap listedRow(const DataSet &bills)
{
    QVariantMap row;
    // Map keys are case-sensitive and the later reads ask for lower-case names, so the names are
    // folded here.
    for (const QString &name : bills.fieldNames())
        row.insert(name.toLower(), bills.value(name));
    return row;
}

LedgerOutcome returnContinuousBill(Database &db, const QVariantMap &listed, const QString &operatorCode)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return LedgerOutcome::failed(db);
    // A computed late fee goes with the collection; a fixed one stays. The SET expressions read the row
    // as it was before the statement on both dialects.
    QSqlQuery q;
    // With cnj 0, zje 52 and cnje 2 the bill ends with zje 50 and cnje 0; with cnj 1 it keeps 52
    // and 2. A null cnj counts as 0 and a null cnje as no fee.
    if (!db.exec(u"update cb set "_s + kCleared
                     + u", zje = case when COALESCE(cnj, 0) = 0 then zje - COALESCE(cnje, 0) else zje end, "
                       "cnje = case when COALESCE(cnj, 0) = 0 then 0 else cnje end where "_s
                     + kAsListed + u" and yjbz = :yjbz"_s,
                 {{u"id"_s, listed.value(u"id"_s).toLongLong()},
                  {u"code"_s, textOf(listed, u"code"_s)},
                  {u"lsh"_s, textOf(listed, u"lsh"_s)},
                  {u"yjbz"_s, textOf(listed, u"yjbz"_s)}},
                 &q))
        return LedgerOutcome::failed(db);
    // Tested before the log and register rows are written, so a bill that changed meanwhile leaves
    // no trace of a return.
    if (q.numRowsAffected() != 1)
        return LedgerOutcome::of(LedgerOutcome::Kind::MovedElsewhere, movedElsewhereText());
    if (!logContinuousReturned(db, loggedOf(listed), operatorCode))
        return LedgerOutcome::failed(db);
    // Filled from the listing because the update above has already cleared the payment date,
    // collector, serial and invoice numbers in cb.
    QVariantMap r;
    for (const QString &c : {u"code"_s, u"hm"_s, u"dz"_s, u"yslb"_s, u"lsh"_s, u"sf_no"_s, u"wf_no"_s, u"sbxh"_s,
                             u"sky"_s, u"pwlb"_s, u"jffs"_s, u"cby"_s, u"zbxh"_s, u"skfs"_s})
        r.insert(c, textOf(listed, c));
    for (const QString &c : {u"cbrq"_s, u"jkrq"_s})
        r.insert(c, dateTimeOf(listed, c));
    // The sanitation fee alone: the fixed amount is not carried.
    for (const QString &c : {u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"price"_s, u"sfje"_s, u"pwje"_s, u"cnje"_s,
                             u"zje"_s, u"pwdj"_s, u"wzhk"_s, u"wwf"_s})
        r.insert(c, numberOf(listed, c));
    // The register row adds the day of the return and the operator who made it to the copied
    // values.
    r.insert(u"zfrq"_s, Clock::today().startOfDay());
    r.insert(u"jbr"_s, operatorCode.trimmed());
    if (!db.exec(u"insert into cbzf (code, hm, dz, cbrq, jkrq, syxzds, byxzds, sysl, price, sfje, pwje, cnje, zje, "
                 "yslb, lsh, sf_no, wf_no, sbxh, sky, pwlb, pwdj, jffs, cby, wzhk, zbxh, skfs, wwf, zfrq, jbr) values "
                 "(:code, :hm, :dz, :cbrq, :jkrq, :syxzds, :byxzds, :sysl, :price, :sfje, :pwje, :cnje, :zje, :yslb, "
                 ":lsh, :sf_no, :wf_no, :sbxh, :sky, :pwlb, :pwdj, :jffs, :cby, :wzhk, :zbxh, :skfs, :wwf, :zfrq, "
                 ":jbr)"_s,
                 r))
        return LedgerOutcome::failed(db);
    // Until this succeeds the cleared bill, its log row and its register row are all provisional;
    // every earlier failure returns without it.
    if (!tx.commit())
        return LedgerOutcome::failed(db);
    return LedgerOutcome::of(LedgerOutcome::Kind::Done);
}

// Touches no bill and opens no transaction here; the outcome is just that of the log call.
LedgerOutcome logContinuousDrop(Database &db, const LoggedBill &bill, const QString &operatorCode)
{
    if (!logPrintedBillDropped(db, bill, operatorCode))
        return LedgerOutcome::failed(db);
    return LedgerOutcome::of(LedgerOutcome::Kind::Done);
}

} // namespace tapbill
