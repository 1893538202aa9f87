#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "platform/data/money.h"

// Posting a counter receipt: the bills of the receipt marked paid with the receipt's numbers and the
// operator's counters advanced, all in one transaction. A bill is marked paid only while it is still
// unpaid; when one of them was settled meanwhile (at another workstation, by a bank import) nothing of
// the receipt is written and the caller is told so. No widgets: the receipt dialog calls it.

namespace tapbill {

class Database;
class ReceiptGroup;

// One bill of the receipt with what the counter computed for it.
struct PostedBill
{
    qint64 id = 0;
    int cnjts = 0; // late-fee days
    Money cnje;    // late fee
    Money zje;     // total
    Money syqj;    // prepayment share
    Money sjje;    // amount paid
};

struct ReceiptPosting
{
    QString customerCode;
    QList<PostedBill> bills;
    QString operatorCode;   // `sky` of the bills and the `mmk` row whose counters advance
    QDate paymentDate;      // 收款日期: `jkrq`
    QString collectionWay;  // the key of 收款方式: `skfsbh`
    // The water-fee invoice number shown, when the receipt carries water fee or late fee; the sewage-fee
    // voucher number shown, when it carries sewage fee or volume-based sanitation fee. A number left empty
    // is stamped as empty text and its counter stays.
    std::optional<qint64> waterInvoice;
    std::optional<qint64> sewageVoucher;
    // 'A' (town) or 'B' (village) at 'QVC' sites, written to `tsdm`; empty elsewhere.
    QString townMark;
};

// What the receipt was stamped with.
struct ReceiptNumbers
{
    qint64 serial = 0;
    QString lsh;   // eight digits
    QString sf_no; // eight digits or empty
    QString wf_no; // eight digits or empty
};

struct PostingOutcome
{
    enum class Kind {
        Posted,
        SettledElsewhere, // a bill of the receipt was no longer unpaid: nothing written
        Failed,           // the database refused: nothing written; `error` says why
    };
    Kind kind = Kind::Failed;
    ReceiptNumbers numbers; // Posted
    QString error;          // Failed: the database's text; SettledElsewhere: the message for the operator

    bool posted() const { return kind == Kind::Posted; }
};

// The posting of a counter receipt for `group`: its bills with the counter's late fees, totals and
// prepayment shares, the shown invoice number where the receipt carries water fee or late fee, the shown
// voucher number where it carries sewage fee or volume-based sanitation fee, and at 'QVC' sites
// (`townAndVillage`) the mark 'A' for a town customer, 'B' for a village one.
ReceiptPosting counterReceiptPosting(const ReceiptGroup &group, qint64 shownWaterInvoice, qint64 shownSewageVoucher,
                                     const QString &operatorCode, const QDate &paymentDate,
                                     const QString &collectionWay, bool townAndVillage, bool townCustomer);

// "编号" + code + "的水费已在其他地方收取，本张收据未收款，请重新输入此编号！"
QString settledElsewhereText(const QString &customerCode);

// Posts the receipt: takes the operator's serial (UPDATE mmk … RETURNING), sets the used invoice and
// voucher counters to the number after the one shown, marks each bill paid only where `yjbz` is still
// '0' (every bill must change), writes the town or village mark, and commits. Any failure rolls back.
PostingOutcome postReceipt(Database &db, const ReceiptPosting &receipt);

} // namespace tapbill
