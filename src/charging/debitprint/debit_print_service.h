#pragma once

// The debit-bill printing: which paid bank-debit bills a posting-date range selects, how a listed bill
// reads as the receipt documents see it, and the stamps that number a bill before its document prints.
// Every stamp is one transaction: the bill's numbers and the operator's counters move together, and a
// bill is stamped only while it is still a paid bank-debit bill.

#include "charging/rules/debit_bill_documents.h"
#include "core/rules/checked.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace tapbill {

class Database;
class DataSet;
class Dialect;

// The criteria of 检索数据, as typed (filled by normaliseDebitCriteria()).
struct DebitBillCriteria
{
    QDate from, to;       // posting days, both included
    QString zbxh1, zbxh2; // reading sequence
    QString code1, code2; // customer number
    QString ytbh1, ytbh2; // mailing key
    QString cbch;         // reading book; empty: every book
    int mailed = 0;       // 0 all, 1 mailed, 2 not mailed (a customer without a mailing record: neither)
    int vat = 0;          // 0 all, 1 only value-added-tax customers, 2 only the others
    int period = 0;       // 0 all, 1 read up to 5 August 2010, 2 read from 5 August 2010 (both include it)
    bool sewageNonZero = true; // sewage + sanitation fees not 0 (ticked) or 0 (not ticked)
};

// The boxes as the selection takes them: the customer numbers zero-filled by `Lauto` to `codelen`, the
// reading sequence and mailing key right-filled with '0' to ten characters.
DebitBillCriteria normaliseDebitCriteria(DebitBillCriteria criteria, int codelen, bool lauto);

struct BoundStatement
{
    QString sql;
    QVariantMap params;
};

// The selection: the bills paid by bank debit (`jffs` '3', `yjbz` '1') posted in the range, with their
// customer's archive row and, where there is one, mailing record; by bank, mailing key, customer and
// reading date, bills without a bank, mailing key or reading date before the others. Every typed value
// is bound.
BoundStatement debitBillSelection(const DebitBillCriteria &criteria, const Dialect &dialect);

// One listed bill (a row of the selection) as the documents see it.
struct DebitBillRow
{
    BillPeriod bill;
    DebitBillContext context; // without collector, operator, serial and month style
    std::optional<SewageClassSplit> sewageClass;
    MailingLabel label;
};
DebitBillRow readDebitBillRow(const DataSet &list, int row);

// "该单据已不是银行代扣的已缴单据，请重新检索数据！"
QString debitBillGoneText();

// The stamps. `operatorCode` numbers the documents and goes into `sky`.
class DebitPrintService
{
public:
    explicit DebitPrintService(Database &db);

    // The water-fee invoice `number`: the bill takes it with the operator's next serial, `pr_sf` 1, the
    // operator and the collection way; the operator's serial moves on and his next invoice number becomes
    // `number` + 1. Answers the serial taken.
    Checked<qint64> stampWaterInvoice(qint64 billId, qint64 number, const QString &operatorCode,
                                      const QString &collectionWay);
    // The sewage-fee voucher `number`: `wf_no`, the operator and `pr_pw` 1; the operator's next voucher
    // number becomes `number` + 1. No serial is taken.
    Checked<bool> stampSewageVoucher(qint64 billId, qint64 number, const QString &operatorCode);
    // Both numbers of one bill printed together, with one serial. Answers the serial taken.
    Checked<qint64> stampBoth(qint64 billId, qint64 waterNumber, qint64 sewageNumber, const QString &operatorCode,
                              const QString &collectionWay);
    // The mailing label printed: `pr_yt` 1.
    Checked<bool> stampLabel(qint64 billId);

private:
    Database &m_db;
};

} // namespace tapbill
