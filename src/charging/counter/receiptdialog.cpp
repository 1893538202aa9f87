/*
 * Turns the head of the counter's period list into one receipt at a time, shows it, posts it and
 * prints its documents. buildGroup() makes m_group from the counter's model and showGroup() fills
 * the boxes; issueReceipt() checks the numbers, plans the documents, posts and then hands over to
 * printPlan(). After a receipt that was posted or dropped, moveOn() reloads the operator's
 * counters and builds the next group, or closes the dialog when no period is left. The period list
 * belongs to the counter's model and is shared with it, so m_group has to be rebuilt whenever that
 * list changes.
 */
#include "charging/counter/receiptdialog.h"

#include "charging/counter/counter.h"
#include "charging/services/operator_counters.h"
#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "platform/data/database.h"
#include "core/mainwindow/mainwindow.h"
#include "core/session/session.h"
#include "core/settings/systemini.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/ini/inifile.h"
#include "platform/report/printhook.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Tells whether the parameter exists at all, whatever its value: one stored as 0 counts as present
// here, while parameter() answers 0 for it just as for an absent one.
bool hasParameter(const QString &bh)
{
    return dataform().syscs1Parameter(bh).has_value();
}

int parameter(const QString &bh)
{
    return dataform().syscs1Parameter(bh).value_or(0);
}

} // namespace

// Without a parent the counter window takes that role. The counter is kept as a plain pointer and
// used until the dialog closes, so it has to outlive the dialog.
Tqtsfprtfrm::Tqtsfprtfrm(Tqtsffrm *counter, QWidget *parent)
    : ToolWindow(parent ? parent : counter)
    , m_counter(counter)
{
    setWindowTitle(u"收款开票"_s);
    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(9, 9, 9, 9);
    root->setSpacing(6);
    Label1 = new QLabel(u"将票据准备好后，按《收款打单》键收款"_s, this);
    Label1->setObjectName(u"Label1"_s);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    root->addWidget(Label1);

    auto *area = new QWidget(this);
    root->addWidget(area);
    FormBuilder b(area, nullptr, 3);
    // The receipt is shown, never typed: its boxes are passed over by the tab key.
    const auto shown = [&b](const QString &name, const QString &caption, int span = 1) {
        auto *box = b.add<QLineEdit>(name, caption, span);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    };
    code = shown(u"code"_s, u"用户编号"_s);
    hm = shown(u"hm"_s, u"用户名称"_s, 2);
    zje = shown(u"zje"_s, u"总金额"_s);
    sfje = shown(u"sfje"_s, u"水费金额"_s);
    pwje = shown(u"pwje"_s, u"污处费"_s);
    wwf = shown(u"wwf"_s, u"卫生费"_s);
    cnje = shown(u"cnje"_s, u"滞纳金"_s);
    cxDBTextEdit1 = shown(u"cxDBTextEdit1"_s, u"期"_s);
    lsh = shown(u"lsh"_s, u"流水号"_s);
    sf_no = b.add<QLineEdit>(u"sf_no"_s, u"水费票号"_s);
    wf_no = b.add<QLineEdit>(u"wf_no"_s, u"污处费票号"_s);
    for (QLineEdit *number : {sf_no, wf_no})
        number->setMaxLength(8);
    QFont big = zje->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    zje->setFont(big);
    zje->setStyleSheet(u"color: red;"_s);
    // Editable, so a name that is not in the list filled by FormCreate() can be typed.
    skyname = b.make<QComboBox>(u"skyname"_s);
    skyname->setEditable(true);
    cxButton1 = b.make<QPushButton>(u"cxButton1"_s);
    cxButton1->setText(u">>"_s);
    cxButton1->setToolTip(u"保存收款人参数"_s);
    cxButton1->setFixedWidth(32);
    b.place(u"收款人"_s, b.cell({skyname, cxButton1}), 2);

    // Plain dialog buttons: Enter on the focused 收款打单 collects, as the cashier is used to.
    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    cmd_save = button(u"cmd_save"_s, u"收款打单(&P)"_s);
    cmd_hand = button(u"cmd_hand"_s, u"手工开票"_s);
    cmd_exit = button(u"cmd_exit"_s, u"返回(&X)"_s);
    addCommandRow({cmd_save, cmd_hand, cmd_exit});
    // Comes after the last row is added, because the size hint has to cover all of them; 560 by
    // 240 is the least size, and a larger hint wins.
    setFixedSize(sizeHint().expandedTo(QSize(560, 240)));

    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    connect(cmd_hand, &QPushButton::clicked, this, [this] { cmd_handClick(); });
    bindClose(cmd_exit);
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
}

Tqtsfprtfrm::~Tqtsfprtfrm() = default;

void Tqtsfprtfrm::FormCreate()
{
    ToolWindow::FormCreate();
    if (Tmainform *main = mainform())
        move(260, main->height() - 280);
    // The names offered are the bank list's `yhmc` values; if the list is absent or cannot be
    // opened, the box just stays without choices.
    if (DataSet *banks = customerLists().dkyh; banks && EnsureOpen(banks))
        for (int row = 0; row < banks->recordCount(); ++row)
            skyname->addItem(banks->valueAt(row, u"yhmc"_s).toString());
    // Has to follow the filling of the list: the first item added to an empty combo box becomes
    // the current one and would replace the kept name.
    skyname->setEditText(sysini::read(sysini::SecSFXX, sysini::KeyCollectorName));
    buildGroup();
    cmd_save->setFocus();
}

void Tqtsfprtfrm::FormClose(CloseAction &action)
{
    ToolWindow::FormClose(action);
    // The counter is told once, even if the close handler runs again for the same dialog.
    if (!m_closed) {
        m_closed = true;
        m_counter->receiptDialogClosed();
    }
}

// Rebuilds the receipt from the first period of the list. The group is reset first, so an empty
// list leaves an empty group, which issueReceipt() refuses and which ends the loop in
// cmd_saveClick().
void Tqtsfprtfrm::buildGroup()
{
    CounterModel &model = m_counter->model();
    const QList<BillPeriod> &periods = model.periods();
    m_group = ReceiptGroup();
    if (periods.isEmpty()) {
        showGroup();
        return;
    }
    const int c = model.customerIndex(periods.first().code);
    const CounterCustomer *customer = c >= 0 ? &model.customers()[c] : nullptr;
    MonthLabelStyle style;
    style.withWords = parameter(u"012"_s) != 0;
    style.fromReadingDate = hasParameter(u"DSG"_s);
    // Periods share a receipt only when `hprn` is ticked and the customer does not have `jtys`
    // set. A customer not found in the list does not prevent merging and counts with a zero `bs`.
    const bool merge = m_counter->hprn->isChecked() && !(customer && customer->jtys);
    const int n = receiptGroupSize(periods, merge);
    m_group = ReceiptGroup(periods.first(), customer ? customer->bs : Money(), style);
    // The first period already opened the group, so the loop starts at 1: with n = 3 the receipt
    // holds periods 0, 1 and 2.
    for (int i = 1; i < n; ++i)
        m_group.add(periods[i]);
    showGroup();
}

void Tqtsfprtfrm::showGroup()
{
    const OperatorCounters &counters = m_counter->model().operatorCounters();
    code->setText(m_group.code);
    hm->setText(m_group.hm);
    zje->setText(m_group.zje.toString(2));
    sfje->setText(m_group.sfje.toString(2));
    pwje->setText(m_group.pwje.toString(2));
    wwf->setText(m_group.wwfhj.toString(2));
    cnje->setText(m_group.cnje.toString(2));
    cxDBTextEdit1->setText(QString::number(m_group.qs));
    // The three numbers come from the operator's counters at every rebuild, so a number typed for
    // the previous receipt does not carry over to the next one.
    lsh->setText(documentNumberText(counters.lsh));
    sf_no->setText(documentNumberText(counters.sf_no));
    wf_no->setText(documentNumberText(counters.wf_no));
}

void Tqtsfprtfrm::cmd_saveClick()
{
    // Without the parameter one click issues one receipt. An abandoned receipt leaves list and
    // boxes as they are, so the cashier can correct a number and press again.
    if (!hasParameter(u"DSG"_s)) {
        if (issueReceipt(true) != Issued::Abandoned)
            moveOn();
        return;
    }
    // One click issues every receipt in turn; a No, a failure or a customer settled elsewhere ends the
    // run.
    while (!m_group.isEmpty()) {
        const Issued issued = issueReceipt(true);
        if (issued == Issued::Abandoned)
            return;
        // moveOn() stands first on purpose: after a dropped customer the dialog already shows the
        // next receipt, and only then does the run stop.
        if (!moveOn() || issued == Issued::Dropped)
            return;
    }
}

// Issues a single receipt even where 收款打单 would run through the whole list, since the next paper
// numbers have to be checked by hand.
void Tqtsfprtfrm::cmd_handClick()
{
    if (issueReceipt(false) != Issued::Abandoned)
        moveOn();
}

// Only this button writes the name to the ini file; a receipt prints whatever the box holds, kept
// or not.
void Tqtsfprtfrm::cxButton1Click()
{
    if (IniFile *ini = systemIni())
        ini->writeString(sysini::SecSFXX, sysini::KeyCollectorName, skyname->currentText().trimmed());
}

bool Tqtsfprtfrm::moveOn()
{
    CounterModel &model = m_counter->model();
    // Reloaded before buildGroup(), which shows these counters; otherwise the boxes would offer
    // the numbers the last receipt has just used.
    model.reloadOperatorCounters();
    if (model.periods().isEmpty()) {
        close();
        return false;
    }
    buildGroup();
    return true;
}

// Everything that can stop the receipt without a trace comes before postReceipt(): numbers,
// question, templates. Up to there Abandoned means nothing was written; after a successful posting
// the answer is Posted, whatever happens to the printing.
Tqtsfprtfrm::Issued Tqtsfprtfrm::issueReceipt(bool print)
{
    if (m_group.isEmpty())
        return Issued::Abandoned;
    CounterModel &model = m_counter->model();
    const int c = model.customerIndex(m_group.code);
    const bool town = c >= 0 && model.customers()[c].jtdtbj;
    const bool townAndVillage = hasParameter(u"QVC"_s);

    // The numbers as shown (the operator may have changed them to match the paper).
    std::optional<qint64> water, sewage;
    // A number is read only if the group takes one; otherwise its box is ignored, even with
    // unreadable text, and 0 goes into the posting.
    if (m_group.takesWaterNumber()) {
        water = parseDocumentNumber(sf_no->text());
        if (!water) {
            ShowInfo(u"水费票号输入有误！"_s, this);
            sf_no->setFocus();
            return Issued::Abandoned;
        }
    }
    if (m_group.takesSewageNumber()) {
        sewage = parseDocumentNumber(wf_no->text());
        if (!sewage) {
            ShowInfo(u"污处费票号输入有误！"_s, this);
            wf_no->setFocus();
            return Issued::Abandoned;
        }
    }

    ReceiptSwitches switches;
    // Only the value 1 switches the question on; an absent parameter or a 2 leaves it off.
    switches.askBeforeWaterReceipt = parameter(u"009"_s) == 1;
    switches.sewageReceipt = SewageReceiptSwitch;
    switches.remindBeforeSewage = parameter(u"010"_s) == 1;
    switches.sanitationVoucher = ReceiptOption008;
    switches.townAndVillage = townAndVillage;
    const ReceiptDocumentPlan plan = planReceiptDocuments(m_group, switches, town);

    // Questions and templates first: nothing is posted for a receipt that could not print.
    QHash<QString, QPair<ReportTemplate, QString>> templates;
    if (print) {
        if (plan.question && !askYesNo(this, *plan.question))
            return Issued::Abandoned;
        for (const QString &name : plan.templates()) {
            Report scratch;
            if (!scratch.loadTemplate(name)) {
                ReportError(scratch.errorString(), this);
                return Issued::Abandoned;
            }
            // Keeps the loaded template with its path, so that printPlan() prints from this copy
            // and need not load it again once the money is booked.
            templates.insert(name, {scratch.reportTemplate(), scratch.loadedPath()});
        }
    }

    const ReceiptPosting posting = counterReceiptPosting(m_group, water.value_or(0), sewage.value_or(0), OperatorCode,
                                                         m_counter->skrq->date(),
                                                         m_counter->skfs->keyValue().toString(), townAndVillage, town);
    const PostingOutcome outcome = postReceipt(*Database::current(), posting);
    switch (outcome.kind) {
    case PostingOutcome::Kind::Failed:
        // Nothing of the receipt was kept: the periods stay listed for another try.
        ReportFailed(u"收款失败，本张票据的欠费未收取！"_s, outcome.error, this);
        return Issued::Abandoned;
    case PostingOutcome::Kind::SettledElsewhere:
        ShowInfo(outcome.error, this);
        // The customer leaves the counter's lists here, but m_group still holds the old receipt
        // until the caller runs moveOn().
        m_counter->dropCustomer(m_group.code);
        return Issued::Dropped;
    case PostingOutcome::Kind::Posted:
        break;
    }

    const ReceiptGroup paid = m_group;
    // The paid periods leave the list before anything prints, so trouble with the printer cannot
    // leave them there to be collected a second time.
    model.takePaidPeriods(paid.qs);
    if (print) {
        ReceiptContext context;
        context.paymentDate = posting.paymentDate;
        context.collectionWay = m_counter->skfs->displayText();
        context.collector = skyname->currentText();
        context.operatorName = OperatorName;
        // The serial is the one the posting took, not the text of the `lsh` box, which was only
        // read from the counters beforehand.
        context.serial = outcome.numbers.lsh;
        printPlan(plan, counterReceiptVariables(paid, context), templates);
    }
    return Issued::Posted;
}

// Runs the steps strictly in order. The variables are set on the one shared report, so the values
// of a Set step apply to the Print steps after it until another step overwrites them.
void Tqtsfprtfrm::printPlan(const ReceiptDocumentPlan &plan, const DocumentVariables &variables,
                            const QHash<QString, QPair<ReportTemplate, QString>> &templates)
{
    const auto apply = [this](const DocumentVariables &values) {
        for (const auto &item : values.items())
            report().setVariable(item.first, item.second);
    };
    apply(variables);
    for (const DocumentStep &step : plan.steps) {
        switch (step.kind) {
        case DocumentStep::Kind::Set:
            apply(step.values);
            break;
        case DocumentStep::Kind::Inform:
            ShowInfo(step.text, this);
            break;
        case DocumentStep::Kind::Print: {
            // A name missing from the hash would give an empty template, so `templates` has to
            // hold every name the plan prints; issueReceipt() fills it from plan.templates().
            const auto t = templates.value(step.templateName);
            report().setTemplate(t.first, t.second);
            // Without a printer the engine says so; the receipt stays paid.
            printDocument({report(), step.templateName}, this);
            break;
        }
        }
    }
}

} // namespace tapbill
