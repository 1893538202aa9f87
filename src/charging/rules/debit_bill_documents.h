#pragma once

#include "charging/rules/bill_period.h"
#include "charging/rules/receipt_documents.h"

#include <QDate>
#include <QString>

#include <optional>

// The documents of the bills the bank debited: the water-fee invoice (sfd.apt), the sewage-fee voucher
// (pwd.apt, or pwd1.apt for sanitation fees without sewage fee at 'QVC' sites), the separate
// sanitation-fee voucher of old village bills (wwf.apt) and the mailing label (yh_yt.apt). The bills are
// paid already; these documents are what the customer receives afterwards. Nothing here prints or
// writes: the debit-bill printing window numbers the bill, then prints these values.

namespace tapbill {

// What a debit bill prints beside its own columns.
struct DebitBillContext
{
    QString address;     // the customer's present address (the archive's, not the bill's)
    QDate paymentDate;   // the bill's posting date
    QString bankName;    // the name of the bill's bank
    QString account;     // the bill's bank account
    bool mailed = false; // the customer's mailing record says the documents are mailed
    QString tsdm;        // the bill's town or village mark ('B': village)
    QString collector;   // 收款人 of the window
    QString operatorName;
    QString serial;      // the serial stamped for this print, eight digits
    bool monthWithWords = false; // '012' `cs` not 0
};

// The variables of one debit bill, every one of receiptVariables(DebitBill) and 所属性质, under the
// debit names. They are the counter receipt's values for a receipt of this one bill except: the
// archive's address, the posting date, the metered volume `sysl`, the water fee `sfje`, no earlier
// water fee (the whole number 0), the split in `bill.split`, the sanitation rate as a number, the fixed
// sanitation fee as a number with the quantity "1", 卫生费 the sum of both sanitation fees, the bank's
// name + "银行代扣" as remark, one period, the window's collector, the stamped serial, the bank and
// account, "投递" for mailed customers, and 所属性质 "村" for village bills, otherwise "镇".
DocumentVariables debitBillVariables(const BillPeriod &bill, const DebitBillContext &context);

// Whether the bill carries water fee or late fee: it takes a water-fee invoice.
bool debitTakesWaterInvoice(const BillPeriod &bill);
// Whether the bill carries sewage or sanitation fees: it takes a sewage-fee voucher.
bool debitTakesSewageVoucher(const BillPeriod &bill);
// The voucher template of the sewage run: pwd1.apt for a bill without sewage fee at 'QVC' sites.
QString debitSewageTemplate(const BillPeriod &bill, bool townAndVillage);
// A village bill read in July 2010 or before (no reading date counts as before): its sanitation fees
// go on a voucher of their own.
bool isOldVillageBill(const QString &tsdm, const QDate &cbrq);

// The documents of one bill printed together (water invoice and sewage voucher, one bill at a time):
// the Yes/No water question when the invoice prints (No: nothing at all is done for the bill), then the
// steps after the bill's numbers are committed. The steps start from debitBillVariables().
ReceiptDocumentPlan planCombinedDebitDocuments(const BillPeriod &bill, const QString &tsdm);

// The label variables of yh_yt.apt.
struct MailingLabel
{
    QString postalCode; // 邮政编号
    QString address;    // 邮寄地址
    QString addressee;  // 收件人
    QString serial;     // 流水号
    QString mailingKey; // 邮递抄表序号
};
DocumentVariables mailingLabelVariables(const MailingLabel &label);

// The split of a debit bill: the class prices apply to every bill, whatever its reading date.
SewageSplit debitSewageSplit(const BillPeriod &bill, const std::optional<SewageClassSplit> &sewageClass);

} // namespace tapbill
