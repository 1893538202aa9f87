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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

QLineEdit *shownBox(QWidget *parent, const QString &name, bool readOnly = true)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(readOnly);
    if (readOnly)
        box->setFocusPolicy(Qt::NoFocus);
    return box;
}

bool hasParameter(const QString &bh)
{
    return dataform().syscs1Parameter(bh).has_value();
}

int parameter(const QString &bh)
{
    return dataform().syscs1Parameter(bh).value_or(0);
}

} // namespace

Tqtsfprtfrm::Tqtsfprtfrm(Tqtsffrm *counter, QWidget *parent)
    : Tbaseform(parent ? parent : counter)
    , m_counter(counter)
{
    setWindowTitle(u"收款开票"_s);
    auto *outer = new QVBoxLayout(this);
    Label1 = new QLabel(u"将票据准备好后，按《收款打单》键收款"_s, this);
    Label1->setObjectName(u"Label1"_s);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    outer->addWidget(Label1);

    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    code = shownBox(this, u"code"_s);
    hm = shownBox(this, u"hm"_s);
    zje = shownBox(this, u"zje"_s);
    sfje = shownBox(this, u"sfje"_s);
    pwje = shownBox(this, u"pwje"_s);
    wwf = shownBox(this, u"wwf"_s);
    cnje = shownBox(this, u"cnje"_s);
    cxDBTextEdit1 = shownBox(this, u"cxDBTextEdit1"_s);
    lsh = shownBox(this, u"lsh"_s);
    sf_no = shownBox(this, u"sf_no"_s, false);
    wf_no = shownBox(this, u"wf_no"_s, false);
    for (QLineEdit *number : {sf_no, wf_no})
        number->setMaxLength(8);
    QFont big = zje->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    zje->setFont(big);
    zje->setStyleSheet(u"color: red;"_s);
    skyname = new QComboBox(this);
    skyname->setObjectName(u"skyname"_s);
    skyname->setEditable(true);
    cxButton1 = new QPushButton(u">>"_s, this);
    cxButton1->setObjectName(u"cxButton1"_s);
    cxButton1->setToolTip(u"保存收款人参数"_s);
    cxButton1->setFixedWidth(32);

    const auto place = [this, grid](int row, int col, const QString &caption, QWidget *w, int span = 1) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, col);
        grid->addWidget(w, row, col + 1, 1, span);
    };
    place(0, 0, u"用户编号"_s, code);
    place(0, 2, u"用户名称"_s, hm, 3);
    place(1, 0, u"总金额"_s, zje);
    place(1, 2, u"水费金额"_s, sfje);
    place(1, 4, u"污处费"_s, pwje);
    place(2, 0, u"卫生费"_s, wwf);
    place(2, 2, u"滞纳金"_s, cnje);
    place(2, 4, u"期"_s, cxDBTextEdit1);
    place(3, 0, u"流水号"_s, lsh);
    place(3, 2, u"水费票号"_s, sf_no);
    place(3, 4, u"污处费票号"_s, wf_no);
    auto *collector = new QWidget(this);
    auto *collectorRow = new QHBoxLayout(collector);
    collectorRow->setContentsMargins(0, 0, 0, 0);
    collectorRow->addWidget(skyname, 1);
    collectorRow->addWidget(cxButton1);
    place(4, 0, u"收款人"_s, collector, 3);

    auto *buttons = new QHBoxLayout;
    cmd_save = new QPushButton(u"收款打单(&P)"_s, this);
    cmd_save->setObjectName(u"cmd_save"_s);
    cmd_hand = new QPushButton(u"手工开票"_s, this);
    cmd_hand->setObjectName(u"cmd_hand"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    buttons->addStretch(1);
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_hand);
    buttons->addWidget(cmd_exit);
    outer->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(560, 240)));

    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    connect(cmd_hand, &QPushButton::clicked, this, [this] { cmd_handClick(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { cmd_exitClick(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
}

Tqtsfprtfrm::~Tqtsfprtfrm() = default;

void Tqtsfprtfrm::FormCreate()
{
    Tbaseform::FormCreate();
    if (Tmainform *main = mainform())
        move(260, main->height() - 280);
    if (DataSet *banks = customerLists().dkyh; banks && EnsureOpen(banks))
        for (int row = 0; row < banks->recordCount(); ++row)
            skyname->addItem(banks->valueAt(row, u"yhmc"_s).toString());
    skyname->setEditText(sysini::read(sysini::SecSFXX, sysini::KeyCollectorName));
    buildGroup();
    cmd_save->setFocus();
}

void Tqtsfprtfrm::FormClose(CloseAction &action)
{
    Tbaseform::FormClose(action);
    if (!m_closed) {
        m_closed = true;
        m_counter->receiptDialogClosed();
    }
}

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
    const bool merge = m_counter->hprn->isChecked() && !(customer && customer->jtys);
    const int n = receiptGroupSize(periods, merge);
    m_group = ReceiptGroup(periods.first(), customer ? customer->bs : Money(), style);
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
    lsh->setText(documentNumberText(counters.lsh));
    sf_no->setText(documentNumberText(counters.sf_no));
    wf_no->setText(documentNumberText(counters.wf_no));
}

void Tqtsfprtfrm::cmd_saveClick()
{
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
        if (!moveOn() || issued == Issued::Dropped)
            return;
    }
}

void Tqtsfprtfrm::cmd_handClick()
{
    if (issueReceipt(false) != Issued::Abandoned)
        moveOn();
}

void Tqtsfprtfrm::cxButton1Click()
{
    if (IniFile *ini = systemIni())
        ini->writeString(sysini::SecSFXX, sysini::KeyCollectorName, skyname->currentText().trimmed());
}

bool Tqtsfprtfrm::moveOn()
{
    CounterModel &model = m_counter->model();
    model.reloadOperatorCounters();
    if (model.periods().isEmpty()) {
        close();
        return false;
    }
    buildGroup();
    return true;
}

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
        m_counter->dropCustomer(m_group.code);
        return Issued::Dropped;
    case PostingOutcome::Kind::Posted:
        break;
    }

    const ReceiptGroup paid = m_group;
    model.takePaidPeriods(paid.qs);
    if (print) {
        ReceiptContext context;
        context.paymentDate = posting.paymentDate;
        context.collectionWay = m_counter->skfs->displayText();
        context.collector = skyname->currentText();
        context.operatorName = OperatorName;
        context.serial = outcome.numbers.lsh;
        printPlan(plan, counterReceiptVariables(paid, context), templates);
    }
    return Issued::Posted;
}

void Tqtsfprtfrm::printPlan(const ReceiptDocumentPlan &plan, const DocumentVariables &variables,
                            const QHash<QString, QPair<ReportTemplate, QString>> &templates)
{
    const auto apply = [this](const DocumentVariables &values) {
        for (const auto &item : values.items())
            m_report.setVariable(item.first, item.second);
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
            const auto t = templates.value(step.templateName);
            m_report.setTemplate(t.first, t.second);
            // Without a printer the engine says so; the receipt stays paid.
            printDocument({m_report, step.templateName});
            break;
        }
        }
    }
}

} // namespace tapbill
