/*
 * Finds the bills of `cb` paid in a given month and changes one of them at a time. The search only
 * builds SQL text with its parameters; running it is left to the caller. Deletion and correction
 * both let the database check that the bill is still paid on the listed receipt, in the same
 * transaction as the log row, so a return before the commit drops both.
 */
#include "charging/services/paid_ledger_service.h"

#include "core/rules/reading_sequence.h"
#include "customers/archive/archive_service.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/sqltext.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Whether the bill is still paid on the receipt `lsh`.
bool stillPaidOn(Database &db, const QVariant &id, const QString &lsh)
{
    const QVariant n = db.scalar(u"select count(*) from cb where id = :id and yjbz = '1' and lsh = :lsh"_s,
                                 {{u"id"_s, id}, {u"lsh"_s, lsh}});
    return n.toLongLong() > 0;
}

// An empty text bound as itself: a null one would compare as SQL NULL.
QString notNull(const QString &text)
{
    return text.isNull() ? u""_s : text;
}

} // namespace

PaidSearch paidSearchOf(const SearchCriteria &c)
{
    PaidSearch s;
    // A missing year or month becomes 0, from which paidSearchStatement() cannot build a valid
    // date, so both must be filled before the statement is built.
    s.year = c.year.value_or(0);
    s.month = c.month.value_or(0);
    takeBillCriteria(c, s);
    s.jffs = c.key(u"jffs"_s);
    return s;
}

UnpaidStatement paidSearchStatement(const PaidSearch &s, const Dialect &dialect)
{
    UnpaidStatement st;
    // Stores the value and answers its placeholder, keeping text and parameters in step. A name
    // may be used once per statement: a second insert would replace the first value.
    const auto bind = [&st](const QString &name, const QVariant &value) -> QString {
        st.params.insert(name, value);
        return u":"_s + name;
    };
    // The month as a range of payment times, so that the payment-date index serves and a payment at
    // any time of the month's last day counts.
    const QDate first(s.year, s.month, 1);
    // The end is exclusive: December 2023 runs from 1 December 00:00 up to, not including, 1
    // January 2024 00:00.
    st.sql = u"select a.* from cb a where a.yjbz = '1' and a.jkrq >= "_s + bind(u"jk1"_s, first.startOfDay())
        + u" and a.jkrq < "_s + bind(u"jk2"_s, first.addMonths(1).startOfDay());
    if (s.book)
        st.sql += u" and a.cbch = "_s + bind(u"cbch"_s, s.book->trimmed());
    if (!s.code1.isEmpty() || !s.code2.isEmpty()) {
        // "到" alone compares from the empty text, as the box left empty says.
        st.sql += u" and a.code >= "_s + bind(u"code1"_s, notNull(s.code1));
        st.sql += u" and a.code <= "_s + bind(u"code2"_s, s.code2.isEmpty() ? s.code1 : s.code2);
    }
    if (!s.jffs.isEmpty())
        st.sql += u" and a.jffs = "_s + bind(u"jffs"_s, s.jffs);
    if (!s.zbxh1.isEmpty() || !s.zbxh2.isEmpty()) {
        // A lower bound "12" alone becomes 1200000000 on both sides; an upper bound alone starts
        // from the empty text.
        st.sql += u" and a.zbxh >= "_s + bind(u"zbxh1"_s, s.zbxh1.isEmpty() ? u""_s : SequenceZeroPad(s.zbxh1));
        st.sql += u" and a.zbxh <= "_s
            + bind(u"zbxh2"_s, SequenceZeroPad(s.zbxh2.isEmpty() ? s.zbxh1 : s.zbxh2));
    }
    if (!s.hm.isEmpty())
        st.sql += u" and "_s + dialect.containsCondition(u"a.hm"_s, bind(u"hm"_s, likeContainsPattern(s.hm)));
    if (!s.dz.isEmpty())
        st.sql += u" and "_s + dialect.containsCondition(u"a.dz"_s, bind(u"dz"_s, likeContainsPattern(s.dz)));
    if (!s.yslb.isEmpty())
        st.sql += u" and a.yslb = "_s + bind(u"yslb"_s, s.yslb);
    if (!s.sbxh.isEmpty())
        st.sql += u" and a.sbxh = "_s + bind(u"sbxh"_s, s.sbxh);
    // Listed and exported in this order.
    st.sql += u" order by "_s + dialect.orderByNullsLowest({u"a.code"_s, u"a.cbrq"_s});
    return st;
}

ListedPaidBill ListedPaidBill::fromRow(const DataSet &bills)
{
    ListedPaidBill b;
    b.id = bills.value(u"id"_s).toLongLong();
    b.lsh = bills.value(u"lsh"_s).toString().trimmed();
    b.logged = LoggedBill::fromRow(bills);
    return b;
}

LedgerOutcome deletePaidBill(Database &db, const ListedPaidBill &bill, const QString &operatorCode)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return LedgerOutcome::failed(db);
    if (!logPaidDeleted(db, bill.logged, operatorCode))
        return LedgerOutcome::failed(db);
    QSqlQuery q;
    // The conditions repeat what the list showed, so a bill paid again on another receipt is not
    // matched although its id is the same.
    if (!db.exec(u"delete from cb where id = :id and code = :code and yjbz = '1' and lsh = :lsh"_s,
                 {{u"id"_s, bill.id}, {u"code"_s, bill.logged.code}, {u"lsh"_s, bill.lsh}}, &q))
        return LedgerOutcome::failed(db);
    if (q.numRowsAffected() != 1)
        return LedgerOutcome::of(LedgerOutcome::Kind::MovedElsewhere, movedElsewhereText()); // the log row goes too
    if (!tx.commit())
        return LedgerOutcome::failed(db);
    return LedgerOutcome::of(LedgerOutcome::Kind::Done);
}

LedgerOutcome savePaidCorrection(Database &db, DataSet &bills, const LoggedBill &stored, const QString &operatorCode)
{
    const QVariant id = bills.value(u"id"_s);
    const QString lsh = bills.value(u"lsh"_s).toString().trimmed();
    {
        // The block ends the transaction before the check further down, which then does not run
        // inside a transaction the refused save may have left unusable.
        Transaction tx(&db);
        if (!tx.isActive())
            return LedgerOutcome::failed(db);
        // The guard belongs to this save only. It is put back whether or not the post succeeds, or
        // later saves of the same DataSet would still demand this receipt.
        const QVariantMap guard = bills.postGuard();
        bills.setPostGuard({{u"yjbz"_s, u"1"_s}, {u"lsh"_s, lsh}});
        const bool posted = bills.post();
        bills.setPostGuard(guard);
        if (posted) {
            const BillCorrection correction{stored, LoggedBill::fromRow(bills)};
            // `stored` holds the values before the edit, the row now the posted ones. If the
            // logged values are equal, the save is committed without a log row.
            if (correctionChangesLoggedValues(correction) && !logPaidCorrection(db, correction, operatorCode))
                return LedgerOutcome::failed(db);
            if (!tx.commit())
                return LedgerOutcome::failed(db);
            return LedgerOutcome::of(LedgerOutcome::Kind::Done);
        }
    }
    // Refused: tell a bill voided, carried back or removed meanwhile from any other refusal.
    const QString error = bills.lastError();
    // Cleared so that the error test below speaks only of the count query; the save's own text is
    // already kept.
    db.clearError();
    const bool paid = stillPaidOn(db, id, lsh);
    // A count that failed says nothing about the bill, so its error is tested first and the save's
    // own refusal is reported.
    if (!db.error().isSet() && !paid)
        return LedgerOutcome::of(LedgerOutcome::Kind::MovedElsewhere, movedElsewhereText());
    return LedgerOutcome::of(LedgerOutcome::Kind::Failed, error.isEmpty() ? u"存盘失败，请检查原因！"_s : error);
}

} // namespace tapbill
