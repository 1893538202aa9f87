/*
 * Prints the documents of one stored receipt again. FormCreate reads the receipt of the
 * handed-over ledger's current bill into m_receipt and shows its amounts. On printing, the check
 * boxes and system parameters become a ReceiptDocumentPlan, a list of steps that set variables,
 * show a message or print a template. The steps run in order against a single Report, so a value
 * set by one step is there for the prints after it.
 */
#include "charging/paid/receiptreprint.h"

#include "charging/paid/storedreceipt.h"
#include "charging/rules/receipt_documents.h"
#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/messages.h"
#include "reading/billing/bill_ledger.h"

#include <QCheckBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

int parameter(const QString &bh)
{
    // A missing parameter reads as 0, so callers cannot tell it from a stored 0.
    return dataform().syscs1Parameter(bh).value_or(0);
}

// Asks only whether the parameter exists: a stored 0 still counts as present.
bool hasParameter(const QString &bh)
{
    return dataform().syscs1Parameter(bh).has_value();
}

} // namespace

Tfpzdprtfrm::Tfpzdprtfrm(QWidget *parent)
    : ReceiptWindow(u"票据重打"_s, 2, parent)
{
    auto *note = new QLabel(u"将票据准备好后，按《确认》键收款"_s, this);
    note->setObjectName(u"Label_note"_s);
    rootLayout()->addWidget(note);
    CK_SF = new QCheckBox(u"水费单据"_s, this);
    CK_SF->setObjectName(u"CK_SF"_s);
    CK_SF->setChecked(true);
    CK_pwd = new QCheckBox(u"污处费单据"_s, this);
    CK_pwd->setObjectName(u"CK_pwd"_s);
    CK_wwfd = new QCheckBox(u"卫生费单据"_s, this);
    CK_wwfd->setObjectName(u"CK_wwfd"_s);
    cmd_save = commandButton(this, u"cmd_save"_s, u"打单(&P)"_s);
    cmd_exit = commandButton(this, u"cmd_exit"_s, u"取消(&X)"_s);
    QHBoxLayout *commands = addCommandRow({cmd_save, cmd_exit});
    // Inserting at 0, 1 and 2 puts the check boxes in front of the two buttons, in the order
    // listed.
    int at = 0;
    for (QCheckBox *c : {CK_SF, CK_pwd, CK_wwfd})
        commands->insertWidget(at++, c);
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { close(); });
}

Tfpzdprtfrm::~Tfpzdprtfrm() = default;

void Tfpzdprtfrm::FormCreate()
{
    RightCode = u"C030"_s;
    ReceiptWindow::FormCreate();
    // Only the starting tick follows the switch; the user may change it before printing.
    CK_pwd->setChecked(SewageReceiptSwitch != 0);
    StoredReceiptReading how;
    // Month labels use words when 012 is not 0, whereas DSG counts by its mere presence, whatever
    // its value.
    how.labels.withWords = parameter(u"012"_s) != 0;
    how.labels.fromReadingDate = hasParameter(u"DSG"_s);
    Database *db = Database::current();
    m_receipt = readStoredReceipt(*db, currentReceiptKey(BillLedger::handedOver()), how);
    // The window stays open with no amounts filled in; cmd_saveClick meets the same empty receipt
    // and says so.
    if (m_receipt.isEmpty())
        return;
    const ReceiptGroup &g = m_receipt.group;
    showReceipt(g.code, g.hm, g.sfje, g.pwje, g.wwfhj, g.cnje, g.zje);
}

void Tfpzdprtfrm::cmd_saveClick()
{
    if (m_receipt.isEmpty()) {
        ShowInfo(receiptNotFoundText(), this);
        return;
    }
    ReceiptSwitches switches;
    switches.sewageReceipt = SewageReceiptSwitch;
    // Only the exact value 1 turns the reminder on; 2, or no parameter, leaves it off.
    switches.remindBeforeSewage = parameter(u"010"_s) == 1;
    switches.sanitationVoucher = ReceiptOption008;
    switches.townAndVillage = hasParameter(u"QVC"_s);
    ReprintChoices choices;
    choices.water = CK_SF->isChecked();
    choices.sewage = CK_pwd->isChecked();
    choices.sanitation = CK_wwfd->isChecked();
    // These two come from the stored receipt and not from the check boxes, as the user has no say
    // in them.
    choices.debitForm = m_receipt.debitForm;
    choices.townCustomer = m_receipt.townCustomer;
    ReceiptDocumentPlan plan = planReprintDocuments(m_receipt.group, switches, choices);
    // Every template first: a missing one prints nothing.
    QHash<QString, QPair<ReportTemplate, QString>> templates;
    for (const QString &name : plan.templates()) {
        // A scratch report does the loading, and the template is kept with its path under its
        // name, so the print loop below needs no further loading and cannot stop halfway for a
        // missing file.
        Report scratch;
        if (!scratch.loadTemplate(name)) {
            ReportError(scratch.errorString(), this);
            return;
        }
        templates.insert(name, {scratch.reportTemplate(), scratch.loadedPath()});
    }
    // No to the printer question skips the water invoice only.
    const QString water = reprintWaterTemplate(choices);
    // Without a question in the plan nothing is asked and no step is removed. After a No, the Set
    // and Inform steps still run, as do prints of other templates.
    if (plan.question && !askYesNo(this, *plan.question, u"提示信息"_s, QMessageBox::Yes))
        plan.steps.removeIf([&water](const DocumentStep &step) {
            return step.kind == DocumentStep::Kind::Print && step.templateName == water;
        });
    StoredReceiptContext context = m_receipt.documents;
    // The stored context is copied and given the present operator's name; m_receipt itself stays
    // as read.
    context.operatorName = OperatorName;
    Report report;
    const auto apply = [&report](const DocumentVariables &values) {
        for (const auto &item : values.items())
            report.setVariable(item.first, item.second);
    };
    // The common variables go in before the first step, so that a Set step can override them for
    // the prints that follow.
    apply(reprintReceiptVariables(m_receipt.group, context));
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
            // Only the template changes here; the variables gathered so far must carry over into
            // it.
            report.setTemplate(t.first, t.second);
            printDocument(report, step.templateName);
            break;
        }
        }
    }
    close();
}

} // namespace tapbill
