/*
 * Describes the daily and monthly received water-fee windows as data and adds the criteria both
 * share. family() assembles six kinds, five grouped and one detail, each tying a data set, a
 * procedure, columns and a print template together. The form hands that family to the frame, adds
 * the debit bank and the receipt range to the panel, and passes their values on as procedure
 * arguments. Column fields must match the names the procedures in received_procedures.cpp give
 * out.
 */
#include "reports/received/receivedreports.h"

#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/widgets/dbeditors.h"

#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kMoney = u"0.00"_s;
// In seconds, four minutes; grouped and detail kinds alike get it.
constexpr int kTimeout = 240;

ReportColumn whole(const QString &field, const QString &title)
{
    return ReportColumn::sum(field, title);
}

// The measures of a grouped kind after its key, left to right as the grids show them.
QList<ReportColumn> measuresOf(int xh, bool monthly)
{
    const bool wide = xh == 1 || xh == 6; // the class and collection-way kinds title some columns longer
    QList<ReportColumn> c;
    if (monthly)
        c << whole(u"ysds"_s, u"实用水量"_s) << whole(u"jmsy"_s, u"追减水量"_s);
    // The title of sysl depends on window and kind: daily kind 1 shows 用水量, daily kind 2 实用水量 and
    // monthly kind 1 计费水量.
    const QString volume = monthly ? (xh == 4 ? u"实用水量"_s : u"计费水量"_s) : (wide ? u"用水量"_s : u"实用水量"_s);
    c << whole(u"sysl"_s, volume) << ReportColumn::money(u"sfje"_s, u"水费金额"_s)
      << ReportColumn::money(u"pwje"_s, wide ? u"污处费金额"_s : u"污处费"_s) << ReportColumn::money(u"wwf"_s, u"卫生费"_s)
      << ReportColumn::money(u"cnje"_s, wide ? u"迟纳金额"_s : u"迟纳金"_s) << ReportColumn::money(u"zje"_s, u"总金额"_s)
      << ReportColumn::plain(u"hs"_s, u"户数"_s);
    // Only the collection-way procedures return fszs, so no other kind may list it.
    if (xh == 6)
        c << whole(u"fszs"_s, u"票据张数"_s);
    c << ReportColumn::money(u"jtje"_s, u"超出金额"_s);
    if (monthly)
        c << ReportColumn::money(u"jmje"_s, u"追减金额"_s);
    return c;
}

// Puts the key columns before the measures. In the monthly window the keys are frozen, two for the
// class kind and one for the collection way, except for the calibre kind; the daily grids freeze
// nothing.
ReportKind grouped(int xh, bool monthly, const QString &dataSet, const QString &procedure,
                   QList<ReportColumn> keys, const QString &templateFile)
{
    const int frozen = monthly && xh != 2 ? int(keys.size()) : 0;
    return ReportKind::of(xh, dataSet, procedure, keys + measuresOf(xh, monthly), templateFile, frozen, kTimeout);
}

// Kind 5, one row per bill. Both windows share the data set name yrbmxb and differ in procedure,
// template, some titles and the volume columns. The sanitation fee shown is wwf1, which the
// procedure computes, not the bill's own wwf.
ReportKind detail(bool monthly)
{
    ReportKind k;
    k.xh = 5;
    k.dataSet = u"yrbmxb"_s;
    k.procedure = monthly ? u"N_rsymxb"_s : u"N_rsrmxb"_s;
    ReportColumn paid = ReportColumn::count(u"jkrq"_s, u"收款日期"_s);
    paid.format = u"yyyy-mm-dd"_s;
    ReportColumn read = ReportColumn::plain(u"cbrq"_s, u"抄表日期"_s);
    read.format = u"yyyy-mm-dd"_s;
    k.columns = {ReportColumn::plain(u"code"_s, u"用户编号"_s), ReportColumn::label(u"hm"_s, u"户名"_s), paid,
                 whole(u"syxzds"_s, u"上月行度"_s), ReportColumn::plain(u"byxzds"_s, u"本月行度"_s)};
    if (monthly) {
        ReportColumn deducted = ReportColumn::plain(u"jmje"_s, u"追减金额"_s);
        deducted.format = kMoney;
        k.columns << ReportColumn::plain(u"ysds"_s, u"实用水量"_s) << ReportColumn::plain(u"jmsy"_s, u"追减水量"_s)
                  << whole(u"sysl"_s, u"计费水量"_s) << ReportColumn::sum(u"price"_s, u"单价"_s) << deducted
                  << ReportColumn::money(u"sfje"_s, u"水费金额"_s) << ReportColumn::money(u"wwf1"_s, u"卫生费"_s) << ReportColumn::money(u"pwje"_s, u"污处费"_s);
    } else {
        k.columns << whole(u"sysl"_s, u"实用数量"_s) << ReportColumn::sum(u"price"_s, u"单价"_s)
                  << ReportColumn::money(u"sfje"_s, u"水费金额"_s) << ReportColumn::money(u"pwje"_s, u"污处费"_s) << ReportColumn::money(u"wwf1"_s, u"卫生费"_s);
    }
    // Tsky is not a column of the procedure: FormCreate() adds it to the data set as a lookup on
    // sky, and both names have to agree.
    k.columns << ReportColumn::money(u"cnje"_s, u"迟纳金"_s) << ReportColumn::money(u"zje"_s, u"总金额"_s)
              << ReportColumn::lookupOf(u"Tsky"_s, u"收款员"_s) << read
              << ReportColumn::plain(u"lsh"_s, monthly ? u"流水号"_s : u"电脑流水号"_s)
              << ReportColumn::plain(u"sf_no"_s, u"水费票号"_s)
              << ReportColumn::plain(u"wf_no"_s, monthly ? u"污处票号"_s : u"污处费票号"_s);
    k.frozen = 2;
    k.templateFile = monthly ? u"rsyb_mx.apt"_s : u"rsrb_mx.apt"_s;
    k.priceField = u"price"_s;
    k.timeoutSeconds = kTimeout;
    return k;
}

// The daily and monthly kinds keep the same numbers, data sets and keys; only the procedure and
// the template prefix change. Kind 3, for example, runs N_rsrqh with rsrb_qhbh.apt by day and
// N_rsytjqh with rsyb_qhbh.apt by month.
ReportFamily family(bool monthly)
{
    const QString t = monthly ? u"rsyb_"_s : u"rsrb_"_s;
    auto proc = [monthly](const QString &daily, const QString &month) { return monthly ? month : daily; };
    const QList<ReportColumn> classKeys{ReportColumn::plain(u"yslb"_s, u"类别编号"_s),
                                        ReportColumn::label(u"yhlb"_s, u"名称"_s)};
    const QList<ReportColumn> calibreKeys{ReportColumn::plain(u"sbxh"_s, u"水表口径"_s)};
    const QList<ReportColumn> areaKeys{ReportColumn::plain(u"qhbh"_s, u"区号"_s),
                                       ReportColumn::label(u"qhmc"_s, u"区号名称"_s)};
    const QList<ReportColumn> bookKeys{ReportColumn::plain(u"bh"_s, u"册号"_s),
                                       ReportColumn::label(u"name"_s, u"册号名称"_s)};
    const QList<ReportColumn> wayKeys{ReportColumn::plain(u"skfs"_s, u"收款方式"_s)};
    ReportFamily f;
    f.caption = monthly ? u"已收水费月统计查询"_s : u"已收水费日统计查询"_s;
    f.lb = monthly ? 4 : 3;
    f.monthly = monthly;
    f.kinds = {grouped(1, monthly, u"yshzrate"_s, proc(u"N_rsrate"_s, u"N_rsytjrate"_s), classKeys, t + u"rate.apt"_s),
               grouped(2, monthly, u"ysrsbkj"_s, proc(u"N_rsrsbkj"_s, u"N_rsytjsbkj"_s), calibreKeys, t + u"sbkj.apt"_s),
               grouped(3, monthly, u"ystjqh"_s, proc(u"N_rsrqh"_s, u"N_rsytjqh"_s), areaKeys, t + u"qhbh.apt"_s),
               grouped(4, monthly, u"ystjcbch"_s, proc(u"N_rsrcbch"_s, u"N_rsytjcbch"_s), bookKeys, t + u"cbch.apt"_s),
               detail(monthly),
               grouped(6, monthly, u"Proskfs"_s, proc(u"N_rsrskfs"_s, u"N_rsyskfs"_s), wayKeys, t + u"skfs.apt"_s)};
    return f;
}

} // namespace

ReportFamily receivedDailyFamily()
{
    return family(false);
}

ReportFamily receivedMonthlyFamily()
{
    return family(true);
}

TReceivedReportForm::TReceivedReportForm(const ReportFamily &family, QWidget *parent)
    : TGroupedReportForm(family, parent)
{
}

void TReceivedReportForm::addCriteria(FormBuilder &b)
{
    yhbh = b.add<DbLookupComboBox>(u"yhbh"_s, u"代扣银行"_s);
    pjbh1 = b.add<QLineEdit>(u"pjbh1"_s, u"收据编号:从"_s);
    pjbh2 = b.add<QLineEdit>(u"pjbh2"_s, u"到"_s);
    pjbh1->setMaxLength(8);
    pjbh2->setMaxLength(10);
}

// The frame's FormCreate() goes first: yhbh and the kinds' data sets, used below, have to exist by
// the time it returns.
void TReceivedReportForm::FormCreate()
{
    TGroupedReportForm::FormCreate();
    CustomerLists &c = customerLists();
    if (DataSet *masters = ownList(u"bhlb"_s, c.bhlb))
        ReopenDataSet(masters);
    // The box stores the bank's code and shows its name. Without a bank list it stays without
    // choices, and the clearing below still applies.
    if (DataSet *banks = ownList(u"dkyh"_s, c.dkyh)) {
        ReopenDataSet(banks);
        yhbh->setKeyField(u"yhbh"_s);
        yhbh->setListFields(u"yhmc"_s);
        yhbh->setListDataSet(banks);
    }
    yhbh->clearValue();
    // The detail's cashier by name; a code no longer among the operators shows nothing.
    if (DataSet *detailRows = kindDataSet(5))
        detailRows->addLookupField(u"Tsky"_s, u"sky"_s, list(u"login"_s), u"dh"_s, u"xm"_s)->setDisplayLabel(u"收款员"_s);
}

// Hands the chosen bank to the frame, which counts it among its own thirteen arguments; the
// receipt range is not added here but in procedureArguments().
void TReceivedReportForm::extraArguments(QVariantList &args)
{
    args << criterion(yhbh);
}

// Both bounds are appended in every case, so the count stays at fifteen. With 从 empty and 到
// holding 200, two nulls go out and 200 is ignored; with 从 holding 100 and 到 empty, 100 and an
// empty text go out, and the procedure takes the empty one as no upper bound.
QVariantList TReceivedReportForm::procedureArguments()
{
    QVariantList args = TGroupedReportForm::procedureArguments();
    if (pjbh1->text().isEmpty())
        args << QVariant() << QVariant();
    else
        args << pjbh1->text() << pjbh2->text();
    return args;
}

TR_rsrbfrm::TR_rsrbfrm(QWidget *parent)
    : TReceivedReportForm(receivedDailyFamily(), parent)
{
}

void TR_rsrbfrm::FormCreate()
{
    // The base call has to come first, as the renaming below needs cmd_out to exist.
    TReceivedReportForm::FormCreate();
    // The daily window's export command keeps the name its operators' scripts know.
    cmd_out->setObjectName(u"SpeedButton5"_s);
}

TR_rsybfrm::TR_rsybfrm(QWidget *parent)
    : TReceivedReportForm(receivedMonthlyFamily(), parent)
{
}

} // namespace tapbill
