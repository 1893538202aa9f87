/*
 * Puts the customers of one reading book into the order in which their meters are read. The book
 * current in m_books and the criteria boxes form a search that fills lists.jmda, which the grid
 * shows. A move calls the changecbid procedure for the current row and reads the list again, with
 * MaxCbid, the book's highest position, as the lower end. Renumbering sends the listed customer
 * numbers, in list order, to cbid_renumber and searches again; orderMode decides how a search
 * sorts. A small dialog at the end asks for a target position.
 */
#include "reading/order/readingorder.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "customers/archive/archive_service.h"
#include "customers/refdata/nodetree.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/order/readingorder_service.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kArchiveReadFailed = u"用户档案资料读取失败，请检查原因！"_s;
const QString kMoveFailed = u"调整抄表顺序失败，请检查原因！"_s;
// Customer numbers are filled to this length where the settings give none.
constexpr int kDefaultCodeLength = 8;

} // namespace

// Builds the widgets without reading the books: m_books gets its statement here and is opened in
// FormCreate().
Tcbxhglfrm::Tcbxhglfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"调整抄表顺序"_s);
    CustomerLists &lists = customerLists();

    // The moves take the places of New, Edit and Delete.
    cmd_new->setText(u"上移"_s);
    // The handlers and rights stay those of the base commands, so cmd_newClick() moves up,
    // cmd_editClick() moves down and cmd_deleteClick() moves to a chosen position.
    cmd_edit->setText(u"下移"_s);
    cmd_delete->setText(u"移到"_s);
    N_new->setText(u"上移"_s);
    N_edit->setText(u"下移"_s);
    N_delete->setText(u"移到"_s);
    cmd_printer->setVisible(false);
    cmd_renumber = new ImageToolButton(u"抄表ID重排(按当前顺序)"_s, ImgEdit, ToolBar2);
    cmd_renumber->setObjectName(u"cmd_renumber"_s);
    cmd_renumberCode = new ImageToolButton(u"抄表ID重排(按用户编号)"_s, ImgEdit, ToolBar2);
    cmd_renumberCode->setObjectName(u"cmd_renumberCode"_s);
    // The hidden print button is still in the toolbar and marks the place for the two new buttons.
    ToolBar2->insertWidget(cmd_printer, cmd_renumber);
    ToolBar2->insertWidget(cmd_printer, cmd_renumberCode);
    PopupMenu1->addSeparator();
    N_renumber = PopupMenu1->addAction(u"抄表ID重排(按当前顺序)"_s);
    N_renumber->setObjectName(u"N_renumber"_s);
    N_renumberCode = PopupMenu1->addAction(u"抄表ID重排(按用户编号)"_s);
    N_renumberCode->setObjectName(u"N_renumberCode"_s);

    // --- the left side: the tree of areas and books above the search panel
    m_books = new DataSet(u"select * from cbjda order by parent,bh"_s, this);
    m_books->setObjectName(u"cbjda"_s);
    m_books->setReadOnly(true);
    m_booksSource = new DataSource(m_books, this);
    auto *left = new QWidget(this);
    left->setObjectName(u"Panel_left"_s);
    FormBuilder side(left);
    side.layout()->setContentsMargins(2, 2, 2, 2);
    side.layout()->setVerticalSpacing(2);
    chk_cbch = side.makeCheck<QCheckBox>(u"chk_cbch"_s, u"抄表册号查询"_s);
    chk_auto = side.makeCheck<QCheckBox>(u"chk_auto"_s, u"自动显示数据"_s);
    // The list is always one book: its positions are what this window orders.
    chk_cbch->setChecked(true);
    chk_cbch->setEnabled(false);
    chk_auto->setChecked(true);
    side.addWide(side.cell({chk_cbch, chk_auto}, -1));
    DBTreeView1 = side.make<DbNodeTree>(u"DBTreeView1"_s);
    DBTreeView1->setKeyField(u"bh"_s);
    DBTreeView1->setParentField(u"parent"_s);
    DBTreeView1->setCaptionField(u"name"_s);
    DBTreeView1->setImageField(u"bmpid"_s);
    // The names cannot be edited in place, in keeping with the read-only m_books.
    DBTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBTreeView1->setDataSet(m_books);
    side.addWide(DBTreeView1);
    side.layout()->setRowStretch(1, 1);
    // The search hangs on the current row of m_books and not on a signal of the tree;
    // currentBook() reads that same row, so the two agree.
    connect(m_books, &DataSet::currentChanged, this, [this] { cbchChange(); });

    FormBuilder criteria = side.group(u"GroupBox1"_s, u"查询条件"_s, 1);
    criteria.layout()->setContentsMargins(4, 4, 4, 4);
    criteria.layout()->setVerticalSpacing(3);
    criteria.setLookupWidth(100);
    // The list's numbers are filled whatever the office's fill setting says.
    m_criteria = new CriteriaPanel(this);
    m_criteria->setCodeFill(CriteriaPanel::CodeFill::Always, kDefaultCodeLength);
    const CriteriaPanel::Range codes = m_criteria->codeRange(criteria, u"用户编号:从"_s);
    code1 = codes.from;
    code2 = codes.to;
    const CriteriaPanel::Range sequences = m_criteria->sequenceRange(criteria, u"抄表编号:从"_s);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    hm = m_criteria->text(criteria, u"hm"_s, u"户名"_s);
    dz = m_criteria->text(criteria, u"dz"_s, u"地址"_s);
    phone = m_criteria->text(criteria, u"phone"_s, u"电话"_s);
    // This makes the tick and the two dates without placing them; the calls below put the tick on
    // its own line and the dates under it.
    const CriteriaPanel::Dates installed = m_criteria->makeDateRange(criteria, u"CheckBox1"_s, u"申报日期查询"_s);
    CheckBox1 = installed.tick;
    rq1 = installed.from;
    rq2 = installed.to;
    criteria.placeWhole(CheckBox1);
    criteria.place(u"从"_s, criteria.cell({rq1, criteria.label(u"到"_s), rq2}, -1));
    rate = m_criteria->tickedLookup(criteria, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate,
                                    u"lb"_s, u"yhlb"_s);
    sbKJ = m_criteria->tickedLookup(criteria, cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb,
                                    u"sbxh"_s, u"sbxh"_s);
    sbzt = m_criteria->tickedLookup(criteria, cxCheckBox7, u"cxCheckBox7"_s, u"用户状态"_s, u"sbzt"_s, lists.sbzt,
                                    u"ztbh"_s, u"ztmc"_s);
    chk_syqd = criteria.makeCheck<QCheckBox>(u"chk_syqd"_s, u"使用期已到"_s);
    chk_syqg = criteria.makeCheck<QCheckBox>(u"chk_syqg"_s, u"使用期已过"_s);
    criteria.placeWhole(criteria.cell({chk_syqd, chk_syqg}, -1));
    getda = side.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    getda->setIcon(cmd_find->icon());
    getda->setMinimumHeight(30);
    side.addWide(getda);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"Splitter1"_s);
    // The order matters: replaceWidget() finds the spot by Panel1, which must still be in the
    // layout. Adding Panel1 to the splitter first would take it out, and the splitter would have
    // no place to go.
    bodyLayout()->replaceWidget(Panel1, splitter);
    splitter->addWidget(left);
    splitter->addWidget(Panel1);
    // Extra width goes to the grid side; the search side keeps its width until the operator drags
    // the handle.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 700});

    DBGridEh1->addColumn(u"cbid"_s, u"抄表ID"_s, 56);
    DBGridEh1->addColumn(u"code"_s, u"用户编号"_s, 80);
    DBGridEh1->addColumn(u"hm"_s, u"用户名称"_s, 140);
    DBGridEh1->addColumn(u"dz"_s, u"地址"_s, 200);
    DBGridEh1->addColumn(u"phone"_s, u"电话"_s, 100);
    DBGridEh1->addColumn(u"sbztmc"_s, u"用户状态"_s, 70);
    DBGridEh1->addColumn(u"Tyslb"_s, u"用水性质"_s, 100);
    // The rows stand in reading order; a click on a title must not reorder them.
    DBGridEh1->setSortOnTitleClick(false);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    connect(cmd_renumber, &QToolButton::clicked, this, [this] { renumberListedClick(); });
    connect(cmd_renumberCode, &QToolButton::clicked, this, [this] { renumberByCodeClick(); });
    connect(N_renumber, &QAction::triggered, this, [this] { renumberListedClick(); });
    connect(N_renumberCode, &QAction::triggered, this, [this] { renumberByCodeClick(); });

    resize(1000, 640);
}

void Tcbxhglfrm::FormCreate()
{
    // Opening m_books and selecting the first node can change the current book, which would start
    // a search through cbchChange() before the criteria are ready. The flag holds that back until
    // the end of this method.
    m_creating = true;
    CustomerLists &lists = customerLists();
    main_dbf->setDataSet(nullptr);
    RightCode = u"B010"_s;
    Tbaseform_one1::FormCreate();
    // The lists the customer editor and the grid's names read.
    for (DataSet *list : {lists.jtlb, lists.dkyh, lists.jffs, m_books, lists.cbch, lists.qh, lists.ratesb, lists.rate,
                          lists.pwlb, lists.wwflb, lists.sblx, lists.cbzq, lists.gsfs, lists.gslb, lists.yflb,
                          lists.zbzl, lists.sbzt})
        ReopenDataSet(list);
    DBTreeView1->expandAll();
    // With no books the tree has no top item, and currentBook() then gives an empty string.
    if (QTreeWidgetItem *top = DBTreeView1->topLevelItem(0))
        DBTreeView1->setCurrentItem(top);
    m_criteria->open();
    main_dbf->setDataSet(lists.jmda);
    // The list starts from the default statement, as book searches are still held back here. A
    // failure is reported and the window opens all the same.
    if (!setJmdaStatement(defaultJmdaStatement()))
        ReportFailed(kArchiveReadFailed, lists.jmda->lastError(), this);
    UpdateToolbar();
    m_creating = false;
}

void Tcbxhglfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    const DataSet *ds = main_dbf->dataSet();
    const bool rows = ds && ds->isActive() && !ds->isEmpty();
    // 上移 needs a row like the other two.
    cmd_new->setEnabled(CanNew && rows);
    // The menu entries copy the state of their buttons, so the two ways to a command cannot
    // disagree. The renumber handlers also test their button's state as their own check of right
    // and rows.
    N_new->setEnabled(cmd_new->isEnabled());
    N_delete->setEnabled(cmd_delete->isEnabled());
    // Renumbering changes positions as the moves do: it asks the right to change customers.
    cmd_renumber->setEnabled(CanEdit && rows);
    cmd_renumberCode->setEnabled(CanEdit && rows);
    N_renumber->setEnabled(cmd_renumber->isEnabled());
    N_renumberCode->setEnabled(cmd_renumberCode->isEnabled());
}

// Gives an empty string when the books are closed or there are none. Spaces around the code are
// trimmed.
QString Tcbxhglfrm::currentBook() const
{
    return m_books->isActive() && !m_books->isEmpty() ? m_books->value(u"bh"_s).toString().trimmed() : QString();
}

// A negative result means the read failed, and MaxCbid then becomes 0, which makes cmd_editClick()
// refuse to move down. Without a connection MaxCbid keeps its former value.
bool Tcbxhglfrm::readMaxCbid()
{
    Database *db = dataform().ADOConnection1();
    if (!db)
        return false;
    QString error;
    const int highest = highestPosition(*db, currentBook(), &error);
    if (highest < 0) {
        ReportFailed(kArchiveReadFailed, error, this);
        MaxCbid = 0;
        return false;
    }
    MaxCbid = highest;
    return true;
}

// Searches the current book with the criteria typed. It does nothing unless the grid stands on
// lists.jmda, which FormCreate() attaches. True means that the list was opened;
// renumberByCodeClick() depends on this before it sends the rows on.
bool Tcbxhglfrm::search()
{
    Tdataform &dm = dataform();
    CustomerLists &lists = customerLists();
    if (main_dbf->dataSet() != lists.jmda)
        return false;
    const SearchCriteria typed = m_criteria->take();
    Database *db = dm.ADOConnection1();
    if (!db)
        return false;
    CustomerSearch c = customerSearchOf(typed);
    c.byBook = true;
    c.book = currentBook();
    // The service-life ticks count from the first date's year, ticked or not.
    c.rq1 = rq1->date();
    c.rq2 = rq2->date();
    c.lifeDue = chk_syqd->isChecked();
    c.lifeOver = chk_syqg->isChecked();
    // Id, the usual mode, sorts by reading position. Code sorts by customer number and is set by
    // renumberByCodeClick() for a single search.
    c.order = orderMode == OrderMode::Id ? CustomerOrder::BookPosition : CustomerOrder::BookCode;
    const SqlStatement st = customerSearchStatement(c, db->dialect());
    const BusyOutcome outcome = SearchWithBusyWindow(lists.jmda, st.sql, st.params, kArchiveReadFailed, this);
    // The highest position belongs to the book and not to the rows found, so it is read
    // separately, and even after a failed search.
    readMaxCbid();
    UpdateToolbar();
    return outcome == BusyOutcome::Opened;
}

void Tcbxhglfrm::getdaClick()
{
    search();
}

// With chk_auto unticked the operator can walk through the tree without a search at each step;
// getda then starts it.
void Tcbxhglfrm::cbchChange()
{
    if (m_creating || !chk_auto->isChecked())
        return;
    search();
}

// moveCurrent() ends in this method too, so the limit for moving down is read again after each
// move.
void Tcbxhglfrm::cmd_refreshClick()
{
    Tbaseform_one1::cmd_refreshClick();
    readMaxCbid();
    UpdateToolbar();
}

// Mode -1 moves up, 1 moves down and 0 moves to a chosen position; target is the wanted position
// in each case. A list that is being edited is left alone.
void Tcbxhglfrm::moveCurrent(int mode, int target)
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->isEditing())
        return;
    Database *db = ds->database();
    if (!db)
        return;
    // Both values are copied before the call, because the refresh below reads the rows and MaxCbid
    // again.
    const QString code = ds->value(u"code"_s).toString();
    const int highest = MaxCbid;
    if (!ProcedureRegistry::instance().call(*db, u"changecbid"_s,
                                            ProcParams({{u"Code"_s, code}, {u"AdjMode"_s, mode},
                                                        {u"Movecbid"_s, target}})))
        ReportFailed(kMoveFailed, db->error().text, this);
    // Runs after a failed call as well, so that the grid shows the positions as stored.
    cmd_refreshClick();
    if (!ds->isActive() || ds->isEmpty())
        return;
    // The moved customer, where he now stands; past the book's end he stands last.
    if (ds->locate(u"code"_s, code))
        return;
    // Reached when the moved customer is not in the list as read again. If the highest position
    // was 40, a target of 45 selects the last row, while a target of 12 looks for the row at
    // position 12.
    if (target > highest)
        ds->last();
    else
        ds->locate(u"cbid"_s, target);
}

void Tcbxhglfrm::cmd_newClick()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // Position 1 is the top and stays put, and an empty position reads as 0 and stops here too. A
    // customer at 5 is moved to 4.
    const int p = ds->value(u"cbid"_s).toInt();
    if (p <= 1)
        return;
    moveCurrent(-1, p - 1);
}

void Tcbxhglfrm::cmd_editClick()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // The limit is the book's highest position and not the last row shown, since the criteria may
    // leave later customers out. With a highest of 40, the customer at 39 moves to 40 and the one
    // at 40 stays.
    const int p = ds->value(u"cbid"_s).toInt();
    if (p >= MaxCbid)
        return;
    moveCurrent(1, p + 1);
}

void Tcbxhglfrm::cmd_deleteClick()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // The dialog runs its own event loop and may be destroyed meanwhile, for example together with
    // this window. The QPointer then turns null, the target becomes 0 and nothing is moved.
    QPointer<Tcbxhgonofrm> dialog = CreateForm<Tcbxhgonofrm>(this);
    // Starts from the customer's present position, or from 1 where he has none yet.
    dialog->SpinEdit1->setValue(std::max(1, ds->value(u"cbid"_s).toInt()));
    dialog->setWindowModality(Qt::ApplicationModal);
    const int answer = dialog->exec();
    const int target = dialog ? dialog->SpinEdit1->value() : 0;
    if (dialog)
        dialog->deleteLater();
    if (answer == QDialog::Accepted && target > 0)
        moveCurrent(0, target);
}

void Tcbxhglfrm::DBGridEh1DblClick()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    ShowModalForm(u"Tdneditfrm"_s);
    UpdateToolbar();
}

// The sequence of the codes is the message: they are collected from the top row down, and the
// procedure gets them in that order together with the book. A failure is reported here, so the
// callers use the result only to decide on the closing message.
bool Tcbxhglfrm::renumberListed()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->isEditing())
        return false;
    QStringList codes;
    codes.reserve(ds->recordCount());
    for (int row = 0; row < ds->recordCount(); ++row)
        codes.append(ds->valueAt(row, u"code"_s).toString());
    QString error;
    const BusyOutcome outcome = RunProcedureWithBusyWindow(
        nullptr, u"cbid_renumber"_s, ProcParams({{u"Book"_s, currentBook()}, {u"Codes"_s, codes}}), this, nullptr,
        &error);
    // An outcome that is neither Failed nor Opened gives false without a message.
    if (outcome == BusyOutcome::Failed)
        ReportFailed(u"抄表ID重排失败，请检查原因！"_s, error, this);
    return outcome == BusyOutcome::Opened;
}

void Tcbxhglfrm::renumberListedClick()
{
    if (!cmd_renumber->isEnabled())
        return;
    const bool done = renumberListed();
    // The search by position follows even a failed renumbering, so the grid shows what is stored.
    orderMode = OrderMode::Id;
    search();
    if (done)
        showInformation(this, u"调整完毕！"_s);
}

// Sorts the list by customer number first, so that renumberListed() sends it in that order:
// customers 003, 001 and 002 go out as 001, 002, 003. If that search fails nothing is renumbered,
// because the rows may still stand in another order.
void Tcbxhglfrm::renumberByCodeClick()
{
    if (!cmd_renumberCode->isEnabled())
        return;
    orderMode = OrderMode::Code;
    const bool listed = search();
    const bool done = listed && renumberListed();
    // Set back whether or not the renumbering worked, or later searches would go on sorting by
    // customer number.
    orderMode = OrderMode::Id;
    search();
    if (done)
        showInformation(this, u"调整完毕！"_s);
}

// Only asks for a number; cmd_deleteClick() reads SpinEdit1 after the dialog is accepted and makes
// the move.
Tcbxhgonofrm::Tcbxhgonofrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"调整抄顺序到某个ID号"_s);
    setEscapeCloses(true);
    QVBoxLayout *outer = rootLayout();
    outer->setContentsMargins(9, 9, 9, 9);
    outer->setSpacing(6);
    auto *area = new QWidget(this);
    outer->addWidget(area);
    FormBuilder b(area);
    SpinEdit1 = b.add<QSpinBox>(u"SpinEdit1"_s, u"调整顺序到ID号"_s);
    // The upper limit is fixed and knows nothing of the book's length, so a target past the end
    // can be entered; moveCurrent() allows for that when it selects a row afterwards.
    SpinEdit1->setRange(1, 30000);
    cmd_ok = new QPushButton(u"确认(&R)"_s, this);
    cmd_ok->setObjectName(u"cmd_ok"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    addCommandRow({cmd_ok, cmd_exit});
    connect(cmd_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { reject(); });
    resize(300, 100);
}

} // namespace tapbill
