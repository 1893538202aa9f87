/*
 * Lists continuously printed bills, either uncollected or collected, and moves them between the
 * two states or hands single bills back as unpaid. A search keeps its statement in m_sql and
 * m_params, and searchAgain repeats it after a move so that the list follows the database. cbzl is
 * a batch-mode copy: lasting changes go through the ledger service functions, and deleting a row
 * here only shortens the list. m_recalc is attached to that copy once FormCreate has opened it,
 * and is detached in the destructor.
 */
#include "charging/continuous/continuousledger.h"

#include "charging/services/continuous_ledger_service.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/billing/ledger_recalc.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

// The recalculator made here has empty class lists; FormCreate replaces it with one that has the
// real lists.
Tldglfrm::Tldglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
    , m_recalc(std::make_unique<LedgerRecalc>(LedgerKind::Continuous, LedgerClassLists{}))
{
    setObjectName(u"ldglfrm"_s);
    setWindowTitle(u"连续开票数据管理"_s);
    setProperty("tapbillMaximized", true);
    resize(1200, 700);

    CustomerLists &lists = customerLists();
    // The window owns its book list. If the shared list is missing, an empty data set takes its
    // place, so m_books is never null for the two lookups.
    m_books = lists.cbch ? lists.cbch->clone(this) : new DataSet(this);
    // The condition 1 = 0 matches no row: opening this gives the columns of cb and an empty list,
    // enough to set up the fields before the first search.
    cbzl = new DataSet(u"select a.* from cb a where 1 = 0 order by a.code, a.cbrq"_s, this);
    cbzl->setObjectName(u"cbzl"_s);
    cbzl->setUpdateTable(u"cb"_s);
    cbzl->setKeyFields({u"id"_s});
    cbzl->setBatchMode(true); // a copy of the bills: removing or changing a row never reaches cb

    auto *criteria = new QGroupBox(this);
    criteria->setObjectName(u"Panel_criteria"_s);
    auto *row = new QHBoxLayout(criteria);
    auto *left = new QWidget(criteria);
    // No data source is passed, because the criteria boxes belong to no record.
    FormBuilder b(left, nullptr, 3);
    m_criteria = new CriteriaPanel(this);
    cbch1 = m_criteria->lookup(b, u"cbch1"_s, u"册号：起"_s, m_books, u"bh"_s, u"name"_s);
    cbch2 = m_criteria->lookup(b, u"cbch2"_s, u"止"_s, m_books, u"bh"_s, u"name"_s);
    b.skip();
    const CriteriaPanel::Range codes = m_criteria->codePairs(b, u"用户编号：从"_s);
    code1 = codes.from;
    code2 = codes.to;
    b.skip();
    const CriteriaPanel::Dates dates = m_criteria->datePairs(b, QString(), QString(), u"开票日期：从"_s);
    rq1 = dates.from;
    rq2 = dates.to;
    row->addWidget(left, 1);
    auto *kind = new QGroupBox(u"数据类型"_s, criteria);
    kind->setObjectName(u"RadioGroup1"_s);
    auto *kindLayout = new QVBoxLayout(kind);
    rb_uncollected = new QRadioButton(u"已打票未收款数据"_s, kind);
    rb_uncollected->setObjectName(u"rb_uncollected"_s);
    rb_uncollected->setChecked(true);
    rb_collected = new QRadioButton(u"已打票已收款数据"_s, kind);
    rb_collected->setObjectName(u"rb_collected"_s);
    kindLayout->addWidget(rb_uncollected);
    kindLayout->addWidget(rb_collected);
    row->addWidget(kind);
    auto *buttons = new QVBoxLayout;
    const auto makeButton = [&](const QString &name, const QString &text) {
        auto *p = new QPushButton(text, criteria);
        p->setObjectName(name);
        // In a dialog an auto-default button answers Enter; these must not, since two of them move
        // every listed bill.
        p->setAutoDefault(false);
        p->setMinimumWidth(130);
        buttons->addWidget(p);
        return p;
    };
    cmd_search = makeButton(u"cmd_search"_s, u" 查找数据"_s);
    cmd_tocollected = makeButton(u"cmd_tocollected"_s, u"全部结转已收款"_s);
    cmd_touncollected = makeButton(u"cmd_touncollected"_s, u"全部结转未收款"_s);
    row->addLayout(buttons);
    // Places the criteria directly above Panel1, wherever the base class has put that.
    bodyLayout()->insertWidget(bodyLayout()->indexOf(Panel1), criteria);

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120, GridFooter::count());
    columns.add(u"cyear"_s, u"所属年份"_s, 56);
    columns.add(u"cmonth"_s, u"月份"_s, 34);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 80);
    columns.add(u"jkrq"_s, u"交款日期"_s, 80);
    columns.add(u"syxzds"_s, u"上月行度"_s, 60);
    columns.add(u"byxzds"_s, u"本月行度"_s, 60);
    columns.add(u"sysl"_s, u"计费度数"_s, 60, GridFooter::sum());
    columns.add(u"bs"_s, u"倍数"_s, 40);
    columns.add(u"price"_s, u"单价"_s, 50);
    columns.money(u"sfje"_s, u"水费金额"_s, 70);
    columns.money(u"wwf"_s, u"卫生费"_s, 60);
    columns.money(u"pwje"_s, u"污处费"_s, 64);
    columns.money(u"cnje"_s, u"违约金"_s, 60);
    columns.money(u"zje"_s, u"总金额"_s, 76);
    columns.add(u"yhlb"_s, u"用水性质"_s, 80);
    columns.add(u"lsh"_s, u"流水号"_s, 80);
    columns.add(u"sf_no"_s, u"水费票号"_s, 70);
    columns.add(u"wf_no"_s, u"污处费票号"_s, 70);
    columns.add(u"Tsky"_s, u"收款员"_s, 60);
    columns.add(u"jtbj"_s, u"阶梯标记"_s, 50);
    columns.add(u"j1sl"_s, u"一级水量"_s, 60);
    columns.add(u"j2sl"_s, u"二级水量"_s, 60);
    columns.add(u"j3sl"_s, u"三级水量"_s, 60);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);

    // Bills come from printing: nothing is added, and there is no editor.
    cmd_new->hide();
    cmd_edit->hide();
    cmd_delete->hide();
    PopupMenu1->addSeparator();
    N_jzwj = PopupMenu1->addAction(u"结转未交()"_s);
    N_jzwj->setObjectName(u"N_jzwj"_s);
    prt = PopupMenu1->addAction(u"票据重打"_s);
    prt->setObjectName(u"prt"_s);

    connect(cmd_search, &QPushButton::clicked, this, &Tldglfrm::searchClick);
    connect(cmd_tocollected, &QPushButton::clicked, this, &Tldglfrm::toCollectedClick);
    connect(cmd_touncollected, &QPushButton::clicked, this, &Tldglfrm::toUncollectedClick);
    connect(N_jzwj, &QAction::triggered, this, &Tldglfrm::N_jzwjClick);
    connect(prt, &QAction::triggered, this, &Tldglfrm::prtClick);
}

Tldglfrm::~Tldglfrm()
{
    // cbzl is a child object and is destroyed after this body, so the recalculator can still let
    // go of it here.
    if (m_recalc)
        m_recalc->detach();
}

void Tldglfrm::FormCreate()
{
    Tdataform &dm = dataform();
    CustomerLists &lists = customerLists();
    RightCode = u"C030"_s;
    ReopenDataSet(m_books);
    m_criteria->open();
    // Shows the payee code sky as the name xm, matched on dh in the login list. The field is added
    // once, before the list is opened below.
    if (!cbzl->field(u"Tsky"_s) && dm.login)
        cbzl->addLookupField(u"Tsky"_s, u"sky"_s, dm.login, u"dh"_s, u"xm"_s);
    for (DataSet *list : {lists.pwlb, lists.wwflb, lists.ratesb, lists.rate, lists.cbyk, lists.skfs, lists.jffs})
        if (list)
            ReopenDataSet(list);
    // Made after the class lists were reopened. The report, rounding and tiers are set on this new
    // object before it is attached to the list.
    m_recalc = std::make_unique<LedgerRecalc>(LedgerKind::Continuous,
                                              LedgerClassLists{lists.rate, lists.pwlb, lists.wwflb});
    m_recalc->setReport([this](BillIssues issues) {
        if (const QString text = billIssueText(issues); !text.isEmpty())
            ShowInfo(text, this);
    });
    m_recalc->setRounding(FeeRounding);
    m_recalc->reloadTiers();
    main_dbf->setDataSet(cbzl);
    Tbaseform_one1::FormCreate();
    // Opened only if the base class has not done so already.
    if (!cbzl->isActive())
        cbzl->open();
    m_recalc->attach(*cbzl);
    if (Field *price = cbzl->field(u"price"_s); price && !PriceFormat.isEmpty())
        price->setDisplayFormat(PriceFormat);
    const std::optional<int> multiplier = dm.syscs1Parameter(u"001"_s);
    // The multiplier column is hidden only when parameter 001 exists and is 0; with 1, or with no
    // such parameter, it stays visible.
    DBGridEh1->setColumnVisible(u"bs"_s, !(multiplier && *multiplier == 0));
    UpdateToolbar();
}

void Tldglfrm::LoadRights()
{
    Tbaseform_one1::LoadRights();
    // Set after the base class has loaded the rights, which could otherwise turn it on again.
    CanNew = false;
}

void Tldglfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    // The entries below can only be set once the constructor has made them.
    if (!N_jzwj)
        return;
    // Switched off after the base call, so that its settings cannot bring them back.
    cmd_new->setEnabled(false);
    N_new->setEnabled(false);
    cmd_printer->setEnabled(false);
    N_jzwj->setEnabled(CanUnaudit && hasBill());
    prt->setEnabled(hasBill());
    // Only the move away from the listed state is offered: after a search for uncollected bills
    // that is the move to collected, and before the first search it is neither. The state is the
    // one searched for, not the radio button, which may have been changed since.
    cmd_tocollected->setEnabled(m_searched && !m_listedCollected);
    cmd_touncollected->setEnabled(m_searched && m_listedCollected);
}

bool Tldglfrm::hasBill() const
{
    return cbzl->isActive() && !cbzl->isEmpty();
}

// Fixes the criteria in m_sql and m_params, so that later refreshes repeat this search even if the
// boxes have been changed in the meantime.
void Tldglfrm::searchClick()
{
    const ContinuousLedgerSearch s = continuousLedgerSearchOf(m_criteria->take(), rb_collected->isChecked());
    const UnpaidStatement st = continuousLedgerStatement(s, Database::current()->dialect());
    m_sql = st.sql;
    m_params = st.params;
    m_listedCollected = s.collected;
    m_searched = true;
    searchAgain();
}

void Tldglfrm::searchAgain()
{
    if (m_sql.isEmpty())
        return;
    // The rows are about to be replaced, so an unfinished edit is dropped.
    if (cbzl->isEditing())
        cbzl->cancel();
    SearchWithBusyWindow(cbzl, m_sql, m_params, u"数据读取失败，请检查原因！"_s, this);
    UpdateToolbar();
}

void Tldglfrm::toCollectedClick()
{
    moveAll(true);
}

void Tldglfrm::toUncollectedClick()
{
    moveAll(false);
}

// Moves the bills in the list, not every bill in that state: a search narrowed to one book moves
// only that book's rows. Afterwards the search is repeated, and the moved bills drop out because
// their state no longer matches.
void Tldglfrm::moveAll(bool toCollected)
{
    if (!hasBill())
        return;
    const QString question =
        toCollected ? u"是否全部结转已收款，确认吗？"_s : u"是否全部结转未收款，确认吗？"_s;
    if (!askYesNo(this, question, u"提示信息"_s, QMessageBox::No))
        return;
    if (cbzl->isEditing())
        cbzl->cancel();
    // The keys are copied out first, so the service works from plain values and not from the
    // list's current row.
    QList<ListedContinuousBill> bills;
    for (int r = 0; r < cbzl->recordCount(); ++r) {
        ListedContinuousBill b;
        b.id = cbzl->valueAt(r, u"id"_s).toLongLong();
        b.code = cbzl->valueAt(r, u"code"_s).toString().trimmed();
        b.lsh = cbzl->valueAt(r, u"lsh"_s).toString().trimmed();
        bills.append(b);
    }
    const BulkMoveOutcome o = moveContinuousBills(*Database::current(), bills, toCollected);
    if (o.failed()) {
        // The bills moved before the failure stay moved; they leave the list.
        cbzl->disableControls();
        // With ten bills listed and three ids in o.moved, seven rows remain, and a second try
        // sends only those. An id that is no longer in the list is skipped. Controls are off
        // meanwhile, so the grid does not follow each step.
        for (const qint64 id : o.moved)
            if (cbzl->locate(u"id"_s, id))
                cbzl->deleteRecord();
        cbzl->enableControls();
        ReportError(o.error, this);
        UpdateToolbar();
        return;
    }
    ShowInfo(u"结转完毕！"_s, this);
    searchAgain();
}

void Tldglfrm::cmd_editClick()
{
    // The right and the row are tested here too, so the call does nothing without them however it
    // was reached.
    if (!CanEdit || !hasBill())
        return;
    Tbaseform_one1::cmd_editClick();
    UpdateToolbar();
}

void Tldglfrm::cmd_deleteClick()
{
    if (!CanDelete || !hasBill())
        return;
    if (!askYesNo(this, u"是否删除当前记录资料；确认吗?"_s, u"提示信息"_s, QMessageBox::No))
        return;
    if (cbzl->isEditing())
        cbzl->cancel();
    // The row leaves the list only after this has succeeded; on failure it stays, and the operator
    // can try again. The edit was cancelled above so that no half-typed value is passed on.
    const LedgerOutcome o = logContinuousDrop(*Database::current(), LoggedBill::fromRow(*cbzl), OperatorCode);
    if (!o.done()) {
        ReportFailed(u"删除失败，请检查原因！"_s, o.error, this);
        return;
    }
    cbzl->deleteRecord(); // the list's copy only
    UpdateToolbar();
}

// Hands the current bill to returnContinuousBill. A failure leaves the list as it was.
// MovedElsewhere shows its message and still refreshes, because the listed row no longer tells
// where the bill is.
void Tldglfrm::N_jzwjClick()
{
    if (!CanUnaudit || !hasBill())
        return;
    // Cancelled before the number and date are read, so the question names the bill as listed and
    // not a half-typed change.
    if (cbzl->isEditing())
        cbzl->cancel();
    const QString code = cbzl->value(u"code"_s).toString().trimmed();
    const QDate cbrq = Database::readDate(cbzl->value(u"cbrq"_s));
    const QString question = u"是否将编号："_s + code + u" 抄表日期："_s + cbrq.toString(u"yyyy-MM-dd"_s)
        + u"结转未交，确认吗？"_s;
    if (!askYesNo(this, question, u"提示信息"_s, QMessageBox::No))
        return;
    const LedgerOutcome o = returnContinuousBill(*Database::current(), listedRow(*cbzl), OperatorCode);
    if (o.kind == LedgerOutcome::Kind::Failed) {
        ReportError(o.error, this);
        return;
    }
    if (o.kind == LedgerOutcome::Kind::MovedElsewhere)
        ShowInfo(o.error, this);
    searchAgain();
}

void Tldglfrm::prtClick()
{
    if (!hasBill())
        return;
    if (cbzl->isEditing())
        cbzl->cancel();
    // A named local, so that it lives until the modal reprint form has returned; a temporary would
    // be gone before the form opened.
    BillLedgerHandover handover(this);
    ShowModalForm(u"Tfpzdprtfrm"_s);
    UpdateToolbar();
}

} // namespace tapbill
