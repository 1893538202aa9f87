/*
 * Drives the common part of the bill ledger windows: a book tree and criteria on the left, a list
 * of `cb` rows, and fee recalculation tied to that list. The constructor builds the data sets and
 * panel, and FormCreate then loads the look-up lists, prepares the recalculation and fills the
 * tree. A search, started by the button or by moving in the tree, replaces the list's rows.
 * Editing happens in a modal window working on the same list, and a deletion is followed by a new
 * search.
 */
#include "charging/unpaid/ledgerform.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "customers/refdata/nodetree.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "reading/readingdata/booksearchpanel.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

// The list's first query matches no row, so the window has its columns but no bills until a search
// runs. The recalculation starts with empty class lists and is replaced in FormCreate, once the
// shared lists are loaded.
Tledgerbaseform::Tledgerbaseform(LedgerKind kind, QWidget *parent)
    : Tbaseform_one1(parent)
    , m_recalc(std::make_unique<LedgerRecalc>(kind, LedgerClassLists{}))
{
    // --- the bill list: every column of cb, posted back by id
    cbzl = new DataSet(u"select a.* from cb a where 1 = 0 order by a.code, a.cbrq"_s, this);
    cbzl->setObjectName(u"cbzl"_s);
    cbzl->setUpdateTable(u"cb"_s);
    cbzl->setKeyFields({u"id"_s});

    // --- the left panel: tree, groups, search button
    cbjda = new DataSet(u"select * from cbjda order by parent, bh"_s, this);
    cbjda->setObjectName(u"cbjda"_s);
    cbjda->setReadOnly(true);

    BookSearchPanel panel = BookSearchPanel::begin(this, cbjda);
    panel.finish(this, 250);
    Panel_left = panel.panel;
    GroupBox1 = panel.treeBox;
    chk_cbch = panel.byBook;
    chk_auto = panel.autoShow;
    DBTreeView1 = panel.tree;
    m_groups = panel.groups;
    getda = panel.search;
    Animate1 = panel.running;
    Button1 = panel.button1;
    Splitter1 = panel.splitter;
    Button2 = new QPushButton(u"Button2"_s, Panel_left);
    Button2->setObjectName(u"Button2"_s);
    Button2->setVisible(false);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(cbjda, &DataSet::currentChanged, this, [this] { treeMoved(); });
    m_recalc->setReport([this](BillIssues issues) { reportRecalc(issues); });
}

Tledgerbaseform::~Tledgerbaseform()
{
    // The handlers on the list go before the list.
    m_recalc.reset();
}

FormBuilder Tledgerbaseform::addGroup(const QString &name, const QString &title, bool open)
{
    return addCriteriaGroup(m_groups, name, title, open);
}

void Tledgerbaseform::FormCreate()
{
    // Filling the tree and selecting its top node move the current row of `cbjda`; the flag keeps
    // those moves from starting a search.
    m_creating = true;
    CustomerLists &lists = customerLists();
    for (DataSet *list : {lists.pwlb, lists.wwflb, lists.ratesb, lists.rate, lists.cbyk, lists.skfs, lists.jffs})
        if (list)
            ReopenDataSet(list);
    // The replacement keeps the kind but nothing else, so the report handler has to be set again.
    // Handler, rounding and tiers are all in place before the list is attached below, and a change
    // in the list never meets a half-prepared recalculation.
    m_recalc = std::make_unique<LedgerRecalc>(m_recalc->kind(), LedgerClassLists{lists.rate, lists.pwlb, lists.wwflb});
    m_recalc->setReport([this](BillIssues issues) { reportRecalc(issues); });
    m_recalc->setRounding(FeeRounding);
    m_recalc->reloadTiers();
    main_dbf->setDataSet(cbzl);
    Tbaseform_one1::FormCreate();
    if (!cbzl->isActive())
        cbzl->open();
    m_recalc->attach(*cbzl);
    ReopenDataSet(cbjda);
    DBTreeView1->expandAll();
    if (QTreeWidgetItem *top = DBTreeView1->topLevelItem(0))
        DBTreeView1->setCurrentItem(top);
    UpdateToolbar();
    m_creating = false;
}

// The two blank results differ: no value means the book tick is off and books do not matter, while
// an empty string means the tick is on but the tree has no current node.
std::optional<QString> Tledgerbaseform::chosenBook() const
{
    if (!chk_cbch->isChecked())
        return std::nullopt;
    if (!cbjda->isActive() || cbjda->isEmpty())
        return QString();
    return cbjda->value(u"bh"_s).toString().trimmed();
}

void Tledgerbaseform::treeMoved()
{
    // Moving in the tree searches only while the automatic tick is set; otherwise the operator
    // uses the button.
    if (m_creating || !chk_auto->isChecked())
        return;
    getdaClick();
}

void Tledgerbaseform::getdaClick()
{
    // A search replaces the rows, which would take an unsaved edit with them, so it is ignored
    // while a bill is being edited.
    if (cbzl->isEditing())
        return;
    const Statement st = searchStatement();
    Animate1->setVisible(true);
    // The button stays off until the search returns, so a second click cannot start another one on
    // the same list.
    getda->setEnabled(false);
    SearchWithBusyWindow(cbzl, st.sql, st.params, u"数据读取失败，请检查原因！"_s, this);
    getda->setEnabled(true);
    Animate1->setVisible(false);
    UpdateToolbar();
}

void Tledgerbaseform::RecalcWaterFee()
{
    m_recalc->RecalcWaterFee();
}

void Tledgerbaseform::RecalcSewageFee()
{
    m_recalc->RecalcSewageFee();
}

void Tledgerbaseform::Button1Click()
{
    if (!m_recalc->reloadTiers())
        ReportError(m_recalc->lastError(), this);
}

void Tledgerbaseform::Button2Click()
{
    RecalcWaterFee();
}

void Tledgerbaseform::reportRecalc(BillIssues issues)
{
    // A class without a price leaves the fee as it was, as it always has.
    issues &= ~BillIssues(BillIssue::WaterPriceMissing | BillIssue::SewagePriceMissing);
    const QString text = billIssueText(issues);
    if (!text.isEmpty())
        ShowInfo(text, this);
}

bool Tledgerbaseform::hasBill() const
{
    return cbzl->isActive() && !cbzl->isEmpty();
}

void Tledgerbaseform::openEditor()
{
    // Lives until this function returns, so the handover covers the whole modal window and the
    // cancel after it.
    BillLedgerHandover handover(this);
    ShowModalForm(editorName());
    // An editor closed without storing, or after a refused save, leaves the row in editing.
    // Cancelling restores the bill and lets searches run again, since getdaClick() does nothing
    // during an edit.
    if (cbzl->isEditing())
        cbzl->cancel();
    UpdateToolbar();
}

void Tledgerbaseform::cmd_editClick()
{
    if (!hasBill())
        return;
    // The base class's edit command runs before the editor opens; a double click skips it and goes
    // straight to the window.
    Tbaseform_one1::cmd_editClick();
    openEditor();
}

void Tledgerbaseform::DBGridEh1DblClick()
{
    if (!hasBill())
        return;
    openEditor();
}

void Tledgerbaseform::cmd_deleteClick()
{
    if (!hasBill() || !CanDelete)
        return;
    // The question first: a declined deletion leaves no log row.
    if (AskBox(u"是否删除当前记录资料；确认吗?"_s, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    const LedgerOutcome r = deleteCurrentBill();
    // After a failure the list stays as it is, so the operator can try again on the same row.
    if (r.kind == LedgerOutcome::Kind::Failed) {
        ReportFailed(u"删除失败，请检查原因！"_s, r.error, this);
        return;
    }
    // No return here: the search below runs after this message too, so the list shows the bill's
    // present state or drops it.
    if (r.kind == LedgerOutcome::Kind::MovedElsewhere)
        ShowInfo(r.error, this);
    getdaClick();
}

} // namespace tapbill
