/*
 * Gathers a counter receipt into plain values and posts them to `cb` in one transaction.
 * counterReceiptPosting() touches no database; postReceipt() takes the serial, stamps the bills
 * one by one with the same numbers and commits last. A bill that is no longer unpaid stops the
 * loop and undoes the bills before it and the counters.
 */
#include "charging/services/receipt_posting_service.h"

#include "charging/rules/receipt_group.h"
#include "charging/services/operator_counters.h"
#include "platform/data/database.h"

using namespace Qt::StringLiterals;

namespace tapbill {

QString settledElsewhereText(const QString &customerCode)
{
    return u"编号"_s + customerCode + u"的水费已在其他地方收取，本张收据未收款，请重新输入此编号！"_s;
}

ReceiptPosting counterReceiptPosting(const ReceiptGroup &group, qint64 shownWaterInvoice, qint64 shownSewageVoucher,
                                     const QString &operatorCode, const QDate &paymentDate,
                                     const QString &collectionWay, bool townAndVillage, bool townCustomer)
{
    ReceiptPosting r;
    r.customerCode = group.code;
    for (const BillPeriod &p : group.periods())
        r.bills.append({p.id, p.cnjts, p.cnje, p.zje, p.syqj, p.sjje});
    r.operatorCode = operatorCode;
    r.paymentDate = paymentDate;
    r.collectionWay = collectionWay;
    // The shown number is copied only if the receipt uses one; left empty, it is not stamped and
    // does not move the counter.
    if (group.takesWaterNumber())
        r.waterInvoice = shownWaterInvoice;
    if (group.takesSewageNumber())
        r.sewageVoucher = shownSewageVoucher;
    if (townAndVillage)
        r.townMark = townCustomer ? u"A"_s : u"B"_s;
    return r;
}

namespace {

PostingOutcome failed(const QString &error)
{
    PostingOutcome o;
    o.kind = PostingOutcome::Kind::Failed;
    o.error = error.isEmpty() ? u"收款失败，请检查原因！"_s : error;
    return o;
}

} // namespace

PostingOutcome postReceipt(Database &db, const ReceiptPosting &r)
{
    // Tested before the serial is taken, so an empty receipt uses up no number.
    if (r.bills.isEmpty())
        return failed(u"没有需要收款的资料！"_s);
    Transaction tx(&db);
    if (!tx.isActive())
        return failed(db.error().text);

    // The serial first: the operator's row stays locked until the receipt is committed, so two
    // workstations as the same operator take their serials one after the other.
    UsedDocumentNumbers used;
    used.waterInvoice = r.waterInvoice;
    used.sewageVoucher = r.sewageVoucher;
    const Checked<qint64> serial = takeReceiptSerial(db, r.operatorCode, used);
    if (!serial)
        return failed(serial.error());

    ReceiptNumbers numbers;
    numbers.serial = *serial;
    numbers.lsh = documentNumberText(*serial);
    // The bill gets the number shown while the counter goes one further: 120 is stamped as
    // 00000120 and leaves 121 in `mmk`.
    numbers.sf_no = r.waterInvoice ? documentNumberText(*r.waterInvoice) : unusedDocumentNumber();
    numbers.wf_no = r.sewageVoucher ? documentNumberText(*r.sewageVoucher) : unusedDocumentNumber();

    // One text serves the whole receipt. The condition on `yjbz` makes the check and the payment
    // one step, with no gap between reading and writing.
    const QString update = u"UPDATE cb SET lsh = :lsh, sf_no = :sf_no, wf_no = :wf_no, cnjts = :cnjts, cnje = :cnje, "
                           u"zje = :zje, yjbz = '1', jkrq = :jkrq, skfsbh = :skfs, sky = :sky, syqj = :syqj, "
                           u"sjje = :sjje, byqj = :byqj"_s
        + (r.townMark.isEmpty() ? QString() : u", tsdm = :tsdm"_s) + u" WHERE id = :id AND yjbz = '0'"_s;
    for (const PostedBill &b : r.bills) {
        QVariantMap params{{u"lsh"_s, numbers.lsh},
                           {u"sf_no"_s, numbers.sf_no},
                           {u"wf_no"_s, numbers.wf_no},
                           {u"cnjts"_s, b.cnjts},
                           {u"cnje"_s, QVariant::fromValue(b.cnje)},
                           {u"zje"_s, QVariant::fromValue(b.zje)},
                           {u"jkrq"_s, r.paymentDate},
                           {u"skfs"_s, r.collectionWay},
                           {u"sky"_s, r.operatorCode},
                           {u"syqj"_s, QVariant::fromValue(b.syqj)},
                           {u"sjje"_s, QVariant::fromValue(b.sjje)},
                           {u"byqj"_s, QVariant::fromValue(Money())},
                           {u"id"_s, b.id}};
        // Bound only when the statement text has the placeholder; both tests must stay the same.
        if (!r.townMark.isEmpty())
            params.insert(u"tsdm"_s, r.townMark);
        QSqlQuery q;
        if (!db.exec(update, params, &q))
            return failed(db.error().text);
        // No row changed means the bill is not unpaid any more or is gone. A bill listed twice
        // ends here too, since its first update already set `yjbz` to '1'.
        if (q.numRowsAffected() != 1) {
            // With three bills and the third refused, the first two return to unpaid and the
            // serial is free again.
            tx.rollback();
            PostingOutcome o;
            o.kind = PostingOutcome::Kind::SettledElsewhere;
            o.error = settledElsewhereText(r.customerCode);
            return o;
        }
    }
    if (!tx.commit())
        return failed(db.error().text);
    PostingOutcome o;
    o.kind = PostingOutcome::Kind::Posted;
    // Handed out only after the commit, so the numbers are never those of a receipt that was
    // rolled back.
    o.numbers = numbers;
    return o;
}

} // namespace tapbill
