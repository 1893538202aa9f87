/*
 * Searches the unpaid bills in `cb` and carries out the changes that settle, remove or correct
 * one. The search turns the criteria into SQL text with a matching parameter map. Write-off,
 * deletion and payment share one pattern: open a transaction, change the row through a statement
 * that matches only while `yjbz` is '0', write the log row and commit. Leaving before the commit
 * undoes what was done so far, which is how a bill handled elsewhere stays untouched. A correction
 * follows the same pattern but posts through the data set, while the late-fee switch is a single
 * statement without a log row.
 */
#include "charging/services/unpaid_ledger_service.h"

#include "charging/services/operator_counters.h"
#include "core/rules/reading_sequence.h"
#include "customers/archive/archive_service.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/data/serviceoutcome.h"
#include "platform/data/sqltext.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

LedgerOutcome moved()
{
    LedgerOutcome o;
    o.kind = LedgerOutcome::Kind::MovedElsewhere;
    o.error = movedElsewhereText();
    return o;
}

LedgerOutcome done()
{
    LedgerOutcome o;
    o.kind = LedgerOutcome::Kind::Done;
    return o;
}

// Runs a statement that changes the listed bill only while it is unpaid; answers the rows changed, or
// -1 on failure.
int changeWhileUnpaid(Database &db, const QString &sql, QVariantMap params, const ListedBill &bill)
{
    // The guard is appended to the caller's text, so that text must end before its where clause
    // and must not use the names `id` and `code` itself. The customer number is matched along with
    // the id, so a bill now under another customer gives 0 rows, just like a settled one.
    params.insert(u"id"_s, bill.id);
    params.insert(u"code"_s, bill.logged.code);
    QSqlQuery q;
    if (!db.exec(sql + u" where id = :id and code = :code and yjbz = '0'"_s, params, &q))
        return -1;
    return q.numRowsAffected();
}

} // namespace

LedgerOutcome LedgerOutcome::of(Kind kind, QString error)
{
    LedgerOutcome o;
    o.kind = kind;
    o.error = std::move(error);
    return o;
}

LedgerOutcome LedgerOutcome::failed(Database &db)
{
    return failedOutcome<LedgerOutcome>(db);
}

UnpaidSearch unpaidSearchOf(const SearchCriteria &c)
{
    UnpaidSearch s;
    takeBillCriteria(c, s);
    s.jffs = c.key(u"jffs"_s);
    s.rq1 = c.date1;
    s.rq2 = c.date2;
    return s;
}

UnpaidStatement unpaidSearchStatement(const UnpaidSearch &s, const Dialect &dialect)
{
    UnpaidStatement st;
    st.sql = u"select a.* from cb a where a.yjbz = '0'"_s;
    // Stores the value and returns its placeholder, which keeps the text and the map in step. Each
    // name may be used once per statement, since a second insert would replace the first value.
    const auto bind = [&st](const QString &name, const QVariant &value) -> QString {
        st.params.insert(name, value);
        return u":"_s + name;
    };
    // A book that is present but blank still adds its condition; only an absent one leaves the
    // books unrestricted.
    if (s.book)
        st.sql += u" and a.cbch = "_s + bind(u"cbch"_s, s.book->trimmed());
    if (!s.jffs.isEmpty())
        st.sql += u" and a.jffs = "_s + bind(u"jffs"_s, s.jffs);
    // An empty upper bound takes the lower one; an upper bound alone covers everything up to it.
    if (!s.code1.isEmpty())
        st.sql += u" and a.code >= "_s + bind(u"code1"_s, s.code1);
    // From "100" with no upper number the bounds are 100 and 100, a single customer; an upper
    // number "200" alone gives just the bound up to 200.
    if (!s.code1.isEmpty() || !s.code2.isEmpty())
        st.sql += u" and a.code <= "_s + bind(u"code2"_s, s.code2.isEmpty() ? s.code1 : s.code2);
    // Padding puts short entries on the stored scale: "12" to "13" searches 1200000000 to
    // 1300000000, and "12" alone matches exactly 1200000000.
    if (!s.zbxh1.isEmpty())
        st.sql += u" and a.zbxh >= "_s + bind(u"zbxh1"_s, SequenceZeroPad(s.zbxh1));
    if (!s.zbxh1.isEmpty() || !s.zbxh2.isEmpty())
        st.sql += u" and a.zbxh <= "_s + bind(u"zbxh2"_s, SequenceZeroPad(s.zbxh2.isEmpty() ? s.zbxh1 : s.zbxh2));
    if (!s.hm.isEmpty())
        st.sql += u" and "_s + dialect.containsCondition(u"a.hm"_s, bind(u"hm"_s, likeContainsPattern(s.hm)));
    if (!s.dz.isEmpty())
        st.sql += u" and "_s + dialect.containsCondition(u"a.dz"_s, bind(u"dz"_s, likeContainsPattern(s.dz)));
    // The dates count only as a pair; one without the other adds no condition.
    if (s.rq1 && s.rq2) {
        // Whole days, whatever time of day a reading carries.
        st.sql += u" and a.cbrq >= "_s + bind(u"rq1"_s, s.rq1->startOfDay());
        st.sql += u" and a.cbrq < "_s + bind(u"rq2"_s, s.rq2->addDays(1).startOfDay());
    }
    if (!s.yslb.isEmpty())
        st.sql += u" and a.yslb = "_s + bind(u"yslb"_s, s.yslb);
    if (!s.sbxh.isEmpty())
        st.sql += u" and a.sbxh = "_s + bind(u"sbxh"_s, s.sbxh);
    // A bill with a null in either column fails the comparison and is not listed.
    if (s.overFirstTier)
        st.sql += u" and a.jtbj = 1 and a.j2sl > 0"_s;
    // Listed and exported in this order.
    st.sql += u" order by "_s + dialect.orderByNullsLowest({u"a.code"_s, u"a.cbrq"_s});
    return st;
}

ListedBill ListedBill::fromRow(const DataSet &bills)
{
    ListedBill b;
    b.id = bills.value(u"id"_s).toLongLong();
    b.logged = LoggedBill::fromRow(bills);
    return b;
}

QString movedElsewhereText()
{
    return u"此资料已被其他用户处理，请重新查找！"_s;
}

LedgerOutcome writeOffUnpaidBill(Database &db, const ListedBill &bill, const QString &operatorCode, const QDate &day)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return LedgerOutcome::failed(db);
    const int changed = changeWhileUnpaid(db, u"update cb set yjbz = '9', jkrq = :jkrq, sky = :sky"_s,
                                          {{u"jkrq"_s, day.startOfDay()}, {u"sky"_s, operatorCode.trimmed()}}, bill);
    if (changed < 0)
        return LedgerOutcome::failed(db);
    if (changed == 0)
        return moved();
    // The log row is written after the update has proved that the bill was still unpaid. If
    // logging fails, the commit is never tried and the update is undone.
    if (!logUnpaidWrittenOff(db, bill.logged, operatorCode) || !tx.commit())
        return LedgerOutcome::failed(db);
    return done();
}

LedgerOutcome deleteUnpaidBill(Database &db, const ListedBill &bill, const QString &operatorCode)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return LedgerOutcome::failed(db);
    // Here the log row comes first, before it is known whether the bill can still be deleted, so
    // each exit below must leave without committing.
    if (!logUnpaidDeleted(db, bill.logged, operatorCode))
        return LedgerOutcome::failed(db);
    const int changed = changeWhileUnpaid(db, u"delete from cb"_s, {}, bill);
    if (changed < 0)
        return LedgerOutcome::failed(db);
    if (changed == 0)
        return moved(); // the log row goes with the rollback
    if (!tx.commit())
        return LedgerOutcome::failed(db);
    return done();
}

LedgerOutcome payUnpaidWithoutReceipt(Database &db, const ListedBill &bill, const QString &operatorCode,
                                      const QDate &paymentDate, const QString &collectionWay)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return LedgerOutcome::failed(db);
    // The serial is taken inside the transaction, so the counter moves only if the bill is paid
    // and logged as well.
    const Checked<qint64> serial = takeReceiptSerial(db, operatorCode.trimmed());
    if (!serial) {
        // The kind keeps its default, Failed; the text comes from the counter's own result, not
        // from the database error.
        LedgerOutcome o;
        o.error = serial.error();
        return o;
    }
    const QString lsh = documentNumberText(*serial);
    const int changed = changeWhileUnpaid(
        db, u"update cb set yjbz = '1', lsh = :lsh, jkrq = :jkrq, sky = :sky, skfsbh = :skfs"_s,
        {{u"lsh"_s, lsh}, {u"jkrq"_s, paymentDate.startOfDay()}, {u"sky"_s, operatorCode.trimmed()},
         {u"skfs"_s, collectionWay}},
        bill);
    if (changed < 0)
        return LedgerOutcome::failed(db);
    if (changed == 0)
        return moved(); // the serial goes back with the rollback
    if (!logPaidWithoutReceipt(db, bill.logged, operatorCode) || !tx.commit())
        return LedgerOutcome::failed(db);
    LedgerOutcome o = done();
    o.lsh = lsh;
    return o;
}

// True means that the statement ran, even when the customer has no unpaid bill. With `sfje` 30,
// `pwje` 10, `cnje` 5 and the other parts null, waiving sets `cnje` to 0 and `zje` to 40.
// Switching back only clears the flag: `cnje` and `zje` keep their values until the fee is next
// computed.
bool setLateFeeWaived(Database &db, const QString &customerCode, bool waive)
{
    const QString sql = waive ? u"update cb set cnj = 1, cnje = 0, zje = COALESCE(sfje, 0) + COALESCE(pwje, 0) + "
                                "COALESCE(wwf, 0) + COALESCE(qt1, 0) + COALESCE(wzhk, 0) "
                                "where code = :code and yjbz = '0'"_s
                              : u"update cb set cnj = 0 where code = :code and yjbz = '0'"_s;
    return db.exec(sql, {{u"code"_s, customerCode.trimmed()}});
}

LedgerOutcome saveUnpaidCorrection(Database &db, DataSet &bills, const LoggedBill &stored, const QString &operatorCode)
{
    const QVariant id = bills.value(u"id"_s);
    bool posted = false;
    {
        // The inner block ends the transaction before the lookup that explains a refusal.
        Transaction tx(&db);
        if (!tx.isActive())
            return LedgerOutcome::failed(db);
        // The list's own guard is put back straight after the post, whether it succeeded or not,
        // so the unpaid condition applies to this save alone.
        const QVariantMap guard = bills.postGuard();
        bills.setPostGuard({{u"yjbz"_s, u"0"_s}});
        posted = bills.post();
        bills.setPostGuard(guard);
        if (posted) {
            // After the post the row holds the new values, so the pair is before and after. An
            // edit that touches no logged value is saved without a correction row.
            const BillCorrection correction{stored, LoggedBill::fromRow(bills)};
            if (correctionChangesLoggedValues(correction) && !logUnpaidCorrection(db, correction, operatorCode))
                return LedgerOutcome::failed(db);
            if (!tx.commit())
                return LedgerOutcome::failed(db);
            return done();
        }
    }
    // Refused: tell a bill settled or removed meanwhile from any other refusal.
    LedgerOutcome o;
    // The refusal's text is kept before the error is cleared; after that, a set error can only
    // come from the lookup.
    o.error = bills.lastError();
    db.clearError();
    const QVariant state = db.scalar(u"select yjbz from cb where id = :id"_s, {{u"id"_s, id}});
    // No row means the bill was deleted, and a state other than '0' means it was settled. If the
    // lookup fails or the bill is still unpaid, the outcome stays Failed with the text of the
    // save.
    if (!db.error().isSet() && (!state.isValid() || state.toString().trimmed() != u"0"))
        return moved();
    return o;
}

} // namespace tapbill
