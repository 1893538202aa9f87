/*
 * Implements the dialogs that start the print runs of the debit printing window. The shared base
 * class builds the boxes and buttons, shows the operator's counters and checks the numbers typed
 * in. Each derived dialog copies its checked input into the window's run state, calls the matching
 * print method, which returns when printing is over, and then shows the counters again. The bills
 * and the run state belong to the window, so the dialogs must not outlive it.
 */
#include "charging/debitprint/debitprintdialogs.h"

#include "charging/debitprint/debitprint.h"
#include "charging/services/operator_counters.h"
#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

QLineEdit *shownBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

// Appends a row below those already there. An empty QGridLayout already reports one row, so the
// first editor lands in row 1 and row 0 stays empty.
void placeRow(QGridLayout *grid, QWidget *parent, const QString &caption, QWidget *editor)
{
    const int row = grid->rowCount();
    auto *l = new QLabel(caption, parent);
    l->setBuddy(editor);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(l, row, 0);
    grid->addWidget(editor, row, 1);
}

} // namespace

TdebitRunDialog::TdebitRunDialog(Tyhdkprnfrm *window, const QString &title, const QString &endName, QWidget *parent)
    : ToolWindow(parent), m_window(window)
{
    setWindowTitle(title);
    m_ways = customerLists().skfs ? customerLists().skfs->clone(this) : new DataSet(this);
    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(9, 9, 9, 9);
    root->setSpacing(6);
    m_boxes = new QWidget(this);
    auto *grid = new QGridLayout(m_boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_boxes);
    skfs = new DbLookupComboBox(m_boxes);
    skfs->setObjectName(u"skfs"_s);
    skfs->setListDataSet(m_ways);
    skfs->setKeyField(u"bh"_s);
    skfs->setListFields(u"fs"_s);
    lsh = shownBox(m_boxes, u"lsh"_s);
    sf_no = new QLineEdit(m_boxes);
    sf_no->setObjectName(u"sf_no"_s);
    sf_no->setMaxLength(8);
    endTicket = new QSpinBox(m_boxes);
    endTicket->setObjectName(endName);
    // The upper limit has eight digits, like the longest number the start box accepts; 0 stands
    // for no end ticket.
    endTicket->setRange(0, 99999999);
    placeRow(grid, m_boxes, u"收款方式"_s, skfs);
    placeRow(grid, m_boxes, u"电脑流水号"_s, lsh);
    placeRow(grid, m_boxes, u"起始票号"_s, sf_no);
    placeRow(grid, m_boxes, u"终止票号"_s, endTicket);
    cmd_prn = commandButton(this, u"cmd_prn"_s, u"打印"_s);
    cmd_stop = commandButton(this, u"cmd_stop"_s, u"暂停打印"_s);
    cmd_exit = commandButton(this, u"cmd_exit"_s, u"返回"_s);
    addCommandRow({cmd_prn, cmd_stop, cmd_exit});
    connect(cmd_prn, &QPushButton::clicked, this, [this] { cmd_prnClick(); });
    connect(cmd_stop, &QPushButton::clicked, this, [this] { cmd_stopClick(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { cmd_exitClick(); });
}

void TdebitRunDialog::FormCreate()
{
    ToolWindow::FormCreate();
    ReopenDataSet(m_ways);
    // Chosen after the list is reopened; the key is the same as the default in the window's run
    // state.
    skfs->setKeyValue(u"006"_s);
}

// Only sets a flag. The water and sewage runs look at it before each bill, so a document already
// being printed is finished first.
void TdebitRunDialog::cmd_stopClick()
{
    m_window->run.stop = true;
}

// Reads the counters from the database before showing them. An empty startField leaves the start
// box as it is.
void TdebitRunDialog::showCounters(const QString &startField)
{
    m_window->rereadCounters();
    lsh->setText(documentNumberText(m_window->operatorCounter(u"lsh"_s)));
    if (!startField.isEmpty())
        sf_no->setText(documentNumberText(m_window->operatorCounter(startField)));
}

// Returns the number in the box, or nothing after telling the operator and moving the focus there;
// callers must stop in that case.
std::optional<qint64> TdebitRunDialog::startNumber(QLineEdit *box, const QString &caption)
{
    const std::optional<qint64> n = parseDocumentNumber(box->text());
    if (!n) {
        ShowInfo(caption + u"输入有误！"_s, this);
        box->setFocus();
    }
    return n;
}

// Equal numbers are accepted and mean a single ticket: start 50 with end 50 passes, end 49 is
// refused, and end 0 skips the comparison.
bool TdebitRunDialog::endTicketFits(qint64 start)
{
    const qint64 end = endTicket->value();
    if (end > 0 && end < start) {
        ShowInfo(u"终止票号不能小于起始票号！"_s, this);
        endTicket->setFocus();
        return false;
    }
    return true;
}

QString TdebitRunDialog::collectionWay() const
{
    return skfs->keyValue().toString().trimmed();
}

Tyhdprt1frm::Tyhdprt1frm(Tyhdkprnfrm *window, QWidget *parent)
    : TdebitRunDialog(window, u"打印水费票据"_s, u"sf_end"_s, parent)
{
    setObjectName(u"yhdprt1frm"_s);
}

void Tyhdprt1frm::FormCreate()
{
    TdebitRunDialog::FormCreate();
    showCounters(u"sf_no"_s);
}

// Checks the input, asks whether the paper is loaded and then runs the invoices. The collection
// way goes into the run state before the start, because the run stamps it with each invoice.
void Tyhdprt1frm::cmd_prnClick()
{
    const std::optional<qint64> start = startNumber(sf_no, u"起始票号"_s);
    if (!start || !endTicketFits(*start))
        return;
    m_window->run.nextWater = *start;
    m_window->run.waterEnd = endTicket->value();
    if (!askYesNo(this, u"将发票放入打印机内，准备好吗？"_s, u"提示信息"_s, QMessageBox::Yes))
        return;
    m_window->run.skfs = collectionWay();
    // The run handles events between bills, so the button is disabled to keep it from being
    // pressed again, while 暂停打印 still works.
    cmd_prn->setEnabled(false);
    m_window->runWaterInvoices();
    cmd_prn->setEnabled(true);
    showCounters(u"sf_no"_s);
}

Tyhdprt2frm::Tyhdprt2frm(Tyhdkprnfrm *window, QWidget *parent)
    : TdebitRunDialog(window, u"打印污水处理费票据"_s, u"pw_end"_s, parent)
{
    setObjectName(u"yhdprt2frm"_s);
}

void Tyhdprt2frm::FormCreate()
{
    TdebitRunDialog::FormCreate();
    showCounters(u"wf_no"_s);
}

// Goes the same way as the water dialog but sets no collection way, since the sewage stamp does
// not take one.
void Tyhdprt2frm::cmd_prnClick()
{
    const std::optional<qint64> start = startNumber(sf_no, u"起始票号"_s);
    if (!start || !endTicketFits(*start))
        return;
    m_window->run.nextSewage = *start;
    m_window->run.sewageEnd = endTicket->value();
    if (!askYesNo(this, u"将污处费收费单放入打印机内，准备好吗？"_s, u"提示信息"_s, QMessageBox::Yes))
        return;
    cmd_prn->setEnabled(false);
    m_window->runSewageVouchers();
    cmd_prn->setEnabled(true);
    showCounters(u"wf_no"_s);
}

Tyhdprt3frm::Tyhdprt3frm(Tyhdkprnfrm *window, QWidget *parent)
    : TdebitRunDialog(window, u"打印水费票据"_s, u"sf_end"_s, parent)
{
    setObjectName(u"yhdprt3frm"_s);
    // The cast holds because the base constructor gave m_boxes a QGridLayout; the extra rows go
    // below the shared ones.
    auto *grid = static_cast<QGridLayout *>(m_boxes->layout());
    wf_no = new QLineEdit(m_boxes);
    wf_no->setObjectName(u"wf_no"_s);
    wf_no->setMaxLength(8);
    code = shownBox(m_boxes, u"code"_s);
    hm = shownBox(m_boxes, u"hm"_s);
    cbrq = shownBox(m_boxes, u"cbrq"_s);
    placeRow(grid, m_boxes, u"污水票号"_s, wf_no);
    placeRow(grid, m_boxes, u"用户编号"_s, code);
    placeRow(grid, m_boxes, u"用户名称"_s, hm);
    placeRow(grid, m_boxes, u"抄表日期"_s, cbrq);
}

void Tyhdprt3frm::FormCreate()
{
    TdebitRunDialog::FormCreate();
    showBill();
}

// Shows the counters and the window's current bill, so it has to run again whenever that bill or
// the counters change. Without a bill the three bill boxes are emptied.
void Tyhdprt3frm::showBill()
{
    showCounters(u"sf_no"_s);
    wf_no->setText(documentNumberText(m_window->operatorCounter(u"wf_no"_s)));
    DataSet *list = m_window->tmp();
    const bool any = list->isActive() && !list->isEmpty();
    code->setText(any ? list->value(u"code"_s).toString().trimmed() : QString());
    hm->setText(any ? list->value(u"hm"_s).toString().trimmed() : QString());
    cbrq->setText(any ? Database::readDate(list->value(u"cbrq"_s)).toString(u"yyyy-MM-dd"_s) : QString());
}

// Prints one bill per click. Both start numbers are checked before the run state is touched, so a
// mistyped sewage number leaves the water number there unchanged too.
void Tyhdprt3frm::cmd_prnClick()
{
    const std::optional<qint64> water = startNumber(sf_no, u"起始票号"_s);
    if (!water)
        return;
    const std::optional<qint64> sewage = startNumber(wf_no, u"污水票号"_s);
    if (!sewage)
        return;
    m_window->run.nextWater = *water;
    m_window->run.nextSewage = *sewage;
    m_window->run.skfs = collectionWay();
    cmd_prn->setEnabled(false);
    m_window->printCurrentBill();
    cmd_prn->setEnabled(true);
    // On the last bill the list stays where it is; otherwise the next bill becomes current and is
    // shown for the next click.
    DataSet *list = m_window->tmp();
    if (list->isActive() && list->recNo() < list->recordCount())
        list->next();
    showBill();
}

} // namespace tapbill
