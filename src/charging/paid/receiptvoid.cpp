/*
 * Undoes a paid receipt in one of two ways: voiding it with a reversal invoice, or carrying its
 * bills back to unpaid. FormCreate gathers the operator, the next serial, the receipt key and the
 * bills into m_undo, and both buttons hand over that same record. A printable copy goes into
 * m_receipt before anything is changed. A receipt that has moved or is empty, like a success, ends
 * in finish(), which refreshes the ledger and closes; a failed write leaves the window open and
 * the list as it was.
 */
#include "charging/paid/receiptvoid.h"

#include "charging/rules/receipt_documents.h"
#include "charging/rules/receipt_group.h"
#include "charging/paid/storedreceipt.h"
#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/settings/systemini.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/report/report.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"
#include "reading/billing/bill_ledger.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// A receipt is the set of paid bills sharing customer, serial number, payment time and cashier.
// All four must match, since one customer can hold several receipts. The bills come in order of
// year, month and reading date.
const QString GroupSelect = u"select * from cb where code = :code and lsh = :lsh and jkrq = :jkrq and sky = :sky "
                            "and yjbz = '1' order by cyear, cmonth, cbrq"_s;

} // namespace

Tyjfpzf1frm::Tyjfpzf1frm(QWidget *parent)
    : ReceiptWindow(u"票据作废和结转未交处理"_s, 3, parent)
{
    // The query is only prepared here; FormCreate opens it once the four parameters are known.
    m_bills = new DataSet(GroupSelect, this);
    main_dbf->setDataSet(m_bills);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(main_dbf);
    GridColumns columns;
    columns.add(u"cbrq"_s, u"抄表日期"_s, 80);
    columns.add(u"jkrq"_s, u"交款日期"_s, 130); // date and time: receipts of one day differ by the time
    columns.add(u"sfje"_s, u"水费金额"_s, 70, GridFooter::sum());
    columns.add(u"wwf"_s, u"卫生费"_s, 60);
    columns.add(u"qt1"_s, u"卫生费定额"_s, 70, GridFooter::sum());
    columns.add(u"pwje"_s, u"污处费"_s, 64, GridFooter::sum());
    columns.add(u"cnje"_s, u"违约金"_s, 60, GridFooter::sum());
    columns.add(u"zje"_s, u"总金额"_s, 76, GridFooter::sum());
    columns.add(u"lsh"_s, u"流水号"_s, 80);
    columns.add(u"sf_no"_s, u"发票票号"_s, 80);
    columns.add(u"wf_no"_s, u"污票票号"_s, 80);
    columns.add(u"syxzds"_s, u"上月行度"_s, 60);
    columns.add(u"byxzds"_s, u"本月行度"_s, 60);
    columns.add(u"sysl"_s, u"实用水度"_s, 60, GridFooter::sum());
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setReadOnly(true);
    rootLayout()->addWidget(DBGridEh1, 1);

    cpno = new QSpinBox(this);
    cpno->setObjectName(u"cpno"_s);
    cpno->setRange(0, 99999999);
    zfrq = new QDateEdit(this);
    zfrq->setObjectName(u"zfrq"_s);
    zfrq->setCalendarPopup(true);
    zfrq->setDisplayFormat(u"yyyy-MM-dd"_s);
    cmd_save = commandButton(this, u"cmd_save"_s, u"打票作废"_s);
    BitBtn1 = commandButton(this, u"BitBtn1"_s, u"结转未交"_s);
    cmd_exit = commandButton(this, u"cmd_exit"_s, u"取消(&X)"_s);
    QHBoxLayout *commands = addCommandRow({cmd_save, BitBtn1, cmd_exit});
    // The labels and boxes take places 0 to 3, ahead of the three buttons.
    int at = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{new QLabel(u"冲票号码"_s, this), cpno,
                                                       new QLabel(u"作废日期"_s, this), zfrq})
        commands->insertWidget(at++, w);

    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { close(); });
    resize(1120, 460); // every column of the group without scrolling
}

Tyjfpzf1frm::~Tyjfpzf1frm() = default;

void Tyjfpzf1frm::FormCreate()
{
    RightCode = u"C030"_s;
    ReceiptWindow::FormCreate();
    // Kept for finish(), which uses it to refresh the list; it is null when no ledger was handed
    // over.
    m_ledger = BillLedger::handedOver();
    Database *db = Database::current();
    zfrq->setDate(Clock::today());
    // Trimmed once here, because the counters are looked up by this code and the undo record
    // carries it on.
    m_undo.operatorCode = OperatorCode.trimmed();
    // The operator's counters first: the reversal number shown and the serial a carry-back records.
    const Checked<OperatorCounters> counters = readOperatorCounters(*db, m_undo.operatorCode);
    if (counters) {
        m_undo.nextSerial = counters->lsh;
        cpno->setValue(int(counters->sf_no));
    }
    // An empty key means there is no current bill: nothing is read, the bill list stays empty and
    // both buttons refuse.
    m_undo.key = currentReceiptKey(m_ledger);
    if (!m_undo.key.isEmpty()) {
        // These rows, and not the grid's, are what the totals, the empty check and the undo itself
        // work with. The grid runs its own query for display.
        if (!readReceiptBills(*db, m_undo.key, m_undo.bills))
            ReportFailed(u"数据读取失败，请检查原因！"_s, db->error().text, this);
        // The reversal invoice prints the receipt as it was when the window opened: month labels by
        // '012' alone, neither the collection way's name nor the customer's note.
        StoredReceiptReading how;
        how.labels.withWords = dataform().syscs1Parameter(u"012"_s).value_or(0) != 0;
        how.withCustomerNote = false;
        how.withCollectionWay = false;
        m_receipt = readStoredReceipt(*db, m_undo.key, how);
        // The parameters must be set before open(); their names are those in GroupSelect.
        for (const auto &[name, value] : std::initializer_list<std::pair<QString, QVariant>>{
                 {u"code"_s, m_undo.key.code}, {u"lsh"_s, m_undo.key.lsh}, {u"jkrq"_s, m_undo.key.jkrq},
                 {u"sky"_s, m_undo.key.sky}})
            m_bills->setParam(name, value);
        if (!m_bills->open())
            ReportFailed(u"数据读取失败，请检查原因！"_s, m_bills->lastError(), this);
    }
    const ReceiptTotals totals = ReceiptTotals::of(m_undo.bills);
    Money fixed;
    // The fixed sanitation fee is summed apart and joined to the sanitation total for display:
    // with totals.wwf at 5.00 and two bills of qt1 1.00 each, the window shows 7.00.
    for (const QVariantMap &b : m_undo.bills)
        fixed += Money::fromVariant(b.value(u"qt1"_s));
    // No customer shown without bills; the amounts are shown (as nothing) all the same.
    const bool any = !m_undo.bills.isEmpty();
    showReceipt(any ? m_undo.key.code : QString(),
                any ? m_undo.bills.first().value(u"hm"_s).toString().trimmed() : QString(), totals.sfje, totals.pwje,
                totals.wwf + fixed, totals.cnje, totals.zje);
}

// True means the caller has to stop; the message has then already been shown.
bool Tyjfpzf1frm::refuseEmpty()
{
    if (!m_undo.bills.isEmpty())
        return false;
    ShowInfo(receiptNotFoundText(), this);
    return true;
}

void Tyjfpzf1frm::finish()
{
    // The search runs before the window closes, while the opening ledger is still handed over.
    if (m_ledger)
        m_ledger->ledgerSearchAgain();
    close();
}

void Tyjfpzf1frm::cmd_saveClick()
{
    if (refuseEmpty())
        return;
    // Checked before the questions, so a missing date costs the user no answers.
    if (!zfrq->date().isValid() || zfrq->text().trimmed().isEmpty()) {
        ShowInfo(u"请输入作费日期！"_s, this);
        zfrq->setFocus();
        return;
    }
    if (!askYesNo(this, u"是否进行发票作废处理？"_s, u"提示信息"_s, QMessageBox::No))
        return;
    // The template and the printer question before anything is written; No skips the print only.
    Report report;
    if (!report.loadTemplate(u"sfd.apt"_s)) {
        ReportError(report.errorString(), this);
        return;
    }
    const bool print = askYesNo(this, waterReceiptQuestion(), u"提示信息"_s, QMessageBox::Yes);
    Database *db = Database::current();
    // Number and date are taken at the click, so the user's changes count. Only voiding fills them
    // in; the carry-back does not.
    m_undo.reversalInvoice = cpno->value();
    m_undo.voidDate = zfrq->date();
    const UndoOutcome r = voidReceipt(*db, m_undo);
    // In both cases the bills listed in the ledger are out of date, so the user is told and
    // finish() searches again. Nothing is printed.
    if (r.kind == UndoOutcome::Kind::MovedElsewhere || r.kind == UndoOutcome::Kind::Empty) {
        ShowInfo(r.error, this);
        finish();
        return;
    }
    // The window stays open with m_undo intact, so the user can try again or cancel.
    if (r.kind == UndoOutcome::Kind::Failed) {
        ReportFailed(u"作废失败，请检查原因！"_s, r.error, this);
        return;
    }
    // Printing follows a successful void only. If no printable copy was found at opening, the void
    // still stands and just the paper is left out.
    if (print && !m_receipt.isEmpty()) {
        StoredReceiptContext context = m_receipt.documents;
        context.operatorName = OperatorName;
        const DocumentVariables values = reversalReceiptVariables(m_receipt.group, context);
        for (const auto &item : values.items())
            report.setVariable(item.first, item.second);
        printDocument(report, u"sfd.apt"_s);
    }
    finish();
}

void Tyjfpzf1frm::BitBtn1Click()
{
    if (refuseEmpty())
        return;
    if (!askYesNo(this, u"是否进行结转未交处理？"_s, u"提示信息"_s, QMessageBox::No))
        return;
    // Uses the serial and the bills read when the window opened; nothing is read again between the
    // question and this call.
    const UndoOutcome r = carryReceiptBack(*Database::current(), m_undo);
    // Handled as in cmd_saveClick: outdated bills refresh the ledger and close, while a failure
    // below keeps the window open.
    if (r.kind == UndoOutcome::Kind::MovedElsewhere || r.kind == UndoOutcome::Kind::Empty) {
        ShowInfo(r.error, this);
        finish();
        return;
    }
    if (r.kind == UndoOutcome::Kind::Failed) {
        ReportFailed(u"结转失败，请检查原因！"_s, r.error, this);
        return;
    }
    finish();
}

} // namespace tapbill
