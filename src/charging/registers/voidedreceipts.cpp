/*
 * Sets up the list of voided receipts on top of TwrittenOffForm, which brings the criteria boxes,
 * the data set and the search. This class adds its columns, its right code and the statement that
 * the shared search runs.
 */
#include "charging/registers/voidedreceipts.h"

#include "platform/widgets/datagrid.h"

namespace tapbill {

using namespace Qt::StringLiterals;

Tzfglfrm::Tzfglfrm(QWidget *parent)
    : TwrittenOffForm(parent)
{
    setObjectName(u"zfglfrm"_s);
    setWindowTitle(u"票据作废资料查询"_s);

    GridColumns columns;
    // The collector's column goes in through `afterDate`, so it stands directly after the payment
    // date.
    columns << billColumns(u"交款日期"_s, {GridColumn(u"sky"_s, u"收款员"_s, 60)});
    columns.add(u"lsh"_s, u"电脑自动编号"_s, 90);
    columns.add(u"sf_no"_s, u"水费票号"_s, 80);
    columns.add(u"wf_no"_s, u"污处费票号"_s, 80);
    columns.add(u"zfrq"_s, u"作废日期"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"jbr"_s, u"经手人"_s, 64);
    columns.add(u"bj"_s, u"备注"_s, 160);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);
    // The register offers no command on its rows.
    DBGridEh1->setPopupMenu(nullptr);
}

void Tzfglfrm::FormCreate()
{
    // Set before the base start-up so that the code there already finds this window's right code.
    RightCode = u"C030"_s;
    TwrittenOffForm::FormCreate();
}

UnpaidStatement Tzfglfrm::statement(const WrittenOffSearch &search, const Dialect &dialect) const
{
    return voidedReceiptStatement(search, dialect);
}

} // namespace tapbill
