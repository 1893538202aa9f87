/*
 * Lists invoices for a period, then prints that list or writes it to a file. The constructor
 * builds the widgets and FormCreate gives them their starting values, so it has to run before the
 * window is used. cmd_runClick fills temp through a stored procedure; the export and prepareReport
 * both read temp and do not query again. Every run closes temp first, so both of them check that
 * it is open before they use it.
 */
#include "charging/invoices/invoiceexport.h"

#include "charging/invoices/invoice_export_service.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/gridtools/dirpath.h"
#include "core/gridtools/gridexport.h"
#include "core/helpers/formhelpers.h"
#include "core/settings/systemini.h"
#include "core/windows/busyopen.h"
#include "core/windows/windowregistry.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

QDateEdit *dateBox(QWidget *parent, const QString &name)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setCalendarPopup(true);
    box->setDisplayFormat(u"yyyy-MM-dd"_s);
    return box;
}

// Blank input becomes a null QVariant, so the procedure receives NULL and not an empty string; "
// 123 " goes as "123".
QVariant textOrNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

Tfpoutfrm::Tfpoutfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setObjectName(u"fpoutfrm"_s);
    setWindowTitle(u"开票数据输出"_s);
    setProperty("tapbillMaximized", true);
    resize(1000, 640);

    // Without a login dataset an empty DataSet stands in, so m_operators is never null when
    // makeLookup and ReopenDataSet take it.
    m_operators = dataform().login ? dataform().login->clone(this) : new DataSet(this);
    temp = new DataSet(this);
    temp->setObjectName(u"temp"_s);
    temp->setReadOnly(true);

    const ReportTools tools = addReportTools();
    SpeedButton1 = tools.preview;
    SpeedButton2 = tools.print;
    SpeedButton4 = tools.design;
    SpeedButton3 = tools.back;

    FormBuilder b = sidePanel(u"Panel1"_s);
    QWidget *left = sidePanelWidget();
    left->setFixedWidth(290);

    FormBuilder numbers = b.group(u"GroupBox1"_s, u"发票编号"_s, 1);
    no1 = numbers.add<QLineEdit>(u"no1"_s, u"从"_s);
    no2 = numbers.add<QLineEdit>(u"no2"_s, u"到"_s);
    // Both boxes share the limit, so the copy of no1 into no2 made by cmd_runClick is never cut.
    for (QLineEdit *box : {no1, no2})
        box->setMaxLength(8);
    FormBuilder dates = b.group(u"GroupBox2"_s, u"开票日期"_s, 1);
    rq1 = dateBox(dates.area(), u"rq1"_s);
    rq2 = dateBox(dates.area(), u"rq2"_s);
    dates.place(u"从"_s, rq1);
    dates.place(u"到"_s, rq2);
    sky = b.makeLookup(u"sky"_s, m_operators, u"dh"_s, u"xm"_s);
    b.place(u"收款员"_s, sky);
    cmd_run = commandButton(left, u"cmd_run"_s, u"计算(&S)"_s);
    b.placeWhole(cmd_run);

    FormBuilder path = b.group(u"GroupBox3"_s, u"文件路径"_s, 1);
    L_path = new QLabel(path.area());
    L_path->setObjectName(u"L_path"_s);
    L_path->setWordWrap(true);
    SpeedButton8 = commandButton(path.area(), u"SpeedButton8"_s, u"..."_s);
    SpeedButton8->setFixedWidth(28);
    path.placeWhole(path.cell({L_path, SpeedButton8}, 0));
    filename = path.add<QLineEdit>(u"filename"_s, u"文件名"_s);
    fbdm = path.add<QLineEdit>(u"fbdm"_s, u"发票代号"_s);
    cmd_outdata = commandButton(left, u"cmd_outdata"_s, u"数据输出(&O)"_s);
    cmd_exit = commandButton(left, u"cmd_exit"_s, u"返回(X)"_s);
    b.placeWhole(b.cell({cmd_outdata, cmd_exit}, -1));
    b.addStretch();

    const QString money = u",0.00"_s;
    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"jkrq"_s, u"开票日期"_s, 130);
    columns.add(u"lsh"_s, u"流水号"_s, 76);
    columns.add(u"sf_no"_s, u"发票号码"_s, 80);
    columns.add(u"wf_no"_s, u"污票号码"_s, 80);
    columns.money(u"sfje"_s, u"发票金额"_s, 80, money);
    columns.money(u"pwje"_s, u"污票金额"_s, 80, money);
    columns.money(u"wwf"_s, u"卫生费"_s, 70, money);
    columns.add(u"zf"_s, u"作废"_s, 40);
    columns.add(u"cpdh"_s, u"冲票单号"_s, 90);
    addMainGrid(columns);
    // The first two columns, code and jkrq, stay in view while the rest scroll sideways.
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFooterVisible(true);

    connect(cmd_run, &QPushButton::clicked, this, &Tfpoutfrm::cmd_runClick);
    connect(cmd_outdata, &QPushButton::clicked, this, &Tfpoutfrm::cmd_outdataClick);
    connect(SpeedButton8, &QPushButton::clicked, this, &Tfpoutfrm::SpeedButton8Click);
    bindSharedCommands(nullptr, nullptr, nullptr, cmd_exit);
}

void Tfpoutfrm::FormCreate()
{
    // Attached before the base set-up, so the base already finds temp behind main_dbf.
    main_dbf->setDataSet(temp);
    ToolWindow::FormCreate();
    ReopenDataSet(m_operators);
    const QDate today = Clock::today();
    // Opened on 10 July, the boxes read 3 July and 10 July.
    rq1->setDate(today.addDays(-7));
    rq2->setDate(today);
    // Files go to the Save folder beside the program unless the operator picks another.
    const QString save = exportFolder();
    // mkpath also creates missing parent folders and leaves an existing folder as it is.
    QDir().mkpath(save);
    L_path->setText(QDir::toNativeSeparators(save));
    // The workstation's code first: a missing template must not leave it empty. Never saved back.
    fbdm->setText(sysini::read(sysini::SecPort, sysini::KeyInvoiceCode).trimmed());
    // A template that fails to load is reported but does not stop the set-up: the list can still
    // be filled and exported, while prepareReport refuses as long as the report has no template.
    if (!report().loadTemplate(u"n1.apt"_s))
        ReportError(report().errorString(), this);
    // Stays off until a run opens the list; cmd_runClick switches it on.
    cmd_outdata->setEnabled(false);
}

// The label shows the path with the platform's separators, so it is turned back to Qt's form here:
// on Windows "D:\Save" becomes "D:/Save".
QString Tfpoutfrm::folder() const
{
    return QDir::fromNativeSeparators(L_path->text());
}

void Tfpoutfrm::cmd_runClick()
{
    // One number alone selects that invoice.
    if (no2->text().trimmed().isEmpty() && !no1->text().trimmed().isEmpty())
        no2->setText(no1->text());
    // The former list goes before the new run starts, so its invoices cannot be mistaken for the
    // result of the new criteria.
    temp->close();
    const QVariant collector = sky->keyValue();
    ProcParams params;
    // Both bounds go as the start of their day: 10 July in rq2 is sent as 10 July 00:00, not as
    // the end of that day.
    params.set(u"rq1"_s, rq1->date().startOfDay());
    params.set(u"rq2"_s, rq2->date().startOfDay());
    params.set(u"no1"_s, textOrNull(no1->text()));
    params.set(u"no2"_s, textOrNull(no2->text()));
    // With no collector chosen the key is null and goes as NULL; a key of blanks ends the same way
    // through textOrNull.
    params.set(u"sky"_s, collector.isNull() ? QVariant() : textOrNull(collector.toString()));
    params.set(u"Mzf"_s, true);
    const BusyOutcome outcome = RunProcedureWithBusyWindow(temp, u"fazl"_s, params, this);
    if (outcome == BusyOutcome::Failed) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, temp->lastError(), this);
        return;
    }
    // Neither failed nor opened: the run ends without a message and the stored dates keep their
    // former values.
    if (outcome != BusyOutcome::Opened)
        return;
    // Stored only once the list is open, so the printed period belongs to the rows in temp.
    m_ranFrom = rq1->date();
    m_ranTo = rq2->date();
    temp->first();
    cmd_outdata->setEnabled(true);
}

// Checks the invoice code, the list and the file name in that order; the first one missing gives a
// message and ends the call before anything is written.
void Tfpoutfrm::cmd_outdataClick()
{
    const QString code = fbdm->text().trimmed();
    if (code.isEmpty()) {
        ShowInfo(u"请输入发票代码！"_s, this);
        fbdm->setFocus();
        return;
    }
    // The button stays enabled after the first good run, but a later run closes temp before it
    // starts, so the state is tested again here. A run that found no invoices stops here too.
    if (!temp->isActive() || temp->recordCount() == 0) {
        ShowInfo(u"无要输出的资料！"_s, this);
        return;
    }
    const QString name = filename->text().trimmed();
    if (name.isEmpty()) {
        ShowInfo(u"请输入文件名！"_s, this);
        filename->setFocus();
        return;
    }
    // Rows are read by index from 0, so the export covers the whole list wherever the grid's
    // current row stands.
    QList<InvoiceLine> lines;
    for (int row = 0; row < temp->recordCount(); ++row)
        lines.append({temp->valueAt(row, u"sf_no"_s).toString().trimmed(),
                      Money::fromVariant(temp->valueAt(row, u"sfje"_s)),
                      Database::readDate(temp->valueAt(row, u"jkrq"_s))});
    QString error;
    // The code goes to the writer once, beside the lines and not inside them; on failure the
    // writer's own text in error is shown.
    if (!writeInvoiceExportFile(invoiceExportPath(folder(), name), code, lines, &error)) {
        ReportFailed(u"数据输出失败，请检查原因！"_s, error, this);
        return;
    }
    ShowInfo(u"资料输出完毕！"_s, this);
    temp->first();
}

void Tfpoutfrm::SpeedButton8Click()
{
    // The picker starts in the present folder; cancelling leaves the label, and so the export
    // folder, unchanged.
    TFrmDirPath picker(this);
    picker.setDirectory(folder());
    if (picker.exec() == QDialog::Accepted)
        L_path->setText(QDir::toNativeSeparators(picker.directory()));
}

bool Tfpoutfrm::prepareReport()
{
    // Needs both an open list and a loaded template. Returning false leaves the report's variables
    // and dataset untouched.
    if (!temp->isActive() || !report().hasTemplate())
        return false;
    // The dates of the run that filled the list, whatever the boxes hold now.
    report().setVariable(u"起始日期"_s, m_ranFrom);
    report().setVariable(u"终止日期"_s, m_ranTo);
    report().setDataSet(temp);
    return true;
}

} // namespace tapbill
