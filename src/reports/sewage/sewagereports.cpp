/*
 * Describes the two monthly sewage reports as data and adds what their windows need beyond the
 * base forms. Each family function builds a ReportFamily whose kinds tie a procedure to its
 * columns, template and timeout, and the window's constructor passes that family to its base form.
 * Field names in the columns have to match what the named procedure returns. The argument lists
 * have to fit the procedures as well: the receivable window appends two volume bounds, while the
 * received window shortens its list for the kinds that run water-fee procedures.
 */
#include "reports/sewage/sewagereports.h"

#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/widgets/dbeditors.h"

#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kMoney = u"0.00"_s;
const QString kVolume = u"0.000"_s; // the volume bearing the fee has a fractional share in it

ReportColumn formatted(const QString &field, const QString &title, const QString &format)
{
    ReportColumn c = ReportColumn::plain(field, title);
    c.format = format;
    return c;
}

// A column the grid hides; the templates still have it.
ReportColumn hidden(const QString &field, const QString &title, const QString &format = kMoney)
{
    ReportColumn c = formatted(field, title, format);
    c.hidden = true;
    return c;
}

QList<ReportColumn> classKeys()
{
    return {ReportColumn::plain(u"yslb"_s, u"类别编号"_s), ReportColumn::label(u"yhlb"_s, u"名称"_s)};
}

QList<ReportColumn> areaKeys()
{
    return {ReportColumn::plain(u"qhbh"_s, u"区号"_s), ReportColumn::label(u"qhmc"_s, u"区号名称"_s)};
}

QList<ReportColumn> bookKeys()
{
    return {ReportColumn::plain(u"bh"_s, u"册号"_s), ReportColumn::label(u"name"_s, u"册号名称"_s)};
}

// The receivable detail asks for the counting form. The received detail passes false because there
// the payment date jkrq is the counting column.
ReportColumn readingDate(bool counted)
{
    ReportColumn c = counted ? ReportColumn::count(u"cbrq"_s, u"抄表日期"_s) : ReportColumn::plain(u"cbrq"_s, u"抄表日期"_s);
    c.format = u"yyyy-mm-dd"_s;
    return c;
}

// The receivable groups of the water-fee reports, from the volume on; `sewageFormat` is the sewage fee's.
QList<ReportColumn> receivableMeasures(const QString &sewageFormat = kMoney)
{
    // Only the sewage fee's format varies: the master-meter kind passes three decimals, the other
    // callers keep two.
    return {ReportColumn::sum(u"sysl"_s, u"实用水量"_s), ReportColumn::money(u"sfje"_s, u"水费金额"_s),
            ReportColumn::money(u"pwje"_s, u"污处费"_s, sewageFormat),  ReportColumn::money(u"wwf"_s, u"垃圾处理费"_s),
            ReportColumn::money(u"cnje"_s, u"违约金"_s),                 ReportColumn::money(u"zje"_s, u"总金额"_s),
            ReportColumn::plain(u"hs"_s, u"户数"_s)};
}

// The received groups of the water-fee reports, from the volume on.
QList<ReportColumn> receivedMeasures(int xh)
{
    // xh is the kind number. It changes the title of sysl for kind 4 and gives jmje a thousands
    // separator for kind 2; fields and their order stay the same for all three kinds.
    return {ReportColumn::sum(u"ysds"_s, u"实用水量"_s),
            ReportColumn::sum(u"jmsy"_s, u"追减水量"_s),
            ReportColumn::sum(u"sysl"_s, xh == 4 ? u"实用水量"_s : u"计费水量"_s),
            ReportColumn::money(u"sfje"_s, u"水费金额"_s),
            ReportColumn::money(u"pwje"_s, u"污处费"_s),
            ReportColumn::money(u"wwf"_s, u"卫生费"_s),
            ReportColumn::money(u"cnje"_s, u"迟纳金"_s),
            ReportColumn::money(u"zje"_s, u"总金额"_s),
            ReportColumn::plain(u"hs"_s, u"户数"_s),
            ReportColumn::money(u"jtje"_s, u"超出金额"_s),
            ReportColumn::money(u"jmje"_s, u"追减金额"_s, xh == 2 ? u",0.00"_s : kMoney)};
}

// A volume threshold: "0" sets no bound.
QVariant threshold(const QSpinBox *box)
{
    // A null value sets no condition in the report statement. Sent as a number, 0 in the upper box
    // would instead keep only bills with a volume of 0 or less. An entry of 50 goes out as the
    // whole number 50.
    return box->text().trimmed() == u"0"_s ? QVariant() : QVariant(qlonglong(box->value()));
}

} // namespace

// Kinds 1 and 5 run the procedures limited to bills with a sewage fee; kinds 2, 3, 4 and 6 run the
// water-fee ones. Totals of the two sets can therefore differ for the same month.
ReportFamily sewageReceivableFamily()
{
    constexpr int timeout = 300;
    ReportFamily f;
    f.caption = u"应收污处费月统计查询"_s;
    f.lb = 11;
    f.monthly = true;
    QList<ReportColumn> byClass = classKeys();
    // jfsl is the volume weighted by the sewage class's share, which is why it needs three
    // decimals where sysl is whole. With a share of 0.8, a bill of 10 adds 10 × 800 = 8000
    // thousandths and shows as 8.000; with no share or a share of 0 it counts in full, as 10.000.
    byClass << ReportColumn::sum(u"sysl"_s, u"实用水量"_s) << formatted(u"jfsl"_s, u"计费水量"_s, kVolume)
            << ReportColumn::money(u"pwje"_s, u"污处费金额"_s) << ReportColumn::plain(u"hs"_s, u"户数"_s)
            << hidden(u"sfje"_s, u"水费金额"_s) << hidden(u"wwf"_s, u"垃圾处理费"_s) << hidden(u"cnje"_s, u"违约金"_s)
            << hidden(u"zje"_s, u"总金额"_s);
    QList<ReportColumn> detail{ReportColumn::plain(u"zbxh"_s, u"抄表序号"_s),
                               ReportColumn::plain(u"code"_s, u"用户编号"_s),
                               ReportColumn::label(u"hm"_s, u"户名"_s),
                               ReportColumn::plain(u"sbxh"_s, u"口径"_s),
                               readingDate(true),
                               ReportColumn::sum(u"syxzds"_s, u"上月行度"_s),
                               ReportColumn::plain(u"byxzds"_s, u"本月行度"_s),
                               ReportColumn::sum(u"sysl"_s, u"实用数量"_s),
                               ReportColumn::sum(u"pwdj"_s, u"单价"_s),
                               ReportColumn::money(u"pwje"_s, u"污处费"_s),
                               hidden(u"sfje"_s, u"水费金额"_s),
                               hidden(u"wwf"_s, u"垃圾处理费"_s),
                               hidden(u"zje"_s, u"总金额"_s)};
    // Built apart from the list because the price field is set afterwards. The list below takes a
    // copy of mx, so a change made after that point would not reach the family.
    ReportKind mx = ReportKind::of(5, u"yrbmxb"_s, u"N_ysypwmxb"_s, detail, u"ysybpw_mx.apt"_s, 3, timeout);
    mx.priceField = u"price"_s;
    f.kinds = {ReportKind::of(1, u"yshzrate"_s, u"N_ysypwrate"_s, byClass, u"ysybpw_rate.apt"_s, 0, timeout),
               ReportKind::of(2, u"ysrsbkj"_s, u"N_ysytjsbkj"_s,
                      QList<ReportColumn>{ReportColumn::plain(u"sbxh"_s, u"水表口径"_s)} + receivableMeasures(),
                      u"ysyb_sbkj.apt"_s, 0, timeout),
               ReportKind::of(3, u"ystjqh"_s, u"N_ysytjqh"_s, areaKeys() + receivableMeasures(), u"ysyb_qhbh.apt"_s, 0, timeout),
               ReportKind::of(4, u"ystjcbch"_s, u"N_ysytjcbch"_s, bookKeys() + receivableMeasures(), u"ysyb_cbch.apt"_s, 0,
                      timeout),
               mx,
               ReportKind::of(6, u"ysysbzb"_s, u"N_ysyzb"_s,
                      QList<ReportColumn>{ReportColumn::plain(u"zbbh"_s, u"总表编号"_s),
                                          ReportColumn::label(u"zbmc"_s, u"总表名称"_s)}
                          + receivableMeasures(u"0.000"_s),
                      u"ysyb_zbbh.apt"_s, 0, timeout)};
    return f;
}

// Kinds 1, 5 and 6 run the sewage procedures, which accept the voucher range. Kinds 2 to 4 run
// water-fee procedures without it, so procedureArguments() has to be kept in step with this
// numbering.
ReportFamily sewageReceivedFamily()
{
    constexpr int timeout = 240;
    ReportFamily f;
    f.caption = u"已收污处费月统计查询"_s;
    f.lb = 10;
    f.monthly = true;
    QList<ReportColumn> byClass = classKeys();
    // The empty format given for ysds and jmsy replaces hidden()'s default of two decimals, as
    // both are whole volumes; the hidden amounts keep the default.
    byClass << ReportColumn::sum(u"sysl"_s, u"实用度数"_s) << formatted(u"jfsl"_s, u"计费度数"_s, kVolume)
            << ReportColumn::money(u"pwje"_s, u"污处费金额"_s) << ReportColumn::plain(u"hs"_s, u"户数"_s)
            << hidden(u"ysds"_s, u"实用水量"_s, {}) << hidden(u"jmsy"_s, u"追减水量"_s, {})
            << hidden(u"sfje"_s, u"水费金额"_s) << hidden(u"wwf"_s, u"卫生费"_s) << hidden(u"cnje"_s, u"迟纳金额"_s)
            << hidden(u"zje"_s, u"总金额"_s) << hidden(u"jtje"_s, u"超出金额"_s) << hidden(u"jmje"_s, u"追减金额"_s);
    ReportColumn paidOn = ReportColumn::count(u"jkrq"_s, u"收款日期"_s);
    paidOn.format = u"yyyy-mm-dd"_s;
    // The procedure returns the collector's code as sky and has no Tsky column, so that column
    // depends on a look-up field of this name in the data set. wf_no is the voucher number that
    // the receipt range filters on.
    QList<ReportColumn> detail{ReportColumn::plain(u"code"_s, u"用户编号"_s),
                               ReportColumn::label(u"hm"_s, u"户名"_s),
                               paidOn,
                               ReportColumn::sum(u"syxzds"_s, u"上月行度"_s),
                               ReportColumn::plain(u"byxzds"_s, u"本月行度"_s),
                               ReportColumn::plain(u"ysds"_s, u"实用水量"_s),
                               ReportColumn::plain(u"jmsy"_s, u"追减水量"_s),
                               ReportColumn::sum(u"sysl"_s, u"计费水量"_s),
                               ReportColumn::plain(u"pwdj"_s, u"单价"_s),
                               ReportColumn::money(u"pwje"_s, u"污处费"_s),
                               ReportColumn::lookupOf(u"Tsky"_s, u"收款员"_s),
                               readingDate(false),
                               ReportColumn::plain(u"lsh"_s, u"流水号"_s),
                               ReportColumn::plain(u"wf_no"_s, u"污处票号"_s),
                               hidden(u"price"_s, u"单价"_s, {}),
                               hidden(u"jmje"_s, u"追减金额"_s),
                               hidden(u"sfje"_s, u"水费金额"_s),
                               hidden(u"wwf"_s, u"卫生费"_s),
                               hidden(u"cnje"_s, u"迟纳金"_s),
                               hidden(u"zje"_s, u"总金额"_s),
                               hidden(u"sf_no"_s, u"水费票号"_s, {})};
    ReportKind mx = ReportKind::of(5, u"yrbmxb"_s, u"N_rsypwmxb"_s, detail, u"rsybpw_mx.apt"_s, 2, timeout);
    mx.priceField = u"price"_s;
    // The only kind here with fszs, which counts different receipt keys within a way of payment:
    // three bills sharing one key add 1, not 3. The code skfsbh also comes back from the procedure
    // but is not listed, so only the name is shown.
    QList<ReportColumn> byWay{ReportColumn::plain(u"skfs"_s, u"收款方式"_s),
                              ReportColumn::sum(u"ysds"_s, u"实用水量"_s),
                              ReportColumn::sum(u"jmsy"_s, u"追减水量"_s),
                              ReportColumn::sum(u"sysl"_s, u"计费水量"_s),
                              ReportColumn::money(u"pwje"_s, u"污处费金额"_s),
                              ReportColumn::plain(u"hs"_s, u"户数"_s),
                              ReportColumn::sum(u"fszs"_s, u"票据张数"_s),
                              hidden(u"sfje"_s, u"水费金额"_s),
                              hidden(u"wwf"_s, u"卫生费"_s),
                              hidden(u"cnje"_s, u"迟纳金额"_s),
                              hidden(u"zje"_s, u"总金额"_s),
                              hidden(u"jtje"_s, u"超出金额"_s),
                              hidden(u"jmje"_s, u"追减金额"_s)};
    f.kinds = {ReportKind::of(1, u"yshzrate"_s, u"N_rsypwlb"_s, byClass, u"rsybpw_rate.apt"_s, 2, timeout),
               ReportKind::of(2, u"ysrsbkj"_s, u"N_rsytjsbkj"_s,
                      QList<ReportColumn>{ReportColumn::plain(u"sbxh"_s, u"水表口径"_s)} + receivedMeasures(2),
                      u"rsyb_sbkj.apt"_s, 0, timeout),
               ReportKind::of(3, u"ystjqh"_s, u"N_rsytjqh"_s, areaKeys() + receivedMeasures(3), u"rsyb_qhbh.apt"_s, 2, timeout),
               ReportKind::of(4, u"ystjcbch"_s, u"N_rsytjcbch"_s, bookKeys() + receivedMeasures(4), u"rsyb_cbch.apt"_s, 2,
                      timeout),
               mx,
               ReportKind::of(6, u"Proskfs"_s, u"N_rsypwskfs"_s, byWay, u"rsybpw_skfs.apt"_s, 1, timeout)};
    return f;
}

TR_yspwybfrm::TR_yspwybfrm(QWidget *parent)
    : TGroupedReportForm(sewageReceivableFamily(), parent)
{
}

void TR_yspwybfrm::addCriteria(FormBuilder &b)
{
    sysl1 = b.add<QSpinBox>(u"sysl1"_s, u"用水量：从"_s);
    sysl2 = b.add<QSpinBox>(u"sysl2"_s, u"到"_s);
    for (QSpinBox *s : {sysl1, sysl2}) {
        // A QSpinBox stops at 99 by default, too low for a volume bound. The lower limit of 0
        // keeps negative volumes out and doubles as the "no bound" entry.
        s->setRange(0, 1000000000);
        s->setValue(0);
    }
}

void TR_yspwybfrm::FormCreate()
{
    // The base goes first, since the steps below work with the window's own lists and with the
    // data set of kind 5. Each of them is skipped when its data set is null.
    TGroupedReportForm::FormCreate();
    if (DataSet *masters = ownList(u"bhlb"_s, customerLists().bhlb))
        ReopenDataSet(masters);
    // The detail's reader by name, over the window's own reader list.
    if (DataSet *detailRows = kindDataSet(5))
        detailRows->addLookupField(u"cbyname"_s, u"cby"_s, list(u"cbyk"_s), u"bh"_s, u"name"_s)
            ->setDisplayLabel(u"抄表员姓名"_s);
}

void TR_yspwybfrm::extraArguments(QVariantList &args)
{
    // Lower bound first, then upper. Both are appended even when null, so the number of arguments
    // stays constant: boxes at 0 and 50 add a null and 50.
    args << threshold(sysl1) << threshold(sysl2);
}

TR_rspwybfrm::TR_rspwybfrm(QWidget *parent)
    : TReceivedReportForm(sewageReceivedFamily(), parent)
{
}

QVariantList TR_rspwybfrm::procedureArguments()
{
    QVariantList args = TReceivedReportForm::procedureArguments();
    // Read on each call, because one window runs all six kinds and the cut depends on the one
    // being run.
    const int xh = runningKind();
    // Of fifteen arguments the last two are the voucher bounds, and these kinds lose them. Kinds
    // 1, 5 and 6 keep the full list, as their procedures filter wf_no by it.
    if (xh >= 2 && xh <= 4)
        args = args.mid(0, 13);
    return args;
}

} // namespace tapbill
