/*
 * Puts criteria windows in front of two stored procedures, FX_SLDB and N_hbhstj. In each form
 * addCriteria makes the boxes, FormCreate binds lists and describes the result columns,
 * acceptCriteria completes the codes and may refuse, and procedureCall hands over a name with the
 * values from arguments(). Those values are matched by position, so their order is a contract with
 * the procedure. criteriaVariables supplies the same choices as readable text under fixed names.
 */
#include "reports/analysis/comparisonreports.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tapbill {

// ---------------------------------------------------------------- 用户用水对比分析

TFX_sldbfrm::TFX_sldbfrm(QWidget *parent)
    : TCustomerAnalysisForm(u"用户用水对比分析"_s, u"temp"_s, u"sldb.apt"_s, parent)
{
}

void TFX_sldbfrm::addCriteria(FormBuilder &b)
{
    {
        FormBuilder g = b.group(u"GroupBox_b"_s, u"统计月份"_s, 1);
        Byear = makeYearBox(g, u"Byear"_s, u"年份"_s);
        Bmonth = makeMonthBox(g, u"Bmonth"_s, u"月份"_s);
    }
    {
        FormBuilder g = b.group(u"GroupBox_s"_s, u"对比月份"_s, 1);
        Syear = makeYearBox(g, u"Syear"_s, u"年份"_s);
        Smonth = makeMonthBox(g, u"Smonth"_s, u"月份"_s);
    }
    addCustomerCriteria(b);
    // Whole numbers only, so the conversion to qint64 in arguments() drops no fraction. The upper
    // limit of 10000000000 exceeds 2147483647, which is why neither the box nor the argument is a
    // 32-bit integer.
    f_qs = b.add<QDoubleSpinBox>(u"f_qs"_s, u"相差度数"_s);
    f_qs->setDecimals(0);
    f_qs->setRange(0, 10000000000.0);
}

void TFX_sldbfrm::FormCreate()
{
    TCustomerAnalysisForm::FormCreate();

    const QList<GridColumn> columns{
        {u"code"_s, u"用户编号"_s, 90},          {u"hm"_s, u"户名"_s, 170},
        {u"B_syxzds"_s, u"统计月份|上月行度"_s, 80}, {u"B_byxzds"_s, u"统计月份|本月行度"_s, 80},
        {u"B_sysl"_s, u"统计月份|实用水量"_s, 80},   {u"s_syxzds"_s, u"对比月份|上月行度"_s, 80},
        {u"s_byxzds"_s, u"对比月份|本月行度"_s, 80}, {u"s_sysl"_s, u"对比月份|实用水量"_s, 80},
        {u"xcsl"_s, u"相差度数"_s, 80},
    };
    grid()->setColumns(columns);
    grid()->setFrozenColumns(2);
    // These labels stand alone, without the month part that the grid titles carry before the bar,
    // so the comparison month's fields have 对比 written into the label itself.
    const QList<QPair<QString, QString>> labels{
        {u"code"_s, u"用户编号"_s},         {u"hm"_s, u"户名"_s},           {u"B_syxzds"_s, u"上月行度"_s},
        {u"B_byxzds"_s, u"本月行度"_s},     {u"B_sysl"_s, u"实用水量"_s},   {u"s_syxzds"_s, u"对比上月行度"_s},
        {u"s_byxzds"_s, u"对比本月行度"_s}, {u"s_sysl"_s, u"对比实用水量"_s}, {u"xcsl"_s, u"相差度数"_s}};
    for (const auto &[field, label] : labels) {
        Field *f = result->declareField(field);
        f->setDisplayLabel(label);
        if (field != u"code"_s && field != u"hm"_s)
            f->setDisplayFormat(u"0"_s); // readings and volumes are whole
    }
}

bool TFX_sldbfrm::acceptCriteria()
{
    fillCodes();
    // Checks the base month first, so when both are unreadable the message appears once and the
    // focus lands on Bmonth.
    for (QComboBox *m : {Bmonth, Smonth}) {
        if (!monthOf(m)) {
            ShowInfo(u"月份输入有误！"_s, this);
            m->setFocus();
            return false;
        }
    }
    return true;
}

QVariantList TFX_sldbfrm::arguments() const
{
    // An unreadable month becomes a null value instead of dereferencing an empty optional, so
    // arguments() may be called before acceptCriteria has passed.
    auto month = [](const QComboBox *m) { return monthOf(m) ? QVariant(*monthOf(m)) : QVariant(); };
    // Twelve values by position. The threshold f_qs sits eleventh, between sbxh and qhbh, so the
    // customer criteria are not one unbroken run; a new criterion must not be slipped in among
    // them without changing the procedure.
    return {Byear->value(),     month(Bmonth),      Syear->value(),     month(Smonth),
            criterion(code1),   criterion(code2),   criterion(zbbh),    criterion(cbch),
            criterion(yslb),    criterion(sbxh),    QVariant(qint64(f_qs->value())), criterion(qhbh)};
}

bool TFX_sldbfrm::procedureCall(QString &name, QVariantList &args)
{
    name = u"FX_SLDB"_s;
    args = arguments();
    return true;
}

QList<QPair<QString, QVariant>> TFX_sldbfrm::criteriaVariables()
{
    // The list type is spelled out because a bare braced list cannot be the left operand of +.
    return QList<QPair<QString, QVariant>>{{u"统计年份"_s, Byear->text()},         {u"统计月份"_s, Bmonth->currentText()},
            {u"对比年份"_s, Syear->text()},         {u"对比月份"_s, Smonth->currentText()}}
        + customerVariables();
}

// ---------------------------------------------------------------- 换表户数统计

Thbhstjfrm::Thbhstjfrm(QWidget *parent)
    : TAnalysisForm(u"换表户数统计"_s, u"temp"_s, u"hbhstj.apt"_s, parent)
{
    // This window fills the numbers whatever the office's fill setting says.
    criteria()->setCodeFill(CriteriaPanel::CodeFill::Always);
}

void Thbhstjfrm::addCriteria(FormBuilder &b)
{
    {
        FormBuilder g = b.group(u"GroupBox_rq"_s, u"统计日期"_s, 1);
        const CriteriaPanel::Dates dates = criteria()->datePairs(g, QString(), QString());
        rq1 = dates.from;
        rq2 = dates.to;
    }
    addCodeRange(b, code1, code2);
    yybh = lookupBox(b, u"yybh"_s, u"换表原因"_s);
    yslb = lookupBox(b, u"yslb"_s, u"用水性质"_s);
    cbch = lookupBox(b, u"cbch"_s, u"抄表册号"_s);
}

void Thbhstjfrm::FormCreate()
{
    TAnalysisForm::FormCreate();
    // Must follow the base FormCreate: rq1 is null until addCriteria has run, and a date set here
    // cannot be overwritten by the base. On 31 March the range starts at 1 March; rq2 is left as
    // datePairs made it.
    rq1->setDate(Clock::today().addDays(-30));
    CustomerLists &c = customerLists();
    bindBox(yybh, u"hbyy"_s, c.hbyy, u"bh"_s, u"yymc"_s);
    bindBox(yslb, u"rate"_s, c.rate, u"lb"_s, u"yhlb"_s);
    // Books pass bh as both fields, so the code is also the text shown, unlike the two boxes
    // above, which name a separate text column.
    bindBox(cbch, u"cbjda"_s, c.cbjda, u"bh"_s, u"bh"_s);
    grid()->setColumns({GridColumn(u"osbxh"_s, u"水表口径"_s, 100), GridColumn(u"hs"_s, u"户数"_s, 90)});
    result->declareField(u"osbxh"_s)->setDisplayLabel(u"水表口径"_s);
    result->declareField(u"hs"_s)->setDisplayLabel(u"户数"_s);
}

bool Thbhstjfrm::acceptCriteria()
{
    fillCodes();
    return true;
}

QVariantList Thbhstjfrm::arguments() const
{
    // Seven values by position, the dates passed as dates and not as text. The lookup boxes go
    // through criterion() here, while criteriaVariables takes their displayText() for reading.
    return {rq1->date(),     rq2->date(),     criterion(code1), criterion(code2),
            criterion(yybh), criterion(yslb), criterion(cbch)};
}

bool Thbhstjfrm::procedureCall(QString &name, QVariantList &args)
{
    name = u"N_hbhstj"_s;
    args = arguments();
    return true;
}

QList<QPair<QString, QVariant>> Thbhstjfrm::criteriaVariables()
{
    return {{u"册号"_s, cbch->displayText()},     {u"起始编号"_s, code1->text()},
            {u"终止编号"_s, code2->text()},       {u"起始日期"_s, rq1->date()},
            {u"终止日期"_s, rq2->date()},         {u"用水性质"_s, yslb->displayText()},
            {u"换表原因"_s, yybh->displayText()}};
}

} // namespace tapbill
