/*
 * Declares the kinds of three comparison windows as data and adapts the grouped report frame to
 * each window. A family function names the data set, procedure, columns and template of its kinds,
 * and the chosen kind's procedure gets the values of procedureArguments, matched by position. The
 * windows override what differs: the boxes shown, the years or month sent and the criteria
 * printed. In each FormCreate the base call has to come first, because the boxes and buttons are
 * used right after it.
 */
#include "reports/comparison/comparisonwindows.h"

#include "core/forms/formbuilder.h"
#include "platform/data/clock.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

constexpr int kTimeout = 240;

ReportColumn share(const QString &field, const QString &title)
{
    ReportColumn c = ReportColumn::plain(field, title);
    c.format = u"0.000000"_s;
    return c;
}

// sharesWith names the kind whose rows this one shows. The fee views pass 1 and the same data set
// QP1, so volumes and fees are two layouts of one result; with 0 a kind has a run of its own.
ReportKind kindOf(int xh, const QString &dataSet, const QString &procedure, QList<ReportColumn> columns,
                  const QString &templateFile, int sharesWith = 0)
{
    ReportKind k = ReportKind::of(xh, dataSet, procedure, std::move(columns), templateFile, 0, kTimeout);
    k.sharesWith = sharesWith;
    return k;
}

// The month and year windows differ here only in the template. Which period is covered is decided
// by the arguments: TR_nfxfrm sends no month for this kind, and N_yfxsbkj then takes the whole
// year.
ReportKind byCalibre(const QString &templateFile)
{
    return kindOf(3, u"QP3"_s, u"N_yfxsbkj"_s,
                  {ReportColumn::label(u"sbxh"_s, u"水表口径"_s), ReportColumn::sum(u"sysl"_s, u"实用水量"_s),
                   ReportColumn::money(u"sfje"_s, u"水费金额"_s), ReportColumn::money(u"pwje"_s, u"污处费"_s), ReportColumn::money(u"cnje"_s, u"迟纳金"_s),
                   ReportColumn::money(u"zje"_s, u"总金额"_s), ReportColumn::plain(u"hs"_s, u"户数"_s), share(u"slbl"_s, u"水量比例"_s)},
                  templateFile);
}

ReportFamily comparisonFamily(const QString &caption, int lb)
{
    ReportFamily f;
    f.caption = caption;
    f.lb = lb;
    f.monthly = true;
    f.kindCommands = false;
    return f;
}

// Relies on captions being named "lbl_" plus the control's name; the answer is null when there is
// none, so callers test it.
QLabel *captionOf(QWidget *w, const QString &control)
{
    return w->findChild<QLabel *>(u"lbl_"_s + control);
}

} // namespace

ReportFamily monthlyComparisonFamily()
{
    ReportFamily f = comparisonFamily(u"月用水分类对比分析"_s, 7);
    const ReportColumn code = ReportColumn::label(u"yslb"_s, u"编号"_s);
    const ReportColumn name = ReportColumn::plain(u"yhlb"_s, u"用水性质"_s);
    f.kinds = {kindOf(1, u"QP1"_s, u"N_yfxrate"_s,
                      {code, name, ReportColumn::sum(u"sysl"_s, u"实用水量"_s), ReportColumn::sum(u"hs"_s, u"户数"_s),
                       share(u"slbl"_s, u"水量比例"_s)},
                      u"yfxsl.apt"_s),
               kindOf(2, u"QP1"_s, u"N_yfxrate"_s,
                      {ReportColumn::plain(u"yslb"_s, u"编号"_s), name, ReportColumn::money(u"sfje"_s, u"水费金额"_s),
                       ReportColumn::sum(u"hs"_s, u"户数"_s), share(u"sfbl"_s, u"水费比例"_s)},
                      u"yfxsfje.apt"_s, 1),
               byCalibre(u"yfxsbkj.apt"_s)};
    return f;
}

ReportFamily annualComparisonFamily()
{
    ReportFamily f = comparisonFamily(u"年用水分类对比分析"_s, 8);
    const ReportColumn month = ReportColumn::label(u"cmon"_s, u"月份"_s);
    f.kinds = {kindOf(1, u"QP1"_s, u"N_nfxrate"_s,
                      {month, ReportColumn::sum(u"sysl"_s, u"实用水量"_s), ReportColumn::sum(u"hs"_s, u"户数"_s),
                       share(u"slbl"_s, u"水量比例"_s)},
                      u"nfxsl1.apt"_s),
               kindOf(2, u"QP1"_s, u"N_nfxrate"_s,
                      {month, ReportColumn::money(u"sfje"_s, u"水费金额"_s), ReportColumn::sum(u"hs"_s, u"户数"_s),
                       share(u"sfbl"_s, u"水费比例"_s)},
                      u"nfxsfje.apt"_s, 1),
               byCalibre(u"nfxsbkj.apt"_s)};
    return f;
}

ReportFamily sameMonthsComparisonFamily()
{
    ReportFamily f = comparisonFamily(u"年份同期水量对比表"_s, 9);
    f.kinds = {kindOf(1, u"QP1"_s, u"N_tqnfx"_s,
                      {ReportColumn::label(u"cmon"_s, u"月份"_s), ReportColumn::sum(u"bsysl"_s, u"统计年份|用水量"_s),
                       ReportColumn::money(u"bsfje"_s, u"统计年份|水费金额"_s), ReportColumn::plain(u"bhs"_s, u"统计年份|户数"_s),
                       ReportColumn::sum(u"ssysl"_s, u"对比年份|用水量"_s), ReportColumn::money(u"ssfje"_s, u"对比年份|水费金额"_s),
                       ReportColumn::plain(u"shs"_s, u"对比年份|户数"_s)},
                      u"nfxsl.apt"_s),
               // The fee view of the same rows: no page, no run of its own.
               kindOf(2, u"QP1"_s, QString(), {}, u"nfxsfje.apt"_s, 1)};
    return f;
}

TComparisonReportForm::TComparisonReportForm(const ReportFamily &family, QWidget *parent)
    : TGroupedReportForm(family, parent)
{
}

// The cmd_ pointers are second names for the frame's own buttons and stay null until this has run.
// The object names change too, so a search by the old SpeedButton names no longer finds these
// three.
void TComparisonReportForm::FormCreate()
{
    TGroupedReportForm::FormCreate();
    cmd_Preview = SpeedButton1;
    cmd_print = SpeedButton2;
    cmd_Design = SpeedButton4;
    cmd_Preview->setObjectName(u"cmd_Preview"_s);
    cmd_print->setObjectName(u"cmd_print"_s);
    cmd_Design->setObjectName(u"cmd_Design"_s);
}

void TComparisonReportForm::dropExport()
{
    cmd_out->setVisible(false);
    cmd_out->setEnabled(false);
}

TR_yfxfrm::TR_yfxfrm(QWidget *parent)
    : TComparisonReportForm(monthlyComparisonFamily(), parent)
{
}

void TR_yfxfrm::FormCreate()
{
    TComparisonReportForm::FormCreate();
    dropExport();
    SpeedButton3->setText(u"返回(&H)"_s);
}

TR_nfxfrm::TR_nfxfrm(QWidget *parent)
    : TComparisonReportForm(annualComparisonFamily(), parent)
{
}

void TR_nfxfrm::FormCreate()
{
    TComparisonReportForm::FormCreate();
    // The whole year is compared; the month box keeps the month of the opening day for the procedures.
    cmonth->setVisible(false);
    if (QLabel *l = captionOf(this, u"cmonth"_s))
        l->setVisible(false);
}

// Index 3 is the place of rq2. It is emptied for the calibre kind alone, since N_yfxsbkj would
// otherwise take the hidden month box's value and report a single month.
QVariantList TR_nfxfrm::procedureArguments()
{
    QVariantList args = TComparisonReportForm::procedureArguments();
    if (runningKind() == 3)
        args[3] = QVariant();
    return args;
}

TR_tqnfxfrm::TR_tqnfxfrm(QWidget *parent)
    : TComparisonReportForm(sameMonthsComparisonFamily(), parent)
{
}

// cyear1 is null until this has run, and FormCreate writes to it right after the base call, so the
// frame must have called this by then.
void TR_tqnfxfrm::addCriteria(FormBuilder &b)
{
    FormBuilder g = b.group(u"GroupBox_cyear1"_s, u"对比年份"_s, 1);
    cyear1 = g.add<QSpinBox>(u"cyear1"_s, u"年份"_s);
    cyear1->setRange(1999, 2050);
}

void TR_tqnfxfrm::FormCreate()
{
    TComparisonReportForm::FormCreate();
    if (QLabel *l = captionOf(this, u"cyear"_s))
        l->setText(u"统计年份"_s);
    cmonth->setVisible(false);
    if (QLabel *l = captionOf(this, u"cmonth"_s))
        l->setVisible(false);
    // The comparison year starts as the year before the current one: opened in 2024, the box shows
    // 2023. The spin box keeps it within 1999 to 2050.
    cyear1->setValue(Clock::today().year() - 1);
    repname->setKeyValue(1);
}

// Overwrites two places of the frame's list and keeps the rest, so the criteria behind them stay
// in step with sameMonthsParameters. The order matters: index 2 fills the b columns and index 3
// the s columns.
QVariantList TR_tqnfxfrm::procedureArguments()
{
    QVariantList args = TComparisonReportForm::procedureArguments();
    args[2] = cyear->value();
    args[3] = cyear1->value();
    return args;
}

// Replaces the first two entries by position, so it depends on the frame's list opening with the
// two that the years stand in for.
QList<QPair<QString, QVariant>> TR_tqnfxfrm::criteriaVariables()
{
    QList<QPair<QString, QVariant>> v = TComparisonReportForm::criteriaVariables();
    v[0] = {u"统计年份"_s, cyear->text()};
    v[1] = {u"对比年份"_s, cyear1->text()};
    return v;
}

} // namespace tapbill
