#pragma once

#include "charging/rules/receipt_group.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The receipt documents: the water-fee receipt (sfd.apt), the sewage-fee voucher (pwd.apt, or pwd1.apt
// for sanitation fees without sewage fee at 'QVC' sites) and the separate sanitation-fee voucher
// (wwf.apt). Every value reaches a template as a named variable; this file says which variables a
// receipt sets, under which name and with which type, and which documents print in which order. Nothing
// here prints: the receipt dialog runs the plan with the report engine.
//
// Four windows print these documents: the counter's receipts, the receipt reprint (and through it the
// void), the debit-bill printing and the continuous bill printing. They share one list of variables
// (ReceiptVariable); where a window names a variable differently, or does not set it, the one table
// behind receiptVariableName() says so. A window's own values start from counterReceiptVariables() and
// change what differs.

namespace tapbill {

// Who prints.
enum class ReceiptDocumentKind {
    Counter,        // the counter's receipt dialog
    Reprint,        // receipt reprint and the void's documents
    DebitBill,      // documents of the bills the bank debited
    ContinuousBill, // continuous bill printing
};

// Every variable of the receipt documents, in the order the counter sets them.
enum class ReceiptVariable {
    CustomerCode,        // 用户编号
    ReadingSequence,     // 抄表序号
    CustomerName,        // 用户名称
    Address,             // 用户地址
    UseFrom,             // 用水日期_起 / 用水日期(起)
    UseTo,               // 用水日期_止 / 用水日期(止)
    MonthTexts,          // 所属月份1
    Months,              // 所属月份
    PaymentDate,         // 收费日期
    WaterUse,            // 用水性质
    MeterSize,           // 水表口径
    PreviousReading,     // 上期行度
    LastPreviousReading, // 本期上行
    CurrentReading,      // 本期行度
    MeteredVolume,       // 实用水量
    DeductedVolume,      // 追减水量
    BilledVolume,        // 合计水量
    WaterPrice,          // 水费单价
    Multiplier,          // 倍数
    WaterFee,            // 本期水费
    PeriodReading,       // 本期度数
    PeriodDeducted,      // 本期追减
    PeriodBilled,        // 本期计费水量
    EarlierWaterFee,     // 上月欠交水费
    SewagePrice1,        // 污处费单价1
    SewageVolume1,       // 污处费水量1
    SewageFee1,          // 污处费金额1
    SewagePrice2,        // 污处费单价2
    SewageVolume2,       // 污处费水量2
    SewageFee2,          // 污处费金额2
    SewageTotal,         // 污处费总金额
    SanitationShopType,  // 卫生费商铺类型
    SanitationUnit1,     // 卫生费单位1
    SanitationQuantity1, // 卫生费计费数量1
    SanitationRate1,     // 卫生费征收标准1
    SanitationFee1,      // 卫生费1
    SanitationRate2,     // 卫生费征收标准2
    SanitationQuantity2, // 卫生费计费数量2
    SanitationFee2,      // 卫生费2
    SanitationUnit2,     // 卫生费单位2
    LateFee,             // 滞纳金
    LateFeeDays,         // 滞纳金天数
    Remark,              // 备注
    Periods,             // 水费期数
    Cashier,             // 收费员
    Collector,           // 收款员
    Serial,              // 流水号
    Tier1Volume,         // 一级水量
    Tier1Multiplier,     // 一级倍数
    Tier2Volume,         // 二级水量
    Tier2Multiplier,     // 二级倍数
    Tier3Volume,         // 三级水量
    Tier3Multiplier,     // 三级倍数
    Persons,             // 用水人数
    DaysOfUse,           // 用水天数
    CollectionWay,       // 收款方式
    DebitBank,           // 代扣银行
    BankAccount,         // 银行帐号
    Mailed,              // 是否邮寄
    Sanitation,          // 卫生费 (not on counter receipts)
    Settlement,          // 所属性质 (set by the voucher rules, not with the others)
};

// The name under which `kind` sets the variable; empty when that kind does not set it.
QString receiptVariableName(ReceiptVariable variable, ReceiptDocumentKind kind);
// Every variable `kind` sets with the others, in the order it sets them (所属性质 is left out: the
// voucher rules set it).
QList<ReceiptVariable> receiptVariables(ReceiptDocumentKind kind);

// Named values in the order they are set. Types: QString for text, Money for a four-decimal number,
// QDate for a date, qlonglong for a whole number.
class DocumentVariables
{
public:
    // Sets (or replaces, keeping its place) the value of `name`.
    void set(const QString &name, const QVariant &value);
    void set(ReceiptVariable variable, ReceiptDocumentKind kind, const QVariant &value);
    // Gives the value of `from` the name `to`, keeping its place; nothing when `from` is not set.
    void rename(const QString &from, const QString &to);
    void remove(const QString &name);
    bool contains(const QString &name) const;
    QVariant value(const QString &name) const;
    QStringList names() const;
    const QList<QPair<QString, QVariant>> &items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }

private:
    QList<QPair<QString, QVariant>> m_items;
};

// What a receipt prints beside its group record.
struct ReceiptContext
{
    QDate paymentDate;     // 收款日期
    QString collectionWay; // the shown text of 收款方式
    QString collector;     // 收款人
    QString operatorName;  // 收费员
    QString serial;        // the serial the receipt took, eight digits
};

// What the documents of a stored receipt (reprint, reversal) print beside its group record.
struct StoredReceiptContext
{
    QDate paymentDate;      // the receipt's stored `jkrq`
    QString paidBy;         // the first bill's collection-way text `skfs`
    QString collectionWay;  // the name `fs` of the first bill's collection way `skfsbh`
    bool bankDebit = false; // the first bill's `jffs` is '3'
    QString bank;           // a bank debit's bank name `yhmc` (of the last bill's `yhbh`)
    bool mailed = false;    // a bank debit whose customer's mailing row has `ytbz` set
    QString operatorName;   // 收费员: the operator who prints now
    QString serial;         // the receipt's own serial `lsh`
};

// "投递方式：邮寄"
QString mailingNote();

// The reprint's variables for `group`, in the order the reprint sets them: every one of
// receiptVariables(Reprint), under the reprint's names (用水日期(起), 用水天数 the summed days of use
// `ysts`, 收款方式 the collection way's name, 备注 with the bank for a debit, no 收款员, no 用水人数).
// 所属性质 is left to the document plan.
DocumentVariables reprintReceiptVariables(const ReceiptGroup &group, const StoredReceiptContext &context);

// The reversal invoice of a voided receipt: the reprint's variables with 本期水费, 上月欠交水费 and 滞纳金
// negative, 卫生费单位 in place of 卫生费单位1, 收款方式 the stored collection-way text, and neither
// 卫生费单位2 nor 所属性质. 流水号 stays the voided receipt's own serial.
DocumentVariables reversalReceiptVariables(const ReceiptGroup &group, const StoredReceiptContext &context);

// The counter receipt's variables for `group`, every one of receiptVariables(Counter) in order.
DocumentVariables counterReceiptVariables(const ReceiptGroup &group, const ReceiptContext &context);


// The switches of the system parameters that decide what a counter receipt prints.
struct ReceiptSwitches
{
    bool askBeforeWaterReceipt = false; // '009' `cs` = 1
    int sewageReceipt = 1;              // SewageReceiptSwitch ('007'): 1 prints the sewage-fee voucher
    bool remindBeforeSewage = false;    // '010' `cs` = 1
    int sanitationVoucher = 0;          // ReceiptOption008 ('008'): 1 prints it, 2 also reminds
    bool townAndVillage = false;        // a 'QVC' row: the town and village rules
};

// One step of printing a receipt, after its numbers are committed.
struct DocumentStep
{
    enum class Kind {
        Inform, // an information box (OK only) with `text`
        Set,    // `values` go into the variable store
        Print,  // `templateName` prints to the default printer
    };
    Kind kind = Kind::Set;
    QString text;
    QString templateName;
    DocumentVariables values;
};

// What printing a counter receipt does, in order.
struct ReceiptDocumentPlan
{
    // The Yes/No question before anything is posted ('009'); No abandons the receipt.
    std::optional<QString> question;
    QList<DocumentStep> steps;

    // The templates the steps print, in order, each once; they are loaded before the receipt is posted.
    QStringList templates() const;
    // The templates printed, in order (a template may print twice).
    QStringList printed() const;

    // Appends a step of each kind.
    void inform(const QString &text);
    void set(const DocumentVariables &values);
    void print(const QString &templateName);
    // A Set step of the two sanitation fees 卫生费1 and 卫生费2 under `kind`'s names.
    void setSanitationFees(ReceiptDocumentKind kind, const QVariant &fee1, const QVariant &fee2);
};

// "将发票放入打印机内，准备好吗？", "将污处费收费单放入打印机内，准备好吗？", "将卫生费收费单放入打印机内，准备好吗？"
QString waterReceiptQuestion();
QString sewageVoucherReminder();
QString sanitationVoucherReminder();

// Whether a reading date falls in July 2010 or before (no date counts as before): a village customer's
// sanitation fees of such a reading go on a voucher of their own.
bool readByJuly2010(const QDate &cbrq);

// The documents of a counter receipt. `townCustomer` is the customer's `jtdtbj` (the town mark at 'QVC'
// sites). The water receipt prints when the receipt carries water fee or late fee; the sewage-fee
// voucher when it carries sewage or sanitation fees and the switch is on; the separate sanitation
// voucher for village customers of 'QVC' sites whose receipt was read in July 2010 or before. 所属性质
// is emptied first and set only by the voucher rules.
ReceiptDocumentPlan planReceiptDocuments(const ReceiptGroup &group, const ReceiptSwitches &switches,
                                         bool townCustomer);

// What the operator chose in the reprint window, and what the customer row says.
struct ReprintChoices
{
    bool water = true;          // 水费单据
    bool sewage = true;         // 污处费单据
    bool sanitation = false;    // 卫生费单据
    bool debitForm = false;     // the customer's `lb` is 1: the water invoice on dfd.apt
    bool townCustomer = false;  // the customer's `jtdtbj`
};

// The water invoice's template of a reprint: dfd.apt for a customer of kind 1, else sfd.apt.
QString reprintWaterTemplate(const ReprintChoices &choices);

// What reprinting a receipt prints, in order. `question` is the printer question asked before
// anything prints; unlike the counter's, No skips only the water invoice (the steps printing
// reprintWaterTemplate()). The water invoice while ticked; the sewage voucher on pwd.apt while ticked,
// the switch is 1 and the receipt carries sewage fee, or sanitation fee while '008' is 0 ('010' reminds;
// at 'QVC' sites 所属性质 镇/村, and a village customer's sanitation fees print as 0); the sanitation
// voucher on pwd.apt while ticked ('008' ≥ 2 reminds; at 'QVC' sites only for a village customer, with
// 卫生费1/卫生费2 the receipt's `wwf`/`qt1`). Unlike the counter, there is no date test and no pwd1.apt.
ReceiptDocumentPlan planReprintDocuments(const ReceiptGroup &group, const ReceiptSwitches &switches,
                                         const ReprintChoices &choices);

} // namespace tapbill
