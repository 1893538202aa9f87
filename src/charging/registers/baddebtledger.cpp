/*
 * Lists bad debts and returns a chosen one to unpaid. The class adds its columns, right code,
 * statement and command to TwrittenOffForm, whose search it runs again once a bill has been
 * returned.
 */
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

    DBGridEh1->setColumns(billColumns(u"呆帐日期"_s));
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
    // The base goes first, so that its own pass cannot overwrite the state set here.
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
    // No is the default button, so pressing Enter by accident changes nothing.
    if (!askYesNo(this, question, u"提示信息"_s, QMessageBox::No))
        return;
    // A failure leaves the list as it is. MovedElsewhere is told and then searched again just like
    // a success, so that the list no longer shows the bill's old state.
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
