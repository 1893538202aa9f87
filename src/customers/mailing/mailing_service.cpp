/*
 * Builds the record search as SQL with bound values and runs the existence tests and the
 * renumbering on a Database. Both tests go through anyRow(), whose empty optional means the query
 * failed, so a caller has to check for that before reading the answer. renumberMailingRecord()
 * rereads the record inside a transaction, asks whether the new pair is free, updates ytzl and
 * then jmda, and after a failure asks again to tell a taken pair from another error.
 */
#include "customers/mailing/mailing_service.h"

#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/sqltext.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kRecordChanged = u"此邮寄资料已被其他用户修改或删除，请刷新后再试！"_s;

// Passes on the database's error text, or the fallback when none is set; a null error means the
// caller does not want it.
void takeError(Database &db, QString *error, const QString &fallback = {})
{
    if (error)
        *error = db.error().isSet() ? db.error().text : fallback;
}

std::optional<bool> anyRow(Database &db, const QString &sql, const QVariantMap &params, QString *error)
{
    QSqlQuery q;
    if (!db.exec(sql, params, &q)) {
        takeError(db, error);
        return std::nullopt;
    }
    return q.next();
}

} // namespace

MailingSearch mailingSearchOf(const SearchCriteria &c)
{
    MailingSearch s;
    s.kfmc = c.text(u"kfmc"_s);
    s.ytdz = c.text(u"ytdz"_s);
    s.zbxh1 = c.zbxh1;
    s.zbxh2 = c.zbxh2;
    s.book = c.key(u"cbch"_s);
    return s;
}

SqlStatement mailingSearchStatement(const MailingSearch &s, const Dialect &dialect)
{
    SqlStatement st;
    // The condition that is true for every row lets the others be added with "and", whichever of
    // them are present.
    st.sql = u"select * from ytzl where 1 = 1"_s;
    for (const auto &[column, text] : {std::pair{u"kfmc"_s, s.kfmc}, std::pair{u"ytdz"_s, s.ytdz}}) {
        if (text.trimmed().isEmpty())
            continue;
        st.sql += u" and "_s + dialect.containsCondition(column, u":"_s + column);
        st.params.insert(column, likeContainsPattern(text.trimmed()));
    }
    const QString low = s.zbxh1.trimmed();
    // From 0100 with no upper bound gives 0100 on both sides and finds that one key. With just an
    // upper bound, low stays empty and the list runs from the start up to it.
    const QString high = s.zbxh2.trimmed().isEmpty() ? low : s.zbxh2.trimmed();
    if (!low.isEmpty()) {
        st.sql += u" and zbxh >= :zbxh1"_s;
        st.params.insert(u"zbxh1"_s, low);
    }
    if (!high.isEmpty()) {
        st.sql += u" and zbxh <= :zbxh2"_s;
        st.params.insert(u"zbxh2"_s, high);
    }
    // Book 012 gives SUBSTR(zbxh, 1, 3) = :book with 012 bound, so key 0120005 is found and
    // 0130005 is not.
    const QString book = s.book.trimmed();
    if (!book.isEmpty()) {
        // The length is the program's own number; the code itself is bound.
        st.sql += u" and SUBSTR(zbxh, 1, "_s + QString::number(book.size()) + u") = :book"_s;
        st.params.insert(u"book"_s, book);
    }
    // Listed and exported in this order.
    st.sql += u" order by "_s + dialect.orderNullsLowest(u"zbxh"_s);
    return st;
}

std::optional<bool> mailingRecordExists(Database &db, const QString &key, const QString &account,
                                        const QVariant &exceptId, QString *error)
{
    QString sql = u"SELECT id FROM ytzl WHERE zbxh = :zbxh AND yhzh = :yhzh"_s;
    QVariantMap params{{u"zbxh"_s, key}, {u"yhzh"_s, account}};
    // For a null id the condition is left out: "id <> null" is true for no row, so a taken pair
    // would be reported as free.
    if (exceptId.isValid() && !exceptId.isNull()) {
        sql += u" AND id <> :id"_s;
        params.insert(u"id"_s, exceptId);
    }
    return anyRow(db, sql, params, error);
}

std::optional<bool> customerWithSequenceExists(Database &db, const QString &zbxh, QString *error)
{
    return anyRow(db, u"SELECT code FROM jmda WHERE zbxh = :zbxh"_s, {{u"zbxh"_s, zbxh}}, error);
}

MailingRenumberResult renumberMailingRecord(Database &db, const QVariant &id, const QString &oldKey,
                                            const QString &newKey, QString *error, int *moved)
{
    if (newKey.trimmed().isEmpty())
        return MailingRenumberResult::NoKey;
    QString account;
    {
        // Statements that write outlive the transaction: a failed one is freed only after the rollback.
        QSqlQuery record;
        QSqlQuery update = db.newQuery();
        Transaction tx(&db);
        // Read (and on the server lock) the record as it stands now: a record another workstation has
        // renumbered or deleted meanwhile is not moved over its head.
        if (!db.exec(u"UPDATE ytzl SET zbxh = zbxh WHERE id = :id"_s, {{u"id"_s, id}}, &update)
            || !db.exec(u"SELECT zbxh, yhzh, ytbz FROM ytzl WHERE id = :id"_s, {{u"id"_s, id}}, &record)) {
            takeError(db, error);
            return MailingRenumberResult::Failed;
        }
        // A missing row or a key other than the one the operator saw stops the renumbering before
        // the new key is written.
        if (!record.next() || record.value(0).toString() != oldKey) {
            if (error)
                *error = kRecordChanged;
            return MailingRenumberResult::Failed;
        }
        account = record.value(1).toString();
        const int posted = record.value(2).toInt();
        record.finish();
        // No record is excepted here, so a new key equal to the old one finds the record itself
        // and ends as KeyExists.
        const std::optional<bool> taken = mailingRecordExists(db, newKey, account, {}, error);
        if (!taken)
            return MailingRenumberResult::Failed;
        if (*taken)
            return MailingRenumberResult::KeyExists;
        const QVariantMap keys{{u"new"_s, newKey}, {u"old"_s, oldKey}, {u"yhzh"_s, account},
                               {u"ytbz"_s, posted}, {u"id"_s, id}};
        // A record without key has no customers: those whose mailing key is empty stay as they are.
        const bool hasCustomers = !oldKey.trimmed().isEmpty();
        // COALESCE makes a null key equal to an empty oldKey, the way value(0).toString() read it
        // above; without it a record with a null key would match no row.
        if (db.exec(u"UPDATE ytzl SET zbxh = :new WHERE id = :id AND COALESCE(zbxh, '') = :old"_s, keys, &update)
            && (!hasCustomers
                || db.exec(u"UPDATE jmda SET ytbh = :new, ytbz = :ytbz WHERE ytbh = :old AND yhzh = :yhzh"_s, keys,
                           &update))) {
            // When the jmda statement was skipped, update still holds the count of the ytzl
            // change, so the number of customers is given as 0 instead.
            const int followed = hasCustomers ? update.numRowsAffected() : 0;
            if (tx.commit()) {
                if (moved)
                    *moved = followed;
                return MailingRenumberResult::Renumbered;
            }
        }
        // Reached when an update or the commit failed; the text is taken before the query below
        // can replace it.
        takeError(db, error);
    }
    // Taken by another workstation between the test and the change: the unique key refused it.
    QString ignored;
    // Asked after the block, and with it the transaction, has ended. The separate error text keeps
    // a failure of this query from overwriting the reason already stored for the caller.
    if (const std::optional<bool> taken = mailingRecordExists(db, newKey, account, {}, &ignored); taken && *taken)
        return MailingRenumberResult::KeyExists;
    return MailingRenumberResult::Failed;
}

} // namespace tapbill
