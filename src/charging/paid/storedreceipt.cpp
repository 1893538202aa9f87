/*
 * Identifies the receipt of a ledger's current bill and reads it back from the database.
 * currentReceiptKey takes the key from the current row; readStoredReceipt selects the `cb` bills
 * that carry it, splits the sewage fee of each, adds the bills up into one group and then looks up
 * the customer, the collection way, the bank and the mailing row. When the bill or customer
 * queries fail, the receipt is returned with its group still empty, so a caller has to test
 * isEmpty() before using it.
 */
#include "charging/paid/storedreceipt.h"

#include "charging/rules/sewage_split.h"
#include "charging/services/bill_periods.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "reading/billing/bill_ledger.h"

#include <QSqlQuery>

namespace tapbill {

using namespace Qt::StringLiterals;

ReceiptKey currentReceiptKey(BillLedger *ledger)
{
    ReceiptKey key;
    DataSet *listed = ledger ? ledger->ledgerBills() : nullptr;
    if (!listed || !listed->isActive() || listed->isEmpty())
        return key;
    key.code = listed->value(u"code"_s).toString().trimmed();
    key.lsh = listed->value(u"lsh"_s).toString().trimmed();
    key.jkrq = listed->value(u"jkrq"_s); // bound as read, so that equality holds on both dialects
    key.sky = listed->value(u"sky"_s).toString().trimmed();
    return key;
}

StoredReceipt readStoredReceipt(Database &db, const ReceiptKey &key, const StoredReceiptReading &how)
{
    StoredReceipt receipt;
    if (key.isEmpty())
        return receipt;
    const QVariantMap keyParams{
        {u"code"_s, key.code}, {u"lsh"_s, key.lsh}, {u"jkrq"_s, key.jkrq}, {u"sky"_s, key.sky}};
    // Both bill queries share this condition and the order below, so first and last bill mean the
    // same in each.
    const QString ofReceipt =
        u" WHERE cb.code = :code AND cb.lsh = :lsh AND cb.jkrq = :jkrq AND cb.sky = :sky AND cb.yjbz = '1'"_s;
    // The periods print in this order, and the first and last bill give the receipt's payment and bank.
    const Dialect &dialect = db.dialect();
    const QString byPeriod = u" ORDER BY "_s + dialect.orderByNullsLowest({u"cb.cyear"_s, u"cb.cmonth"_s, u"cb.cbrq"_s});
    QList<BillPeriod> periods;
    QString paidBy, wayCode, jffs, yhbh, billAddress;
    {
        QSqlQuery q = db.newQuery();
        if (!db.exec(billPeriodSelect() + ofReceipt + byPeriod, keyParams, &q))
            return receipt;
        while (q.next()) {
            BillPeriod p = readBillPeriod(q);
            // The sewage class comes from the same query row as the bill, so the split has to be
            // made before the next q.next().
            p.split = SplitSewageFee({Money::fromYuan(p.sysl), p.pwdj, p.pwje, p.cbrq}, readSewageClass(q));
            periods.append(p);
        }
    }
    if (periods.isEmpty())
        return receipt;
    {
        // The receipt's payment columns are the first bill's; the bank is the last bill's.
        QSqlQuery q = db.newQuery();
        if (!db.exec(u"SELECT cb.skfs, cb.skfsbh, cb.jffs, cb.yhbh, cb.dz FROM cb"_s + ofReceipt + byPeriod,
                     keyParams, &q))
            return receipt;
        bool first = true;
        // The payment values are kept from the first row, while bank number and address are
        // overwritten on every row. For bills of March, April and May the payment columns are
        // March's, the bank number and the address May's.
        while (q.next()) {
            if (first) {
                paidBy = q.value(0).toString();
                wayCode = q.value(1).toString().trimmed();
                jffs = q.value(2).toString().trimmed();
                first = false;
            }
            yhbh = q.value(3).toString().trimmed();
            billAddress = q.value(4).toString();
        }
    }
    QString note, ytbh, address;
    Money bs;
    {
        QSqlQuery q = db.newQuery();
        if (!db.exec(u"SELECT bs, lb, jtdtbj, qtsf1bz, ytbh, dz FROM jmda WHERE code = :code"_s,
                     {{u"code"_s, key.code}}, &q))
            return receipt;
        // A customer without an archive row is no failure: the flags keep their defaults and the
        // bill's address is used.
        if (q.next()) {
            bs = Money::fromVariant(q.value(0));
            receipt.debitForm = q.value(1).toInt() == 1;
            receipt.townCustomer = q.value(2).toInt() != 0;
            note = q.value(3).toString();
            ytbh = q.value(4).toString().trimmed();
            address = q.value(5).toString();
        }
    }
    // The address the receipt printed: the counter takes it from the archive; a bill keeps one only
    // when the reading was taken back from a terminal.
    if (address.trimmed().isEmpty())
        address = billAddress;
    // Address and note are put on each bill before it is handed over; the first bill starts the
    // group and the others are added to it in period order.
    for (BillPeriod &p : periods) {
        p.dz = address;
        p.qt1bz = how.withCustomerNote ? note : QString();
        if (receipt.group.isEmpty())
            receipt.group = ReceiptGroup(p, bs, how.labels);
        else
            receipt.group.add(p);
    }

    StoredReceiptContext &c = receipt.documents;
    c.paymentDate = Database::readDate(key.jkrq);
    c.paidBy = paidBy.trimmed();
    c.serial = key.lsh;
    if (how.withCollectionWay && !wayCode.isEmpty())
        c.collectionWay = db.scalar(u"SELECT fs FROM skfs WHERE bh = :bh"_s, {{u"bh"_s, wayCode}}).toString().trimmed();
    // The first bill's `jffs` decides whether this is a bank debit. Otherwise bank and mailing are
    // not looked up and keep their defaults.
    c.bankDebit = jffs == u"3";
    if (c.bankDebit) {
        c.bank = db.scalar(u"SELECT yhmc FROM dkyh WHERE yhbh = :yhbh"_s, {{u"yhbh"_s, yhbh}}).toString().trimmed();
        if (!ytbh.isEmpty())
            c.mailed = db.scalar(u"SELECT ytbz FROM ytzl WHERE zbxh = :zbxh"_s, {{u"zbxh"_s, ytbh}}).toInt() != 0;
    }
    return receipt;
}

} // namespace tapbill
