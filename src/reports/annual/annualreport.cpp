/*
 * Describes the annual report window: four kinds that pair a procedure with grid columns and a
 * print template. annualFamily() assembles them and TR_nbfrm hands the result to the grouped
 * report form, then adapts that form to a choice by year. The field names here must be those
 * annual() puts in its result columns, since they are the link between grid and data.
 */
#include "reports/annual/annualreport.h"

#include "platform/widgets/dbeditors.h"

#include <QComboBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

constexpr int kTimeout = 240;

ReportColumn ratio()
{
    ReportColumn c = ReportColumn::plain(u"bl"_s, u"比例"_s);
    // Six decimals, the precision to which the procedures round the ratio.
    c.format = u"0.000000"_s;
    return c;
}

// From the volume on; the late fee is in the results and the templates, in no grid.
QList<ReportColumn> moneyMeasures()
{
    return {ReportColumn::sum(u"sysl"_s, u"水量|应收"_s), ReportColumn::sum(u"rssl"_s, u"水量|已收"_s),
            ReportColumn::money(u"yssf"_s, u"水费|应收"_s),              ReportColumn::money(u"rssf"_s, u"水费|已收"_s),
            ReportColumn::money(u"dssf"_s, u"水费|待收"_s),              ReportColumn::money(u"yspw"_s, u"污处费|应收"_s),
            ReportColumn::money(u"rspw"_s, u"污处费|已收"_s),            ReportColumn::money(u"dspw"_s, u"污处费|待收"_s),
            ReportColumn::money(u"yswf"_s, u"卫生清洁费|应收"_s),        ReportColumn::money(u"rswf"_s, u"卫生清洁费|已收"_s),
            ReportColumn::money(u"dswf"_s, u"卫生清洁费|待收"_s),        ReportColumn::sum(u"hs"_s, u"户数"_s),
            ratio()};
}

QList<ReportColumn> volumeMeasures()
{
    // dssl exists only in the results of the volume-only procedures, so these columns do not fit
    // N_nb1 or N_nb2.
    return {ReportColumn::sum(u"sysl"_s, u"应收水量"_s), ReportColumn::sum(u"rssl"_s, u"已收水量"_s),
            ReportColumn::sum(u"dssl"_s, u"待收水量"_s), ReportColumn::sum(u"hs"_s, u"户数"_s), ratio()};
}

ReportKind kindOf(int xh, const QString &dataSet, const QString &procedure, QList<ReportColumn> columns,
                  const QString &templateFile, int frozen)
{
    return ReportKind::of(xh, dataSet, procedure, std::move(columns), templateFile, frozen, kTimeout);
}

} // namespace

ReportFamily annualFamily()
{
    ReportFamily f;
    f.caption = u"水费年报表"_s;
    f.lb = 6;
    f.monthly = true;
    // cmon is the month as text; the results also carry it as a number in nmon, which gets no
    // column here.
    const QList<ReportColumn> month{ReportColumn::label(u"cmon"_s, u"月份"_s)};
    const QList<ReportColumn> cls{ReportColumn::plain(u"yslb"_s, u"编号"_s), ReportColumn::label(u"yhlb"_s, u"名称"_s)};
    // The month kinds use procedures grouped by month and the cls kinds those grouped by class; a
    // mixed pair would name key fields the result lacks. In the money kinds the last argument
    // equals the number of key columns, 1 or 2.
    f.kinds = {kindOf(1, u"QP1"_s, u"N_nb1"_s, month + moneyMeasures(), u"nb1.apt"_s, 1),
               kindOf(2, u"sfrate"_s, u"N_nb2"_s, cls + moneyMeasures(), u"nb2.apt"_s, 2),
               kindOf(3, u"nb3"_s, u"N_nb3"_s, month + volumeMeasures(), u"nb3.apt"_s, 0),
               kindOf(4, u"nb4"_s, u"N_nb4"_s, cls + volumeMeasures(), u"nb4.apt"_s, 0)};
    return f;
}

TR_nbfrm::TR_nbfrm(QWidget *parent)
    : TGroupedReportForm(annualFamily(), parent)
{
}

void TR_nbfrm::FormCreate()
{
    TGroupedReportForm::FormCreate();
    // The year is the operator's; the month stays the opening day's, passed and printed as it is.
    cmonth->setVisible(false);
    if (auto *caption = findChild<QLabel *>(u"lbl_cmonth"_s))
        caption->setVisible(false);
    // Opens on kind 1, the report by month with money.
    repname->setKeyValue(1);
}

} // namespace tapbill
