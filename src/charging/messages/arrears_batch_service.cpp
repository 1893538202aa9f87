/*
 * Stores an arrears list under a fresh batch number. saveArrearsBatch reads the day's highest
 * number, lets nextArrearsBatchNumber derive the next, inserts the batch row and then the notices,
 * and commits. If the batch row is refused because the number now exists, the whole attempt is
 * rolled back and repeated with a later number, up to kAttempts times.
 */
#include "charging/messages/arrears_batch_service.h"

#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/serviceoutcome.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

constexpr int kAttempts = 5; // numbers tried when other workstations keep taking the next one

} // namespace

// The sequence is what follows the six date digits: "2407050012" gives "0012", so 12, and the
// result is "2407050013". Text of six characters or fewer counts as sequence 0 and yields 0001.
QString nextArrearsBatchNumber(const QDate &today, const QString &highest)
{
    const QString day = today.toString(u"yyMMdd"_s);
    const QString h = highest.trimmed();
    const int sequence = h.size() > 6 ? h.mid(6).toInt() : 0;
    return day + QString::number(sequence + 1).rightJustified(4, u'0');
}

ArrearsBatchOutcome saveArrearsBatch(Database &db, const QList<ArrearsListRow> &rows, int year, int month)
{
    // Read once, so all attempts keep the same day even if midnight passes. The same value is
    // stored in rq and used in the MAX query, which is how the day's earlier batches are found.
    const QDateTime today = Clock::today().startOfDay();
    QString taken; // the last number found taken: the next try goes past it
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Transaction tx(&db);
        if (!tx.isActive())
            return failedOutcome<ArrearsBatchOutcome>(db);
        const QVariant highest = db.scalar(u"SELECT MAX(dh) FROM dxjl WHERE rq = :rq"_s, {{u"rq"_s, today}});
        if (db.error().isSet())
            return failedOutcome<ArrearsBatchOutcome>(db);
        // The text order of numbers with equal length and date matches their numeric order: with
        // "2407050003" read and "2407050004" found taken, the next try is "2407050005".
        const QString number = nextArrearsBatchNumber(today.date(), qMax(highest.toString().trimmed(), taken));
        // The batch row first: its unique number is what another workstation may have taken.
        if (!db.exec(u"INSERT INTO dxjl (dh, rq, cyear, cmonth) VALUES (:dh, :rq, :cyear, :cmonth)"_s,
                     {{u"dh"_s, number}, {u"rq"_s, today}, {u"cyear"_s, year}, {u"cmonth"_s, month}})) {
            // Copied before the rollback and the count below, which use the same db and could
            // replace its error.
            const ArrearsBatchOutcome refused = failedOutcome<ArrearsBatchOutcome>(db);
            tx.rollback();
            // Tells a taken number from any other refusal: only a number that is really present
            // leads to another try, otherwise the original error is returned.
            const QVariant holders = db.scalar(u"SELECT COUNT(*) FROM dxjl WHERE dh = :dh"_s, {{u"dh"_s, number}});
            if (!db.error().isSet() && holders.toInt() > 0) {
                taken = number; // taken meanwhile: the next number
                continue;
            }
            return refused;
        }
        QSqlQuery q = db.newQuery();
        // Prepared once and run for each row; a failing row returns before the commit.
        if (!q.prepare(u"INSERT INTO dxtzmx (dh, code, phone, qs, sfje, wwf, pwje, cnje, zje, hm) "
                       "VALUES (:dh, :code, :phone, :qs, :sfje, :wwf, :pwje, :cnje, :zje, :hm)"_s)) {
            db.setError(q.lastError());
            return failedOutcome<ArrearsBatchOutcome>(db);
        }
        for (const ArrearsListRow &r : rows) {
            db.bind(q, {{u"dh"_s, number},
                        {u"code"_s, r.code.trimmed()},
                        {u"phone"_s, r.mobile.left(20)},
                        {u"qs"_s, r.qs},
                        {u"sfje"_s, QVariant::fromValue(r.sfje)},
                        {u"wwf"_s, QVariant::fromValue(r.wwf)},
                        {u"pwje"_s, QVariant::fromValue(r.pwje)},
                        {u"cnje"_s, QVariant::fromValue(r.cnje)},
                        {u"zje"_s, QVariant::fromValue(r.zje)},
                        {u"hm"_s, r.hm}});
            if (!q.exec()) {
                db.setError(q.lastError());
                return failedOutcome<ArrearsBatchOutcome>(db);
            }
        }
        if (!tx.commit())
            return failedOutcome<ArrearsBatchOutcome>(db);
        ArrearsBatchOutcome o;
        o.saved = true;
        o.number = number;
        return o;
    }
    // Reached only when each attempt found its number taken.
    ArrearsBatchOutcome o;
    o.error = u"批次号已被其他用户占用，请重试！"_s;
    return o;
}

} // namespace tapbill
