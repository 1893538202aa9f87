#include "charging/registers/voidedreceipts.h"

#include "platform/widgets/datagrid.h"

namespace tapbill {

using namespace Qt::StringLiterals;

Tzfglfrm::Tzfglfrm(QWidget *parent)
    : TwrittenOffForm(parent)
{
    setObjectName(u"zfglfrm"_s);
    setWindowTitle(u"票据作废资料查询"_s);

    QList<GridColumn> columns;
    const auto add = [&columns](const QString &field, const QString &title, int width,
                                const GridFooter &footer = {}, const QString &format = {}) {
        GridColumn c(field, title, width);
        c.footer = footer;
        c.displayFormat = format;
        columns.append(c);
    };
    const auto money = [&add](const QString &field, const QString &title, int width) {
        add(field, title, width, GridFooter::sum({}, u"0.00"_s), u"0.00"_s);
    };
    add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    add(u"hm"_s, u"户名"_s, 120, GridFooter::count());
    add(u"cbrq"_s, u"抄表日期"_s, 84, {}, u"yyyy-mm-dd"_s);
    add(u"jkrq"_s, u"交款日期"_s, 84, {}, u"yyyy-mm-dd"_s);
    add(u"sky"_s, u"收款员"_s, 60);
    add(u"syxzds"_s, u"上月行度"_s, 64);
    add(u"byxzds"_s, u"本月行度"_s, 64);
    add(u"sysl"_s, u"实用水量"_s, 64, GridFooter::sum());
    money(u"sfje"_s, u"水费金额"_s, 72);
    money(u"pwje"_s, u"污处费"_s, 64);
    money(u"cnje"_s, u"迟纳金"_s, 64);
    money(u"zje"_s, u"总金额"_s, 76);
    add(u"yhlb"_s, u"用水性质"_s, 80);
    add(u"lsh"_s, u"电脑自动编号"_s, 90);
    add(u"sf_no"_s, u"水费票号"_s, 80);
    add(u"wf_no"_s, u"污处费票号"_s, 80);
    add(u"zfrq"_s, u"作废日期"_s, 84, {}, u"yyyy-mm-dd"_s);
    add(u"jbr"_s, u"经手人"_s, 64);
    add(u"bj"_s, u"备注"_s, 160);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);
    // The register offers no command on its rows.
    DBGridEh1->setPopupMenu(nullptr);
}

void Tzfglfrm::FormCreate()
{
    RightCode = u"C030"_s;
    TwrittenOffForm::FormCreate();
}

UnpaidStatement Tzfglfrm::statement(const WrittenOffSearch &search, const Dialect &dialect) const
{
    return voidedReceiptStatement(search, dialect);
}

} // namespace tapbill
