/*
 * Runs the main window of the customer archive: a tree of areas and books at the left, search
 * criteria above and a grid of customers below them. A search gathers the criteria into a
 * CustomerSearch, turns it into SQL and loads the result into the shared customer rows, started by
 * the button or, while the automatic tick is on, by moving in the tree. The editor opens on those
 * same shared rows, so no customer is handed over between the windows, and reports print them too.
 * FormCreate holds searches from the tree back until lists and rows are in place.
 */
#include "customers/archive/customerlist.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "core/windows/busyopen.h"
#include "customers/refdata/nodetree.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/report/printhook.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "customers/services/customer_lists.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Must stay spelled as in registerArchiveWindows, since ShowModalForm is given the window by this
// name.
const QString kEditor = u"Tdneditfrm"_s;
// The column of the 基本 flag (jtdtbj), shown only where the minimum consumption applies ('DUZ').
constexpr int kMinimumColumn = 25;

} // namespace

// The grid's panel, the toolbar buttons and the popup menu come from the base class; this only
// adds to them and rearranges them. No data is opened here, which is left to FormCreate.
Tdnglfrm::Tdnglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"用户档案资料管理"_s);
    CustomerLists &lists = customerLists();

    // --- the book tree, on the window's own list of areas and books
    m_books = new DataSet(u"select * from cbjda order by parent,bh"_s, this);
    m_books->setObjectName(u"cbjda"_s);
    // Used only to steer the tree and the search, hence read-only. Being apart from lists.cbch, it
    // can change its row without moving the shared book list.
    m_books->setReadOnly(true);
    m_booksSource = new DataSource(m_books, this);
    auto *treePanel = new QWidget(this);
    treePanel->setObjectName(u"Panel_tree"_s);
    FormBuilder tree(treePanel, m_booksSource);
    tree.layout()->setContentsMargins(2, 2, 0, 2);
    tree.layout()->setVerticalSpacing(2);
    chk_cbch = tree.makeCheck<QCheckBox>(u"chk_cbch"_s, u"抄表册号查询"_s);
    chk_auto = tree.makeCheck<QCheckBox>(u"chk_auto"_s, u"自动显示数据"_s);
    chk_cbch->setChecked(true);
    chk_auto->setChecked(true);
    tree.addWide(tree.cell({chk_cbch, chk_auto}, -1));
    DBTreeView1 = tree.make<DbNodeTree>(u"DBTreeView1"_s);
    // Rows are nested by key: one with bh B1 and parent A1 hangs under the row whose bh is A1.
    DBTreeView1->setKeyField(u"bh"_s);
    DBTreeView1->setParentField(u"parent"_s);
    DBTreeView1->setCaptionField(u"name"_s);
    DBTreeView1->setImageField(u"bmpid"_s);
    DBTreeView1->setDataSet(m_books);
    tree.addWide(DBTreeView1);
    tree.layout()->setRowStretch(1, 1);
    // Follows the tree's node, unseen.
    cbch = tree.make<DbEdit>(u"cbch"_s, u"bh"_s);
    cbch->setVisible(false);
    // The signal comes from the rows, not from the tree, so reopening the list can raise it too.
    // That is why cbchChange has to test m_creating.
    connect(m_books, &DataSet::currentChanged, this, [this] { cbchChange(); });

    // --- criteria: the basic ones, the others, and the report kind with the search button
    auto *criteriaPanel = new QWidget(this);
    criteriaPanel->setObjectName(u"Panel_criteria"_s);
    m_criteria = new CriteriaPanel(this);
    FormBuilder criteria(criteriaPanel);
    criteria.layout()->setContentsMargins(4, 2, 4, 2);
    // Of the three panels only the middle one has a stretch, so it alone takes up spare width.
    std::vector<FormBuilder> panels = criteria.beside({0, 1, 0});

    FormBuilder basic = panels[0].group(u"GroupBox1"_s, u"基本条件"_s, 2);
    GroupBox1 = basic.groupBox();
    basic.layout()->setContentsMargins(6, 4, 6, 4);
    basic.layout()->setVerticalSpacing(3);
    const CriteriaPanel::Range codes = m_criteria->codePairs(basic, u"用户编号:从"_s);
    code1 = codes.from;
    code2 = codes.to;
    code1->setFixedWidth(90);
    code2->setFixedWidth(90);
    hm = m_criteria->text(basic, u"hm"_s, u"户名"_s, 2);
    dz = m_criteria->text(basic, u"dz"_s, u"地址"_s, 2);
    phone = m_criteria->text(basic, u"phone"_s, u"电话"_s, 2);
    // Its rows stay together at the top, beside the first rows of the other criteria.
    basic.addStretch();

    // Two criteria to a row, so that the whole panel and its search button fit a 1024-wide screen
    // beside the tree and the basic criteria: the sequence numbers, the service-life ticks and the
    // boxes each asked for while its tick is on, and the installation dates.
    FormBuilder other = panels[1].group(u"GroupBox2"_s, u"其他条件"_s, 2);
    GroupBox2 = other.groupBox();
    other.layout()->setContentsMargins(6, 4, 6, 4);
    other.layout()->setVerticalSpacing(3);
    other.layout()->setHorizontalSpacing(4);
    other.setLookupWidth(96).setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const CriteriaPanel::Range sequences = m_criteria->sequenceRange(other, u"抄表编号:从"_s, 2);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    zbxh1->setFixedWidth(90);
    zbxh2->setFixedWidth(90);
    // These two ticks are made by the builder and not by m_criteria, so criteria() has to read
    // them itself. A tick added in this way takes no part in the search until it is read there.
    chk_syqd = other.makeCheck<QCheckBox>(u"chk_syqd"_s, u"使用期已到"_s);
    chk_syqg = other.makeCheck<QCheckBox>(u"chk_syqg"_s, u"使用期已过"_s);
    other.placeWhole(other.cell({chk_syqd, chk_syqg}, -1));
    // Each of these calls yields two widgets: it fills the tick member passed in and returns the
    // look-up box. CHK_jt gets its value this way, and criteria() relies on it.
    rate = m_criteria->tickedLookup(other, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate, u"lb"_s,
                                    u"yhlb"_s);
    sbKJ = m_criteria->tickedLookup(other, cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb,
                                    u"sbxh"_s, u"sbxh"_s);
    sbzt = m_criteria->tickedLookup(other, cxCheckBox7, u"cxCheckBox7"_s, u"用户状态"_s, u"sbzt"_s, lists.sbzt,
                                    u"ztbh"_s, u"ztmc"_s);
    zbbh = m_criteria->tickedLookup(other, CHK_zbbh, u"CHK_zbbh"_s, u"所属总表"_s, u"zbbh"_s, lists.zbzl, u"zbbh"_s,
                                    u"zbmc"_s);
    qhbh = m_criteria->tickedLookup(other, Chk_qhbh, u"Chk_qhbh"_s, u"所属区域"_s, u"qhbh"_s, lists.qh, u"bh"_s,
                                    u"name"_s);
    jtbh = m_criteria->tickedLookup(other, CHK_jt, u"CHK_jt"_s, u"阶梯用水"_s, u"jtbh"_s, lists.jtlb, u"bh"_s,
                                    u"name"_s);
    wwflb = m_criteria->tickedLookup(other, chk_wwf, u"chk_wwf"_s, u"卫生费"_s, u"wwflb"_s, lists.wwflb, u"bh"_s,
                                     u"mc"_s);
    const CriteriaPanel::Dates installed = m_criteria->makeDateRange(other, u"CheckBox1"_s, u"申报日期查询"_s);
    CheckBox1 = installed.tick;
    rq1 = installed.from;
    rq2 = installed.to;
    rq1->setFixedWidth(100);
    rq2->setFixedWidth(100);
    other.placeWhole(other.cell({CheckBox1, rq1, other.label(u"到"_s), rq2}, -1), 2);

    FormBuilder actions = std::move(panels[2]);
    actions.layout()->setContentsMargins(0, 8, 0, 4);
    actions.addWide(actions.label(u"报表类型"_s));
    repl_lb = actions.make<QComboBox>(u"repl_lb"_s);
    // The order counts: reportFile takes index 1 for the tiered report, so a new kind belongs at
    // the end and needs its own case there.
    repl_lb->addItems({u"用户档案表"_s, u"阶梯用户表"_s});
    actions.addWide(repl_lb);
    actions.addStretch();
    getda = actions.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    getda->setMinimumHeight(30);
    actions.addWide(getda);

    // --- the grid: criteria above, tree beside
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"Splitter1"_s);
    // The splitter must take Panel1's place while Panel1 is still in the body layout. Adding
    // Panel1 to rightLayout first would remove it from there, and replaceWidget would find nothing
    // to replace.
    bodyLayout()->replaceWidget(Panel1, splitter);
    rightLayout->addWidget(criteriaPanel);
    rightLayout->addWidget(Panel1, 1);
    splitter->addWidget(treePanel);
    splitter->addWidget(right);
    // The tree keeps its width when the window is resized and the right side takes the difference,
    // starting from about 190 to 900.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({190, 900});

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"hm"_s, u"用户名称"_s, 140);
    columns.add(u"dz"_s, u"地址"_s, 180);
    columns.add(u"phone"_s, u"电话"_s, 95);
    columns.add(u"sbztmc"_s, u"用户状态"_s, 64);
    columns.add(u"Tyslb"_s, u"收费标准|用水性质"_s, 88);
    columns.add(u"Tpwlb"_s, u"收费标准|污处费"_s, 64);
    columns.add(u"Tjffs"_s, u"收费标准|交费方式"_s, 76);
    columns.tick(u"ytbz"_s, u"收费标准|邮递"_s, 36).visible = false;
    columns.add(u"wwfname"_s, u"卫生费|类别"_s, 76);
    columns.add(u"qtsf1"_s, u"卫生费|定额"_s, 50);
    columns.tick(u"jtbz"_s, u"阶梯计费|标记"_s, 36);
    columns.add(u"jtname"_s, u"阶梯计费|计费方式"_s, 80);
    columns.add(u"jtysrl"_s, u"阶梯计费|核定人数"_s, 60);
    columns.add(u"syxzds"_s, u"抄表资料|上月行度"_s, 64).visible = false;
    columns.add(u"byxzds"_s, u"抄表资料|水表底度"_s, 64);
    columns.add(u"cbrq"_s, u"抄表资料|最近抄表日期"_s, 88, u"yyyy-mm-dd"_s);
    columns.add(u"zbxh"_s, u"抄表资料|抄表序号"_s, 84);
    columns.add(u"Tcbzq"_s, u"抄表资料|抄表周期"_s, 64);
    columns.add(u"cbid"_s, u"抄表资料|抄表ID"_s, 50);
    columns.add(u"Tzbmc"_s, u"水表资料|所属总表"_s, 84);
    columns.add(u"sbxh"_s, u"水表资料|口径"_s, 40);
    columns.add(u"lxbh"_s, u"水表资料|类型"_s, 56);
    columns.add(u"xyrq"_s, u"水表资料|使用时间"_s, 84, u"yyyy-mm-dd"_s);
    columns.add(u"xyqx"_s, u"水表资料|期限"_s, 40);
    // This is the column kMinimumColumn points to. Counting starts at 0 with code and includes
    // hidden columns, which puts jtdtbj at 25 and bj at 26. A column inserted or removed before it
    // shifts that number, and FormCreate would then switch the wrong column.
    columns.tick(u"jtdtbj"_s, u"水表资料|基本"_s, 36).visible = false;
    columns.add(u"bj"_s, u"备注"_s, 160);
    DBGridEh1->setColumns(columns);
    // Number and name stay in view while the many other columns scroll sideways.
    DBGridEh1->setFrozenColumns(2);

    // --- popup
    PopupMenu1->addSeparator();
    Mchgbh = PopupMenu1->addAction(u"更改编号"_s);
    Mchgbh->setObjectName(u"Mchgbh"_s);
    Mchgbh->setEnabled(false);
    PopupMenu1->addSeparator();
    Mu_prev = PopupMenu1->addAction(u"打印预览"_s);
    Mu_prev->setObjectName(u"Mu_prev"_s);
    N3 = PopupMenu1->addAction(u"打印"_s);
    N3->setObjectName(u"N3"_s);
    N6 = PopupMenu1->addAction(u"报表修改"_s);
    N6->setObjectName(u"N6"_s);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    connect(Mchgbh, &QAction::triggered, this, [this] { MchgbhClick(); });
    connect(Mu_prev, &QAction::triggered, this, [this] { Mu_prevClick(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(N6, &QAction::triggered, this, [this] { N6Click(); });
    // The toolbar's printer button opens the preview, the same as Mu_prev; direct printing is
    // offered by N3 alone.
    connect(cmd_printer, &QToolButton::clicked, this, [this] { Mu_prevClick(); });

    resize(1100, 680);
}

void Tdnglfrm::FormCreate()
{
    // Reopening m_books and choosing the top node both move its current row, and each move would
    // start a search through cbchChange. The flag holds these back until the window is complete.
    m_creating = true;
    Tdataform &dm = dataform();
    CustomerLists &lists = customerLists();
    // Detached so that the base FormCreate does not work on rows another window may have left in
    // jmda. Until they are bound again below, getdaClick returns at once as well.
    main_dbf->setDataSet(nullptr);
    RightCode = u"B010"_s;
    Tbaseform_one1::FormCreate();
    DBGridEh1->setColumnVisible(kMinimumColumn, dm.syscs1Parameter(u"DUZ"_s).has_value());
    m_criteria->open();
    // Reread even when open, unlike in the editor, so that opening this window brings the shared
    // lists up to date.
    for (DataSet *list : {lists.jtlb, lists.dkyh, lists.jffs, m_books, lists.cbch, lists.qh, lists.ratesb, lists.rate, lists.pwlb,
                          lists.wwflb, lists.sblx, lists.cbzq, lists.gsfs, lists.gslb, lists.yflb, lists.zbzl, lists.sbzt})
        ReopenDataSet(list);
    // Comes after the lists, because the tree takes its nodes from m_books. If there are no areas
    // there is no top item, and nothing is selected.
    DBTreeView1->expandAll();
    if (QTreeWidgetItem *top = DBTreeView1->topLevelItem(0))
        DBTreeView1->setCurrentItem(top);
    main_dbf->setDataSet(lists.jmda);
    // Starts with the default statement and not with the criteria. A failure is reported but does
    // not end the method, so the toolbar is still updated and m_creating still cleared.
    if (!setJmdaStatement(defaultJmdaStatement()))
        ReportFailed(u"用户档案资料读取失败，请检查原因！"_s, lists.jmda->lastError(), this);
    UpdateToolbar();
    // Loaded ahead only if the file is there. A missing template causes no message now;
    // prepareReport loads it again and reports the failure when a report is asked for.
    if (QFile::exists(Report::templatePath(u"dnzl.apt"_s)))
        m_report.loadTemplate(u"dnzl.apt"_s);
    // From here on, moving in the tree may search. A return added further up would leave the flag
    // set and the automatic display dead.
    m_creating = false;
}

// The base has to run first, since the state of its edit button is copied here. Renumbering is
// thus offered exactly when editing is, and the three report entries follow CanPrint.
void Tdnglfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    Mchgbh->setEnabled(cmd_edit->isEnabled());
    for (QAction *a : {Mu_prev, N3, N6})
        a->setEnabled(CanPrint);
}

// Starts from what m_criteria knows and adds what it does not: the tree's book, the plain ticks
// and the two dates. The book is taken, trimmed, from the current row of m_books, and only while
// chk_cbch is ticked.
CustomerSearch Tdnglfrm::criteria() const
{
    CustomerSearch c = customerSearchOf(m_criteria->value());
    c.byBook = chk_cbch->isChecked();
    if (c.byBook)
        c.book = m_books->isActive() && !m_books->isEmpty() ? m_books->value(u"bh"_s).toString().trimmed() : QString();
    // The service-life ticks count from the first date's year, ticked or not.
    c.rq1 = rq1->date();
    c.rq2 = rq2->date();
    c.tiered = CHK_jt->isChecked();
    c.lifeDue = chk_syqd->isChecked();
    c.lifeOver = chk_syqg->isChecked();
    return c;
}

// Does nothing unless the grid is bound to the shared customer rows, which also covers the time
// before FormCreate has bound them, and nothing without a connection.
void Tdnglfrm::getdaClick()
{
    Tdataform &dm = dataform();
    CustomerLists &lists = customerLists();
    if (main_dbf->dataSet() != lists.jmda)
        return;
    // Has to come before criteria(), which reads its values from the same panel.
    m_criteria->fill();
    Database *db = dm.ADOConnection1();
    if (!db)
        return;
    // Built for the dialect of the connected database; the parameter values travel beside the SQL
    // text in st.params.
    const SqlStatement st = customerSearchStatement(criteria(), db->dialect());
    // All customers take seconds: the search runs behind the busy window, which can cancel it.
    SearchWithBusyWindow(lists.jmda, st.sql, st.params, u"用户档案资料读取失败，请检查原因！"_s, this);
    UpdateToolbar();
    Mchgbh->setEnabled(cmd_edit->isEnabled());
}

// With the automatic tick off, moving in the tree only sets the book for the next search by
// button. With it on but chk_cbch off, each move still searches, just without limiting the result
// to the book.
void Tdnglfrm::cbchChange()
{
    if (m_creating || !chk_auto->isChecked())
        return;
    getdaClick();
}

// The base handler runs first, so the editor opens on the state it has left the shared rows in.
// ShowModalForm returns when the editor closes, and the buttons are then set to match.
void Tdnglfrm::cmd_newClick()
{
    Tbaseform_one1::cmd_newClick();
    ShowModalForm(kEditor);
    UpdateToolbar();
}

void Tdnglfrm::cmd_editClick()
{
    Tbaseform_one1::cmd_editClick();
    ShowModalForm(kEditor);
    UpdateToolbar();
}

// Opens the editor on the current customer without going through cmd_editClick, so no edit is
// started from here. Without a row there is nothing to open.
void Tdnglfrm::DBGridEh1DblClick()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    ShowModalForm(kEditor);
    UpdateToolbar();
}

// Rereads the rows and returns to the given customer, or else to the old row number. That number
// is taken beforehand, because rereading loses the place. It is kept within the list: after the
// last of 10 rows is deleted, 10 is cut to the 9 that remain, and a number below 1 is raised to 1
// first.
void Tdnglfrm::reopenKeepingPlace(const QString &code)
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    const int recNo = ds->recNo();
    if (!ds->reopen()) {
        ReportFailed(u"用户档案资料读取失败，请检查原因！"_s, ds->lastError(), this);
        return;
    }
    if (code.isEmpty() || !ds->locate(u"code"_s, code))
        ds->setRecNo(std::min(std::max(recNo, 1), ds->recordCount()));
}

// Refused while a row is being edited, as the reread at the end would come upon unsaved input. The
// deletion goes through deleteCustomer and not through the row set, and the list is reread even
// after a failure, so it shows what is stored.
void Tdnglfrm::cmd_deleteClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->isEditing())
        return;
    if (!askYesNo(this, u"是否删除当前记录资料；确认吗?"_s)) {
        UpdateToolbar();
        return;
    }
    Database *db = ds->database();
    // Read before the deletion, while the row is still current. Afterwards this code can no longer
    // be found, so the place is kept by row number.
    const QString code = ds->value(u"code"_s).toString();
    QString error;
    if (!db || !deleteCustomer(*db, code, &error))
        ReportDatabaseFailure(this, u"删除失败，请检查原因！"_s, db ? error : u"数据库没有连接。"_s, QMessageBox::Information);
    // The book's positions moved along: show the list as it now stands, near where it stood.
    reopenKeepingPlace({});
    UpdateToolbar();
}

// Tests the menu entry's state as well as the rows, so a direct call keeps to the same condition
// as the menu.
void Tdnglfrm::MchgbhClick()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty() || !Mchgbh->isEnabled())
        return;
    ShowModalForm(u"Tdnchgbhfrm"_s);
    UpdateToolbar();
}

// Only index 1 gives the tiered template; any other index, also -1 for no choice, falls back to
// dnzl.apt.
QString Tdnglfrm::reportFile() const
{
    return repl_lb->currentIndex() == 1 ? u"dnzljt.apt"_s : u"dnzl.apt"_s;
}

// The template is loaded at each call, because the kind chosen in repl_lb may have changed since
// the last one. On false the error has already been shown, so callers simply stop.
bool Tdnglfrm::prepareReport()
{
    if (!m_report.loadTemplate(reportFile())) {
        showError(this, m_report.errorString());
        return false;
    }
    m_report.setDataSet(customerLists().jmda);
    return true;
}

// Differs from N3Click only in the true given to printJobOf, which asks for the preview instead of
// the printer.
void Tdnglfrm::Mu_prevClick()
{
    if (prepareReport())
        printDocument(printJobOf(m_report, true), this);
}

void Tdnglfrm::N3Click()
{
    if (prepareReport())
        printDocument(printJobOf(m_report), this);
}

// Opens the designer on the template of the chosen kind, with the customer rows already bound.
void Tdnglfrm::N6Click()
{
    if (prepareReport())
        m_report.design(this);
}

} // namespace tapbill
