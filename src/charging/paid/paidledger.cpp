/*
 * Builds the search boxes and the grid of paid bills on top of Tledgerbaseform and supplies the
 * parts the base asks for: the search statement, the editor's name and the deletion. A search
 * joins the values of the criteria panel with the book chosen in the tree. The actions work on
 * cbzl, the listed bills. Other paid windows open modally by name while a BillLedgerHandover
 * lives, and they reach this list through BillLedger::handedOver(). FormCreate depends on its
 * order: the period is preset before the base runs, field formats and column visibility follow
 * after it.
 */
#include "charging/paid/paidledger.h"

#include "charging/services/paid_ledger_service.h"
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
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// These strings are the keys used in registerPaidWindows(); a name changed in one place must be
// changed in the other.
const QString kEditor = u"Tyjeditfrm"_s;
const QString kVoid = u"Tyjfpzf1frm"_s;
const QString kReprint = u"Tfpzdprtfrm"_s;

} // namespace

Tyjglfrm::Tyjglfrm(QWidget *parent)
    : Tledgerbaseform(LedgerKind::Paid, parent)
{
    setWindowTitle(u"已交资料管理"_s);
    CustomerLists &lists = customerLists();

    m_criteria = new CriteriaPanel(this);
    FormBuilder range = addGroup(u"GroupBox2"_s, u"查询范围"_s, true);
    range.setColumns(2);
    // The panel makes the boxes and keeps reading them; the public members are only second
    // pointers to the same widgets.
    const CriteriaPanel::Range codes = m_criteria->codePairs(range, u"用户编号:从"_s);
    code1 = codes.from;
    code2 = codes.to;
    hm = m_criteria->text(range, u"hm"_s, u"户名"_s, 2);
    dz = m_criteria->text(range, u"dz"_s, u"地址"_s, 2);
    const CriteriaPanel::Period period = m_criteria->makePeriod(range, true);
    cyear = period.year;
    cmonth = period.month;
    range.place(u"所属"_s, m_criteria->periodCell(range, period), 2, u"lbl_cyear"_s);

    FormBuilder other = addGroup(u"GroupBox3"_s, u"其他条件"_s, false);
    other.setColumns(2).setLookupWidth(90);
    const CriteriaPanel::Range sequences = m_criteria->sequencePairs(other, u"抄表编号:从"_s);
    zbxh1 = sequences.from;
    zbxh2 = sequences.to;
    // Each ticked lookup pairs a check box with a list, and the call also sets the check box
    // member handed to it.
    rate = m_criteria->tickedLookup(other, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, lists.rate, u"lb"_s,
                                    u"yhlb;lb"_s, 2);
    sbKJ = m_criteria->tickedLookup(other, cxCheckBox2, u"cxCheckBox2"_s, u"水表口经"_s, u"sbKJ"_s, lists.ratesb,
                                    u"sbxh"_s, u"sbxh"_s, 2);
    jffs = m_criteria->tickedLookup(other, cxCheckBox3, u"cxCheckBox3"_s, u"收款方式"_s, u"jffs"_s, lists.jffs, u"d1"_s,
                                    u"d2"_s, 2);

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120, GridFooter::count());
    columns.add(u"cyear"_s, u"所属年份"_s, 56);
    columns.add(u"cmonth"_s, u"月份"_s, 34);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 80);
    columns.add(u"jkrq"_s, u"交款日期"_s, 130);
    columns.add(u"syxzds"_s, u"上月行度"_s, 60);
    columns.add(u"byxzds"_s, u"本月行度"_s, 60);
    columns.add(u"ysds"_s, u"实用度数"_s, 60);
    columns.add(u"jmsy"_s, u"追减度数"_s, 60);
    columns.add(u"sysl"_s, u"计费度数"_s, 60, GridFooter::sum());
    columns.add(u"bs"_s, u"倍数"_s, 40);
    columns.add(u"price"_s, u"单价"_s, 50);
    columns.money(u"sfje"_s, u"水费金额"_s, 70);
    columns.add(u"wwf"_s, u"卫生费"_s, 60, GridFooter::sum());
    columns.add(u"qt1"_s, u"卫生费定额"_s, 70, GridFooter::sum());
    columns.money(u"pwje"_s, u"污处费"_s, 64);
    columns.money(u"cnje"_s, u"违约金"_s, 60);
    columns.money(u"zje"_s, u"总金额"_s, 76);
    columns.add(u"yhlb"_s, u"用水性质"_s, 80);
    columns.add(u"lsh"_s, u"电脑自动编号"_s, 80);
    columns.add(u"sf_no"_s, u"水费票号"_s, 70);
    columns.add(u"wf_no"_s, u"污处费票号"_s, 70);
    columns.add(u"Tsky"_s, u"收款员"_s, 60);
    columns.add(u"jtbj"_s, u"阶梯标记"_s, 50);
    columns.add(u"j1sl"_s, u"一级水量"_s, 60);
    columns.add(u"j2sl"_s, u"二级水量"_s, 60);
    columns.add(u"j3sl"_s, u"三级水量"_s, 60);
    DBGridEh1->setColumns(columns);
    // The customer number and name, the first two columns, stay in view while the rest scrolls
    // sideways.
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);

    PopupMenu1->addSeparator();
    N_jzwj = PopupMenu1->addAction(u"结转未交"_s);
    N_jzwj->setObjectName(u"N_jzwj"_s);
    prt = PopupMenu1->addAction(u"票据重打"_s);
    prt->setObjectName(u"prt"_s);

    connect(N_jzwj, &QAction::triggered, this, [this] { N_jzwjClick(); });
    connect(prt, &QAction::triggered, this, [this] { prtClick(); });
    resize(1200, 700);
}

void Tyjglfrm::FormCreate()
{
    Tdataform &dm = dataform();
    RightCode = u"C030"_s;
    // The year and month are preset before the tree is filled: the first search is of this month.
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    // The month box counts from 0 and QDate from 1: in March, month() is 3 and index 2 is chosen.
    cmonth->setCurrentIndex(today.month() - 1);
    // Tsky is a lookup field that shows the cashier's name (xm) for the code in sky. It is added
    // once, only if the login list exists, and before the base FormCreate.
    if (!cbzl->field(u"Tsky"_s) && dm.login)
        cbzl->addLookupField(u"Tsky"_s, u"sky"_s, dm.login, u"dh"_s, u"xm"_s);
    Tledgerbaseform::FormCreate();
    // The price keeps its default format when the field is absent or PriceFormat is empty.
    if (Field *price = cbzl->field(u"price"_s); price && !PriceFormat.isEmpty())
        price->setDisplayFormat(PriceFormat);
    if (Field *fixed = cbzl->field(u"qt1"_s))
        fixed->setDisplayFormat(u",0.00"_s);
    const std::optional<int> multiplier = dm.syscs1Parameter(u"001"_s);
    // The multiplier column is hidden only when parameter 001 exists and is 0. A missing parameter
    // leaves it visible, as does a value of 1.
    DBGridEh1->setColumnVisible(u"bs"_s, !(multiplier && *multiplier == 0));
    m_criteria->open();
    setWindowState(windowState() | Qt::WindowMaximized);
    // The tree stood on its first node while the window was made: that node's payments of this month.
    if (chk_auto->isChecked())
        getdaClick();
    UpdateToolbar();
}

void Tyjglfrm::LoadRights()
{
    Tledgerbaseform::LoadRights();
    CanNew = false; // bills come from reading, never from here
}

void Tyjglfrm::UpdateToolbar()
{
    Tledgerbaseform::UpdateToolbar();
    // The action is null until the constructor has added it to the menu; a call before that has
    // only the base part to do.
    if (!N_jzwj)
        return;
    cmd_new->setEnabled(false);
    N_new->setEnabled(false);
    // Carrying back to unpaid needs the unaudit right; N_jzwjClick tests it again, so a direct
    // call obeys the same rule.
    N_jzwj->setEnabled(CanUnaudit);
}

PaidSearch Tyjglfrm::criteria() const
{
    PaidSearch s = paidSearchOf(m_criteria->value());
    // The book comes from the tree and not from the panel, so it is added after the boxes are
    // read.
    s.book = chosenBook();
    return s;
}

Tledgerbaseform::Statement Tyjglfrm::searchStatement()
{
    // fill() must come before criteria(), which reads the panel as fill() leaves it.
    m_criteria->fill();
    const UnpaidStatement st = paidSearchStatement(criteria(), Database::current()->dialect());
    return {st.sql, st.params};
}

QString Tyjglfrm::editorName() const
{
    return kEditor;
}

LedgerOutcome Tyjglfrm::deleteCurrentBill()
{
    // The bill is described from the current grid row, so cbzl must still stand on the row the
    // user chose.
    return deletePaidBill(*Database::current(), ListedPaidBill::fromRow(*cbzl), OperatorCode);
}

void Tyjglfrm::N_jzwjClick()
{
    if (!CanUnaudit)
        return;
    // The void window searches this ledger again when it finishes, which can move the current row,
    // so its number is kept.
    const int row = cbzl->recNo();
    {
        // The inner block ends the handover before the row is restored.
        BillLedgerHandover handover(this);
        ShowModalForm(kVoid);
    }
    // The old position may be gone: on row 5 of 5, with one bill carried back, 4 remain and the
    // new search's row is left alone. Row 0, an empty list, is skipped too.
    if (row > 0 && row <= cbzl->recordCount())
        cbzl->setRecNo(row);
    UpdateToolbar();
}

void Tyjglfrm::prtClick()
{
    // No row is restored here, because the reprint writes nothing and does not repeat the search.
    BillLedgerHandover handover(this);
    ShowModalForm(kReprint);
    UpdateToolbar();
}

} // namespace tapbill
