#include "charging/registers/baddebtledger.h"

#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QMenu>

namespace tapbill {

using namespace Qt::StringLiterals;

Tdzglfrm::Tdzglfrm(QWidget *parent)
    : TwrittenOffForm(parent)
{
    setObjectName(u"dzglfrm"_s);
    setWindowTitle(u"呆帐资料管理"_s);
    N_untrue->setText(u"结转未交"_s);
    N_untrue->setVisible(true);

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
    add(u"jkrq"_s, u"呆帐日期"_s, 84, {}, u"yyyy-mm-dd"_s);
    add(u"syxzds"_s, u"上月行度"_s, 64);
    add(u"byxzds"_s, u"本月行度"_s, 64);
    add(u"sysl"_s, u"实用水量"_s, 64, GridFooter::sum());
    money(u"sfje"_s, u"水费金额"_s, 72);
    money(u"pwje"_s, u"污处费"_s, 64);
    money(u"cnje"_s, u"迟纳金"_s, 64);
    money(u"zje"_s, u"总金额"_s, 76);
    add(u"yhlb"_s, u"用水性质"_s, 80);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);
}

void Tdzglfrm::FormCreate()
{
    RightCode = u"C060"_s;
    TwrittenOffForm::FormCreate();
}

void Tdzglfrm::UpdateToolbar()
{
    TwrittenOffForm::UpdateToolbar();
    N_untrue->setEnabled(CanUnaudit && hasBill());
}

UnpaidStatement Tdzglfrm::statement(const WrittenOffSearch &search, const Dialect &dialect) const
{
    return badDebtStatement(search, dialect);
}

void Tdzglfrm::N_untrueClick()
{
    if (!hasBill() || !CanUnaudit)
        return;
    Database *db = Database::current();
    if (!db)
        return;
    const QString question = u"是否将编号："_s + cbzl->value(u"code"_s).toString().trimmed() + u" 抄表日期："_s
        + Database::readDate(cbzl->value(u"cbrq"_s)).toString(u"yyyy-MM-dd"_s) + u"结转未交，确认吗？"_s;
    if (!askYesNo(this, question, u"提示信息"_s, QMessageBox::No))
        return;
    const LedgerOutcome r = returnBadDebtToUnpaid(*db, ListedBill::fromRow(*cbzl), OperatorCode);
    if (r.kind == LedgerOutcome::Kind::Failed) {
        ReportFailed(u"结转未交失败，请检查原因！"_s, r.error, this);
        return;
    }
    if (r.kind == LedgerOutcome::Kind::MovedElsewhere)
        ShowInfo(r.error, this);
    getdaClick();
}

} // namespace tapbill
