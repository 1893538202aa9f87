/*
 * Builds the window that lists bank-debited bills and prints their water invoices, sewage vouchers
 * and mailing labels. The search turns the side panel's boxes into a selection, loads it into the
 * in-memory list m_tmp and splits the sewage fees there. Printing starts at the list's current
 * bill: DebitPrintService stamps the bill in the database, the result is copied into the list row,
 * and only then does the document print. The run dialogs fill the public run state before they
 * start a run, and m_running turns away searches and further runs while a run's loop is active.
 */
#include "charging/debitprint/debitprint.h"

#include "charging/services/operator_counters.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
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
#include "platform/widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// A titled group of choices, one under the other, the first chosen; each button is named after the
// group and its place in it.
QGroupBox *radioGroup(FormBuilder &b, const QString &name, const QString &title, const QStringList &items,
                      QList<QRadioButton *> &buttons)
{
    FormBuilder g = b.group(name, title, 1);
    g.layout()->setContentsMargins(6, 2, 6, 2);
    g.layout()->setVerticalSpacing(1);
    // A button's place in the list is the value the search later reads through radioIndex, so the
    // order of items matters. There must be at least one item, because first() needs an element.
    for (int i = 0; i < items.size(); ++i) {
        auto *r = g.makeCheck<QRadioButton>(name + u"_"_s + QString::number(i), items[i]);
        g.addWide(r);
        buttons.append(r);
    }
    buttons.first()->setChecked(true);
    return g.groupBox();
}

QLineEdit *rangeBox(FormBuilder &b, const QString &name)
{
    auto *e = b.make<QLineEdit>(name);
    e->setMaximumWidth(110);
    return e;
}

} // namespace

// Gives the place of the checked button, counted from 0. With none checked, or an empty list, the
// answer is 0, the same as the first choice.
int Tyhdkprnfrm::radioIndex(const QList<QRadioButton *> &buttons)
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return 0;
}

Tyhdkprnfrm::Tyhdkprnfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setObjectName(u"yhdkprnfrm"_s);
    setWindowTitle(u"银行代扣发票打印"_s);
    setProperty("tapbillMaximized", true);
    resize(1100, 680);

    m_tmp = new DataSet(this);
    m_tmp->setObjectName(u"tmp"_s);
    // The list is a scratch copy: the numbers a run stamps show here, the database is written only by
    // the stamps themselves.
    m_tmp->setBatchMode(true);
    m_mmk = new DataSet(u"select * from mmk where dm = :dm"_s, this);
    m_mmk->setObjectName(u"Tmmk"_s);
    m_mmk->setReadOnly(true);
    // The window works on its own clones of the shared lists. Where a shared list is absent an
    // empty data set takes its place, so later code needs no null check.
    m_books = customerLists().cbch ? customerLists().cbch->clone(this) : new DataSet(this);
    m_banks = customerLists().dkyh ? customerLists().dkyh->clone(this) : new DataSet(this);

    // Each run prints documents of its own on pre-printed paper: the window has no report to preview.
    toolBar()->setButtonStyle(Qt::ToolButtonTextUnderIcon);
    SpeedButton3 = addToolButton(u"SpeedButton3"_s, u"打印预览"_s, ImgPrint);
    SpeedButton1 = addToolButton(u"SpeedButton1"_s, u"打印水费单"_s, ImgPrint);
    SpeedButton2 = addToolButton(u"SpeedButton2"_s, u"打印污处费单"_s, ImgPrint);
    SpeedButton6 = addToolButton(u"SpeedButton6"_s, u"打印水费、污处费单"_s, ImgPrint);
    SpeedButton4 = addToolButton(u"SpeedButton4"_s, u"打印邮寄地址"_s, ImgPrint);
    cmd_exit = addBackButton(u"cmd_exit"_s);

    FormBuilder b = sidePanel(u"Panel1"_s);
    sidePanelWidget()->setMaximumWidth(300);
    FormBuilder dates = b.group(u"GroupBox1"_s, u"扣款日期"_s, 1);
    rq1 = dates.add<QDateEdit>(u"rq1"_s, u"从"_s);
    rq2 = dates.add<QDateEdit>(u"rq2"_s, u"到"_s);
    for (QDateEdit *d : {rq1, rq2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    FormBuilder ranges = b.group(u"GroupBox2"_s, u"检索条件"_s, 1);
    zbxh1 = rangeBox(ranges, u"zbxh1"_s);
    zbxh2 = rangeBox(ranges, u"zbxh2"_s);
    ranges.place(u"抄表编号:从"_s, ranges.cell({zbxh1, ranges.label(u"到"_s, u"lbl_zbxh2"_s, zbxh2), zbxh2}, -1));
    code1 = rangeBox(ranges, u"code1"_s);
    code2 = rangeBox(ranges, u"code2"_s);
    ranges.place(u"用户编号:从"_s, ranges.cell({code1, ranges.label(u"到"_s, u"lbl_code2"_s, code2), code2}, -1));
    ytbh1 = rangeBox(ranges, u"ytbh1"_s);
    ytbh2 = rangeBox(ranges, u"ytbh2"_s);
    ranges.place(u"邮寄编号:从"_s, ranges.cell({ytbh1, ranges.label(u"到"_s, u"lbl_ytbh2"_s, ytbh2), ytbh2}, -1));
    cbch = ranges.lookup(u"cbch"_s, u"抄表册号"_s, m_books, u"bh"_s, u"name"_s);
    skyname = ranges.add<QComboBox>(u"skyname"_s, u"收款人"_s);
    // A name outside the bank list can be typed. FormCreate relies on this too, since setEditText
    // has no effect on a combo box without an edit line.
    skyname->setEditable(true);

    cxRadioGroup1 = radioGroup(b, u"cxRadioGroup1"_s, u"是否邮寄"_s, {u"全部"_s, u"邮寄"_s, u"不邮寄"_s}, mailedButtons);
    zjs_lb = radioGroup(b, u"zjs_lb"_s, u"增值税户"_s, {u"全部"_s, u"只打印增值税户"_s, u"只打印不是增值税户"_s},
                        vatButtons);
    RButton = radioGroup(b, u"RButton"_s, u"数据类别"_s, {u"全部"_s, u"七月份前的数据"_s, u"七月份后的数据"_s},
                         periodButtons);
    cxCheckBox1 = b.makeCheck<QCheckBox>(u"cxCheckBox1"_s, u"污处费不为零"_s);
    cxCheckBox1->setChecked(true);
    b.addWide(cxCheckBox1);
    cmd_outdata = commandButton(sidePanelWidget(), u"cmd_outdata"_s, u"检索数据"_s);
    b.addWide(cmd_outdata);
    b.addStretch();

    GridColumns columns;
    columns.add(u"ytbh"_s, u"邮投编号"_s, 90);
    columns.add(u"code"_s, u"用户编号"_s, 80, GridFooter::label(u"合   计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 84, GridFooter::count(), u"yyyy-MM-dd"_s);
    columns.add(u"syxzds"_s, u"上月行度"_s, 64);
    columns.add(u"byxzds"_s, u"本月行度"_s, 64);
    columns.add(u"sysl"_s, u"实用水量"_s, 64, GridFooter::sum());
    columns.money(u"sfje"_s, u"水费金额"_s, 72);
    columns.money(u"pwje"_s, u"污处费"_s, 72);
    columns.money(u"wwf"_s, u"卫生费"_s, 72);
    columns.money(u"qt1"_s, u"卫生费定额"_s, 72);
    columns.money(u"zje"_s, u"总金额"_s, 72);
    columns.add(u"jkrq"_s, u"交款日期"_s, 84, u"yyyy-MM-dd"_s);
    columns.tick(u"pr_sf"_s, u"水票"_s, 40);
    columns.tick(u"pr_pw"_s, u"污票"_s, 40);
    columns.add(u"lsh"_s, u"流水号"_s, 80);
    columns.add(u"sf_no"_s, u"水费票号"_s, 80);
    columns.add(u"wf_no"_s, u"污费票号"_s, 80);
    columns.add(u"yhzh"_s, u"银行帐号"_s, 150);
    addMainGrid(columns);
    DBGridEh1->setFooterVisible(true);

    connect(cmd_outdata, &QPushButton::clicked, this, &Tyhdkprnfrm::cmd_outdataClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tyhdkprnfrm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tyhdkprnfrm::SpeedButton2Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &Tyhdkprnfrm::SpeedButton6Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &Tyhdkprnfrm::SpeedButton4Click);
}

Tyhdkprnfrm::~Tyhdkprnfrm() = default;

void Tyhdkprnfrm::FormCreate()
{
    RightCode = u"C010"_s;
    main_dbf->setDataSet(m_tmp);
    ToolWindow::FormCreate();
    m_mmk->setParam(u"dm"_s, OperatorCode);
    ReopenDataSet(m_mmk);
    const int codelen = dataform().syscscodelen();
    // A length of 0 or less sets no limit; passing 0 to setMaxLength would keep the boxes from
    // taking any text.
    if (codelen > 0) {
        code1->setMaxLength(codelen);
        code2->setMaxLength(codelen);
    }
    rq1->setDate(Clock::today());
    rq2->setDate(Clock::today());
    ReopenDataSet(m_books);
    ReopenDataSet(m_banks);
    for (int row = 0; m_banks->isActive() && row < m_banks->recordCount(); ++row)
        skyname->addItem(m_banks->valueAt(row, u"yhmc"_s).toString());
    // This follows the loop because the first item added to an empty combo box becomes its current
    // text, which the configured name then replaces.
    skyname->setEditText(sysini::read(sysini::SecSFXX, sysini::KeyCollectorName));
}

// Texts are taken as typed, apart from the trimmed book number; cmd_outdataClick normalises them.
// The radio groups go in as positions, for example 不邮寄 as mailed = 2.
DebitBillCriteria Tyhdkprnfrm::criteria() const
{
    DebitBillCriteria c;
    c.from = rq1->date();
    c.to = rq2->date();
    c.zbxh1 = zbxh1->text();
    c.zbxh2 = zbxh2->text();
    c.code1 = code1->text();
    c.code2 = code2->text();
    c.ytbh1 = ytbh1->text();
    c.ytbh2 = ytbh2->text();
    c.cbch = cbch->keyValue().toString().trimmed();
    c.mailed = radioIndex(mailedButtons);
    c.vat = radioIndex(vatButtons);
    c.period = radioIndex(periodButtons);
    c.sewageNonZero = cxCheckBox1->isChecked();
    return c;
}

// Normalises the criteria, shows the normalised limits in the boxes and loads the matching bills.
// A click that arrives while a run lets events through is ignored, since a new list would replace
// the bills the run is walking.
void Tyhdkprnfrm::cmd_outdataClick()
{
    if (m_running)
        return;
    const DebitBillCriteria c =
        normaliseDebitCriteria(criteria(), dataform().syscscodelen(), dataform().syscsLauto());
    code1->setText(c.code1);
    code2->setText(c.code2);
    zbxh1->setText(c.zbxh1);
    zbxh2->setText(c.zbxh2);
    ytbh1->setText(c.ytbh1);
    ytbh2->setText(c.ytbh2);
    const BoundStatement s = debitBillSelection(c, Database::current()->dialect());
    m_tmp->cancelUpdates();
    if (SearchWithBusyWindow(m_tmp, s.sql, s.params, u"数据读取失败，请检查原因！"_s, this) != BusyOutcome::Opened)
        return;
    // The split leaves the last bill current, so first() has to follow it: the print runs begin at
    // the current bill.
    splitSewageFees();
    m_tmp->first();
}

void Tyhdkprnfrm::splitSewageFees()
{
    m_tmp->disableControls();
    for (int row = 0; row < m_tmp->recordCount(); ++row) {
        const DebitBillRow r = readDebitBillRow(*m_tmp, row);
        const SewageSplit s = debitSewageSplit(r.bill, r.sewageClass);
        // Rows are read by index from 0 but record numbers start at 1, so row 0 is record 1. The
        // record must be current before setRowValues, which writes to the current one.
        m_tmp->setRecNo(row + 1);
        setRowValues({{u"pwdj1"_s, QVariant::fromValue(s.pwdj1)}, {u"pwsl1"_s, QVariant::fromValue(s.pwsl1)},
                      {u"pwje1"_s, QVariant::fromValue(s.pwje1)}, {u"pwdj2"_s, QVariant::fromValue(s.pwdj2)},
                      {u"pwsl2"_s, QVariant::fromValue(s.pwsl2)}, {u"pwje2"_s, QVariant::fromValue(s.pwje2)}});
    }
    m_tmp->enableControls();
}

// Sets the given fields and posts them as one edit. If the row cannot be edited, nothing is
// written and the caller is not told. The fields are set in the map's sorted key order, not in the
// order the caller lists them.
void Tyhdkprnfrm::setRowValues(const QVariantMap &values)
{
    if (!m_tmp->edit())
        return;
    for (auto it = values.begin(); it != values.end(); ++it)
        m_tmp->setValue(it.key(), it.value());
    m_tmp->post();
}

// Reopens the set so that counters moved on by a stamp are read again, then returns to the row it
// stood on. There is no row to return to when the position was 0.
void Tyhdkprnfrm::rereadCounters()
{
    const int at = m_mmk->recNo();
    m_mmk->reopen();
    if (at > 0)
        m_mmk->setRecNo(at);
}

// Answers 0 when the operator has no counter row or the set is closed. Dividing the raw Money
// value by its scale gives whole units: 1234 stays 1234, and a fraction would be cut off.
qint64 Tyhdkprnfrm::operatorCounter(const QString &field) const
{
    if (!m_mmk->isActive() || m_mmk->isEmpty())
        return 0;
    return Money::fromVariant(m_mmk->value(field)).raw() / Money::Scale;
}

DebitBillRow Tyhdkprnfrm::currentBill() const
{
    return readDebitBillRow(*m_tmp, m_tmp->currentRow());
}

// Completes the bill's context with what the window holds: the collector's name as it stands in
// the box, the operator and the serial. A missing parameter 012 counts as 0 and leaves
// monthWithWords false.
DocumentVariables Tyhdkprnfrm::billVariables(const DebitBillRow &row, const QString &serial) const
{
    DebitBillContext c = row.context;
    c.collector = skyname->currentText();
    c.operatorName = OperatorName;
    c.serial = serial;
    c.monthWithWords = dataform().syscs1Parameter(u"012"_s).value_or(0) != 0;
    return debitBillVariables(row.bill, c);
}

// Keeps each template under its name together with its path, and skips names already loaded. The
// print methods call this before they stamp, so a template that fails to load stops the work while
// no number has been used.
bool Tyhdkprnfrm::loadTemplates(const QStringList &names, QHash<QString, QPair<ReportTemplate, QString>> &loaded)
{
    for (const QString &name : names) {
        if (loaded.contains(name))
            continue;
        Report scratch;
        if (!scratch.loadTemplate(name)) {
            ReportError(scratch.errorString(), this);
            return false;
        }
        loaded.insert(name, {scratch.reportTemplate(), scratch.loadedPath()});
    }
    return true;
}

bool Tyhdkprnfrm::printDocument(Report &report, const QString &templateName, const DocumentVariables &values)
{
    for (const auto &item : values.items())
        report.setVariable(item.first, item.second);
    // The qualifier is needed: inside the class the plain name would find this member instead of
    // the namespace function.
    return tapbill::printDocument({report, templateName});
}

void Tyhdkprnfrm::stampFailed(const QString &reason)
{
    ReportFailed(u"票据编号失败，打印停止！"_s, reason, this);
}

void Tyhdkprnfrm::printFailed()
{
    // The bill keeps the numbers it was given; its documents can be printed again through 票据重打.
    ShowInfo(u"票据打印失败，打印停止！已编号的单据可通过票据重打再次打印。"_s, this);
}

// Prints invoices from the current bill until the list ends, the end ticket is used, a stop is
// asked for or something fails. The order is stamp, show in the row, move the number on, print, so
// no invoice prints before its number is stamped.
void Tyhdkprnfrm::runWaterInvoices()
{
    if (m_running || !m_tmp->isActive() || m_tmp->isEmpty())
        return;
    QHash<QString, QPair<ReportTemplate, QString>> templates;
    if (!loadTemplates({u"sfd.apt"_s}, templates))
        return;
    Report report;
    report.setTemplate(templates.value(u"sfd.apt"_s).first, templates.value(u"sfd.apt"_s).second);
    DebitPrintService service(*Database::current());
    // Clears a stop left from an earlier run, which would otherwise end the loop before its first
    // bill.
    run.stop = false;
    m_running = true;
    while (m_tmp->isActive() && !m_tmp->isEmpty()) {
        if (run.stop)
            break;
        const bool last = m_tmp->recNo() >= m_tmp->recordCount();
        rereadCounters();
        setRowValues({{u"lsh"_s, documentNumberText(operatorCounter(u"lsh"_s))}});
        DebitBillRow row = currentBill();
        if (debitTakesWaterInvoice(row.bill)) {
            // run.nextWater moves on only after a successful stamp, so a failed one does not use
            // up the number. Bills without an invoice take none: with 100 next and the second of
            // three bills skipped, the first gets 100 and the third 101.
            const qint64 number = run.nextWater;
            const Checked<qint64> serial = service.stampWaterInvoice(row.bill.id, number, OperatorCode, run.skfs);
            if (!serial) {
                stampFailed(serial.error());
                break;
            }
            const QString serialText = documentNumberText(*serial);
            setRowValues({{u"lsh"_s, serialText}, {u"sf_no"_s, documentNumberText(number)},
                          {u"pr_sf"_s, 1}, {u"sky"_s, OperatorCode}, {u"skfsbh"_s, run.skfs}});
            rereadCounters();
            run.nextWater = number + 1;
            // The number has already moved on, so a failed print does not give it back. row was
            // read before the stamp, which is why the new serial is passed separately.
            if (!printDocument(report, u"sfd.apt"_s, billVariables(row, serialText))) {
                printFailed();
                break;
            }
            // With nextWater at 100 and waterEnd at 102, invoices 100, 101 and 102 are printed,
            // then 103 > 102 ends the run.
            if (run.waterEnd > 0 && run.nextWater > run.waterEnd)
                break; // the end ticket is printed: the list stays on its bill
        }
        if (last)
            break;
        m_tmp->next();
        QCoreApplication::processEvents(); // 暂停打印 takes effect before the next bill
    }
    // Each exit from the loop must reach this line; a return from inside would leave m_running set
    // and block searches and further runs.
    m_running = false;
}

// Follows the same stamp-then-print order as the water run, with its own number and end ticket. It
// gets no new serial: the stamp reports only success or failure, and the voucher carries the
// serial read from the row.
void Tyhdkprnfrm::runSewageVouchers()
{
    if (m_running || !m_tmp->isActive() || m_tmp->isEmpty())
        return;
    // Only the presence of parameter QVC counts, not its value, so a stored 0 still adds the
    // second template.
    const bool townAndVillage = dataform().syscs1Parameter(u"QVC"_s).has_value();
    QStringList names{u"pwd.apt"_s};
    if (townAndVillage)
        names.append(u"pwd1.apt"_s);
    QHash<QString, QPair<ReportTemplate, QString>> templates;
    if (!loadTemplates(names, templates))
        return;
    Report report;
    DebitPrintService service(*Database::current());
    run.stop = false;
    m_running = true;
    while (m_tmp->isActive() && !m_tmp->isEmpty()) {
        if (run.stop)
            break;
        const bool last = m_tmp->recNo() >= m_tmp->recordCount();
        const DebitBillRow row = currentBill();
        if (debitTakesSewageVoucher(row.bill)) {
            // The template can differ from bill to bill, so it is set inside the loop. Each name
            // that can come back here must be in names above, since value() gives an empty pair
            // for an unknown key.
            const QString name = debitSewageTemplate(row.bill, townAndVillage);
            const qint64 number = run.nextSewage;
            const Checked<bool> stamped = service.stampSewageVoucher(row.bill.id, number, OperatorCode);
            if (!stamped) {
                stampFailed(stamped.error());
                break;
            }
            setRowValues({{u"wf_no"_s, documentNumberText(number)}, {u"pr_pw"_s, 1}, {u"sky"_s, OperatorCode}});
            rereadCounters();
            run.nextSewage = number + 1;
            report.setTemplate(templates.value(name).first, templates.value(name).second);
            if (!printDocument(report, name, billVariables(row, row.label.serial))) {
                printFailed();
                break;
            }
            if (run.sewageEnd > 0 && run.nextSewage > run.sewageEnd)
                break;
        }
        if (last)
            break;
        m_tmp->next();
        QCoreApplication::processEvents();
    }
    m_running = false;
}

// Handles the current bill alone and leaves moving to the next one to the caller. False means no
// stamp went through; true means the numbers were given out, even if a document then failed to
// print.
bool Tyhdkprnfrm::printCurrentBill()
{
    if (m_running || run.stop || !m_tmp->isActive() || m_tmp->isEmpty())
        return false;
    rereadCounters();
    setRowValues({{u"lsh"_s, documentNumberText(operatorCounter(u"lsh"_s))}});
    const DebitBillRow row = currentBill();
    const ReceiptDocumentPlan plan = planCombinedDebitDocuments(row.bill, row.context.tsdm);
    QHash<QString, QPair<ReportTemplate, QString>> templates;
    if (!loadTemplates(plan.templates(), templates))
        return false;
    // Asked before the stamp, so that a No leaves both numbers unused.
    if (plan.question && !askYesNo(this, *plan.question, u"提示信息"_s, QMessageBox::Yes))
        return false;
    const qint64 water = run.nextWater;
    const qint64 sewage = run.nextSewage;
    const Checked<qint64> serial =
        DebitPrintService(*Database::current()).stampBoth(row.bill.id, water, sewage, OperatorCode, run.skfs);
    if (!serial) {
        stampFailed(serial.error());
        return false;
    }
    const QString serialText = documentNumberText(*serial);
    setRowValues({{u"lsh"_s, serialText}, {u"sf_no"_s, documentNumberText(water)}, {u"pr_sf"_s, 1},
                  {u"wf_no"_s, documentNumberText(sewage)}, {u"pr_pw"_s, 1}, {u"sky"_s, OperatorCode},
                  {u"skfsbh"_s, run.skfs}});
    rereadCounters();
    // Both numbers move on together because stampBoth took both, whichever documents the plan goes
    // on to print.
    run.nextWater = water + 1;
    run.nextSewage = sewage + 1;

    m_running = true;
    Report report;
    DocumentVariables values = billVariables(row, serialText);
    bool printed = true;
    // The plan's order matters: a Set step changes the variables for the documents after it. The
    // first document that fails ends the sequence.
    for (const DocumentStep &step : plan.steps) {
        if (step.kind == DocumentStep::Kind::Set) {
            for (const auto &item : step.values.items())
                values.set(item.first, item.second);
        } else if (step.kind == DocumentStep::Kind::Inform) {
            ShowInfo(step.text, this);
        } else {
            const auto t = templates.value(step.templateName);
            report.setTemplate(t.first, t.second);
            if (!printDocument(report, step.templateName, values)) {
                printed = false;
                break;
            }
        }
    }
    m_running = false;
    if (!printed)
        printFailed();
    return true;
}

// Prints a label for each bill from the current one to the last. No ticket number is given out, so
// counters and run state stay untouched; a failed stamp or print ends the run early.
void Tyhdkprnfrm::printMailingLabels()
{
    if (m_running || !m_tmp->isActive() || m_tmp->isEmpty())
        return;
    QHash<QString, QPair<ReportTemplate, QString>> templates;
    if (!loadTemplates({u"yh_yt.apt"_s}, templates))
        return;
    Report report;
    report.setTemplate(templates.value(u"yh_yt.apt"_s).first, templates.value(u"yh_yt.apt"_s).second);
    DebitPrintService service(*Database::current());
    m_running = true;
    while (m_tmp->isActive() && !m_tmp->isEmpty()) {
        const bool last = m_tmp->recNo() >= m_tmp->recordCount();
        const DebitBillRow row = currentBill();
        const Checked<bool> stamped = service.stampLabel(row.bill.id);
        if (!stamped) {
            stampFailed(stamped.error());
            break;
        }
        setRowValues({{u"pr_yt"_s, 1}});
        if (!printDocument(report, u"yh_yt.apt"_s, mailingLabelVariables(row.label))) {
            printFailed();
            break;
        }
        if (last)
            break;
        m_tmp->next();
        QCoreApplication::processEvents();
    }
    m_running = false;
}

// Opens the dialog by its registered name; the dialog fills the run state and starts the run.
// During a run the click does nothing.
void Tyhdkprnfrm::SpeedButton1Click()
{
    if (!m_running)
        ShowModalForm(u"Tyhdprt1frm"_s);
}

void Tyhdkprnfrm::SpeedButton2Click()
{
    if (!m_running)
        ShowModalForm(u"Tyhdprt2frm"_s);
}

void Tyhdkprnfrm::SpeedButton6Click()
{
    if (!m_running)
        ShowModalForm(u"Tyhdprt3frm"_s);
}

void Tyhdkprnfrm::SpeedButton4Click()
{
    printMailingLabels();
}

} // namespace tapbill
