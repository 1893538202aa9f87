/*
 * Deletes a listed paid bill or returns it to unpaid, keeping the log and register rows in step
 * with the bill. ListedInvoiceBill::fromRow() takes a snapshot of the list's row, and both changes
 * work from that snapshot. Each opens a transaction, applies its statement under the StillPaid
 * guard and commits last; a return before the commit leaves nothing changed. The affected-row
 * count tells whether the bill was still as listed.
 */
#include "charging/invoices/invoice_ledger_service.h"

#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/money.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// These three lists drive both the reading in fromRow() and the INSERT into cbzf, so a column
// added here must exist in that table too.
const QStringList TextColumns{u"code"_s, u"hm"_s,   u"dz"_s,   u"yslb"_s, u"lsh"_s, u"sf_no"_s, u"wf_no"_s,
                              u"sbxh"_s, u"sky"_s,  u"pwlb"_s, u"jffs"_s, u"cby"_s, u"zbxh"_s,  u"skfs"_s};
const QStringList NumberColumns{u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"price"_s, u"sfje"_s, u"pwje"_s,
                                u"cnje"_s,   u"zje"_s,    u"pwdj"_s, u"wzhk"_s,  u"wwf"_s};
const QStringList DateColumns{u"cbrq"_s, u"jkrq"_s};

// The guard of every change: the listed bill, still paid on the listed receipt.
const QString StillPaid = u"id = :id AND code = :code AND yjbz = '1' AND COALESCE(lsh, '') = :lsh"_s;

// The keys are the placeholders of StillPaid; the two have to change together.
QVariantMap guard(const ListedInvoiceBill &bill)
{
    return {{u"id"_s, bill.id}, {u"code"_s, bill.logged.code}, {u"lsh"_s, bill.lsh}};
}

} // namespace

ListedInvoiceBill ListedInvoiceBill::fromRow(const DataSet &bills)
{
    ListedInvoiceBill b;
    b.id = bills.value(u"id"_s).toLongLong();
    b.lsh = bills.value(u"lsh"_s).toString().trimmed();
    b.logged = LoggedBill::fromRow(bills);
    // Null stays a null QVariant in all three loops, so the register row keeps the difference
    // between no value and an empty text or 0.
    for (const QString &c : TextColumns) {
        const QVariant v = bills.value(c);
        b.values.insert(c, v.isNull() ? QVariant() : QVariant(v.toString().trimmed()));
    }
    for (const QString &c : NumberColumns) {
        const QVariant v = bills.value(c);
        b.values.insert(c, v.isNull() ? QVariant() : QVariant::fromValue(Money::fromVariant(v)));
    }
    for (const QString &c : DateColumns) {
        const QVariant v = bills.value(c);
        b.values.insert(c, v.isNull() ? QVariant() : QVariant(Database::readDateTime(v)));
    }
    return b;
}

LedgerOutcome deleteInvoiceBill(Database &db, const ListedInvoiceBill &bill, const QString &operatorCode)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return LedgerOutcome::failed(db);
    // Logged before the deletion but in the same transaction, so neither can remain without the
    // other.
    if (!logPrintedBillDropped(db, bill.logged, operatorCode))
        return LedgerOutcome::failed(db);
    QSqlQuery q;
    if (!db.exec(u"DELETE FROM cb WHERE "_s + StillPaid, guard(bill), &q))
        return LedgerOutcome::failed(db);
    if (q.numRowsAffected() != 1)
        return LedgerOutcome::of(LedgerOutcome::Kind::MovedElsewhere, movedElsewhereText()); // the log row goes too
    if (!tx.commit())
        return LedgerOutcome::failed(db);
    return LedgerOutcome::of(LedgerOutcome::Kind::Done);
}

LedgerOutcome carryInvoiceBillBack(Database &db, const ListedInvoiceBill &bill, const QString &operatorCode)
{
    Transaction tx(&db);
    if (!tx.isActive())
        return LedgerOutcome::failed(db);
    // A computed late fee (cnj 0) goes with the payment; a fixed one stays. The SET expressions read
    // the row as it was before the statement on both databases.
    QSqlQuery q;
    // With cnj 0, a zje of 105.00 and a cnje of 5.00 become 100.00 and 0; with cnj 1 both stay as
    // they are.
    if (!db.exec(u"UPDATE cb SET yjbz = '0', jkrq = NULL, sky = '', lsh = NULL, sf_no = NULL, wf_no = NULL, "
                 "pr_sf = 0, pr_pw = 0, "
                 "zje = CASE WHEN COALESCE(cnj, 0) = 0 THEN zje - COALESCE(cnje, 0) ELSE zje END, "
                 "cnje = CASE WHEN COALESCE(cnj, 0) = 0 THEN 0 ELSE cnje END WHERE "_s
                     + StillPaid,
                 guard(bill), &q))
        return LedgerOutcome::failed(db);
    // Zero rows means the bill is gone, unpaid or on another receipt; this is checked before
    // anything is logged or registered.
    if (q.numRowsAffected() != 1)
        return LedgerOutcome::of(LedgerOutcome::Kind::MovedElsewhere, movedElsewhereText());
    if (!logInvoiceReturned(db, bill.logged, operatorCode))
        return LedgerOutcome::failed(db);

    // The register row comes from the snapshot because the UPDATE above has already cleared the
    // receipt number, invoice numbers and payment date in cb.
    QVariantMap row = bill.values;
    row.insert(u"zfrq"_s, Clock::today().startOfDay());
    row.insert(u"jbr"_s, operatorCode.trimmed());
    QStringList columns = TextColumns + NumberColumns + DateColumns;
    columns << u"zfrq"_s << u"jbr"_s;
    QStringList placeholders;
    // Column names double as placeholder names, and a column without a value gets a null, so that
    // each placeholder is bound.
    for (const QString &c : columns) {
        placeholders << u":"_s + c;
        if (!row.contains(c))
            row.insert(c, QVariant());
    }
    if (!db.exec(u"INSERT INTO cbzf ("_s + columns.join(u", "_s) + u") VALUES ("_s + placeholders.join(u", "_s)
                     + u")"_s,
                 row))
        return LedgerOutcome::failed(db);
    if (!tx.commit())
        return LedgerOutcome::failed(db);
    return LedgerOutcome::of(LedgerOutcome::Kind::Done);
}

} // namespace tapbill
