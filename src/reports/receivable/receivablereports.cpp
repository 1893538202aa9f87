/*
 * Defines the daily and monthly receivable windows as families of report kinds, and adds what the
 * monthly one needs beyond its family. A kind ties a number to a data set, columns and a template,
 * and usually to a procedure. The exception is the monthly detail, kind 5, whose statement
 * buildQuery writes here. The two volume boxes serve both routes: extraArguments hands them over
 * as arguments, and buildQuery turns them into conditions. Both windows rest on TGroupedReportForm
 * for everything else.
 */
#include "reports/receivable/receivablereports.h"

#include "core/forms/formbuilder.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/dialect.h"
#include "platform/widgets/dbeditors.h"
#include "reports/services/bill_aggregate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {


// The measures of a grouped kind from the volume on; `lateFee` titles cnje.
QList<ReportColumn> measuresFrom(bool byClass, const QString &lateFee)
{
    // Only the titles depend on the kind; the fields and their order are the same for every
    // grouped report.
    return {ReportColumn::sum(u"sysl"_s, byClass ? u"用水量"_s : u"实用水量"_s),
            ReportColumn::money(u"sfje"_s, u"水费金额"_s),
            ReportColumn::money(u"pwje"_s, byClass ? u"污处费金额"_s : u"污处费"_s),
            ReportColumn::money(u"wwf"_s, u"垃圾处理费"_s),
            ReportColumn::money(u"cnje"_s, lateFee),
            ReportColumn::money(u"zje"_s, u"总金额"_s),
            ReportColumn::plain(u"hs"_s, u"户数"_s)};
}

ReportKind grouped(int xh, const QString &dataSet, const QString &procedure, QList<ReportColumn> keys,
                   const QString &templateFile, const QString &lateFee = u"违约金"_s)
{
    // Kind 1 gets the titles of the class report, so a family must keep that number for the
    // grouping by water class.
    return ReportKind::of(xh, dataSet, procedure, keys + measuresFrom(xh == 1, lateFee), templateFile);
}

QList<ReportColumn> classKeys()
{
    return {ReportColumn::plain(u"yslb"_s, u"类别编号"_s), ReportColumn::label(u"yhlb"_s, u"名称"_s)};
}

QList<ReportColumn> calibreKeys()
{
    return {ReportColumn::plain(u"sbxh"_s, u"水表口径"_s)};
}

QList<ReportColumn> areaKeys()
{
    return {ReportColumn::plain(u"qhbh"_s, u"区号"_s), ReportColumn::label(u"qhmc"_s, u"区号名称"_s)};
}

QList<ReportColumn> bookKeys()
{
    return {ReportColumn::plain(u"bh"_s, u"册号"_s), ReportColumn::label(u"name"_s, u"册号名称"_s)};
}

ReportFamily dailyFamily()
{
    ReportFamily f;
    f.caption = u"应收水费日统计查询"_s;
    f.lb = 1;
    f.monthly = false;
    // Only this kind titles cnje as 超标金额; the grouped kinds after it take the default 违约金.
    f.kinds = {grouped(1, u"yshzrate"_s, u"N_ysrhzrate"_s, classKeys(), u"ysrb_rate.apt"_s, u"超标金额"_s),
               grouped(2, u"ysrsbkj"_s, u"N_ysrsbkj"_s, calibreKeys(), u"ysrb_sbkj.apt"_s),
               grouped(3, u"ystjqh"_s, u"N_ysrtjqh"_s, areaKeys(), u"ysrb_qhbh.apt"_s),
               grouped(4, u"ystjcbch"_s, u"N_ysrtjcbch"_s, bookKeys(), u"ysrb_cbch.apt"_s)};
    ReportKind detail;
    detail.xh = 5;
    detail.dataSet = u"yrbmxb"_s;
    detail.procedure = u"N_ysrbmxb"_s;
    ReportColumn date = ReportColumn::count(u"cbrq"_s, u"抄表日期"_s);
    // Set on a separate copy because the column needs a format of its own before it joins the
    // list.
    date.format = u"yyyy-mm-dd"_s;
    ReportColumn price = ReportColumn::plain(u"price"_s, u"单价"_s);
    detail.columns = {ReportColumn::plain(u"zbxh"_s, u"抄表序号"_s), ReportColumn::plain(u"code"_s, u"用户编号"_s),
                      ReportColumn::label(u"hm"_s, u"户名"_s), date,
                      ReportColumn::sum(u"syxzds"_s, u"上月行度"_s), ReportColumn::plain(u"byxzds"_s, u"本月行度"_s),
                      ReportColumn::sum(u"sysl"_s, u"实用数量"_s), price, ReportColumn::money(u"sfje"_s, u"水费金额"_s),
                      ReportColumn::money(u"pwje"_s, u"污处费"_s), ReportColumn::money(u"wwf"_s, u"垃圾处理费"_s), ReportColumn::money(u"cnje"_s, u"违约金"_s),
                      ReportColumn::money(u"zje"_s, u"总金额"_s)};
    // Matches the three leading columns that identify the customer: zbxh, code and hm. A column
    // put in before hm would need a new count.
    detail.frozen = 3;
    detail.templateFile = u"ysrb_mx.apt"_s;
    detail.priceField = u"price"_s;
    f.kinds.append(detail);
    return f;
}

ReportFamily monthlyFamily()
{
    ReportFamily f;
    f.caption = u"应收水费月统计查询"_s;
    f.lb = 2;
    f.monthly = true;
    f.kinds = {grouped(1, u"yshzrate"_s, u"N_ysyrate"_s, classKeys(), u"ysyb_rate.apt"_s),
               grouped(2, u"ysrsbkj"_s, u"N_ysytjsbkj"_s, calibreKeys(), u"ysyb_sbkj.apt"_s),
               grouped(3, u"ystjqh"_s, u"N_ysytjqh"_s, areaKeys(), u"ysyb_qhbh.apt"_s),
               grouped(4, u"ystjcbch"_s, u"N_ysytjcbch"_s, bookKeys(), u"ysyb_cbch.apt"_s)};
    // No procedure is named for this kind, so its rows depend on buildQuery recognising number 5.
    ReportKind detail;
    detail.xh = 5;
    detail.dataSet = u"mx"_s;
    detail.timeoutSeconds = 30;
    ReportColumn date = ReportColumn::count(u"cbrq"_s, u"抄表日期"_s);
    date.format = u"yyyy-mm-dd"_s;
    ReportColumn price = ReportColumn::sum(u"price"_s, u"单价"_s);
    detail.columns = {ReportColumn::plain(u"zbxh"_s, u"抄表序号"_s), ReportColumn::plain(u"code"_s, u"用户编号"_s),
                      ReportColumn::label(u"hm"_s, u"户名"_s), ReportColumn::plain(u"sbxh"_s, u"口径"_s), date,
                      ReportColumn::sum(u"syxzds"_s, u"上月行度"_s), ReportColumn::plain(u"byxzds"_s, u"本月行度"_s),
                      ReportColumn::sum(u"sysl"_s, u"实用数量"_s), price, ReportColumn::money(u"sfje"_s, u"水费金额"_s),
                      ReportColumn::money(u"pwje"_s, u"污处费"_s), ReportColumn::money(u"wwf"_s, u"垃圾处理费"_s), ReportColumn::money(u"zje"_s, u"总金额"_s)};
    detail.frozen = 3;
    detail.templateFile = u"ysyb_mx.apt"_s;
    detail.priceField = u"price"_s;
    f.kinds.append(detail);
    // Comes after the detail and is numbered 6, leaving 1 to 5 with the same meaning in both
    // families.
    ReportKind zb = grouped(6, u"ysysbzb"_s, u"N_ysyzb"_s,
                            {ReportColumn::plain(u"zbbh"_s, u"总表编号"_s), ReportColumn::label(u"zbmc"_s, u"总表名称"_s)},
                            u"ysyb_zbbh.apt"_s);
    f.kinds.append(zb);
    return f;
}

// A volume threshold: "0" sets no bound.
QVariant threshold(const QSpinBox *box)
{
    // The null value is what buildQuery skips. An entry of 10 in the upper box gives sysl <= 10,
    // but an upper bound of zero cannot be asked for.
    return box->text().trimmed() == u"0"_s ? QVariant() : QVariant(qlonglong(box->value()));
}

} // namespace

TR_ysrbfrm::TR_ysrbfrm(QWidget *parent)
    : TGroupedReportForm(dailyFamily(), parent)
{
}

TR_ysybfrm::TR_ysybfrm(QWidget *parent)
    : TGroupedReportForm(monthlyFamily(), parent)
{
}

void TR_ysybfrm::addCriteria(FormBuilder &b)
{
    sysl1 = b.add<QSpinBox>(u"sysl1"_s, u"用水量：从"_s);
    sysl2 = b.add<QSpinBox>(u"sysl2"_s, u"到"_s);
    for (QSpinBox *s : {sysl1, sysl2}) {
        // A spin box stops at 99 unless told otherwise, which is far too low for a volume. Both
        // start at 0, so neither bound applies at first.
        s->setRange(0, 1000000000);
        s->setValue(0);
    }
}

void TR_ysybfrm::FormCreate()
{
    TGroupedReportForm::FormCreate();
    // The detail's look-ups: the reader's name and the class name, over the window's own lists.
    DataSet *mx = kindDataSet(5);
    // Matches cby with bh in the cbyk list. The statement in buildQuery must keep selecting cby,
    // and yslb for the next look-up, although neither is among the family's columns.
    mx->addLookupField(u"cbyname"_s, u"cby"_s, list(u"cbyk"_s), u"bh"_s, u"name"_s)->setDisplayLabel(u"抄表员"_s);
    mx->addLookupField(u"yhlb"_s, u"yslb"_s, list(u"rate"_s), u"lb"_s, u"yhlb"_s)->setDisplayLabel(u"用水类别"_s);
    // Expressions typed as what they are.
    for (const QString &f : {u"wwf"_s, u"cnje"_s, u"zje"_s, u"jmje"_s})
        mx->declareField(f)->setDataType(FieldType::Money);
}

void TR_ysybfrm::extraArguments(QVariantList &args)
{
    // Lower bound first, as sysl1 and sysl2 stand in the monthly parameter list.
    args << threshold(sysl1) << threshold(sysl2);
}

bool TR_ysybfrm::buildQuery(int xh, QString &sql, QVariantMap &params)
{
    if (xh != 5)
        return false;
    Database *db = Database::current();
    if (!db)
        return false;
    // Every bill row of the month, whatever its state; the late fee left out of the detail, and the fixed
    // sanitation fee of a generated row not yet read, which owes nothing.
    sql = u"SELECT zbxh, code, hm, cbrq, syxzds, byxzds, sysl, price, sfje, pwje, "_s + owedSanitationExpression()
        + u" AS wwf, 0.00 AS cnje, COALESCE(zje, 0) - COALESCE(cnje, 0) AS zje, cby, yslb, pwlb, pwdj, bz, bj, sbxh, "_s
        + deductedFenExpression() + u" / 100.0 AS jmje, ysds, jmsy FROM cb b WHERE cyear = :cyear AND cmonth = :cmonth"_s;
    // Emptied first, so that no value from an earlier query stays behind without a placeholder.
    params.clear();
    params.insert(u"cyear"_s, cyear->value());
    // Without a month the value is 0, which is no calendar month.
    params.insert(u"cmonth"_s, month().value_or(0));
    // Pairs each optional condition with its value. The conditions are fixed text and what the
    // operator entered travels only as a bound value.
    const QList<std::pair<QString, QVariant>> conditions{
        {u" AND zbbh = :zbbh"_s, criterion(zbbh)}, {u" AND qhbh = :qhbh"_s, criterion(qhbh)},
        {u" AND cbch = :cbch"_s, criterion(cbch)}, {u" AND code >= :code1"_s, criterion(code1)},
        {u" AND code <= :code2"_s, criterion(code2)}, {u" AND jffs = :jffs"_s, criterion(jffs)},
        {u" AND cby = :cby"_s, criterion(cby)},    {u" AND sky = :sky"_s, criterion(sky)},
        {u" AND yslb = :yslb"_s, criterion(yslb)}, {u" AND sbxh = :sbxh"_s, criterion(sbxh)},
        {u" AND sysl >= :sysl1"_s, threshold(sysl1)}, {u" AND sysl <= :sysl2"_s, threshold(sysl2)},
    };
    for (const auto &[condition, value] : conditions) {
        // Skipped before the text is added, so the statement and its parameters stay in step.
        if (value.isNull())
            continue;
        sql += condition;
        // Takes what follows the first colon as the parameter name: " AND qhbh = :qhbh" gives
        // qhbh. A condition must therefore hold a single placeholder and end with it.
        params.insert(condition.section(u':', 1), value);
    }
    // Printed in this order.
    sql += u" ORDER BY "_s + db->dialect().orderByNullsLowest({u"code"_s, u"cbrq"_s}) + u", id"_s;
    return true;
}

} // namespace tapbill
