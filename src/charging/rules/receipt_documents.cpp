/*
 * Turns a group of bills into the named values a print template reads, and into an ordered list of
 * steps for the documents to print. The table kNames gives each variable its name per kind of
 * document, and the builders write through it, so they work with ReceiptVariable values rather
 * than with literal names. The reversal starts from the finished reprint values and changes a few
 * of them. The plan functions only append Inform, Set and Print steps; they print nothing
 * themselves. Order matters in a plan, because a Set step has to stand before the Print step it is
 * meant for.
 */
#include "charging/rules/receipt_documents.h"

#include "platform/text/gbk.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

using V = ReceiptVariable;

// The one table of names: per variable, the name each kind sets it under (nullptr: not set by that
// kind). The rows run in the counter's order.
struct NameRow
{
    V variable;
    const char16_t *counter;
    const char16_t *reprint;
    const char16_t *debit;
    const char16_t *continuous;
};

// A lookup stops at the first matching row, so a variable must have one row only. The row order is
// also the order receiptVariables() returns. Names can differ between kinds for the same variable:
// UseFrom has an underscore for the counter and debit bills, but brackets for the reprint and
// continuous bills.
constexpr std::array kNames{
    NameRow{V::CustomerCode, u"用户编号", u"用户编号", u"用户编号", u"用户编号"},
    NameRow{V::ReadingSequence, u"抄表序号", u"抄表序号", u"抄表序号", u"抄表序号"},
    NameRow{V::CustomerName, u"用户名称", u"用户名称", u"用户名称", u"用户名称"},
    NameRow{V::Address, u"用户地址", u"用户地址", u"用户地址", u"用户地址"},
    NameRow{V::UseFrom, u"用水日期_起", u"用水日期(起)", u"用水日期_起", u"用水日期(起)"},
    NameRow{V::UseTo, u"用水日期_止", u"用水日期(止)", u"用水日期_止", u"用水日期(止)"},
    NameRow{V::MonthTexts, u"所属月份1", u"所属月份1", nullptr, u"所属月份1"},
    NameRow{V::Months, u"所属月份", u"所属月份", u"所属月份", u"所属月份"},
    NameRow{V::PaymentDate, u"收费日期", u"收费日期", u"收费日期", u"收费日期"},
    NameRow{V::WaterUse, u"用水性质", u"用水性质", u"用水性质", u"用水性质"},
    NameRow{V::MeterSize, u"水表口径", u"水表口径", u"水表口径", u"水表口径"},
    NameRow{V::PreviousReading, u"上期行度", u"上期行度", u"上期行度", u"上期行度"},
    NameRow{V::LastPreviousReading, u"本期上行", u"本期上行", nullptr, nullptr},
    NameRow{V::CurrentReading, u"本期行度", u"本期行度", u"本期行度", u"本期行度"},
    NameRow{V::MeteredVolume, u"实用水量", u"实用水量", u"实用水量", u"实用水量"},
    NameRow{V::DeductedVolume, u"追减水量", u"追减水量", nullptr, u"追减水量"},
    NameRow{V::BilledVolume, u"合计水量", u"合计水量", u"合计水量", u"合计水量"},
    NameRow{V::WaterPrice, u"水费单价", u"水费单价", u"水费单价", u"水费单价"},
    NameRow{V::Multiplier, u"倍数", u"倍数", nullptr, u"倍数"},
    NameRow{V::WaterFee, u"本期水费", u"本期水费", u"本期水费", u"本期水费"},
    NameRow{V::PeriodReading, u"本期度数", u"本期度数", nullptr, u"本期度数"},
    NameRow{V::PeriodDeducted, u"本期追减", u"本期追减", nullptr, u"本期追减"},
    NameRow{V::PeriodBilled, u"本期计费水量", u"本期计费水量", nullptr, u"本期计费水量"},
    NameRow{V::EarlierWaterFee, u"上月欠交水费", u"上月欠交水费", u"上月欠交水费", u"上月欠交水费"},
    NameRow{V::SewagePrice1, u"污处费单价1", u"污处费单价1", u"污处费单价1", u"污处费单价1"},
    NameRow{V::SewageVolume1, u"污处费水量1", u"污处费水量1", u"污处费水量1", u"污处费水量1"},
    NameRow{V::SewageFee1, u"污处费金额1", u"污处费金额1", u"污处费金额1", u"污处费金额1"},
    NameRow{V::SewagePrice2, u"污处费单价2", u"污处费单价2", u"污处费单价2", u"污处费单价2"},
    NameRow{V::SewageVolume2, u"污处费水量2", u"污处费水量2", u"污处费水量2", u"污处费水量2"},
    NameRow{V::SewageFee2, u"污处费金额2", u"污处费金额2", u"污处费金额2", u"污处费金额2"},
    NameRow{V::SewageTotal, u"污处费总金额", u"污处费总金额", u"污处费总金额", u"污处费总金额"},
    NameRow{V::SanitationShopType, u"卫生费商铺类型", u"卫生费商铺类型", u"卫生费商铺类型", nullptr},
    NameRow{V::SanitationUnit1, u"卫生费单位1", u"卫生费单位1", u"卫生费单位1", nullptr},
    NameRow{V::SanitationQuantity1, u"卫生费计费数量1", u"卫生费计费数量1", u"卫生费计费数量1", nullptr},
    NameRow{V::SanitationRate1, u"卫生费征收标准1", u"卫生费征收标准1", u"卫生费征收标准1", nullptr},
    NameRow{V::SanitationFee1, u"卫生费1", u"卫生费1", u"卫生费1", nullptr},
    NameRow{V::SanitationRate2, u"卫生费征收标准2", u"卫生费征收标准2", u"卫生费征收标准2", nullptr},
    NameRow{V::SanitationQuantity2, u"卫生费计费数量2", u"卫生费计费数量2", u"卫生费计费数量2", nullptr},
    NameRow{V::SanitationFee2, u"卫生费2", u"卫生费2", u"卫生费2", nullptr},
    NameRow{V::SanitationUnit2, u"卫生费单位2", u"卫生费单位2", nullptr, nullptr},
    NameRow{V::LateFee, u"滞纳金", u"滞纳金", u"滞纳金", u"滞纳金"},
    NameRow{V::LateFeeDays, u"滞纳金天数", u"滞纳金天数", nullptr, u"滞纳金天数"},
    NameRow{V::Remark, u"备注", u"备注", u"备注", u"备注"},
    NameRow{V::Periods, u"水费期数", u"水费期数", u"水费期数", u"水费期数"},
    NameRow{V::Cashier, u"收费员", u"收费员", u"收费员", u"收费员"},
    NameRow{V::Collector, u"收款员", nullptr, u"收款员", nullptr},
    NameRow{V::Serial, u"流水号", u"流水号", u"流水号", nullptr},
    NameRow{V::Tier1Volume, u"一级水量", u"一级水量", u"一级水量", u"一级水量"},
    NameRow{V::Tier1Multiplier, u"一级倍数", u"一级倍数", u"一级倍数", u"一级倍数"},
    NameRow{V::Tier2Volume, u"二级水量", u"二级水量", u"二级水量", u"二级水量"},
    NameRow{V::Tier2Multiplier, u"二级倍数", u"二级倍数", u"二级倍数", u"二级倍数"},
    NameRow{V::Tier3Volume, u"三级水量", u"三级水量", u"三级水量", u"三级水量"},
    NameRow{V::Tier3Multiplier, u"三级倍数", u"三级倍数", u"三级倍数", u"三级倍数"},
    NameRow{V::Persons, u"用水人数", nullptr, u"用水人数", nullptr},
    NameRow{V::DaysOfUse, u"用水天数", u"用水天数", u"用水天数", u"用水天数"},
    NameRow{V::CollectionWay, u"收款方式", u"收款方式", nullptr, u"收款方式"},
    NameRow{V::DebitBank, u"代扣银行", u"代扣银行", u"代扣银行", nullptr},
    NameRow{V::BankAccount, u"银行帐号", u"银行帐号", u"银行帐号", nullptr},
    NameRow{V::Mailed, u"是否邮寄", u"是否邮寄", u"是否邮寄", nullptr},
    NameRow{V::Sanitation, nullptr, u"卫生费", u"卫生费", u"卫生费"},
    NameRow{V::Settlement, u"所属性质", u"所属性质", u"所属性质", nullptr},
};

// The switch has no default, so a compiler can warn when a new kind is added without a column. A
// value outside the enumeration counts as "not set by that kind".
const char16_t *nameIn(const NameRow &row, ReceiptDocumentKind kind)
{
    switch (kind) {
    case ReceiptDocumentKind::Counter: return row.counter;
    case ReceiptDocumentKind::Reprint: return row.reprint;
    case ReceiptDocumentKind::DebitBill: return row.debit;
    case ReceiptDocumentKind::ContinuousBill: return row.continuous;
    }
    return nullptr;
}

QVariant text(const QString &s) { return QVariant(s); }
QVariant moneyValue(Money m) { return QVariant::fromValue(m); }
// Volumes and other counts can be carried as Money too: 25 becomes the amount 25, not an integer.
// Which helper is used therefore decides the type the template receives.
QVariant moneyValue(qint64 volume) { return QVariant::fromValue(Money::fromYuan(volume)); }
QVariant wholeValue(qint64 n) { return QVariant::fromValue<qlonglong>(n); }

// "（" + shop type + ")" when there is one.
QString shopTypeText(const QString &lx)
{
    return lx.isEmpty() ? QString() : u"（"_s + lx + u")"_s;
}

} // namespace

// An empty result means either that the variable has no row or that this kind does not set it;
// callers cannot tell the two apart.
QString receiptVariableName(ReceiptVariable variable, ReceiptDocumentKind kind)
{
    for (const NameRow &row : kNames)
        if (row.variable == variable) {
            const char16_t *name = nameIn(row, kind);
            return name ? QString::fromUtf16(name) : QString();
        }
    return {};
}

QList<ReceiptVariable> receiptVariables(ReceiptDocumentKind kind)
{
    QList<ReceiptVariable> list;
    // Settlement has names in the table but is left out of the list, because the receipt builders
    // do not fill it. The plan functions set it in steps of their own.
    for (const NameRow &row : kNames)
        if (row.variable != V::Settlement && nameIn(row, kind))
            list.append(row.variable);
    return list;
}

// An existing name keeps its place and only its value changes; a new name goes to the end. This
// keeps names unique, which rename() and value() rely on when they stop at the first match.
void DocumentVariables::set(const QString &name, const QVariant &value)
{
    for (auto &item : m_items)
        if (item.first == name) {
            item.second = value;
            return;
        }
    m_items.append({name, value});
}

void DocumentVariables::set(ReceiptVariable variable, ReceiptDocumentKind kind, const QVariant &value)
{
    const QString name = receiptVariableName(variable, kind);
    // A variable this kind has no name for is dropped silently. Setting Collector for a reprint,
    // for instance, changes nothing.
    if (!name.isEmpty())
        set(name, value);
}

// The target name is removed first, so that the renamed item cannot end up beside another of the
// same name. The two names must differ, and the target goes even when `from` is not present. The
// renamed item keeps its position and value.
void DocumentVariables::rename(const QString &from, const QString &to)
{
    remove(to);
    for (auto &item : m_items)
        if (item.first == from) {
            item.first = to;
            return;
        }
}

void DocumentVariables::remove(const QString &name)
{
    m_items.removeIf([&name](const QPair<QString, QVariant> &item) { return item.first == name; });
}

bool DocumentVariables::contains(const QString &name) const
{
    for (const auto &item : m_items)
        if (item.first == name)
            return true;
    return false;
}

// An absent name gives an invalid QVariant, while a variable set to empty text gives a valid one
// holding an empty string.
QVariant DocumentVariables::value(const QString &name) const
{
    for (const auto &item : m_items)
        if (item.first == name)
            return item.second;
    return {};
}

QStringList DocumentVariables::names() const
{
    QStringList list;
    for (const auto &item : m_items)
        list.append(item.first);
    return list;
}

namespace {

// Sets variables under the names one kind of document gives them.
struct Put
{
    // Only a reference is held, so a Put must not outlive the variables it fills. It is also why
    // the const call operator can change them.
    DocumentVariables &v;
    ReceiptDocumentKind kind;
    void operator()(ReceiptVariable variable, const QVariant &value) const { v.set(variable, kind, value); }
};

// What the counter's receipt and its reprint set alike, in the order both set it. The customer and
// the period of use open the receipt.
void putCustomer(const Put &put, const ReceiptGroup &g)
{
    put(V::CustomerCode, text(g.code));
    put(V::ReadingSequence, text(g.zbxh));
    put(V::CustomerName, text(g.hm));
    put(V::Address, text(g.dz));
    put(V::UseFrom, QVariant(g.scbrq));
    put(V::UseTo, QVariant(g.cbrq));
}

// The months, the readings and the water and sewage fees.
void putReadingsAndFees(const Put &put, const ReceiptGroup &g, const QDate &paymentDate)
{
    put(V::MonthTexts, text(g.monthTextRange()));
    put(V::Months, text(g.monthRange()));
    put(V::PaymentDate, QVariant(paymentDate));
    put(V::WaterUse, text(g.yhlb));
    put(V::MeterSize, text(g.sbxh));
    put(V::PreviousReading, moneyValue(g.syxzds));
    put(V::LastPreviousReading, wholeValue(g.lastSyxzds));
    put(V::CurrentReading, moneyValue(g.byxzds));
    put(V::MeteredVolume, moneyValue(g.ysds));
    put(V::DeductedVolume, moneyValue(g.jmsy));
    put(V::BilledVolume, moneyValue(g.hjsl));
    put(V::WaterPrice, moneyValue(g.price));
    put(V::Multiplier, moneyValue(g.bs));
    put(V::WaterFee, moneyValue(g.bqsfje));
    put(V::PeriodReading, wholeValue(g.lastSyxzds));
    put(V::PeriodDeducted, wholeValue(g.lastJmsy));
    put(V::PeriodBilled, wholeValue(g.lastSysl));
    // The total water fee less the current period's. With `sfje` 50.00 and `bqsfje` 20.00 this is
    // 30.00; when both are equal it is 0.
    put(V::EarlierWaterFee, moneyValue(g.sfje - g.bqsfje));
    put(V::SewagePrice1, moneyValue(g.pwdj1));
    put(V::SewageVolume1, moneyValue(g.pwsl1));
    put(V::SewageFee1, moneyValue(g.pwje1));
    put(V::SewagePrice2, moneyValue(g.pwdj2));
    put(V::SewageVolume2, moneyValue(g.pwsl2));
    put(V::SewageFee2, moneyValue(g.pwje2));
    put(V::SewageTotal, moneyValue(g.pwje));
}

// The volumes and multipliers of the three tiers.
void putTiers(const Put &put, const ReceiptGroup &g)
{
    put(V::Tier1Volume, moneyValue(g.j1sl));
    put(V::Tier1Multiplier, moneyValue(g.j1bl));
    put(V::Tier2Volume, moneyValue(g.j2sl));
    put(V::Tier2Multiplier, moneyValue(g.j2bl));
    put(V::Tier3Volume, moneyValue(g.j3sl));
    put(V::Tier3Multiplier, moneyValue(g.j3bl));
}

} // namespace

DocumentVariables counterReceiptVariables(const ReceiptGroup &g, const ReceiptContext &c)
{
    // Whether a sanitation fee is present decides not only the values below but also their types:
    // a rate is text when there is a fee and the whole number 0 when there is none.
    const bool volumeSanitation = !g.wwf.isZero();
    const bool fixedSanitation = !g.qt1.isZero();
    // The counter shows the fixed fee of the first bill as the rate, not the group's total. Three
    // bills of 5.00 give the rate "5.00", the quantity 3 and a fee of 15. An empty group has no
    // first bill, hence the check.
    const QString firstQt1 = g.isEmpty() ? QString() : g.first().qt1.toString(2);

    DocumentVariables v;
    const Put put{v, ReceiptDocumentKind::Counter};
    putCustomer(put, g);
    putReadingsAndFees(put, g, c.paymentDate);
    put(V::SanitationShopType, text(shopTypeText(g.wwfClass.lx)));
    put(V::SanitationUnit1, text(g.wwfClass.dw));
    put(V::SanitationQuantity1, text(volumeSanitation ? QString::number(g.hjsl) : u"0"_s));
    put(V::SanitationRate1, volumeSanitation ? text(g.wwfdj.toString(2)) : wholeValue(0));
    put(V::SanitationFee1, moneyValue(g.wwf));
    put(V::SanitationRate2, fixedSanitation ? text(firstQt1) : wholeValue(0));
    // Without a fixed fee the quantity is empty text, while the rate beside it is 0.
    put(V::SanitationQuantity2, fixedSanitation ? wholeValue(g.qs) : text(QString()));
    put(V::SanitationFee2, fixedSanitation ? text(g.qt1.toShortestString()) : moneyValue(Money()));
    put(V::SanitationUnit2, text(fixedSanitation ? gbkLeft(g.qt1bz, 2) : QString()));
    put(V::LateFee, moneyValue(g.cnje));
    // The cast selects the overload for volumes, so the days travel as Money like most figures
    // here.
    put(V::LateFeeDays, moneyValue(qint64(g.cnjts)));
    // A collection way of "现金" gives "现金支付"; an empty one leaves just "支付".
    put(V::Remark, text(c.collectionWay.trimmed() + u"支付"_s));
    put(V::Periods, wholeValue(g.qs));
    put(V::Cashier, text(c.operatorName));
    put(V::Collector, text(c.collector));
    put(V::Serial, text(c.serial));
    putTiers(put, g);
    put(V::Persons, moneyValue(g.rs));
    put(V::DaysOfUse, moneyValue(g.daysOfUse()));
    put(V::CollectionWay, text(c.collectionWay.trimmed()));
    // The bank fields are set to empty text rather than left out, so the names exist in the result
    // and contains() finds them.
    put(V::DebitBank, text(QString()));
    put(V::BankAccount, text(QString()));
    put(V::Mailed, text(QString()));
    return v;
}

QString mailingNote()
{
    return u"投递方式：邮寄"_s;
}

DocumentVariables reprintReceiptVariables(const ReceiptGroup &g, const StoredReceiptContext &c)
{
    const bool volumeSanitation = !g.wwf.isZero();
    const bool fixedSanitation = !g.qt1.isZero();

    DocumentVariables v;
    const Put put{v, ReceiptDocumentKind::Reprint};
    putCustomer(put, g);
    // The days of use are taken from the group's `ysts`, where the counter calls daysOfUse(). They
    // are set before the readings, which fixes their place in the list.
    put(V::DaysOfUse, moneyValue(g.ysts));
    putReadingsAndFees(put, g, c.paymentDate);
    put(V::CollectionWay, text(c.collectionWay.trimmed()));
    // The sanitation rate 1, quantity 2 and fee 2 keep the reprint's own types, and rate 2 is the group's
    // total fixed fee: the reprint template is laid out for these, unlike the counter's.
    put(V::SanitationShopType, text(shopTypeText(g.wwfClass.lx)));
    put(V::SanitationUnit1, text(g.wwfClass.dw));
    put(V::SanitationQuantity1, text(volumeSanitation ? QString::number(g.hjsl) : u"0"_s));
    put(V::SanitationRate1, volumeSanitation ? moneyValue(g.wwfdj) : wholeValue(0));
    put(V::SanitationFee1, moneyValue(g.wwf));
    put(V::SanitationQuantity2, text(fixedSanitation ? QString::number(g.qs) : QString()));
    // For three bills of 5.00 this gives "15.00", where the counter's receipt has "5.00".
    put(V::SanitationRate2, fixedSanitation ? text(g.qt1.toString(2)) : wholeValue(0));
    put(V::SanitationFee2, moneyValue(g.qt1));
    put(V::SanitationUnit2, text(fixedSanitation ? gbkLeft(g.qt1bz, 2) : QString()));
    // Here 卫生费 is the volume-based fee alone; the fixed fee `qt1` appears only under its own name.
    // Debit bills define the same name as the sum of both.
    put(V::Sanitation, moneyValue(g.wwf));
    put(V::LateFee, moneyValue(g.cnje));
    put(V::LateFeeDays, moneyValue(qint64(g.cnjts)));
    // A bill paid at this counter keeps only the key of its collection way, not the text: the counter
    // printed the way's name there, and so does its reprint.
    const QString way = c.paidBy.trimmed().isEmpty() ? c.collectionWay.trimmed() : c.paidBy.trimmed();
    // A debit of bank "甲" reads "甲代扣 投递方式：邮寄" when mailed, and "甲代扣 " with its trailing space when
    // not. Both branches are wrapped in QString because string concatenation can yield a different
    // builder type for each, which the conditional operator could not combine.
    const QString remark = c.bankDebit ? QString(c.bank.trimmed() + u"代扣 "_s + (c.mailed ? mailingNote() : QString()))
                                       : QString(way + u"支付"_s);
    put(V::Remark, text(remark));
    put(V::Periods, wholeValue(g.qs));
    put(V::Cashier, text(c.operatorName));
    put(V::Serial, text(c.serial));
    putTiers(put, g);
    put(V::DebitBank, text(QString()));
    put(V::BankAccount, text(QString()));
    put(V::Mailed, text(QString()));
    return v;
}

DocumentVariables reversalReceiptVariables(const ReceiptGroup &g, const StoredReceiptContext &c)
{
    // Everything not changed below is exactly what the reprint would show, so a change to the
    // reprint builder changes the reversal as well.
    DocumentVariables v = reprintReceiptVariables(g, c);
    // The names must be looked up for the Reprint kind, because the values were stored under
    // those. Another kind's name could miss the existing item and add a second one.
    const auto name = [](ReceiptVariable variable) {
        return receiptVariableName(variable, ReceiptDocumentKind::Reprint);
    };
    v.set(name(V::WaterFee), moneyValue(-g.bqsfje));
    // The two water amounts are negated separately, so they still add up to the negated total:
    // 20.00 and 30.00 become -20.00 and -30.00, together -50.00. The sewage and sanitation amounts
    // keep the reprint's sign.
    v.set(name(V::EarlierWaterFee), moneyValue(-(g.sfje - g.bqsfje)));
    v.set(name(V::LateFee), moneyValue(-g.cnje));
    v.rename(name(V::SanitationUnit1), u"卫生费单位"_s);
    v.remove(name(V::SanitationUnit2));
    v.remove(name(V::Settlement));
    // This takes `paidBy` even when it is empty; the fallback to the stored collection way applies
    // only to the remark.
    v.set(name(V::CollectionWay), text(c.paidBy.trimmed()));
    return v;
}

QString reprintWaterTemplate(const ReprintChoices &choices)
{
    return choices.debitForm ? u"dfd.apt"_s : u"sfd.apt"_s;
}

ReceiptDocumentPlan planReprintDocuments(const ReceiptGroup &g, const ReceiptSwitches &s, const ReprintChoices &c)
{
    ReceiptDocumentPlan plan;
    // The question is set whether or not the water receipt is chosen, unlike at the counter, where
    // it depends on the receipt and on a switch.
    plan.question = waterReceiptQuestion();
    if (c.water)
        plan.print(reprintWaterTemplate(c));

    const bool sanitation = !g.wwf.isZero() || !g.qt1.isZero();
    // Sewage fee alone is enough for this voucher. Sanitation fees without sewage fee bring it out
    // only when `sanitationVoucher` is 0; with 1 or more they are left to the separate choice
    // below.
    if (c.sewage && s.sewageReceipt == 1 && (!g.pwje.isZero() || (sanitation && s.sanitationVoucher == 0))) {
        if (s.remindBeforeSewage)
            plan.inform(sewageVoucherReminder());
        if (s.townAndVillage) {
            DocumentVariables v;
            v.set(V::Settlement, ReceiptDocumentKind::Reprint, text(c.townCustomer ? u"镇"_s : u"村"_s));
            plan.set(v);
            // A village customer's sanitation fees are shown as 0 on the sewage voucher; the
            // sanitation voucher below carries the real amounts.
            if (!c.townCustomer)
                plan.setSanitationFees(ReceiptDocumentKind::Reprint, moneyValue(Money()), moneyValue(Money()));
        }
        plan.print(u"pwd.apt"_s);
    }

    // The operator's choice decides here, and the amounts are not checked, so the voucher is
    // planned even when both fees are 0. Town customers at town-and-village sites get none.
    if (c.sanitation && !(s.townAndVillage && c.townCustomer)) {
        if (s.sanitationVoucher >= 2)
            plan.inform(sanitationVoucherReminder());
        // Puts back the real amounts, which the sewage step may have set to 0. Without this the
        // second pwd.apt would follow a step that cleared both fees.
        if (s.townAndVillage)
            plan.setSanitationFees(ReceiptDocumentKind::Reprint, moneyValue(g.wwf), moneyValue(g.qt1));
        plan.print(u"pwd.apt"_s);
    }
    return plan;
}

// Lists each template once, in order of first use, while printed() keeps repeats. A reprint plan
// with both a sewage and a sanitation voucher has pwd.apt once here and twice there.
QStringList ReceiptDocumentPlan::templates() const
{
    QStringList list;
    for (const DocumentStep &s : steps)
        if (s.kind == DocumentStep::Kind::Print && !list.contains(s.templateName))
            list.append(s.templateName);
    return list;
}

QStringList ReceiptDocumentPlan::printed() const
{
    QStringList list;
    for (const DocumentStep &s : steps)
        if (s.kind == DocumentStep::Kind::Print)
            list.append(s.templateName);
    return list;
}

// Like set() and print(), this fills only the member that belongs to its kind of step, so a reader
// of the steps must look at `kind` first.
void ReceiptDocumentPlan::inform(const QString &text)
{
    DocumentStep step;
    step.kind = DocumentStep::Kind::Inform;
    step.text = text;
    steps.append(step);
}

void ReceiptDocumentPlan::set(const DocumentVariables &values)
{
    DocumentStep step;
    step.kind = DocumentStep::Kind::Set;
    step.values = values;
    steps.append(step);
}

void ReceiptDocumentPlan::print(const QString &templateName)
{
    DocumentStep step;
    step.kind = DocumentStep::Kind::Print;
    step.templateName = templateName;
    steps.append(step);
}

// Both fees go into one Set step. For a kind without names for them, such as ContinuousBill, the
// step is still added but holds no values.
void ReceiptDocumentPlan::setSanitationFees(ReceiptDocumentKind kind, const QVariant &fee1, const QVariant &fee2)
{
    DocumentVariables v;
    v.set(V::SanitationFee1, kind, fee1);
    v.set(V::SanitationFee2, kind, fee2);
    set(v);
}

QString waterReceiptQuestion()
{
    return u"将发票放入打印机内，准备好吗？"_s;
}

bool readByJuly2010(const QDate &cbrq)
{
    // Compared as text, as the office always has: no date is the empty text, before every month.
    const QString month = cbrq.isValid() ? cbrq.toString(u"yyyyMM"_s) : QString();
    // Comparing text works because the month always has the same width with the year first:
    // "201007" counts as old and "201008" does not.
    return month <= u"201007"_s;
}

QString sewageVoucherReminder()
{
    return u"将污处费收费单放入打印机内，准备好吗？"_s;
}

QString sanitationVoucherReminder()
{
    return u"将卫生费收费单放入打印机内，准备好吗？"_s;
}

ReceiptDocumentPlan planReceiptDocuments(const ReceiptGroup &g, const ReceiptSwitches &s, bool townCustomer)
{
    ReceiptDocumentPlan plan;
    // Each call appends a step of its own, so later calls for the same variable do not alter
    // earlier steps.
    const auto setOne = [&plan](ReceiptVariable variable, const QVariant &value) {
        DocumentVariables v;
        v.set(variable, ReceiptDocumentKind::Counter, value);
        plan.set(v);
    };

    // Each receipt starts without a town or village mark; only the voucher rules set one.
    setOne(V::Settlement, text(QString()));

    if (g.takesWaterNumber()) {
        if (s.askBeforeWaterReceipt)
            plan.question = waterReceiptQuestion();
        plan.print(u"sfd.apt"_s);
    }

    const bool village = s.townAndVillage && !townCustomer;
    // Only the group's one reading date is tested, so the answer holds for the whole group and not
    // bill by bill.
    const bool oldVillageBill = village && readByJuly2010(g.cbrq);
    const bool sanitation = !g.wwf.isZero() || !g.qt1.isZero();
    // Unlike in the reprint, sanitation fees alone are enough here, whatever `sanitationVoucher`
    // says.
    if ((!g.pwje.isZero() || sanitation) && s.sewageReceipt == 1) {
        if (s.remindBeforeSewage)
            plan.inform(sewageVoucherReminder());
        if (s.townAndVillage) {
            setOne(V::Settlement, text(townCustomer ? u"镇"_s : u"村"_s));
            if (oldVillageBill) // the village's old sanitation fee goes on a voucher of its own
                plan.setSanitationFees(ReceiptDocumentKind::Counter, moneyValue(Money()), moneyValue(Money()));
        }
        // With no sewage fee and 6.00 of sanitation fees, a town-and-village site prints pwd1.apt
        // and any other site pwd.apt.
        plan.print(g.pwje.isZero() && s.townAndVillage ? u"pwd1.apt"_s : u"pwd.apt"_s);
    }

    // This does not depend on the sewage voucher having been printed. A value of 1 prints without
    // a reminder, 2 or more with one.
    if (s.sanitationVoucher >= 1 && sanitation && oldVillageBill) {
        if (s.sanitationVoucher >= 2)
            plan.inform(sanitationVoucherReminder());
        // The mark and both fees are set again, because the sewage block may have zeroed the fees,
        // or may have been skipped and left the mark empty. For a village bill read in June 2010
        // with `pwje` 8.00 and `wwf` 3.00, and both vouchers switched on, pwd.apt follows a fee of
        // 0 and wwf.apt follows 3.00.
        DocumentVariables v;
        v.set(V::Settlement, ReceiptDocumentKind::Counter, text(u"村"_s));
        v.set(V::SanitationFee1, ReceiptDocumentKind::Counter, moneyValue(g.wwf));
        v.set(V::SanitationFee2, ReceiptDocumentKind::Counter, moneyValue(g.qt1));
        plan.set(v);
        plan.print(u"wwf.apt"_s);
    }
    return plan;
}

} // namespace tapbill
