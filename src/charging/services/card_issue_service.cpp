/*
 * Looks a customer up in jmda by number and records a card written for him. Recording inserts an
 * fkzl row and sets fkbz in jmda inside one transaction, and that flag is what the look-up later
 * reports. Both functions hand database failures to the caller as text.
 */
#include "charging/services/card_issue_service.h"

#include "platform/data/database.h"
#include "platform/data/serviceoutcome.h"

#include <QSqlQuery>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Binds an empty text as SQL NULL, so the column does not hold an empty string.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

std::optional<CardCustomer> findCardCustomer(Database &db, const QString &code, QString *error)
{
    // Cleared first because an empty text beside nullopt means that the customer does not exist;
    // text left from an earlier call would read as a failure.
    if (error)
        error->clear();
    QSqlQuery q;
    if (!db.exec(u"SELECT code, hm, zbxh, fkbz, dz, phone FROM jmda WHERE code = :code"_s, {{u"code"_s, code}}, &q)) {
        failWith(db, error);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    CardCustomer c;
    // The positions follow the column order of the SELECT, so the two must change together.
    c.code = q.value(0).toString();
    c.hm = q.value(1).toString();
    c.zbxh = q.value(2).toString();
    c.fkbz = q.value(3).toInt() != 0;
    c.dz = q.value(4).toString();
    c.phone = q.value(5).toString();
    return c;
}

bool recordCardIssue(Database &db, const CardIssue &issue, QString *error)
{
    // Statements that write outlive the transaction: a failed one is freed only after the rollback.
    QSqlQuery insert;
    QSqlQuery flag;
    Transaction tx(&db);
    if (!tx.isActive())
        return failWith(db, error);
    const QVariantMap row{{u"code"_s, issue.code},
                          {u"zbxh"_s, orNull(issue.zbxh)},
                          {u"hm"_s, orNull(issue.hm)},
                          {u"lkr"_s, issue.lkr},
                          {u"shz"_s, issue.shz},
                          {u"rq"_s, issue.rq.isValid() ? QVariant(issue.rq) : QVariant()},
                          {u"bz"_s, issue.bz},
                          {u"jbr"_s, orNull(issue.jbr)}};
    if (!db.exec(u"INSERT INTO fkzl (code, zbxh, hm, lkr, shz, rq, bz, jbr) "
                 "VALUES (:code, :zbxh, :hm, :lkr, :shz, :rq, :bz, :jbr)"_s,
                 row, &insert))
        return failWith(db, error);
    if (!db.exec(u"UPDATE jmda SET fkbz = 1 WHERE code = :code"_s, {{u"code"_s, issue.code}}, &flag))
        return failWith(db, error);
    // Each earlier return leaves the transaction uncommitted, so a register row never stays
    // without the flag.
    if (!tx.commit())
        return failWith(db, error);
    return true;
}

} // namespace tapbill
