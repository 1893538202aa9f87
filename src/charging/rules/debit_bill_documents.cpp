/*
 * Works out what is printed for a bill paid by bank debit: the variables of its documents, which
 * documents it takes, and its mailing label. debitBillVariables starts from the counter receipt's
 * values and overwrites those that differ for a debit. The debitTakes tests decide from the bill's
 * amounts whether a water invoice or a sewage voucher is due, and planCombinedDebitDocuments uses
 * them to put the prints and reminders in order. debitSewageSplit supplies the sewage split, which
 * belongs in the bill before its variables are made.
 */
#include "charging/rules/debit_bill_documents.h"

#include "charging/rules/receipt_group.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

using V = ReceiptVariable;
constexpr auto Debit = ReceiptDocumentKind::DebitBill;

QVariant number(Money m) { return QVariant::fromValue(m); }
QVariant integer(qint64 n) { return QVariant::fromValue<qlonglong>(n); }

QString settlementText(const QString &tsdm)
{
    // Every code other than B, an empty one included, counts as town.
    return tsdm.trimmed() == u"B" ? u"村"_s : u"镇"_s;
}

} // namespace

DocumentVariables debitBillVariables(const BillPeriod &bill, const DebitBillContext &c)
{
    MonthLabelStyle style;
    style.withWords = c.monthWithWords; // the 'DSG' month of the counter does not apply here
    // The group gets an empty multiplier, unlike continuous printing, which passes the bill's own.
    const ReceiptGroup group(bill, Money(), style);
    ReceiptContext receipt;
    receipt.paymentDate = c.paymentDate;
    receipt.collector = c.collector;
    receipt.operatorName = c.operatorName;
    receipt.serial = c.serial;
    const DocumentVariables counter = counterReceiptVariables(group, receipt);

    DocumentVariables v;
    // All debit variables are copied first, so the put() calls below must stay after this loop or
    // the counter's values would overwrite them.
    for (ReceiptVariable variable : receiptVariables(Debit))
        v.set(variable, Debit, counter.value(receiptVariableName(variable, ReceiptDocumentKind::Counter)));
    const auto put = [&v](ReceiptVariable variable, const QVariant &value) { v.set(variable, Debit, value); };
    const bool volumeSanitation = !bill.wwf.isZero();
    const bool fixedSanitation = !bill.qt1.isZero();
    put(V::Address, c.address);
    put(V::PaymentDate, QVariant(c.paymentDate));
    put(V::MeteredVolume, number(Money::fromYuan(bill.sysl)));
    put(V::WaterFee, number(bill.sfje));
    put(V::EarlierWaterFee, integer(0));
    put(V::SewagePrice1, number(bill.split.pwdj1));
    put(V::SewageVolume1, number(bill.split.pwsl1));
    put(V::SewageFee1, number(bill.split.pwje1));
    put(V::SewagePrice2, number(bill.split.pwdj2));
    put(V::SewageVolume2, number(bill.split.pwsl2));
    put(V::SewageFee2, number(bill.split.pwje2));
    // The rate depends on the volume-based fee: with `wwf` at zero it prints 0, even if the bill
    // carries a unit price.
    put(V::SanitationRate1, volumeSanitation ? number(bill.wwfdj) : integer(0));
    // The fixed fee is one item, so its quantity is 1 when charged and blank when `qt1` is zero.
    put(V::SanitationQuantity2, fixedSanitation ? u"1"_s : QString());
    put(V::SanitationFee2, number(bill.qt1));
    // Both sanitation fees together: `wwf` 3.00 and `qt1` 5.00 give 8.00.
    put(V::Sanitation, number(bill.wwf + bill.qt1));
    put(V::Remark, QString(c.bankName.trimmed() + u"银行代扣"_s));
    put(V::Periods, integer(1));
    put(V::Collector, c.collector);
    put(V::Serial, c.serial);
    put(V::DebitBank, c.bankName.trimmed());
    put(V::BankAccount, c.account.trimmed());
    put(V::Mailed, c.mailed ? u"投递"_s : QString());
    put(V::Settlement, settlementText(c.tsdm));
    return v;
}

bool debitTakesWaterInvoice(const BillPeriod &bill)
{
    // The sum is tested, not each part: a late fee alone takes an invoice, while a fee and a late
    // fee that cancel out take none.
    return !(bill.sfje + bill.cnje).isZero();
}

bool debitTakesSewageVoucher(const BillPeriod &bill)
{
    return !bill.pwje.isZero() || !bill.wwf.isZero() || !bill.qt1.isZero();
}

QString debitSewageTemplate(const BillPeriod &bill, bool townAndVillage)
{
    // The second template needs both conditions: the town-and-village setting and a bill without a
    // sewage fee, for instance one with sanitation fees only.
    return townAndVillage && bill.pwje.isZero() ? u"pwd1.apt"_s : u"pwd.apt"_s;
}

bool isOldVillageBill(const QString &tsdm, const QDate &cbrq)
{
    // Both must hold: a village customer read after the limit, or a town customer read before it,
    // follows the ordinary path.
    return tsdm.trimmed() == u"B" && readByJuly2010(cbrq);
}

ReceiptDocumentPlan planCombinedDebitDocuments(const BillPeriod &bill, const QString &tsdm)
{
    ReceiptDocumentPlan plan;
    // The question is set only together with the water invoice; a bill with sewage or sanitation
    // fees alone leaves it as the plan started.
    if (debitTakesWaterInvoice(bill)) {
        plan.question = waterReceiptQuestion();
        plan.print(u"sfd.apt"_s);
    }
    // An old village bill with `wwf` 3 and `qt1` 5 prints pwd.apt with both fees at zero, then
    // wwf.apt with 3 and 5. Each setSanitationFees call must stand before the print it is meant
    // for, and the second puts the real amounts back.
    const bool oldVillage = isOldVillageBill(tsdm, bill.cbrq);
    if (debitTakesSewageVoucher(bill)) {
        plan.inform(sewageVoucherReminder());
        if (oldVillage) // the old village sanitation fees go on their own voucher
            plan.setSanitationFees(Debit, number(Money()), number(Money()));
        plan.print(u"pwd.apt"_s);
        if (oldVillage && (!bill.wwf.isZero() || !bill.qt1.isZero())) {
            plan.inform(sanitationVoucherReminder());
            plan.setSanitationFees(Debit, number(bill.wwf), number(bill.qt1));
            plan.print(u"wwf.apt"_s);
        }
    }
    return plan;
}

DocumentVariables mailingLabelVariables(const MailingLabel &label)
{
    // These variables belong to no receipt kind, so they are set directly by the names the label
    // uses; blanks around the texts are cut off.
    DocumentVariables v;
    v.set(u"邮政编号"_s, label.postalCode.trimmed());
    v.set(u"邮寄地址"_s, label.address.trimmed());
    v.set(u"收件人"_s, label.addressee.trimmed());
    v.set(u"流水号"_s, label.serial.trimmed());
    v.set(u"邮递抄表序号"_s, label.mailingKey.trimmed());
    return v;
}

SewageSplit debitSewageSplit(const BillPeriod &bill, const std::optional<SewageClassSplit> &sewageClass)
{
    SewageSplitBill b;
    // The split calculates with Money, so the whole-number billed volume is converted first; 15
    // becomes the amount 15.
    b.sysl = Money::fromYuan(bill.sysl);
    b.pwdj = bill.pwdj;
    b.pwje = bill.pwje;
    // A reading date far after the old-price years: the class prices apply to every debit bill.
    b.cbrq = QDate(9999, 12, 31);
    return SplitSewageFee(b, sewageClass);
}

} // namespace tapbill
