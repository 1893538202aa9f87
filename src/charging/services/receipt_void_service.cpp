/*
 * Undoes a paid receipt in one of two ways, voiding it or carrying it back. Both work on bills the
 * caller has read beforehand, and both run returnBills(), which sets each bill unpaid, logs it and
 * copies it to the register `cbzf`. Voiding also takes a new serial, moves the invoice counter and
 * adds a reversal row with the totals negated. returnBills() may stop with earlier bills already
 * changed, so it needs the surrounding transaction, which is committed only after everything
 * succeeded.
 */
#include "charging/services/receipt_void_service.h"

#include "charging/services/bill_change_log.h"
#include "charging/services/operator_counters.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dialect.h"
#include "platform/data/serviceoutcome.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

UndoOutcome outcome(UndoOutcome::Kind kind, const QString &error = {})
{
    UndoOutcome o;
    o.kind = kind;
    o.error = error;
    return o;
}

QString textOf(const QVariantMap &bill, const QString &column)
{
    return bill.value(column).toString().trimmed();
}

// For adding up; number() is the one that keeps null apart.
Money moneyOf(const QVariantMap &bill, const QString &column)
{
    return Money::fromVariant(bill.value(column));
}

// A stored number bound back exactly; null stays null.
QVariant number(const QVariantMap &bill, const QString &column)
{
    const QVariant v = bill.value(column);
    return v.isNull() ? QVariant() : QVariant::fromValue(Money::fromVariant(v));
}

QVariant dateTime(const QVariantMap &bill, const QString &column)
{
    const QVariant v = bill.value(column);
    return v.isNull() ? QVariant() : QVariant(Database::readDateTime(v));
}

// Built from the values read beforehand, so the log shows the bill as it was, with its late fee
// still in `zje`.
LoggedBill loggedBill(const QVariantMap &bill)
{
    LoggedBill b;
    b.code = textOf(bill, u"code"_s);
    b.cbrq = Database::readDateTime(bill.value(u"cbrq"_s));
    b.syxzds = number(bill, u"syxzds"_s);
    b.byxzds = number(bill, u"byxzds"_s);
    b.sysl = number(bill, u"sysl"_s);
    b.sfje = number(bill, u"sfje"_s);
    b.pwje = number(bill, u"pwje"_s);
    b.zje = number(bill, u"zje"_s);
    b.yslb = textOf(bill, u"yslb"_s);
    return b;
}

// Placeholders carry the column names, and registerRow() fills one value for each. A column added
// here needs its key there as well.
const QString RegisterInsert =
    u"insert into cbzf (code, hm, dz, cbrq, jkrq, syxzds, byxzds, sysl, price, sfje, pwje, cnje, zje, wwf, yslb, "
    "pwlb, pwdj, lsh, sf_no, wf_no, sbxh, zbxh, sky, cby, jffs, skfs, wzhk, cnj, ccbzq, zfrq, jbr) values (:code, "
    ":hm, :dz, :cbrq, :jkrq, :syxzds, :byxzds, :sysl, :price, :sfje, :pwje, :cnje, :zje, :wwf, :yslb, :pwlb, :pwdj, "
    ":lsh, :sf_no, :wf_no, :sbxh, :zbxh, :sky, :cby, :jffs, :skfs, :wzhk, :cnj, :ccbzq, :zfrq, :jbr)"_s;

// The bill's register row: its values as read at opening, the fixed sanitation fee added to `wwf`.
QVariantMap registerRow(const QVariantMap &bill, const QString &operatorCode, bool voided, const QString &ccbzq)
{
    QVariantMap r;
    for (const QString &c : {u"code"_s, u"hm"_s, u"dz"_s, u"yslb"_s, u"pwlb"_s, u"lsh"_s, u"sf_no"_s, u"wf_no"_s,
                             u"sbxh"_s, u"zbxh"_s, u"sky"_s, u"cby"_s, u"jffs"_s, u"skfs"_s})
        r.insert(c, textOf(bill, c));
    for (const QString &c : {u"cbrq"_s, u"jkrq"_s})
        r.insert(c, dateTime(bill, c));
    for (const QString &c : {u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"price"_s, u"sfje"_s, u"pwje"_s, u"cnje"_s,
                             u"zje"_s, u"pwdj"_s, u"wzhk"_s})
        r.insert(c, number(bill, c));
    r.insert(u"wwf"_s, QVariant::fromValue(moneyOf(bill, u"wwf"_s) + moneyOf(bill, u"qt1"_s)));
    // Not the bill's own `cnj`, which marks a fixed late fee: here 1 tells a void and 0 a
    // carry-back.
    r.insert(u"cnj"_s, voided ? 1 : 0);
    // The serial this undo is filed under: the one just taken for a void, the caller's
    // `nextSerial` for a carry-back.
    r.insert(u"ccbzq"_s, ccbzq);
    // The day of the work itself; the operator's void date goes only to the reversal row's `jkrq`.
    r.insert(u"zfrq"_s, Clock::today().startOfDay());
    r.insert(u"jbr"_s, operatorCode.trimmed());
    return r;
}

// Returns every bill of the receipt to unpaid while it is still paid on it, with its log and register
// rows. Inside the caller's transaction; answers Done, MovedElsewhere or Failed.
UndoOutcome returnBills(Database &db, const ReceiptUndo &undo, bool voided, const QString &ccbzq)
{
    // A computed late fee goes with the payment; a fixed one (cnj 1) stays on the bill. The SET
    // expressions read the row as it was before the statement on both dialects.
    const QString update =
        u"update cb set yjbz = '0', jkrq = null, sky = '', lsh = null, sf_no = null, wf_no = null, pr_sf = 0, "
        "pr_pw = 0, zje = case when COALESCE(cnj, 0) = 0 then zje - COALESCE(cnje, 0) else zje end, "
        "cnje = case when COALESCE(cnj, 0) = 0 then 0 else cnje end "
        "where id = :id and code = :code and yjbz = '1' and lsh = :lsh and sky = :sky"_s;
    // With the update above, a bill with zje 105, cnje 5 and cnj 0 or null goes back to zje 100
    // and cnje 0; with cnj 1 it keeps 105 and 5.
    for (const QVariantMap &bill : undo.bills) {
        QSqlQuery q;
        if (!db.exec(update,
                     {{u"id"_s, bill.value(u"id"_s).toLongLong()},
                      {u"code"_s, textOf(bill, u"code"_s)},
                      {u"lsh"_s, textOf(bill, u"lsh"_s)},
                      {u"sky"_s, textOf(bill, u"sky"_s)}},
                     &q))
            return failedOutcome<UndoOutcome>(db);
        // A bill undone elsewhere has `yjbz` '0' and no `lsh`, so nothing matches. Earlier bills
        // of the loop are already changed here and depend on the caller not committing.
        if (q.numRowsAffected() != 1)
            return outcome(UndoOutcome::Kind::MovedElsewhere, u"此资料已被其他用户处理，请重新查找！"_s);
        if (!logVoidReturned(db, loggedBill(bill), undo.operatorCode))
            return failedOutcome<UndoOutcome>(db);
        // The update has already cleared `lsh`, `sky` and `jkrq` in `cb`; the register row gets
        // them from the map read beforehand.
        if (!db.exec(RegisterInsert, registerRow(bill, undo.operatorCode, voided, ccbzq)))
            return failedOutcome<UndoOutcome>(db);
    }
    return outcome(UndoOutcome::Kind::Done);
}

} // namespace

QString receiptNotFoundText()
{
    return u"没有找到此收据的资料！"_s;
}

// Answers false only when the query fails. An empty key and a receipt without paid bills both give
// true with an empty list, so the caller has to look at the list.
bool readReceiptBills(Database &db, const ReceiptKey &key, QList<QVariantMap> &bills)
{
    bills.clear();
    if (key.isEmpty())
        return true;
    // The void registers the bills in this order; the first gives the reversal row its name.
    const Dialect &dialect = db.dialect();
    QSqlQuery q = db.newQuery();
    if (!db.exec(u"select * from cb where code = :code and lsh = :lsh and jkrq = :jkrq and sky = :sky "
                 "and yjbz = '1' order by "_s
                     + dialect.orderByNullsLowest({u"cyear"_s, u"cmonth"_s, u"cbrq"_s}),
                 {{u"code"_s, key.code.trimmed()},
                  {u"lsh"_s, key.lsh.trimmed()},
                  {u"jkrq"_s, key.jkrq},
                  {u"sky"_s, key.sky.trimmed()}},
                 &q))
        return false;
    while (q.next())
        bills.append(Database::rowOf(q));
    return true;
}

// Adds each column on its own; `zje` is the sum of the stored totals and is not rebuilt from the
// fees.
ReceiptTotals ReceiptTotals::of(const QList<QVariantMap> &bills)
{
    ReceiptTotals t;
    for (const QVariantMap &b : bills) {
        t.sfje += moneyOf(b, u"sfje"_s);
        t.pwje += moneyOf(b, u"pwje"_s);
        t.cnje += moneyOf(b, u"cnje"_s);
        t.zje += moneyOf(b, u"zje"_s);
        t.wwf += moneyOf(b, u"wwf"_s);
    }
    return t;
}

UndoOutcome voidReceipt(Database &db, const ReceiptUndo &undo)
{
    if (undo.bills.isEmpty())
        return outcome(UndoOutcome::Kind::Empty, receiptNotFoundText());
    // Both refusals come before the transaction, so they use up no serial.
    if (!undo.voidDate.isValid())
        return outcome(UndoOutcome::Kind::Failed, u"请输入作费日期！"_s);
    Transaction tx(&db);
    if (!tx.isActive())
        return failedOutcome<UndoOutcome>(db);
    // Only the invoice counter moves; the voucher stays empty here because the reversal row
    // carries no voucher number.
    UsedDocumentNumbers used;
    used.waterInvoice = undo.reversalInvoice;
    const Checked<qint64> serial = takeReceiptSerial(db, undo.operatorCode.trimmed(), used);
    if (!serial)
        return outcome(UndoOutcome::Kind::Failed, serial.error());
    // This text ties the rows together: it is `ccbzq` in each bill's register row and `lsh` in the
    // reversal row.
    const QString serialText = documentNumberText(*serial);
    UndoOutcome returned = returnBills(db, undo, true, serialText);
    if (!returned.done())
        return returned; // the serial and the counter go back with the rollback

    const QVariantMap &first = undo.bills.first();
    // The amounts come from the bills as read, since `cb` has lost the computed late fees by now.
    // Two bills with zje 30 and 45 give a reversal of -75.
    const ReceiptTotals totals = ReceiptTotals::of(undo.bills);
    QVariantMap reversal{{u"code"_s, textOf(first, u"code"_s)},
                         {u"hm"_s, textOf(first, u"hm"_s)},
                         {u"jkrq"_s, undo.voidDate.startOfDay()},
                         {u"sfje"_s, QVariant::fromValue(-totals.sfje)},
                         {u"pwje"_s, QVariant::fromValue(-totals.pwje)},
                         {u"cnje"_s, QVariant::fromValue(-totals.cnje)},
                         {u"zje"_s, QVariant::fromValue(-totals.zje)},
                         {u"wwf"_s, QVariant::fromValue(-totals.wwf)},
                         {u"lsh"_s, serialText},
                         {u"sf_no"_s, documentNumberText(undo.reversalInvoice)},
                         {u"wf_no"_s, unusedDocumentNumber()},
                         {u"sky"_s, undo.operatorCode.trimmed()},
                         {u"jbr"_s, undo.operatorCode.trimmed()},
                         {u"cnj"_s, 1},
                         {u"zfrq"_s, Clock::today().startOfDay()}};
    if (!db.exec(u"insert into cbzf (code, hm, jkrq, sfje, pwje, cnje, zje, wwf, lsh, sf_no, wf_no, sky, jbr, cnj, "
                 "zfrq) values (:code, :hm, :jkrq, :sfje, :pwje, :cnje, :zje, :wwf, :lsh, :sf_no, :wf_no, :sky, :jbr, "
                 ":cnj, :zfrq)"_s,
                 reversal))
        return failedOutcome<UndoOutcome>(db);
    if (!tx.commit())
        return failedOutcome<UndoOutcome>(db);
    UndoOutcome o = outcome(UndoOutcome::Kind::Done);
    // Reported only once the commit has made it lasting.
    o.serial = serialText;
    return o;
}

UndoOutcome carryReceiptBack(Database &db, const ReceiptUndo &undo)
{
    if (undo.bills.isEmpty())
        return outcome(UndoOutcome::Kind::Empty, receiptNotFoundText());
    Transaction tx(&db);
    if (!tx.isActive())
        return failedOutcome<UndoOutcome>(db);
    // `nextSerial` is only written into the register rows: no counter advances and no reversal row
    // follows.
    UndoOutcome returned = returnBills(db, undo, false, documentNumberText(undo.nextSerial));
    if (!returned.done())
        return returned;
    if (!tx.commit())
        return failedOutcome<UndoOutcome>(db);
    return returned;
}

} // namespace tapbill
