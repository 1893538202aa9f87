/*
 * Builds the criteria boxes and the grid of unpaid bills, turns the boxes into a search and acts
 * on the current row. The base class runs a search by asking searchStatement, which completes the
 * boxes, reads them through criteria() and gets SQL for the database's dialect. Deleting and
 * writing off pass a ListedBill taken from the current row of cbzl to the service, while payment
 * opens a dialog that works on this same list through a handover. FormCreate finishes what needs
 * settings or an open list, such as the price format and the multiplier column.
 */
#include "charging/unpaid/unpaidledger.h"

#include "charging/services/unpaid_ledger_service.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/settings/systemini.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Names under which registerUnpaidWindows registers these windows; a change must be made in both
// places.
const QString kEditor = u"Twjeditfrm"_s;
const QString kPayDialog = u"Twjjzfrm"_s;

} // namespace

Twjglfrm::Twjglfrm(QWidget *parent)
    : Tledgerbaseform(LedgerKind::Unpaid, parent)
{
    setWindowTitle(u"未交水费资料管理"_s);
    CustomerLists &lists = customerLists();

    m_criteria = new CriteriaPanel(this);
    FormBuilder range = addGroup(u"GroupBox2"_s, u"查询范围"_s, true);
    range.setColumns(2);
    const CriteriaPanel::Range codes = m_criteria->codePairs(range, u"用户编号:从"_s);
    code1 = codes.from;
    code2 = codes.to;
    const CriteriaPanel::Dates readingDates = m_criteria->datePairs(range, u"CheckBox1"_s, u"抄表日期:"_s);
    CheckBox1 = readingDates.tick;
    rq1 = readingDates.from;
    rq2 = readingDates.to;
    hm = m_criteria->text(range, u"hm"_s, u"户名"_s, 2);
    dz = m_criteria->text(range, u"dz"_s, u"地址"_s, 2);
    CHK_cbys = range.makeCheck<QCheckBox>(u"CHK_cbys"_s, u"阶梯超标用水户"_s);
    range.addWide(CHK_cbys);

    FormBuilder other = addGroup(u"GroupBox3"_s, u"其他条件"_s, false);
    other.setColumns(2).setLookupWidth(90);
    // The search fills the sequence numbers itself; the boxes keep them as typed.
    const CriteriaPanel::Range sequences = m_criteria->sequencePairs(other, u"抄表编号:从"_s, false);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    // tickedLookup takes the tick box member as an argument and sets it, so cxCheckBox1 and
    // cxCheckBox2 have no value before these calls.
    rate = m_criteria->tickedLookup(other, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate, u"lb"_s,
                                    u"yhlb;lb"_s, 2);
    sbKJ = m_criteria->tickedLookup(other, cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb,
                                    u"sbxh"_s, u"sbxh"_s, 2);
    jffs = m_criteria->lookup(other, u"jffs"_s, u"收款方式"_s, lists.jffs, u"d1"_s, u"d2"_s, 2);

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120, GridFooter::count());
    columns.add(u"cyear"_s, u"年份"_s, 40);
    columns.add(u"cmonth"_s, u"月份"_s, 34);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 80);
    columns.add(u"syxzds"_s, u"上月行度"_s, 60);
    columns.add(u"byxzds"_s, u"本月行度"_s, 60);
    columns.add(u"ysds"_s, u"实用度数"_s, 60);
    columns.add(u"jmsy"_s, u"追减度数"_s, 60);
    columns.add(u"sysl"_s, u"计费度数"_s, 60, GridFooter::sum());
    columns.add(u"bs"_s, u"倍数"_s, 40);
    columns.add(u"price"_s, u"单价"_s, 50);
    columns.money(u"sfje"_s, u"水费金额"_s, 70);
    columns.money(u"pwje"_s, u"污处费"_s, 64);
    columns.money(u"cnje"_s, u"违约金"_s, 60);
    columns.money(u"wwf"_s, u"卫生费"_s, 60);
    columns.money(u"qt1"_s, u"卫生费定额"_s, 70);
    columns.money(u"zje"_s, u"总金额"_s, 76);
    columns.add(u"cnj"_s, u"不自动罚款"_s, 76);
    // Applies to the column added last, cnj, so it must stay directly after that line and before
    // the next add.
    columns.last().checkBox = true;
    columns.add(u"yhlb"_s, u"用水性质"_s, 80);
    columns.add(u"sbxh"_s, u"口径"_s, 40);
    DBGridEh1->setColumns(columns);
    // Keeps the first two columns, code and name, in place while the rest scroll sideways; a
    // column inserted before them would change which ones stay.
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);

    PopupMenu1->addSeparator();
    N_jz = PopupMenu1->addAction(u"结转已交款"_s);
    N_jz->setObjectName(u"N_jz"_s);
    N_dz = PopupMenu1->addAction(u"呆帐处理"_s);
    N_dz->setObjectName(u"N_dz"_s);

    connect(N_jz, &QAction::triggered, this, [this] { N_jzClick(); });
    connect(N_dz, &QAction::triggered, this, [this] { N_dzClick(); });
    resize(1200, 700);
}

void Twjglfrm::FormCreate()
{
    Tdataform &dm = dataform();
    RightCode = u"C020"_s;
    Tledgerbaseform::FormCreate();
    // Changes the format only if the list has a price field and a format is set; otherwise the
    // field keeps its own.
    if (Field *price = cbzl->field(u"price"_s); price && !PriceFormat.isEmpty())
        price->setDisplayFormat(PriceFormat);
    const std::optional<int> multiplier = dm.syscs1Parameter(u"001"_s);
    // Same rule as in the bill editor: only an existing parameter with value 0 hides the
    // multiplier.
    DBGridEh1->setColumnVisible(u"bs"_s, !(multiplier && *multiplier == 0));
    m_criteria->open();
    setWindowState(windowState() | Qt::WindowMaximized);
    UpdateToolbar();
}

void Twjglfrm::LoadRights()
{
    Tledgerbaseform::LoadRights();
    CanNew = false; // bills come from reading, never from here
}

void Twjglfrm::UpdateToolbar()
{
    Tledgerbaseform::UpdateToolbar();
    // The menu actions are null until the end of the constructor, so an earlier refresh stops
    // here.
    if (!N_jz)
        return;
    cmd_new->setEnabled(false);
    N_new->setEnabled(false);
    cmd_printer->setEnabled(false);
    const bool bill = hasBill();
    // The two actions hang on different rights: payment on CanUnaudit, write-off on CanAudit.
    // Their handlers test the same again.
    N_jz->setEnabled(CanUnaudit && bill);
    N_dz->setEnabled(CanAudit && bill);
}

// Reads the boxes without filling them, so a caller gets the numbers as typed; the book comes from
// the tree and is absent when none is chosen.
UnpaidSearch Twjglfrm::criteria() const
{
    UnpaidSearch s = unpaidSearchOf(m_criteria->value());
    s.book = chosenBook();
    s.overFirstTier = CHK_cbys->isChecked();
    return s;
}

Tledgerbaseform::Statement Twjglfrm::searchStatement()
{
    // Must come before criteria(), which would otherwise read the numbers before they are filled
    // out.
    m_criteria->fill();
    const UnpaidStatement st = unpaidSearchStatement(criteria(), Database::current()->dialect());
    return {st.sql, st.params};
}

QString Twjglfrm::editorName() const
{
    return kEditor;
}

LedgerOutcome Twjglfrm::deleteCurrentBill()
{
    return deleteUnpaidBill(*Database::current(), ListedBill::fromRow(*cbzl), OperatorCode);
}

void Twjglfrm::N_dzClick()
{
    if (!hasBill() || !CanAudit)
        return;
    // Names the bill by customer code and reading date, as one customer can have several unpaid
    // bills; the default answer is No.
    const QString question = u"是否将编号："_s + cbzl->value(u"code"_s).toString().trimmed() + u" 抄表日期："_s
        + cbzl->value(u"cbrq"_s).toDate().toString(u"yyyy-MM-dd"_s) + u"呆帐处理，确认吗？"_s;
    if (!askYesNo(this, question, u"提示信息"_s, QMessageBox::No))
        return;
    const LedgerOutcome r =
        writeOffUnpaidBill(*Database::current(), ListedBill::fromRow(*cbzl), OperatorCode, Clock::today());
    if (r.kind == LedgerOutcome::Kind::Failed) {
        ReportFailed(u"呆帐处理失败，请检查原因！"_s, r.error, this);
        return;
    }
    // Not handled as a failure: the message is shown and the search below still runs, so the list
    // shows the present state.
    if (r.kind == LedgerOutcome::Kind::MovedElsewhere)
        ShowInfo(r.error, this);
    getdaClick();
}

void Twjglfrm::N_jzClick()
{
    if (!hasBill() || !CanUnaudit)
        return;
    // Has to be a named object that lives until the dialog returns, because the dialog's
    // FormCreate picks this ledger up from it. The dialog itself searches again after a payment,
    // so only the toolbar is refreshed here.
    BillLedgerHandover handover(this);
    ShowModalForm(kPayDialog);
    UpdateToolbar();
}

} // namespace tapbill
