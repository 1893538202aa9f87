/*
 * Builds the window that selects unpaid bills and prints a water-fee invoice for each, plus the
 * dialog that starts, stops and follows such a run. A search turns the criteria into a statement,
 * fills the in-memory list and, if asked, works out late fees on the listed rows. The dialog
 * passes its settings to the list window's run, which walks the list from the current row, stamps
 * a bill in the database, shows the stamp in the list and then prints. The run works on the GUI
 * thread and lets events through between bills, so a running flag and a stop flag shared with the
 * dialog guard against a second start and carry stop requests.
 */
#include "charging/continuous/continuousprint.h"

#include "charging/rules/continuous_documents.h"
#include "charging/services/bill_periods.h"
#include "charging/services/continuous_print_service.h"
#include "charging/services/operator_counters.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/report/printhook.h"
#include "platform/report/report.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Stands for "no date". It is also the minimum of each date box, and Qt shows the special value
// text, here one blank, only while a box is at its minimum. The two uses must stay the same value,
// or an empty box would show a date.
const QDate kEmptyDate(1800, 1, 1);

// A date box that may stay empty (shown blank).
QDateEdit *dateBox(QWidget *parent, const QString &name)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setDisplayFormat(u"yyyy-MM-dd"_s);
    box->setCalendarPopup(true);
    box->setMinimumDate(kEmptyDate);
    box->setSpecialValueText(u" "_s);
    box->setDate(kEmptyDate);
    return box;
}

Money moneyAt(const DataSet &ds, const QString &field)
{
    return Money::fromVariant(ds.value(field));
}

} // namespace

Tldprnfrm::Tldprnfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setObjectName(u"ldprnfrm"_s);
    setWindowTitle(u"连续打印收费单"_s);
    setProperty("tapbillMaximized", true);
    resize(1100, 680);

    CustomerLists &lists = customerLists();
    // The two book lookups share this data set. Without a shared list to clone, an empty one takes
    // its place, so the lookups below still have a source.
    m_books = lists.cbch ? lists.cbch->clone(this) : new DataSet(this);
    tmphj = new DataSet(this);
    tmphj->setObjectName(u"tmphj"_s);
    tmphj->setBatchMode(true); // computed late fees and serials stay in the list, never posted

    // Each bill prints an invoice of its own on continuous paper: the window has no report to preview.
    toolBar()->setButtonStyle(Qt::ToolButtonTextUnderIcon);
    cmd_psf = addToolButton(u"cmd_psf"_s, u"打印水费单"_s, ImgPrint);
    SpeedButton2 = addToolButton(u"SpeedButton2"_s, u"打印污处费单"_s, ImgPrint);
    SpeedButton4 = addToolButton(u"SpeedButton4"_s, u"打印邮寄地址"_s, ImgPrint);
    cmd_preview = addToolButton(u"cmd_preview"_s, u"打印预览"_s, ImgPrint);
    cmd_exit = addBackButton(u"cmd_exit"_s);

    FormBuilder b = sidePanel(u"Panel1"_s);
    sidePanelWidget()->setFixedWidth(300);
    m_criteria = new CriteriaPanel(this);
    FormBuilder g = b.group(u"GroupBox1"_s, u"生成打印数据"_s, 1);
    const CriteriaPanel::Range codes = m_criteria->codePairs(g, u"用户编号：从"_s);
    code1 = codes.from;
    code2 = codes.to;
    CHK_shyf = g.makeCheck<QCheckBox>(u"CHK_shyf"_s, u"所属月份"_s);
    CHK_shyf->setChecked(true);
    const CriteriaPanel::Period period = m_criteria->makePeriod(g);
    cyear = period.year;
    cmonth = period.month;
    // The tick box itself serves as the label of the year and month cell, and the next call ties
    // both boxes to it.
    g.place(CHK_shyf, m_criteria->periodCell(g, period));
    CriteriaPanel::tickEnables(CHK_shyf, {cyear, cmonth});
    // The collection date is stamped on the bills, and the reading dates are shown only: neither is a
    // criterion of the search.
    jkrq = dateBox(g.area(), u"jkrq"_s);
    g.place(u"收款日期"_s, jkrq);
    rq1 = dateBox(g.area(), u"rq1"_s);
    g.place(u"抄表日期：从"_s, rq1);
    rq2 = dateBox(g.area(), u"rq2"_s);
    g.place(u"到"_s, rq2);
    cbch1 = m_criteria->lookup(g, u"cbch1"_s, u"册号：起"_s, m_books, u"bh"_s, u"name"_s);
    cbch2 = m_criteria->lookup(g, u"cbch2"_s, u"止"_s, m_books, u"bh"_s, u"name"_s);
    chk_cnj = g.check<QCheckBox>(u"chk_cnj"_s, u"罚迟纳金"_s);
    cmd_outdata = commandButton(g.area(), u"cmd_outdata"_s, u"检索数据"_s);
    g.placeWhole(cmd_outdata);
    b.addStretch();

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合   计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120);
    columns.add(u"cyear"_s, u"所属年份"_s, 56);
    columns.add(u"cmonth"_s, u"月份"_s, 34);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 80, GridFooter::count());
    columns.add(u"syxzds"_s, u"上月行度"_s, 60);
    columns.add(u"byxzds"_s, u"本月行度"_s, 60);
    columns.add(u"ysds"_s, u"实用度数"_s, 60);
    columns.add(u"jmsy"_s, u"追减水量"_s, 60);
    columns.add(u"sysl"_s, u"计费水量"_s, 60, GridFooter::sum());
    columns.money(u"sfje"_s, u"水费金额"_s, 70);
    columns.money(u"pwje"_s, u"污处费"_s, 64);
    columns.money(u"wwf"_s, u"卫生费"_s, 60);
    columns.money(u"cnje"_s, u"违约金"_s, 60);
    columns.money(u"zje"_s, u"总金额"_s, 76);
    columns.add(u"jkrq"_s, u"交款日期"_s, 80);
    columns.add(u"pr_sf"_s, u"水票"_s, 40);
    columns.add(u"pr_pw"_s, u"污票"_s, 40);
    columns.add(u"lsh"_s, u"流水号"_s, 80);
    columns.add(u"sf_no"_s, u"水费票号"_s, 80);
    columns.add(u"wf_no"_s, u"污处费票号"_s, 80);
    addMainGrid(columns);
    DBGridEh1->setFooterVisible(true);

    // The search and the two print commands are wired here; both print commands lead to the same
    // run through their dialogs.
    connect(cmd_outdata, &QPushButton::clicked, this, &Tldprnfrm::cmd_outdataClick);
    connect(cmd_psf, &QAbstractButton::clicked, this, &Tldprnfrm::cmd_psfClick);
    connect(SpeedButton2, &QAbstractButton::clicked, this, &Tldprnfrm::SpeedButton2Click);
}

Tldprnfrm::~Tldprnfrm() = default;

void Tldprnfrm::FormCreate()
{
    RightCode = u"C010"_s;
    main_dbf->setDataSet(tmphj);
    ToolWindow::FormCreate();
    ReopenDataSet(m_books);
    CustomerLists &lists = customerLists();
    for (DataSet *list : {lists.skfs, lists.dkyh, lists.pwlb})
        if (list)
            ReopenDataSet(list);
    m_stop = false;
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    // The combo box counts from 0 and months from 1: in March, month 3, index 2 is selected.
    cmonth->setCurrentIndex(today.month() - 1);
    rq2->setDate(today);
    m_criteria->open();
}

// Both the search and the run refuse to start without this date. The box has no null state, so its
// minimum is read as empty: 1800-01-01 gives nothing, 1800-01-02 or later gives that date.
std::optional<QDate> Tldprnfrm::collectionDate() const
{
    if (jkrq->date() <= kEmptyDate)
        return std::nullopt;
    return jkrq->date();
}

// Checks come first and the list is replaced last, so a missing date or a bad late-fee row leaves
// the bills already shown untouched. Late fees are worked out only if the search opened the list.
void Tldprnfrm::cmd_outdataClick()
{
    if (!collectionDate()) {
        ShowInfo(u"请输入交款日期！"_s, this);
        jkrq->setFocus();
        return;
    }
    std::optional<LateFeeParameters> parameters;
    if (chk_cnj->isChecked()) {
        // Unusable late-fee parameters stop the search before anything is shown.
        if (!readLateFeeParameterRow(*Database::current(), &parameters)) {
            ReportError(Database::current()->error().text, this);
            return;
        }
        if (!parameters || !parameters->isUsable()) {
            ShowInfo(lateFeeParameterErrorText(), this);
            return;
        }
    }
    // The state of the month tick goes along with the criteria, since it decides whether year and
    // month take part.
    const UnpaidStatement st =
        continuousPrintStatement(continuousPrintSearchOf(m_criteria->take(), CHK_shyf->isChecked()),
                                 Database::current()->dialect());
    // The statement is kept because a run that reaches the end of the list searches again. That
    // repeat uses the criteria as they were at this moment, not what the boxes hold by then.
    m_sql = st.sql;
    m_params = st.params;
    if (search() && chk_cnj->isChecked())
        recomputeLateFees();
}

// True only if the list was opened anew. Before the first successful pass through cmd_outdataClick
// there is no statement, and nothing happens.
bool Tldprnfrm::search()
{
    if (m_sql.isEmpty())
        return false;
    const BusyOutcome r = SearchWithBusyWindow(tmphj, m_sql, m_params, u"数据读取失败，请检查原因！"_s, this);
    return r == BusyOutcome::Opened;
}

// Rewrites the late fee, its days and the bill total on each listed row as of today. It runs on
// the in-memory list only, so the database keeps its own figures; printCurrent later takes the
// late fee from the list for this reason.
bool Tldprnfrm::recomputeLateFees()
{
    std::optional<LateFeeParameters> parameters;
    if (!readLateFeeParameterRow(*Database::current(), &parameters) || !parameters)
        return false;
    // Read once, so that a pass running over midnight charges all rows to the same day.
    const QDate today = Clock::today();
    // The early return lies above this call, so each disableControls is matched by the
    // enableControls after the loop. A new return in between would leave the grid frozen.
    tmphj->disableControls();
    for (bool more = tmphj->first(); more && !tmphj->eof(); more = tmphj->next()) {
        // A bill whose cnj is not 0 keeps the late fee it was loaded with.
        if (tmphj->value(u"cnj"_s).toInt() != 0)
            continue;
        LateFeeBill bill;
        bill.cyear = tmphj->value(u"cyear"_s).toInt();
        bill.cmonth = tmphj->value(u"cmonth"_s).toInt();
        bill.cbrq = Database::readDate(tmphj->value(u"cbrq"_s));
        bill.sfje = moneyAt(*tmphj, u"sfje"_s);
        bill.pwje = moneyAt(*tmphj, u"pwje"_s);
        bill.wwf = moneyAt(*tmphj, u"wwf"_s);
        bill.qt1 = moneyAt(*tmphj, u"qt1"_s);
        // A bill whose fee cannot be worked out is passed over and keeps the amounts it had; the
        // other rows still get theirs.
        const Checked<LateFeeResult> fee = continuousLateFee(bill, *parameters, LateFeeRounding, today);
        if (!fee)
            continue;
        tmphj->edit();
        tmphj->setValue(u"cnjts"_s, fee->cnjts);
        tmphj->setValue(u"cnje"_s, QVariant::fromValue(fee->cnje));
        tmphj->setValue(u"zje"_s, QVariant::fromValue(fee->zje));
        tmphj->post();
    }
    tmphj->first();
    tmphj->enableControls();
    return true;
}

void Tldprnfrm::cmd_psfClick()
{
    ShowModalForm(u"Tldprn1frm"_s);
}

void Tldprnfrm::SpeedButton2Click()
{
    ShowModalForm(u"Tldprn2frm"_s);
}

// Prints the list's current bill. The bill is read again from the database by its id, then the
// late fee and total are replaced by those in the list. False means the bill could not be read,
// and the run then stops; true means the document was handed to printDocument.
bool Tldprnfrm::printCurrent(Report &report, const RunSettings &settings, bool preview, qint64 serial)
{
    Database &db = *Database::current();
    QSqlQuery q = db.newQuery();
    if (!db.exec(billPeriodSelect() + u" WHERE cb.id = :id"_s, {{u"id"_s, tmphj->value(u"id"_s).toLongLong()}}, &q)
        || !q.next()) {
        // The statement may succeed and yet find no row. There is no database error text then, so
        // the general message is shown.
        ReportError(db.error().text.isEmpty() ? u"数据读取失败，请检查原因！"_s : db.error().text, this);
        return false;
    }
    ContinuousInvoice invoice;
    invoice.bill = readBillPeriod(q);
    // Splits the sewage fee from the billed quantity, unit price, amount and reading date. The
    // sewage class comes from the same query row, so this must happen before q.finish() releases
    // it.
    invoice.bill.split = SplitSewageFee({Money::fromYuan(invoice.bill.sysl), invoice.bill.pwdj, invoice.bill.pwje,
                                         invoice.bill.cbrq},
                                        readSewageClass(q));
    q.finish();
    // The late fee as the list shows it (computed to today when 罚迟纳金 was ticked).
    invoice.bill.cnjts = tmphj->value(u"cnjts"_s).toInt();
    invoice.bill.cnje = moneyAt(*tmphj, u"cnje"_s);
    invoice.bill.zje = moneyAt(*tmphj, u"zje"_s);
    invoice.bs = moneyAt(*tmphj, u"bs"_s);
    invoice.remark = tmphj->value(u"bj"_s).toString();
    invoice.address = tmphj->value(u"dz"_s).toString().trimmed();
    invoice.paymentDate = collectionDate().value_or(QDate());
    invoice.collectionWay = settings.wayText;
    invoice.operatorName = OperatorName;
    // A parameter that is not set counts as 0, which leaves the words off the month.
    invoice.monthWithWords = dataform().syscs1Parameter(u"012"_s).value_or(0) != 0;
    const DocumentVariables values = continuousInvoiceVariables(invoice);
    // One Report object serves the whole run, so these variables are set again for each bill.
    for (const auto &item : values.items())
        report.setVariable(item.first, item.second);
    Q_UNUSED(serial);
    printDocument({report, {}, preview}, this);
    return true;
}

// Stamps and prints from the current row onward. There are two modes: if the cursor is already on
// the last row, that bill alone goes to the preview; otherwise the rest of the list is printed
// without preview until the end, a stop request, an error or the end number. A list of one bill
// therefore always takes the preview way.
void Tldprnfrm::runWaterInvoices(const RunSettings &settings, Tldprndialog *dialog)
{
    // processEvents below lets clicks through while a run is under way, so a second call can
    // arrive in the middle of the first.
    if (m_running)
        return;
    if (!tmphj->isActive() || tmphj->isEmpty()) {
        ShowInfo(u"没有可打印的收费单，请先检索数据！"_s, this);
        return;
    }
    // Taken once at the start, so all bills of this run are stamped with the same date even if the
    // box changes meanwhile.
    const std::optional<QDate> paymentDate = collectionDate();
    if (!paymentDate) {
        ShowInfo(u"请输入交款日期！"_s, this);
        return;
    }
    // Clears a stop request left from an earlier run, which would otherwise end this one before
    // its first bill.
    m_stop = false;
    Report report;
    // The template is loaded before any bill is stamped, so a missing template changes nothing in
    // the database.
    if (!report.loadTemplate(u"sfd.apt"_s)) {
        ReportError(report.errorString(), this);
        return;
    }
    m_running = true;
    // The dialog may be destroyed while events are processed; the guarded pointer then turns null
    // and the counters are simply not shown.
    QPointer<Tldprndialog> shown(dialog);
    Database &db = *Database::current();
    // Both lambdas below capture this by reference, so the number stamped and the number shown are
    // the same. It must not be advanced until the bill is stamped, shown and printed.
    qint64 invoice = settings.invoice;
    bool reachedEnd = false;
    const auto stamp = [&]() -> StampOutcome {
        ContinuousStamp s;
        s.id = tmphj->value(u"id"_s).toLongLong();
        s.operatorCode = OperatorCode;
        s.invoiceNumber = invoice;
        s.paymentDate = *paymentDate;
        s.collected = settings.collected;
        s.collectionWay = settings.way;
        return stampContinuousBill(db, s);
    };
    const auto showStamp = [&](qint64 serial) {
        // The list shows the serial and number the bill took; nothing of it is posted.
        tmphj->edit();
        tmphj->setValue(u"lsh"_s, documentNumberText(serial));
        tmphj->setValue(u"sf_no"_s, documentNumberText(invoice));
        tmphj->setValue(u"pr_sf"_s, 1);
        tmphj->post();
        if (shown)
            shown->showCounters();
    };

    if (tmphj->recNo() == tmphj->recordCount()) {
        // The list's last bill alone, shown in the preview.
        const StampOutcome o = stamp();
        // After a failure the list is not searched again, so the bill stays in view under its
        // error message.
        if (o.kind == StampOutcome::Kind::Failed) {
            ReportError(o.error, this);
        } else if (o.kind == StampOutcome::Kind::MovedElsewhere) {
            ShowInfo(o.error, this);
            reachedEnd = true;
        } else {
            showStamp(o.serial);
            printCurrent(report, settings, true, o.serial);
            reachedEnd = true;
        }
    } else {
        while (true) {
            // Let 暂停打印 and the window's own events through before each bill.
            QCoreApplication::processEvents();
            if (m_stop)
                break;
            // The stamp comes before the paper: a bill that could not be stamped gets no invoice.
            const StampOutcome o = stamp();
            if (o.kind == StampOutcome::Kind::Failed) {
                ReportError(o.error, this);
                break;
            }
            if (o.kind == StampOutcome::Kind::Done) {
                showStamp(o.serial);
                if (!printCurrent(report, settings, false, o.serial))
                    break;
                // Only a bill stamped and printed here uses up a number. With a first number of
                // 101 and an end of 103, the bills take 101, 102 and 103; the number then becomes
                // 104, passes the end and the run stops. An end of 0 means no limit.
                ++invoice;
                if (settings.end > 0 && invoice > settings.end)
                    break; // the list stays on the bill just printed
            }
            // A bill settled elsewhere meanwhile is passed over.
            const bool last = tmphj->recNo() >= tmphj->recordCount();
            // `last` was worked out before the deletion below, because afterwards the record count
            // is one less and the comparison would be off by one.
            if (o.kind == StampOutcome::Kind::Done && settings.collected) {
                const int row = tmphj->recNo();
                tmphj->deleteRecord(); // leaves the list only
                if (last || tmphj->isEmpty()) {
                    reachedEnd = true;
                    break;
                }
                // After the deletion the next bill moves up into the freed row. With five bills
                // and the cursor on row 2, deleting it makes the former row 3 the new row 2, so
                // going back to row 2 continues without skipping a bill.
                tmphj->setRecNo(row); // the bill that followed, whatever a view did meanwhile
            } else {
                // Bills that stay in the list, whether printed but not collected or settled
                // elsewhere, are stepped over instead of removed.
                if (last) {
                    reachedEnd = true;
                    break;
                }
                tmphj->next();
            }
        }
    }
    // Every break in the loop ends up here. A return inside it would leave the flag set and block
    // all later runs and the closing of the dialog.
    m_running = false;
    // Only a run that got through the list reads it anew. After a stop, an error or the end
    // number, the list and its cursor stay as they are.
    if (reachedEnd)
        search();
    if (shown)
        shown->showCounters();
}

// --- the run dialogs

Tldprndialog::Tldprndialog(Tldprnfrm *list, bool sewage, QWidget *parent)
    : ToolWindow(parent)
    , m_list(list)
    , m_sewage(sewage)
{
    setObjectName(sewage ? u"ldprn2frm"_s : u"ldprn1frm"_s);
    setWindowTitle(sewage ? u"打印污水处理费票据"_s : u"打印水费票据"_s);
    CustomerLists &lists = customerLists();
    m_ways = lists.skfs ? lists.skfs->clone(this) : new DataSet(this);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(9, 9, 9, 9);
    root->setSpacing(6);
    auto *area = new QWidget(this);
    root->addWidget(area);
    FormBuilder b(area, nullptr, 1);
    b.layout()->setContentsMargins(0, 0, 0, 0);
    skfs = b.lookup(u"skfs"_s, u"收款方式"_s, m_ways, u"bh"_s, u"fs"_s);
    lsh = b.add<QLineEdit>(u"lsh"_s, u"电脑流水号"_s);
    lsh->setReadOnly(true);
    start = b.add<QLineEdit>(sewage ? u"wf_no"_s : u"sf_no"_s, u"起始票号"_s);
    sf_end = b.add<QSpinBox>(u"sf_end"_s, u"终止票号"_s);
    // 0 is the lowest value and the one the box starts with; the run takes it as no end number.
    sf_end->setRange(0, 99999999);
    CHK_YJ = b.check<QCheckBox>(u"CHK_YJ"_s, u"打印后结转已收款"_s);
    cmd_print = commandButton(this, u"cmd_print"_s, u"打印"_s);
    cmd_stop = commandButton(this, u"cmd_stop"_s, u"暂停打印"_s);
    cmd_exit = commandButton(this, u"cmd_exit"_s, u"返回"_s);
    addCommandRow({cmd_print, cmd_stop, cmd_exit});
    connect(cmd_print, &QPushButton::clicked, this, &Tldprndialog::cmd_printClick);
    connect(cmd_stop, &QPushButton::clicked, this, &Tldprndialog::cmd_stopClick);
    // During a run this button only asks for a stop.
    connect(cmd_exit, &QPushButton::clicked, this, [this] {
        if (m_list && m_list->isRunning()) {
            m_list->requestStop(); // the dialog closes once the run has stopped
            return;
        }
        close();
    });
}

void Tldprndialog::FormCreate()
{
    RightCode = u"C010"_s;
    ToolWindow::FormCreate();
    ReopenDataSet(m_ways);
    // No collection method is preselected. If none is chosen, cmd_printClick passes on empty
    // texts.
    skfs->setKeyValue(QVariant());
    showCounters();
}

// Called on opening and by the run after each stamp and at its end. If the counters cannot be
// read, the boxes keep their former texts without a message, so a running print is not
// interrupted.
void Tldprndialog::showCounters()
{
    const Checked<OperatorCounters> c = readOperatorCounters(*Database::current(), OperatorCode);
    if (!c)
        return;
    lsh->setText(documentNumberText(c->lsh));
    start->setText(documentNumberText(m_sewage ? c->wf_no : c->sf_no));
}

// Collects the settings and starts the run. The call returns only when the run is over; the
// buttons work meanwhile because the run processes events between bills.
void Tldprndialog::cmd_printClick()
{
    if (!m_list || m_list->isRunning())
        return;
    Tldprnfrm::RunSettings s;
    const QVariant way = skfs->keyValue();
    // An invalid, null or blank key becomes an empty string, and the shown text is then left empty
    // too, so the two never disagree about whether a method was chosen.
    s.way = way.isValid() && !way.isNull() ? way.toString().trimmed() : QString();
    s.wayText = s.way.isEmpty() ? QString() : skfs->currentText().trimmed();
    s.end = sf_end->value();
    s.collected = CHK_YJ->isChecked();
    if (m_sewage) {
        // The sewage counter is only shown: the water-fee invoices take the water counter.
        const Checked<OperatorCounters> c = readOperatorCounters(*Database::current(), OperatorCode);
        if (!c) {
            ReportError(c.error(), this);
            return;
        }
        s.invoice = c->sf_no;
    } else {
        // The box is prefilled with the counter but can be overtyped; a text that does not parse
        // as a document number stops here, before any bill is touched.
        const std::optional<qint64> typed = parseDocumentNumber(start->text());
        if (!typed) {
            ShowInfo(u"起始票号有误，请检查！"_s, this);
            start->setFocus();
            return;
        }
        s.invoice = *typed;
    }
    m_list->runWaterInvoices(s, this);
}

// Only sets a flag. The bill in progress is still finished, since the run looks at the flag before
// the next one.
void Tldprndialog::cmd_stopClick()
{
    if (m_list)
        m_list->requestStop();
}

// The run uses this dialog's list window and shows its progress here, so a close during a run is
// turned into a stop request and has to be repeated once the run is over.
void Tldprndialog::closeEvent(QCloseEvent *event)
{
    if (m_list && m_list->isRunning()) {
        // Closing waits for the run: it stops before its next bill.
        m_list->requestStop();
        event->ignore();
        return;
    }
    ToolWindow::closeEvent(event);
}

} // namespace tapbill
