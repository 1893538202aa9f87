/*
 * Two small dialogs that change the counter's model directly. Each finds its starting row from the
 * current record of a counter list and uses that position as an index into the matching model
 * list, so both must keep the same order. The periods dialog writes once, on confirmation; the
 * late fee dialog writes while the operator types, so closing it has nothing left to save. Neither
 * redraws the counter's grids itself.
 */
#include "charging/counter/counterdialogs.h"

#include "charging/counter/counter.h"
#include "charging/rules/late_fee.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "platform/data/dataset.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Without a focus policy the box is skipped by Tab and by clicks, leaving the keyboard to the
// fields that can be edited.
QLineEdit *readOnly(QLineEdit *box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// The rows both dialogs open with, in the dialog's layout: the customer's number and name, shown only.
FormBuilder dialogCustomerRows(QWidget *dialog, QVBoxLayout *outer, QLineEdit **code, QLineEdit **hm)
{
    outer->setContentsMargins(9, 9, 9, 9);
    outer->setSpacing(6);
    auto *area = new QWidget(dialog);
    outer->addWidget(area);
    FormBuilder b(area);
    *code = readOnly(b.add<QLineEdit>(u"code"_s, u"用户编号"_s));
    *hm = readOnly(b.add<QLineEdit>(u"hm"_s, u"用户名称"_s));
    (*hm)->setMinimumWidth(200);
    return b;
}

} // namespace

// --- 设置收款期数

Tqtqsetfrm::Tqtqsetfrm(Tqtsffrm *counter, QWidget *parent)
    : ToolWindow(parent ? parent : counter)
    , m_counter(counter)
{
    setWindowTitle(u"设置收款期数"_s);
    FormBuilder b = dialogCustomerRows(this, rootLayout(), &code, &hm);
    qfqs = readOnly(b.add<QLineEdit>(u"qfqs"_s, u"欠费期数"_s));
    sfqs = b.add<QLineEdit>(u"sfqs"_s, u"收费期数"_s);
    // The validator still lets the box be empty, and a button click does not consult it, so
    // cmd_saveClick checks the text again.
    sfqs->setValidator(new QIntValidator(0, 9999, sfqs));
    cmd_save = new QPushButton(u"确认(&P)"_s, this);
    cmd_save->setObjectName(u"cmd_save"_s);
    cmd_exit = new QPushButton(u"取消(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    addCommandRow({cmd_save, cmd_exit});
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { reject(); });
}

void Tqtqsetfrm::FormCreate()
{
    ToolWindow::FormCreate();
    // recNo counts from 1 and the model list from 0: record 3 is customers[2]. A record number of
    // 0 gives -1, and the boxes stay blank.
    const int c = m_counter->Tjmda->recNo() - 1;
    const QList<CounterCustomer> &customers = m_counter->model().customers();
    if (c < 0 || c >= customers.size())
        return;
    const CounterCustomer &customer = customers[c];
    // Saving goes by this number, not by the row.
    m_code = customer.code;
    code->setText(customer.code);
    hm->setText(customer.hm);
    qfqs->setText(QString::number(customer.qfqs));
    // The box starts at every listed period.
    sfqs->setText(QString::number(customer.qfqs));
    // With the count selected, the first digit typed replaces it.
    sfqs->selectAll();
    sfqs->setFocus();
}

void Tqtqsetfrm::cmd_saveClick()
{
    bool ok = false;
    const int n = sfqs->text().trimmed().toInt(&ok);
    // Text that is not a number fails before the model is asked. A refusal by the model ends the
    // same way: the dialog stays open with the focus back in the box.
    if (!ok || !m_counter->model().setPeriodsToCharge(m_code, n)) {
        ShowInfo(u"收费期数输入错误！"_s, this);
        sfqs->setFocus();
        return;
    }
    accept();
}

// --- 设置滞纳金金额

Tqtsetcnjfrm::Tqtsetcnjfrm(Tqtsffrm *counter, QWidget *parent)
    : ToolWindow(parent ? parent : counter)
    , m_counter(counter)
{
    setWindowTitle(u"设置滞纳金金额"_s);
    FormBuilder b = dialogCustomerRows(this, rootLayout(), &code, &hm);
    cnje = b.add<QLineEdit>(u"cnje"_s, u"滞纳金"_s);
    // An amount of 0 or more with at most two decimals; nothing else can be typed.
    cnje->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"^[0-9]{0,12}(\\.[0-9]{0,2})?$"_s), cnje));
    cmd_prior = new QToolButton(this);
    cmd_prior->setObjectName(u"cmd_prior"_s);
    cmd_prior->setArrowType(Qt::LeftArrow);
    cmd_next = new QToolButton(this);
    cmd_next->setObjectName(u"cmd_next"_s);
    cmd_next->setArrowType(Qt::RightArrow);
    cmd_all = new QPushButton(u"全部取消"_s, this);
    cmd_all->setObjectName(u"cmd_all"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    QHBoxLayout *buttons = addCommandRow({cmd_all, cmd_exit});
    buttons->insertWidget(0, cmd_prior);
    buttons->insertWidget(1, cmd_next);
    connect(cmd_prior, &QToolButton::clicked, this, [this] { step(-1); });
    connect(cmd_next, &QToolButton::clicked, this, [this] { step(1); });
    connect(cmd_all, &QPushButton::clicked, this, [this] { cmd_allClick(); });
    // Accepts rather than rejects, since typed amounts are already in the model and are not undone
    // here.
    connect(cmd_exit, &QPushButton::clicked, this, [this] { accept(); });
    // textEdited fires for the operator's typing but not for setText, so showing a period does not
    // write its rounded text back as a new fee.
    connect(cnje, &QLineEdit::textEdited, this, [this](const QString &t) { typed(t); });
}

void Tqtsetcnjfrm::FormCreate()
{
    ToolWindow::FormCreate();
    m_period = m_counter->tmpcb->recNo() - 1;
    showPeriod();
}

void Tqtsetcnjfrm::showPeriod()
{
    const QList<BillPeriod> &periods = m_counter->model().periods();
    if (m_period < 0 || m_period >= periods.size())
        return;
    const BillPeriod &p = periods[m_period];
    code->setText(p.code);
    hm->setText(p.hm);
    cnje->setText(p.cnje.toString(2));
    // A fixed late fee stays as stored.
    cnje->setReadOnly(p.cnj);
}

void Tqtsetcnjfrm::typed(const QString &text)
{
    // Repeats the fixed-fee check of the read-only box, so the model is not changed even if this
    // is called another way.
    const QList<BillPeriod> &periods = m_counter->model().periods();
    if (m_period < 0 || m_period >= periods.size() || periods[m_period].cnj)
        return;
    // Runs at each edit. Text that yields no amount leaves the last accepted fee in the model.
    if (const std::optional<Money> fee = parseTypedLateFee(text))
        m_counter->model().setPeriodLateFee(m_period, *fee);
}

// Relies on a customer's periods being adjacent. With periods of customers A, A, B and m_period at
// 1, step(1) looks at index 2, finds another number and stays at 1.
void Tqtsetcnjfrm::step(int direction)
{
    const QList<BillPeriod> &periods = m_counter->model().periods();
    const int next = m_period + direction;
    // A step onto another customer's period is taken back.
    if (next < 0 || next >= periods.size() || periods[next].code != periods[m_period].code)
        return;
    m_period = next;
    showPeriod();
}

void Tqtsetcnjfrm::cmd_allClick()
{
    const QList<BillPeriod> &periods = m_counter->model().periods();
    // Passes the customer's number, so the request covers the customer and not just the period on
    // show.
    if (m_period >= 0 && m_period < periods.size())
        m_counter->model().zeroPeriodLateFees(periods[m_period].code);
    accept();
}

} // namespace tapbill
