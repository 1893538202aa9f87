/*
 * Reads and writes the gateway account, result codes and sent marks with plain SQL. Each writing
 * function returns an outcome: smsSaved() on success, or failedOutcome() built from the database
 * when a step fails. The window turns a failed one into a message.
 */
#include "charging/messages/sms_records_service.h"

#include "platform/data/database.h"
#include "platform/data/serviceoutcome.h"

#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

SmsRecordsOutcome smsSaved()
{
    SmsRecordsOutcome o;
    o.saved = true;
    return o;
}

} // namespace

std::optional<SmsAccount> readSmsAccount(Database &db)
{
    QSqlQuery q;
    // A failed query and an empty table look the same to the caller: no account.
    if (!db.exec(u"SELECT bh, pw FROM dxzh ORDER BY bh"_s, {}, &q) || !q.next())
        return std::nullopt;
    return SmsAccount{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

SmsRecordsOutcome saveSmsAccount(Database &db, const SmsAccount &account)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return failedOutcome<SmsRecordsOutcome>(db);
    QSqlQuery q;
    // The same order as in readSmsAccount(), so the row overwritten is the one that is read back.
    if (!db.exec(u"SELECT id FROM dxzh ORDER BY bh"_s, {}, &q))
        return failedOutcome<SmsRecordsOutcome>(db);
    QVariantMap values{{u"bh"_s, account.user}, {u"pw"_s, account.scrambledPassword}};
    bool ok = false;
    if (q.next()) {
        values.insert(u"id"_s, q.value(0));
        ok = db.exec(u"UPDATE dxzh SET bh = :bh, pw = :pw WHERE id = :id"_s, values);
    } else {
        ok = db.exec(u"INSERT INTO dxzh (bh, pw) VALUES (:bh, :pw)"_s, values);
    }
    if (!ok || !tx.commit())
        return failedOutcome<SmsRecordsOutcome>(db);
    return smsSaved();
}

SmsRecordsOutcome addMissingSmsCodes(Database &db, const QList<std::pair<QString, QString>> &codes)
{
    QStringList present;
    QSqlQuery q;
    if (!db.exec(u"SELECT bh FROM dxdm"_s, {}, &q))
        return failedOutcome<SmsRecordsOutcome>(db);
    while (q.next())
        present << q.value(0).toString().trimmed();
    QStringList rows;
    QVariantMap params;
    for (const auto &[number, meaning] : codes) {
        if (present.contains(number))
            continue;
        present << number; // a code listed twice is added once
        const QString n = QString::number(rows.size());
        // Numbered by the rows so far, which keeps the names unique: two missing codes give (:bh0,
        // :mess0), (:bh1, :mess1).
        rows << u"(:bh%1, :mess%1)"_s.arg(n);
        params.insert(u"bh"_s + n, number);
        params.insert(u"mess"_s + n, meaning);
    }
    // With nothing to add, the statement would end after VALUES and be invalid.
    if (rows.isEmpty())
        return smsSaved();
    if (!db.exec(u"INSERT INTO dxdm (bh, mess) VALUES "_s + rows.join(u", "_s), params))
        return failedOutcome<SmsRecordsOutcome>(db);
    return smsSaved();
}

SmsRecordsOutcome markSmsNoticeSent(Database &db, const QVariant &noticeId, const QString &code, const QDate &day)
{
    // A cs that is still null counts as zero, so the first send gives 1; null plus one would stay
    // null.
    if (!db.exec(u"UPDATE dxtzmx SET dtbj = 1, cs = COALESCE(cs, 0) + 1, dtrq = :dtrq, dm = :dm WHERE id = :id"_s,
                 {{u"dtrq"_s, day.toString(u"yyyy-MM-dd"_s)}, {u"dm"_s, code}, {u"id"_s, noticeId}}))
        return failedOutcome<SmsRecordsOutcome>(db);
    return smsSaved();
}

} // namespace tapbill
