/*
 * Adapts the paid-bill ledger to invoices: the constructor puts in its own columns and redirects
 * one menu command, and deleteCurrentBill replaces the base's way of deleting. Both actions copy
 * the current row of cbzl into a ListedInvoiceBill and hand it to the invoice ledger service with
 * the operator's code. The service answers with a LedgerOutcome, which N_jzwjClick turns into
 * messages and a reload.
 */
#include "charging/invoices/invoiceledger.h"

#include "charging/invoices/invoice_ledger_service.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/windowregistry.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"

#include <QAction>

namespace tapbill {

using namespace Qt::StringLiterals;

Tyjglgsfrm::Tyjglgsfrm(QWidget *parent)
    : Tyjglfrm(parent)
{
    setWindowTitle(u"发票资料管理"_s);
    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120);
    columns.add(u"cyear"_s, u"所属年份"_s, 56);
    columns.add(u"cmonth"_s, u"月份"_s, 34);
    columns.add(u"jkrq"_s, u"交款日期"_s, 130);
    columns.add(u"sysl"_s, u"计费度数"_s, 60, GridFooter::sum());
    columns.add(u"price"_s, u"单价"_s, 50);
    columns.add(u"sfje"_s, u"水费金额"_s, 70, GridFooter::sum());
    columns.add(u"wwf"_s, u"卫生费"_s, 60, GridFooter::sum());
    columns.add(u"pwje"_s, u"污处费"_s, 64, GridFooter::sum());
    columns.add(u"cnje"_s, u"违约金"_s, 60, GridFooter::sum());
    columns.add(u"zje"_s, u"总金额"_s, 76, GridFooter::sum());
    columns.add(u"sf_no"_s, u"水费票号"_s, 70);
    columns.add(u"wf_no"_s, u"污处费票号"_s, 70);
    columns.add(u"syxzds"_s, u"上月行度"_s, 60);
    columns.add(u"byxzds"_s, u"本月行度"_s, 60);
    columns.add(u"ysds"_s, u"实用度数"_s, 60);
    columns.add(u"jmsy"_s, u"追减度数"_s, 60);
    columns.add(u"bs"_s, u"倍数"_s, 40);
    columns.add(u"lsh"_s, u"电脑自动编号"_s, 80);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 80);
    columns.add(u"qt1"_s, u"卫生费定额"_s, 70, GridFooter::sum());
    columns.add(u"yhlb"_s, u"用水性质"_s, 80);
    columns.add(u"Tsky"_s, u"收款员"_s, 60);
    columns.add(u"jtbj"_s, u"阶梯标记"_s, 50);
    columns.add(u"j1sl"_s, u"一级水量"_s, 60);
    columns.add(u"j2sl"_s, u"二级水量"_s, 60);
    columns.add(u"j3sl"_s, u"三级水量"_s, 60);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);

    // Here 结转未交 returns the one bill, not the whole receipt through the void window.
    disconnect(N_jzwj, &QAction::triggered, this, nullptr);
    // The base's connection has to be cut first, or one click would run both handlers.
    connect(N_jzwj, &QAction::triggered, this, [this] { N_jzwjClick(); });
}

LedgerOutcome Tyjglgsfrm::deleteCurrentBill()
{
    return deleteInvoiceBill(*Database::current(), ListedInvoiceBill::fromRow(*cbzl), OperatorCode);
}

void Tyjglgsfrm::N_jzwjClick()
{
    // Checked here as well as through the menu's state: the right, a current bill and no edit in
    // progress are all needed.
    if (!CanUnaudit || !hasBill() || cbzl->isEditing())
        return;
    const int row = cbzl->recNo();
    // Copied before the question is asked, so the bill named in the question is the very one
    // carried back.
    const ListedInvoiceBill bill = ListedInvoiceBill::fromRow(*cbzl);
    const QString question = u"是否将编号："_s + bill.logged.code + u" 抄表日期："_s
        + bill.logged.cbrq.date().toString(u"yyyy-MM-dd"_s) + u"结转未交，确认吗？"_s;
    if (AskBox(question, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    const LedgerOutcome r = carryInvoiceBillBack(*Database::current(), bill, OperatorCode);
    if (r.kind == LedgerOutcome::Kind::Failed) {
        ReportFailed(u"结转未交失败，请检查原因！"_s, r.error, this);
        return;
    }
    // Not treated as a failure: the text in r.error is shown as information and the list is still
    // reloaded below.
    if (r.kind == LedgerOutcome::Kind::MovedElsewhere)
        ShowInfo(r.error, this);
    getdaClick();
    // The reload may shorten the list. If row 12 of 12 leaves it, 12 exceeds the new count of 11
    // and the position is left as the reload set it; row 5 would be selected again.
    if (r.done() && row > 0 && row <= cbzl->recordCount())
        cbzl->setRecNo(row);
    UpdateToolbar();
}

} // namespace tapbill
