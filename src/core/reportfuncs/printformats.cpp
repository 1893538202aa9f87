/*
 * Supplies the starting list of print formats and the sample variables for designing their
 * templates. printFormatSamples() lays down the bill values for every code, then writes the values
 * of the given kind over them. The two functions are tied by the format codes: a code listed in
 * one is tested as text in the other.
 */
#include "core/reportfuncs/printformats.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kSampleName = u"王建国"_s;
const QString kSampleAddress = u"城关镇解放路128号"_s;
const QString kSampleBank = u"工商银行城关支行"_s;

// Also used for quantities such as days, water volumes and multipliers, because those variables
// are set as Money too.
Money yuan(int64_t v)
{
    return Money::fromYuan(v);
}

// Fills the full set of bill variables. Only the dates and the operator's name vary; the months
// and amounts are fixed, so they do not follow `today`.
void billSet(ReportVariables &v, const QString &operatorName, const QDate &today)
{
    v.setText(u"用户编号"_s, u"00000008"_s);
    v.setText(u"抄表序号"_s, u"101000123909"_s);
    v.setText(u"用户名称"_s, kSampleName);
    v.setText(u"用户地址"_s, kSampleAddress);
    // The period starts 30 days before `today`, matching the 30 days set below: for 31 October it
    // runs from 1 October.
    v.setDate(u"用水日期_起"_s, today.addDays(-30));
    v.setDate(u"用水日期_止"_s, today);
    v.setMoney(u"用水天数"_s, yuan(30));
    v.setText(u"所属月份1"_s, u"2007.8-2007.10."_s);
    v.setText(u"所属月份"_s, u"2007.8-2007.10"_s);
    v.setDate(u"收费日期"_s, today);
    v.setText(u"用水性质"_s, u"居民用水"_s);
    v.setText(u"水表口径"_s, u"1寸"_s);
    v.setMoney(u"上期行度"_s, yuan(1000));
    v.setInteger(u"本期上行"_s, 1000);
    v.setMoney(u"本期行度"_s, yuan(2000));
    v.setMoney(u"追减水量"_s, yuan(0));
    v.setMoney(u"实用水量"_s, yuan(1000));
    v.setMoney(u"合计水量"_s, yuan(1010));
    v.setMoney(u"倍数"_s, yuan(1));
    v.setMoney(u"水费单价"_s, Money::fromCents(70));
    v.setMoney(u"本期水费"_s, yuan(1000));
    v.setInteger(u"本期度数"_s, 1000);
    v.setInteger(u"本期追减"_s, 10);
    v.setInteger(u"本期计费水量"_s, 1000);
    v.setMoney(u"上月欠交水费"_s, yuan(300));
    // The two sewage lines add up: 100 at 0.70 gives 70, 100 at 0.80 gives 80, and the total below
    // is 150. Change them together to keep the sample consistent.
    v.setMoney(u"污处费单价1"_s, Money::fromCents(70));
    v.setMoney(u"污处费水量1"_s, yuan(100));
    v.setMoney(u"污处费金额1"_s, yuan(70));
    v.setMoney(u"污处费单价2"_s, Money::fromCents(80));
    v.setMoney(u"污处费水量2"_s, yuan(100));
    v.setMoney(u"污处费金额2"_s, yuan(80));
    v.setMoney(u"污处费总金额"_s, yuan(150));
    v.setText(u"卫生费单位1"_s, u"方"_s);
    v.setText(u"卫生费计费数量1"_s, u"50"_s);
    v.setText(u"卫生费征收标准1"_s, u"0.55"_s);
    v.setMoney(u"卫生费1"_s, yuan(100));
    v.setText(u"卫生费单位2"_s, u"方"_s);
    v.setText(u"卫生费计费数量2"_s, u"50"_s);
    v.setText(u"卫生费征收标准2"_s, u"0.55"_s);
    v.setMoney(u"卫生费2"_s, yuan(100));
    v.setMoney(u"滞纳金"_s, yuan(30));
    v.setMoney(u"滞纳金天数"_s, yuan(20));
    v.setText(u"备注"_s, u"备注"_s);
    v.setInteger(u"水费期数"_s, 3);
    v.setText(u"收费员"_s, operatorName);
    v.setText(u"收款员"_s, u"财务部"_s);
    v.setText(u"流水号"_s, u"000001"_s);
    v.setText(u"代扣银行"_s, kSampleBank);
    // A string of 21 digits "1", which shows how much room a long account number takes in the
    // layout.
    v.setText(u"银行帐号"_s, QString(21, u'1'));
    v.setText(u"是否邮寄"_s, u"邮寄"_s);
    v.setMoney(u"一级水量"_s, yuan(22));
    v.setMoney(u"一级倍数"_s, yuan(1));
    v.setMoney(u"二级水量"_s, yuan(30));
    // 150 cents is a multiplier of 1.50, between the 1 and 2 of the neighbouring tiers.
    v.setMoney(u"二级倍数"_s, Money::fromCents(150));
    v.setMoney(u"三级水量"_s, yuan(50));
    v.setMoney(u"三级倍数"_s, yuan(2));
    v.setMoney(u"用水人数"_s, yuan(5));
    v.setText(u"收款方式"_s, u"现金"_s);
    v.setText(u"所属性质"_s, u"镇"_s);
}

// Writes the same four values as billSet(), so calling it after that set changes nothing; it keeps
// the customer forms complete should the bill samples be altered.
void customerSet(ReportVariables &v)
{
    v.setText(u"用户编号"_s, u"00000008"_s);
    v.setText(u"抄表序号"_s, u"101000123909"_s);
    v.setText(u"用户名称"_s, kSampleName);
    v.setText(u"用户地址"_s, kSampleAddress);
}

} // namespace

// A format added here with a new code gets just the bill values until printFormatSamples() has a
// branch for it.
QList<PrintFormat> defaultPrintFormats()
{
    return {
        {u"01"_s, u"水费发票"_s, u"sfd.apt"_s},
        {u"02"_s, u"污处费收费单"_s, u"pwd.apt"_s},
        {u"03"_s, u"用户资料调查表"_s, u"dcb.apt"_s},
        {u"04"_s, u"发卡登记表"_s, u"fkdjb.apt"_s},
        {u"05"_s, u"电费户水费发票"_s, u"dfd.apt"_s},
        {u"06"_s, u"卫生费收费单(无污)"_s, u"pwd1.apt"_s},
        {u"07"_s, u"邮寄地址标签"_s, u"yh_yt.apt"_s},
        {u"08"_s, u"阶梯用户调查表"_s, u"jtdcb.apt"_s},
        {u"09"_s, u"卫生费收费单"_s, u"wwf.apt"_s},
    };
}

// Blanks around the code are ignored, so "04 " counts as "04". An unknown or empty code is no
// error and yields the bill set alone.
ReportVariables printFormatSamples(const QString &bh, const QString &operatorName, const QDate &today)
{
    ReportVariables v;
    billSet(v, operatorName, today);
    const QString code = bh.trimmed();
    if (code == u"03") {
        customerSet(v);
        v.setText(u"电话"_s, u"13912345678"_s);
        v.setText(u"抄表周期"_s, u"月抄"_s);
        v.setText(u"用水性质"_s, u"居民用水"_s);
        v.setText(u"水表口径"_s, u"1寸"_s);
    } else if (code == u"04") {
        // The address goes under 用水地址 here, while the 用户地址 set by billSet() remains beside it. The
        // identity number and telephone are new as well; the other values repeat the bill set.
        v.setText(u"用户编号"_s, u"00000008"_s);
        v.setText(u"抄表序号"_s, u"101000123909"_s);
        v.setText(u"用户名称"_s, kSampleName);
        v.setText(u"用水地址"_s, kSampleAddress);
        v.setText(u"身份证号码"_s, u"11010519491231002"_s);
        v.setText(u"电话"_s, u"123456789"_s);
        v.setText(u"收费员"_s, operatorName);
    } else if (code == u"07") {
        // Adds the postal variables to the bill set; 流水号 is the one that replaces a bill value,
        // "000001".
        v.setText(u"邮政编号"_s, u"341000"_s);
        v.setText(u"邮寄地址"_s, kSampleAddress);
        v.setText(u"收件人"_s, kSampleName);
        v.setText(u"流水号"_s, u"123456789"_s);
        v.setText(u"邮递抄表序号"_s, u"123456789"_s);
    } else if (code == u"08") {
        customerSet(v);
    } else if (code == u"01" || code == u"02" || code == u"05" || code == u"06" || code == u"09") {
        billSet(v, operatorName, today);
    }
    return v;
}

} // namespace tapbill
