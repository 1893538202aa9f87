/*
 * Shows the bills that match a book and a set of criteria, and opens the bill editor on the
 * current one. A search runs from the button or from a move in the book tree: criteria() reads the
 * boxes, a statement is built for the database's dialect, and the rows land in cbzl, which the
 * grid shows. The LedgerRecalc attached to cbzl recomputes fees and reports faults back to the
 * window. While cbzl is being edited no new search starts, and m_creating holds back the tree's
 * searches until FormCreate is done.
 */
#include "reading/readingdata/readingdatamanager.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/refdata/nodetree.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "reading/readingdata/booksearchpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kEditor = u"Twjeditfrm"_s;

} // namespace

// m_recalc starts with empty class lists, so ledgerRecalc() has an object to answer before
// FormCreate puts the working one in its place.
Tmycbglfrm::Tmycbglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
    , m_recalc(std::make_unique<LedgerRecalc>(LedgerKind::ReadingGrid, LedgerClassLists{}))
{
    setWindowTitle(u"抄表数据管理"_s);
    CustomerLists &lists = customerLists();

    // --- the bill list: every column of cb, posted back by id when the editor saves
    cbzl = new DataSet(emptyReadingDataStatement(), this);
    cbzl->setObjectName(u"cbzl"_s);
    cbzl->setUpdateTable(u"cb"_s);
    cbzl->setKeyFields({u"id"_s});
    // The stored codes sbztbh, cby and jby get name columns beside them; the grid below shows
    // sbztmc, cbymc and jbymc under exactly these names.
    cbzl->addLookupField(u"sbztmc"_s, u"sbztbh"_s, lists.sbzt, u"ztbh"_s, u"ztmc"_s);
    cbzl->addLookupField(u"cbymc"_s, u"cby"_s, lists.cbyk, u"bh"_s, u"name"_s);
    cbzl->addLookupField(u"jbymc"_s, u"jby"_s, dataform().login, u"dh"_s, u"xm"_s);

    cbjda = new DataSet(u"select * from cbjda order by parent, bh"_s, this);
    cbjda->setObjectName(u"cbjda"_s);
    cbjda->setReadOnly(true);

    // --- the left panel: the tree above the criteria and the search button
    BookSearchPanel panel = BookSearchPanel::begin(this, cbjda);
    m_criteria = new CriteriaPanel(this);
    Panel_left = panel.panel;
    GroupBox1 = panel.treeBox;
    chk_cbch = panel.byBook;
    chk_auto = panel.autoShow;
    DBTreeView1 = panel.tree;
    // Must be set before the first addGroup call, which puts its group into this layout.
    m_groups = panel.groups;

    FormBuilder range = addGroup(GroupBox2, u"GroupBox2"_s, u"查询范围"_s, true);
    range.setColumns(2);
    const CriteriaPanel::Range codes = m_criteria->codePairs(range, u"用户编号:从"_s);
    code1 = codes.from;
    code2 = codes.to;
    const CriteriaPanel::Dates readingDates = m_criteria->datePairs(range, u"CheckBox1"_s, u"抄表日期:"_s);
    CheckBox1 = readingDates.tick;
    rq1 = readingDates.from;
    rq2 = readingDates.to;
    CheckBox2 = range.makeCheck<QCheckBox>(u"CheckBox2"_s, u"所属"_s);
    CheckBox2->setChecked(true);
    const CriteriaPanel::Period period = m_criteria->makePeriod(range);
    cyear = period.year;
    cmonth = period.month;
    // setEditText in FormCreate has an effect on an editable box only. The operator can type here
    // as well, so criteria() checks the input before a search.
    cmonth->setEditable(true);
    range.place(CheckBox2, m_criteria->periodCell(range, period), 2);
    hm = m_criteria->text(range, u"hm"_s, u"户名"_s, 2);
    dz = m_criteria->text(range, u"dz"_s, u"地址"_s, 2);

    FormBuilder other = addGroup(GroupBox3, u"GroupBox3"_s, u"其他条件"_s, false);
    other.setColumns(2).setLookupWidth(90);
    const CriteriaPanel::Range sequences = m_criteria->sequencePairs(other, u"抄表编号:从"_s);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    rate = m_criteria->tickedLookup(other, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate, u"lb"_s,
                                    u"yhlb;lb"_s, 2);
    // The calibre is chosen from the calibre list, so that only a calibre that exists is asked for.
    sbKJ = m_criteria->tickedLookup(other, cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb,
                                    u"sbxh"_s, u"sbxh"_s, 2);
    jffs = m_criteria->lookup(other, u"jffs"_s, u"收款方式"_s, lists.jffs, u"d1"_s, u"d2"_s, 2);

    // The search row is appended to the panel's layout, so this call comes after both groups; the
    // four pointers below are valid only from here on.
    panel.finish(this, 260);
    getda = panel.search;
    Animate1 = panel.running;
    Button1 = panel.button1;
    Splitter1 = panel.splitter;

    // --- the grid
    GridColumns columns;
    // The footer carries its caption under the customer number, the row count under the name and
    // totals under the columns made with a sum.
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120, GridFooter::count());
    columns.add(u"sbztmc"_s, u"用户状态"_s, 64);
    columns.add(u"cbbz"_s, u"已抄"_s, 36);
    // last() is the column just added, so such a setting has to follow its own add call directly.
    columns.last().checkBox = true;
    // The day is what an operator compares; the time of day would only crowd the column.
    columns.add(u"scbrq"_s, u"上抄日期"_s, 80);
    columns.last().displayFormat = u"yyyy-MM-dd"_s;
    columns.add(u"cbrq"_s, u"本抄日期"_s, 80);
    columns.last().displayFormat = u"yyyy-MM-dd"_s;
    columns.add(u"syxzds"_s, u"上月行度"_s, 60);
    columns.add(u"byxzds"_s, u"本月行度"_s, 60);
    columns.add(u"sysl"_s, u"实用度数"_s, 60, GridFooter::sum());
    columns.money(u"sfje"_s, u"水费金额"_s, 70);
    columns.money(u"pwje"_s, u"污处费"_s, 64);
    columns.money(u"cnje"_s, u"违约金"_s, 60);
    columns.money(u"wwf"_s, u"卫生费"_s, 60);
    columns.money(u"qt1"_s, u"卫生费定额"_s, 70);
    columns.money(u"zje"_s, u"总金额"_s, 76);
    columns.add(u"yhlb"_s, u"用水性质"_s, 80);
    columns.add(u"sbxh"_s, u"口径"_s, 40);
    columns.add(u"cbymc"_s, u"抄表员"_s, 64);
    columns.add(u"jbymc"_s, u"录入员"_s, 64);
    columns.add(u"rs"_s, u"用水人数"_s, 56, GridFooter::sum());
    DBGridEh1->setColumns(columns);
    // The first two columns, number and name, stay in view while the others scroll sideways.
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);
    // The list's own commands are on the tool bar; its context menu is not offered here.
    DBGridEh1->setPopupMenu(nullptr);
    cmd_delete->setVisible(false);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Selecting a node moves cbjda's current row, and that starts the search. FormCreate moves it
    // too, which is why treeMoved looks at m_creating.
    connect(cbjda, &DataSet::currentChanged, this, [this] { treeMoved(); });
    m_recalc->setReport([this](BillIssues issues) { reportRecalc(issues); });
    resize(1200, 700);
}

Tmycbglfrm::~Tmycbglfrm()
{
    // The rules' handlers on the list go before the list.
    m_recalc.reset();
}

FormBuilder Tmycbglfrm::addGroup(FoldingGroup *&group, const QString &name, const QString &title, bool open)
{
    return addCriteriaGroup(m_groups, name, title, open, &group);
}

void Tmycbglfrm::FormCreate()
{
    // Opening cbjda and selecting the top node below both move the current row; with this flag up
    // they start no search.
    m_creating = true;
    Tdataform &dm = dataform();
    CustomerLists &lists = customerLists();
    RightCode = u"D040"_s;
    main_dbf->setDataSet(cbzl);
    Tbaseform_one1::FormCreate();

    const QDate today = Clock::today();
    cyear->setValue(today.year());
    // Two digits with a leading zero: April becomes 04.
    cmonth->setEditText(u"%1"_s.arg(today.month(), 2, 10, QChar(u'0')));
    m_criteria->open();
    // The shared lists are read again before the new LedgerRecalc receives them further down; a
    // list that does not exist is passed over.
    for (DataSet *list : {lists.pwlb, lists.ratesb, lists.rate, lists.cbyk, lists.skfs, lists.sbzt, lists.jffs})
        if (list)
            ReopenDataSet(list);
    if (dm.login && !dm.login->isActive())
        ReopenDataSet(dm.login);

    // The rules take the class lists as they are now and the tier schemes and steps from the database.
    m_recalc = std::make_unique<LedgerRecalc>(LedgerKind::ReadingGrid,
                                              LedgerClassLists{lists.rate, lists.pwlb, lists.wwflb});
    // This is a new object, so the handler set in the constructor went with the old one and has to
    // be given again.
    m_recalc->setReport([this](BillIssues issues) { reportRecalc(issues); });
    m_recalc->setRounding(FeeRounding);
    // A failed read is reported but does not stop the window: the rules are still attached and the
    // tree still opens. Button1Click can repeat the read later.
    if (!m_recalc->reloadTiers())
        ReportFailed(u"数据读取失败，请检查原因！"_s, m_recalc->lastError(), this);
    m_recalc->attach(*cbzl);

    ReopenDataSet(cbjda);
    DBTreeView1->expandAll();
    if (QTreeWidgetItem *top = DBTreeView1->topLevelItem(0))
        DBTreeView1->setCurrentItem(top);
    setWindowState(windowState() | Qt::WindowMaximized);
    UpdateToolbar();
    // From here on a move in the tree searches.
    m_creating = false;
}

// The base runs first, so that whatever it grants for new and delete is overruled here; CanEdit
// stays as the base left it.
void Tmycbglfrm::LoadRights()
{
    Tbaseform_one1::LoadRights();
    CanNew = false;    // bills come from reading, never from here
    CanDelete = false; // nor are they deleted here
}

// A list that is not open counts as having no bill, and isEmpty is not asked of it.
bool Tmycbglfrm::hasBill() const
{
    return cbzl->isActive() && !cbzl->isEmpty();
}

bool Tmycbglfrm::editorAvailable() const
{
    return WindowRegistry::instance().isRegistered(kEditor);
}

// The base sets its states first and the lines after it override them. Editing needs the right, a
// current bill and a registered editor together, the same three tests cmd_editClick makes.
void Tmycbglfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    cmd_new->setEnabled(false);
    N_new->setEnabled(false);
    cmd_edit->setEnabled(CanEdit && hasBill() && editorAvailable());
    N_edit->setEnabled(cmd_edit->isEnabled());
}

void Tmycbglfrm::treeMoved()
{
    if (m_creating || !chk_auto->isChecked())
        return;
    getdaClick();
}

// With no problem found, the boxes become a search. On a problem the message is shown, the focus
// goes to the month box and the caller gets nothing to search with.
std::optional<ReadingDataSearch> Tmycbglfrm::criteria()
{
    const SearchCriteria c = m_criteria->take();
    const bool byPeriod = CheckBox2->isChecked();
    if (const QString problem = readingDataCriteriaProblem(c, byPeriod); !problem.isEmpty()) {
        ShowInfo(problem, this);
        cmonth->setFocus();
        return std::nullopt;
    }
    ReadingDataSearch s = readingDataSearchOf(c, byPeriod);
    // With the tick on, the book is the trimmed bh of the tree's current row, or an empty string
    // when the tree has no row. With it off, the book stays as readingDataSearchOf left it.
    if (chk_cbch->isChecked())
        s.book = cbjda->isActive() && !cbjda->isEmpty() ? cbjda->value(u"bh"_s).toString().trimmed() : QString();
    return s;
}

void Tmycbglfrm::getdaClick()
{
    // A bill under correction stays as it is until its editor closes.
    if (cbzl->isEditing())
        return;
    const std::optional<ReadingDataSearch> search = criteria();
    if (!search)
        return;
    const ReadingDataStatement st = readingDataStatement(*search, Database::current()->dialect());
    Animate1->setVisible(true);
    // The button is off while the search runs, so a second click cannot start another. It comes
    // back whether or not rows were found.
    getda->setEnabled(false);
    SearchWithBusyWindow(cbzl, st.sql, st.params, u"数据读取失败，请检查原因！"_s, this);
    getda->setEnabled(true);
    Animate1->setVisible(false);
    // The new result may be empty, and then the edit command has to go off.
    UpdateToolbar();
}

void Tmycbglfrm::RecalcWaterFee()
{
    m_recalc->RecalcWaterFee();
}

void Tmycbglfrm::RecalcSewageFee()
{
    m_recalc->RecalcSewageFee();
}

void Tmycbglfrm::Button1Click()
{
    // The steps are read into the same object, so it stays attached to cbzl; the class lists are
    // not read again here.
    if (!m_recalc->reloadTiers())
        ReportFailed(u"数据读取失败，请检查原因！"_s, m_recalc->lastError(), this);
}

void Tmycbglfrm::reportRecalc(BillIssues issues)
{
    // The grid's rules take no class prices: only a tier fault is the operator's to hear.
    if (issues.testFlag(BillIssue::TierSetupFault))
        ShowInfo(billIssueText(BillIssue::TierSetupFault), this);
}

// The handover object lives until this function returns, so it covers the editor's whole run and
// the cancel after it. The cancel also ends the edit state that would make getdaClick return
// early.
void Tmycbglfrm::openEditor()
{
    BillLedgerHandover handover(this);
    ShowModalForm(kEditor);
    // What the editor did not save is not kept.
    if (cbzl->isEditing())
        cbzl->cancel();
    UpdateToolbar();
}

void Tmycbglfrm::cmd_editClick()
{
    // The toolbar's tests are repeated here because the method is public and can be called without
    // the button.
    if (!hasBill() || !CanEdit || !editorAvailable())
        return;
    Tbaseform_one1::cmd_editClick();
    openEditor();
}

// Goes straight to openEditor without the base's edit step, so the double click itself does not
// put the row into edit.
void Tmycbglfrm::DBGridEh1DblClick()
{
    if (!hasBill() || !editorAvailable())
        return;
    openEditor();
}

} // namespace tapbill
