/*
 * Draws up a list of customers in arrears through a stored procedure and saves it as a batch of
 * notices. The criteria boxes go through CriteriaPanel and listArguments into openList, which
 * fills m_list; cmd_sadataClick copies the rows left there to saveArrearsBatch. The Save button
 * follows the state of m_list. The edit and carry-over commands do not touch this list: they are
 * passed to the unpaid-bill ledger, if that window is open and holds bills.
 */
#include "charging/messages/arrearslist.h"

#include "charging/messages/arrears_batch_service.h"
#include "charging/unpaid/unpaidledger.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/forms/printmenu.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/notice_arguments.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kProcedure = u"N_dxcrea"_s;

} // namespace

Tdxcreafrm::Tdxcreafrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setObjectName(u"dxcreafrm"_s);
    setWindowTitle(u"生成欠费短信通知资料"_s);
    setProperty("tapbillMaximized", true);
    CustomerLists &lists = customerLists();
    m_list = new DataSet(this);
    m_list->setObjectName(u"tzd1"_s);
    m_books = lists.cbch->clone(this);

    // The list is drawn up, trimmed and saved, never edited here.
    hideEditCommands();
    N_edit->setText(u"修改(&E)"_s);
    N_untrue->setText(u"结转已交款"_s);
    N_untrue->setVisible(true);
    N_true->setText(u"呆帐处理"_s);
    N_true->setVisible(true);
    // The ledger's two commands come before the removal, as the operator knows them.
    PopupMenu1->removeAction(N_untrue);
    PopupMenu1->insertAction(N_delete, N_untrue);

    // 打印 and its items are there and do nothing: the list is saved, not printed.
    const PrintMenu printMenu = attachPrintMenu(cmd_printer, this);
    PopupMenu_prn = printMenu.menu;
    Mu_prev = printMenu.preview;
    N_print = printMenu.print;
    N_design = printMenu.design;
    // A null receiver and slot drop all connections of this signal, whoever made them. It has to
    // come after attachPrintMenu, so that one made there goes as well.
    disconnect(cmd_printer, &QToolButton::clicked, nullptr, nullptr);

    auto *criteriaPanel = new QWidget(this);
    criteriaPanel->setObjectName(u"Panel_criteria"_s);
    m_criteria = new CriteriaPanel(this);
    FormBuilder criteriaBuilder(criteriaPanel);
    criteriaBuilder.layout()->setContentsMargins(4, 2, 4, 2);
    std::vector<FormBuilder> panels = criteriaBuilder.beside({0, 0, 1});

    FormBuilder range = panels[0].group(u"GroupBox1"_s, u"查询范围"_s, 2);
    range.layout()->setVerticalSpacing(3);
    range.setLookupWidth(110);
    CHK_shyf = range.makeCheck<QCheckBox>(u"CHK_shyf"_s, u"所属月份"_s);
    // Ticked and disabled, so the operator cannot leave the month out.
    CHK_shyf->setChecked(true);
    CHK_shyf->setEnabled(false);
    const CriteriaPanel::Period period = m_criteria->makePeriod(range);
    cyear = period.year;
    cmonth = period.month;
    cmonth->setMinimumWidth(56);
    range.place(CHK_shyf, m_criteria->periodCell(range, period));
    rq = range.add<QDateEdit>(u"rq"_s, u"罚款日期"_s);
    rq->setCalendarPopup(true);
    rq->setDisplayFormat(u"yyyy-MM-dd"_s);
    zbbh = m_criteria->lookup(range, u"zbbh"_s, u"所属总表"_s, lists.zbzl, u"zbbh"_s, u"zbmc"_s);
    qhbh = m_criteria->lookup(range, u"qhbh"_s, u"所属区域"_s, lists.qh, u"bh"_s, u"name"_s);
    cbch = m_criteria->lookup(range, u"cbch"_s, u"抄表册号"_s, m_books, u"bh"_s, u"name"_s);
    jffs = m_criteria->lookup(range, u"jffs"_s, u"收款方式"_s, lists.jffs, u"d1"_s, u"d2"_s);
    const CriteriaPanel::Range codes = m_criteria->codeRange(range, u"用户编号:从"_s, 2);
    code1 = codes.from;
    code2 = codes.to;
    hm = m_criteria->text(range, u"hm"_s, u"户名"_s);
    dz = m_criteria->text(range, u"dz"_s, u"地址"_s);

    FormBuilder other = panels[1].group(u"GroupBox2"_s, u"其他条件"_s, 1);
    other.layout()->setVerticalSpacing(3);
    other.setLookupWidth(100);
    // The call also fills cxCheckBox1, which is assigned nowhere else here; the same goes for
    // cxCheckBox2 below.
    rate = m_criteria->tickedLookup(other, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate,
                                    u"lb"_s, u"yhlb"_s);
    sbKJ = m_criteria->tickedLookup(other, cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb,
                                    u"sbxh"_s, u"sbxh"_s);
    // The procedure compares the sequence numbers as typed.
    const CriteriaPanel::Range sequences = m_criteria->sequenceRange(other, u"抄表编号:从"_s, 1, false);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    // The reading dates take no part in the list.
    const CriteriaPanel::Dates readingDates = m_criteria->dateRange(other, u"CheckBox1"_s, u"抄表日期:"_s);
    CheckBox1 = readingDates.tick;
    rq1 = readingDates.from;
    rq2 = readingDates.to;

    // Moved out of the vector, so panels[2] must not be used after this.
    FormBuilder actions = std::move(panels[2]);
    actions.layout()->setContentsMargins(8, 8, 0, 4);
    cmd_getda = actions.make<QPushButton>(u"cmd_getda"_s);
    cmd_getda->setText(u" 查找数据"_s);
    cmd_getda->setIcon(cmd_find->icon());
    cmd_sadata = actions.make<QPushButton>(u"cmd_sadata"_s);
    cmd_sadata->setText(u"保存数据"_s);
    for (QPushButton *b : {cmd_getda, cmd_sadata}) {
        b->setMinimumHeight(30);
        b->setMaximumWidth(140);
        b->setAutoDefault(false);
        actions.addWide(b);
    }
    // There is nothing to save until a search brings rows; updateSaveButton decides from then on.
    cmd_sadata->setEnabled(false);
    actions.addStretch();
    bodyLayout()->insertWidget(1, criteriaPanel);

    GridColumns columns;
    const QString money = u",0.00"_s;
    columns.add(u"code"_s, u"编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120);
    columns.add(u"xtl"_s, u"电话"_s, 110);
    columns.add(u"qs"_s, u"期数"_s, 50);
    columns.money(u"sfje"_s, u"水费金额"_s, 80, money);
    columns.money(u"pwje"_s, u"污处费"_s, 80, money);
    columns.money(u"wwf"_s, u"卫生费"_s, 80, money);
    columns.money(u"cnje"_s, u"滞纳金"_s, 80, money);
    columns.money(u"zje"_s, u"总金额"_s, 90, money);
    columns.add(u"dz"_s, u"地址"_s, 200);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);

    m_criteria->booksFollowArea(cbch, qhbh);
    connect(cmd_getda, &QPushButton::clicked, this, [this] { cmd_getdaClick(); });
    connect(cmd_sadata, &QPushButton::clicked, this, [this] { cmd_sadataClick(); });
    // Trimming rows and resetting the dataset can each empty the list, so both signals check the
    // Save button again.
    connect(m_list, &DataSet::rowsRemoved, this, [this] { updateSaveButton(); });
    connect(m_list, &DataSet::reset, this, [this] { updateSaveButton(); });
    // The ledger's commands follow the ledger, which may have been opened or emptied meanwhile.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { UpdateToolbar(); });
    resize(1100, 680);
}

// Runs the base set-up, refreshes the lookup lists, sets the boxes to today and opens an empty
// list. The lookups are reopened before m_criteria->open() so that the panel works on fresh data.
void Tdxcreafrm::FormCreate()
{
    CustomerLists &lists = customerLists();
    RightCode = u"C020"_s;
    // The form has no dataset while the base sets up; m_list is attached further down, just before
    // its first opening.
    main_dbf->setDataSet(nullptr);
    Tbaseform_one1::FormCreate();
    for (DataSet *list : {lists.pwlb, lists.zbzl, lists.qh, lists.cbch, lists.ratesb, lists.rate, lists.cbyk,
                          lists.jffs})
        ReopenDataSet(list);
    // The constructor's clone was made before lists.cbch was reopened, so a new one replaces it.
    // The cbch box must then be given the new clone, because the dataset it used has been deleted.
    delete m_books;
    m_books = lists.cbch->clone(this);
    cbch->setListDataSet(m_books);
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    cmonth->setCurrentText(QString::number(today.month()));
    m_criteria->open();
    rq->setDate(today);
    // Opened once with arguments that select nothing, so that the grid knows its columns.
    QVariantList empty{1999, 1};
    // Year, month, twelve empty texts and the date below make the fifteen arguments the procedure
    // takes; a change to its parameters must be followed here and in listArguments.
    for (int i = 0; i < 12; ++i)
        empty.append(QString());
    // With a valid date and a null time, QDateTime takes midnight.
    empty.append(QDateTime(today, QTime()));
    main_dbf->setDataSet(m_list);
    openList(empty, false);
    // A failed load is shown and the set-up goes on, so the list can still be searched and saved.
    if (!m_report.loadTemplate(u"tzd.apt"_s))
        showError(this, m_report.errorString());
    UpdateToolbar();
}

// The base loads the rights, so CanNew is cleared after it; in the other order the base could set
// it again.
void Tdxcreafrm::LoadRights()
{
    Tbaseform_one1::LoadRights();
    CanNew = false;
}

// Returns null when the ledger window is not open, when it has no open dataset or when that
// dataset is empty. Callers therefore need only one null test before using the ledger's current
// bill.
Twjglfrm *Tdxcreafrm::ledgerWithBill() const
{
    auto *ledger = WindowRegistry::instance().windowAs<Twjglfrm>(u"Twjglfrm"_s);
    if (!ledger)
        return nullptr;
    const DataSet *bills = ledger->main_dbf->dataSet();
    return bills && bills->isActive() && !bills->isEmpty() ? ledger : nullptr;
}

// The base sets the general state first and the lines after it override it. Editing and carrying
// over need both the right and a ledger with a bill, so the ledger is looked up anew on each call.
void Tdxcreafrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    const bool ledger = ledgerWithBill() != nullptr;
    N_new->setEnabled(false);
    N_edit->setEnabled(CanEdit && ledger);
    N_untrue->setEnabled(CanUnaudit && ledger);
    N_true->setEnabled(CanAudit);
    updateSaveButton();
}

// An open list with at least one row is required, the same test cmd_sadataClick makes before it
// saves.
void Tdxcreafrm::updateSaveButton()
{
    cmd_sadata->setEnabled(m_list->isActive() && !m_list->isEmpty());
}

void Tdxcreafrm::DBGridEh1DblClick() { }

// The ledger and the right are tested again at the click, since the ledger may have closed or
// emptied after the menu was shown. The row selected in this grid is not passed on: the ledger
// acts on its own current bill.
void Tdxcreafrm::cmd_editClick()
{
    if (Twjglfrm *ledger = ledgerWithBill(); ledger && CanEdit)
        ledger->cmd_editClick();
    UpdateToolbar();
}

// Works like cmd_editClick: the command is the ledger's own, and without a ledger or the right
// only the toolbar is refreshed.
void Tdxcreafrm::N_untrueClick()
{
    if (Twjglfrm *ledger = ledgerWithBill(); ledger && CanUnaudit)
        ledger->N_jzClick();
    UpdateToolbar();
}

void Tdxcreafrm::N_trueClick() { }

QVariantList Tdxcreafrm::listArguments() const
{
    return noticeListArguments(m_criteria->value(), rq->date());
}

// Fills m_list and goes to its first row. On failure it returns false and leaves the position
// alone; the message text is already handed to OpenProcedureList, so callers need not report
// again.
bool Tdxcreafrm::openList(const QVariantList &arguments, bool busy)
{
    if (!OpenProcedureList(m_list, kProcedure, arguments, busy, u"数据读取失败，请检查原因！"_s, this))
        return false;
    m_list->first();
    return true;
}

void Tdxcreafrm::cmd_getdaClick()
{
    // Comes before listArguments, which reads the same panel's values.
    m_criteria->fill();
    openList(listArguments(), true);
    // Runs whether or not the list opened, so the commands match the state of m_list in both
    // cases.
    UpdateToolbar();
}

// Saves what is in the list now: rows the operator removed after the search are left out. The list
// is tested before the question, so an empty one ends without asking.
void Tdxcreafrm::cmd_sadataClick()
{
    if (!m_list->isActive() || m_list->isEmpty())
        return;
    if (!askYesNo(this, u"是否保存数据吗？"_s))
        return;
    QList<ArrearsListRow> rows;
    rows.reserve(m_list->recordCount());
    // The column positions are looked up once here, which spares a search by name for each cell in
    // the loop.
    const int code = m_list->fieldIndex(u"code"_s), name = m_list->fieldIndex(u"hm"_s),
              mobile = m_list->fieldIndex(u"xtl"_s), qs = m_list->fieldIndex(u"qs"_s),
              sfje = m_list->fieldIndex(u"sfje"_s), wwf = m_list->fieldIndex(u"wwf"_s),
              pwje = m_list->fieldIndex(u"pwje"_s), cnje = m_list->fieldIndex(u"cnje"_s),
              zje = m_list->fieldIndex(u"zje"_s);
    for (int row = 0; row < m_list->recordCount(); ++row) {
        ArrearsListRow r;
        r.code = m_list->valueAt(row, code).toString();
        r.hm = m_list->valueAt(row, name).toString();
        r.mobile = m_list->valueAt(row, mobile).toString();
        // The raw Money value counts ten-thousandths: 3 months is 30000, and 30000 / 10000 gives
        // 3. The integer division drops any fraction.
        r.qs = int(Money::fromVariant(m_list->valueAt(row, qs)).raw() / 10000);
        r.sfje = Money::fromVariant(m_list->valueAt(row, sfje));
        r.wwf = Money::fromVariant(m_list->valueAt(row, wwf));
        r.pwje = Money::fromVariant(m_list->valueAt(row, pwje));
        r.cnje = Money::fromVariant(m_list->valueAt(row, cnje));
        r.zje = Money::fromVariant(m_list->valueAt(row, zje));
        rows.append(r);
    }
    // Saves through the connection the list was read on and falls back to the current one when the
    // list has none.
    Database *db = m_list->database() ? m_list->database() : Database::current();
    // The year and month come from the boxes at the moment of saving; the month's text, such as
    // "7", is turned into a number.
    const ArrearsBatchOutcome outcome = saveArrearsBatch(*db, rows, cyear->value(),
                                                         cmonth->currentText().trimmed().toInt());
    // Only a failure is reported. The list is not cleared or reloaded here, so after a failure its
    // rows are still there for another try.
    if (!outcome.saved)
        reportSaveFailure(outcome.error);
}

} // namespace tapbill
