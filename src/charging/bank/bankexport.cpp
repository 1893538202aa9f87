/*
 * Runs the window that turns a bank's unpaid bills into its collection file. Listing runs
 * N_getyhout on a worker thread, recomputes the late fees there and leaves the same figures in the
 * grid and in m_bills. Exporting then writes m_bills, not the grid, together with the bank and
 * file type remembered when the list was made. setListed keeps the order: the bank box is closed
 * while a list stands, and output is enabled after a successful listing. The agreement list is a
 * separate path that needs just a chosen bank.
 */
#include "charging/bank/bankexport.h"

#include "charging/bank/bank_procedures.h"
#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"
#include "core/gridtools/dirpath.h"
#include "core/gridtools/gridexport.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "core/windows/busywork.h"
#include "core/windows/waitform.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kChooseBank = u"请选择代口银行！"_s;

// Gives "01" to "12". The leading zero matters because cmd_getdataClick joins this text to the
// year to form yyyymm, and the position in the list is the month minus one.
QStringList months()
{
    QStringList m;
    for (int i = 1; i <= 12; ++i)
        m << QString::number(i).rightJustified(2, u'0');
    return m;
}

// The range keeps the year at four digits, so year and month together make six characters.
// FormCreate's starting year, 1999, is the lower bound: a smaller value would be clamped by the
// spin box.
QSpinBox *yearBox(QWidget *parent, const QString &name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(1999, 2050);
    return box;
}

QComboBox *monthBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(months());
    return box;
}

} // namespace

Tyhdkoutfrm::Tyhdkoutfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setObjectName(u"yhdkoutfrm"_s);
    setWindowTitle(u"输出银行代收盘"_s);
    setProperty("tapbillMaximized", true);
    resize(1000, 640);

    // A clone gives this window its own view of the shared bank list. When the shared list does
    // not exist, an empty data set takes its place, so m_banks is not null for the lookup box and
    // chosenBank. Both are owned by the window as its children.
    m_banks = customerLists().dkyh ? customerLists().dkyh->clone(this) : new DataSet(this);
    m_yhdata = new DataSet(this);
    m_yhdata->setObjectName(u"yhdata"_s);

    // 打印预览, 打印 and 报表设计 print nothing here: the list goes to the bank as a file.
    const ReportTools tools = addReportTools(u"cmd_preview"_s, u"cmd_print"_s, u"cmd_design"_s, u"cmd_exit"_s);
    cmd_preview = tools.preview;
    cmd_print = tools.print;
    cmd_design = tools.design;
    cmd_exit = tools.back;

    FormBuilder b = sidePanel(u"Panel1"_s);
    QWidget *left = sidePanelWidget();
    left->setFixedWidth(300);

    FormBuilder dates = b.group(u"GroupBox1"_s, u"扣款日期"_s, 1);
    cyear1 = yearBox(dates.area(), u"cyear1"_s);
    cmonth1 = monthBox(dates.area(), u"cmonth1"_s);
    cyear2 = yearBox(dates.area(), u"cyear2"_s);
    cMonth2 = monthBox(dates.area(), u"cMonth2"_s);
    dates.place(u"抄表月份:从"_s,
                dates.cell({cyear1, dates.label(u"年"_s), cmonth1, dates.label(u"月"_s)}, -1));
    dates.place(u"到"_s, dates.cell({cyear2, dates.label(u"年"_s), cMonth2, dates.label(u"月"_s)}, -1));

    FormBuilder path = b.group(u"GroupBox2"_s, u"文件路径"_s, 1);
    L_path = new QLabel(path.area());
    L_path->setObjectName(u"L_path"_s);
    L_path->setWordWrap(true);
    SpeedButton8 = commandButton(path.area(), u"SpeedButton8"_s, u"..."_s);
    SpeedButton8->setFixedWidth(28);
    path.placeWhole(path.cell({L_path, SpeedButton8}, 0));
    filename = path.add<QLineEdit>(u"filename"_s, u"文件名"_s);

    yhbh = b.makeLookup(u"yhbh"_s, m_banks, u"yhbh"_s, u"yhmc"_s);
    b.place(u"代扣银行"_s, yhbh);
    rq = b.add<QDateEdit>(u"rq"_s, u"罚款日期"_s);
    rq->setCalendarPopup(true);
    rq->setDisplayFormat(u"yyyy-MM-dd"_s);
    chk_cnj = b.check<QCheckBox>(u"chk_cnj"_s, u"罚迟纳金"_s);
    chk_cnj->setChecked(true);
    cmd_getdata = commandButton(left, u"cmd_getdata"_s, u"生成数据"_s);
    cmd_canel = commandButton(left, u"cmd_canel"_s, u"取消"_s);
    cmd_outdata = commandButton(left, u"cmd_outdata"_s, u"输出数据"_s);
    b.placeWhole(b.cell({cmd_getdata, cmd_canel, cmd_outdata}, -1));
    FormBuilder agreement = b.group(u"GroupBox3"_s, u"银行协议"_s, 1);
    xxrq = agreement.add<QDateEdit>(u"xxrq"_s, u"协议日期"_s);
    xxrq->setCalendarPopup(true);
    xxrq->setDisplayFormat(u"yyyy-MM-dd"_s);
    cxButton1 = commandButton(agreement.area(), u"cxButton1"_s, u"输出银行协议"_s);
    agreement.placeWhole(cxButton1);
    b.addStretch();

    GridColumns columns;
    columns.add(u"id"_s, u"序号"_s, 0);
    columns.add(u"code"_s, u"用户编号"_s, 0, GridFooter::label(u"户数"_s));
    columns.add(u"hm"_s, u"户名"_s, 120, GridFooter::count());
    columns.add(u"cbrq"_s, u"抄表日期"_s, 0);
    columns.add(u"cyear"_s, u"所属年份"_s, 0);
    columns.add(u"cmonth"_s, u"月份"_s, 0);
    columns.money(u"sfje"_s, u"水费"_s, 0);
    columns.money(u"pwje"_s, u"污处费"_s, 0);
    columns.money(u"wwf1"_s, u"卫生费"_s, 0, u",0.00"_s);
    columns.money(u"cnje"_s, u"迟纳金"_s, 0);
    columns.money(u"zje"_s, u"总金额"_s, 0);
    columns.add(u"J_yhzh"_s, u"银行帐号"_s, 150);
    columns.add(u"kfmc"_s, u"开户名称"_s, 120);
    columns.add(u"lsh"_s, u"日期1"_s, 0);
    addMainGrid(columns);
    DBGridEh1->setFooterVisible(true);

    connect(cmd_getdata, &QPushButton::clicked, this, &Tyhdkoutfrm::cmd_getdataClick);
    connect(cmd_canel, &QPushButton::clicked, this, &Tyhdkoutfrm::cmd_canelClick);
    connect(cmd_outdata, &QPushButton::clicked, this, &Tyhdkoutfrm::cmd_outdataClick);
    connect(cxButton1, &QPushButton::clicked, this, &Tyhdkoutfrm::cxButton1Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &Tyhdkoutfrm::SpeedButton8Click);
    addStatusBar();
}

// Sets the right code and binds the grid's source before the base class's FormCreate runs, then
// fills in the starting values. The window ends up in the choosing state, with no list and output
// disabled.
void Tyhdkoutfrm::FormCreate()
{
    RightCode = u"C010"_s;
    main_dbf->setDataSet(m_yhdata);
    ToolWindow::FormCreate();
    ReopenDataSet(m_banks);

    // The default range runs from January 1999 to the current month, so older arrears are
    // included. Combo positions count from 0: in March the index is 2, which shows "03".
    const QDate today = Clock::today();
    cyear1->setValue(1999);
    cmonth1->setCurrentIndex(0);
    cyear2->setValue(today.year());
    cMonth2->setCurrentIndex(today.month() - 1);
    rq->setDate(today);
    xxrq->setDate(today);
    // Files go to the Save folder beside the program unless the operator picks another.
    const QString save = exportFolder();
    QDir().mkpath(save);
    L_path->setText(QDir::toNativeSeparators(save));

    // A failed read does not stop the window from opening. The parameters are dropped and the
    // error text is kept; cmd_getdataClick reports it when late fees are ticked, so a list without
    // late fees can still be made.
    BankExportService service;
    if (!service.readLateFeeParameters(&m_parameters, &m_parameterError))
        m_parameters.reset();
    // The site code is used here just to propose a file name: on 5 March a QVB site gets PMRK0305,
    // a QVA site DATAIN, and for other sites nothing is filled in. cmd_outdataClick reads the code
    // again before it writes.
    bool present = false;
    QString error;
    service.readSiteCode(&m_siteCode, &present, &error);
    const BankSite site = bankSiteOf(m_siteCode);
    if (site == BankSite::QVB)
        filename->setText(u"PMRK"_s + today.toString(u"MMdd"_s));
    else if (site == BankSite::QVA)
        filename->setText(u"DATAIN"_s);
    setListed(false);
}

QString Tyhdkoutfrm::folder() const
{
    // The label is the one place the chosen folder is kept. It shows native separators, so they
    // are turned back into the forward slashes Qt's path functions work with.
    return QDir::fromNativeSeparators(L_path->text());
}

// Closing the bank box while a list stands keeps the bank on screen equal to the one in m_bank.
// 生成数据 stays enabled, so the same bank can be listed again with other months or another penalty
// date.
void Tyhdkoutfrm::setListed(bool listed)
{
    yhbh->setEnabled(!listed);
    cmd_canel->setEnabled(listed);
    cmd_outdata->setEnabled(listed);
}

// Fills both outputs on success; the caller must not use them after false. The file type comes
// from the bank's row in m_banks, so a key that has no row there also ends in false.
bool Tyhdkoutfrm::chosenBank(QString *code, QString *fileType)
{
    const QVariant key = yhbh->keyValue();
    if (key.isNull() || key.toString().trimmed().isEmpty()) {
        ShowInfo(kChooseBank, this);
        yhbh->setFocus();
        return false;
    }
    const int row = m_banks->findRow(u"yhbh"_s, {key});
    if (row < 0)
        return false;
    *code = key.toString();
    *fileType = m_banks->valueAt(row, u"filetype"_s).toString();
    return true;
}

// Checks the input, has the worker build and recompute the list, and takes over the results once
// it has succeeded. A refusal, a cancel or a failure leaves m_bills, m_bank and m_fileType as they
// were.
void Tyhdkoutfrm::cmd_getdataClick()
{
    QString bank, fileType;
    if (!chosenBank(&bank, &fileType))
        return;
    // The widgets are read into a plain value here, on the interface thread. The worker gets its
    // own copy through the lambda and so touches no widget.
    BankLateFeeSettings settings;
    settings.charge = chk_cnj->isChecked();
    settings.penaltyDate = rq->date();
    settings.parameters = m_parameters;
    settings.pair = LateFeeRounding;
    // Unusable late-fee parameters stop the list before anything is fetched or shown.
    if (settings.charge && !m_parameterError.isEmpty()) {
        ReportError(m_parameterError, this);
        return;
    }
    // If no parameters were read, a default-constructed set is tested in their place, and its own
    // problem text is what the operator sees.
    if (settings.charge && !settings.parameters.value_or(LateFeeParameters{}).isUsable()) {
        ShowInfo(settings.parameters.value_or(LateFeeParameters{}).problem(), this);
        return;
    }
    filename->setFocus();
    // Year and two-digit month are joined as text: 2024 and "03" become "202403", the yyyymm form
    // the procedure takes.
    const ProcParams params(QVariantMap{{u"ny1"_s, QString(QString::number(cyear1->value()) + cmonth1->currentText())},
                                        {u"ny2"_s, QString(QString::number(cyear2->value()) + cMonth2->currentText())},
                                        {u"yhbh"_s, bank}});
    // The list is read and its late fees recomputed off the interface thread, which only takes the
    // finished rows over; the rows as the window shows them and the bills the export writes are the same.
    auto bills = std::make_shared<QList<BankBill>>();
    // Both results are shared pointers because the worker fills them and this method reads them
    // after the run. An empty problem text means the late fees were recomputed.
    auto problem = std::make_shared<QString>();
    const RowsFinish recompute = [bills, problem, settings](RowsOnTheWay &rows,
                                                            const std::function<bool(qint64)> &done) {
        ProcResult read;
        read.columns = bankCollectionColumns();
        // Column positions are looked up once, not per row. A column the result lacks gives -1 and
        // is passed on as a null value, so the order of bankCollectionColumns still holds.
        QList<int> at;
        for (const QString &c : std::as_const(read.columns))
            at << rows.column(c);
        const int count = rows.rowCount();
        read.rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            QVariantList values;
            values.reserve(at.size());
            for (int c : std::as_const(at))
                values << (c >= 0 ? rows.value(r, c) : QVariant());
            read.addRow(std::move(values));
            // Progress is reported once per 2000 rows, and false from done stops the work. Copying
            // counts as the first half and writing back as the second: with 10000 rows the first
            // loop reports 0 to 4000, the second 5000 to 9000, and the end 10000.
            if (r % 2000 == 0 && !done(r / 2))
                return;
        }
        QList<BankBill> list = bankBillsFrom(read);
        *problem = recomputeBankLateFees(list, settings);
        // Leaves before a row is changed and with bills still empty. The method below tells this
        // case from success by the problem text, not by the outcome of the run.
        if (!problem->isEmpty())
            return;
        const int cnjts = rows.column(u"cnjts"_s), cnje = rows.column(u"cnje"_s), lsh = rows.column(u"lsh"_s),
                  zje = rows.column(u"zje"_s);
        // Bills and rows are paired by position, so the list must hold one bill per row in the row
        // order. Changing that in bankBillsFrom or in the recomputation would put fees on the
        // wrong customers.
        for (int r = 0; r < count; ++r) {
            const BankBill &b = list.at(r);
            rows.setValue(r, cnjts, b.cnjts);
            rows.setValue(r, cnje, QVariant::fromValue(b.cnje));
            rows.setValue(r, lsh, b.lsh);
            rows.setValue(r, zje, QVariant::fromValue(b.zje));
            if (r % 2000 == 0 && !done(count / 2 + r / 2))
                return;
        }
        *bills = std::move(list);
        done(count);
    };
    // Noted before the run, because afterwards the data set no longer tells whether a list was on
    // show.
    const bool listed = m_yhdata->isActive();
    QString error;
    const BusyOutcome outcome =
        RunProcedureWithBusyWindow(m_yhdata, u"N_getyhout"_s, params, recompute, this, nullptr, &error);
    if (outcome == BusyOutcome::Cancelled)
        return;
    // The procedure may succeed and the recomputation still refuse. The data set could then hold
    // rows with unadjusted fees, so it is rebuilt from m_bills, or closed if there was no earlier
    // list.
    if (outcome == BusyOutcome::Failed || !problem->isEmpty()) {
        // Nothing changes: the list shown before stays.
        if (listed)
            m_yhdata->openResult(bankBillsResult(m_bills));
        else
            m_yhdata->close();
        if (outcome == BusyOutcome::Failed)
            ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
        else
            ShowInfo(*problem, this);
        return;
    }
    // These three change together, so an export pairs the bills with the bank and file type they
    // were listed for.
    m_bills = *bills;
    m_bank = bank;
    m_fileType = fileType;
    m_yhdata->first();
    setListed(true);
    ShowInfo(u"数据生成完毕！"_s, this);
}

void Tyhdkoutfrm::cmd_canelClick()
{
    // Reopens the bank box and disables output. The rows stay in the grid and in m_bills until the
    // next listing replaces them.
    setListed(false);
}

void Tyhdkoutfrm::cmd_outdataClick()
{
    if (m_bills.isEmpty()) {
        ShowInfo(u"无银行代扣资料！"_s, this);
        return;
    }
    if (filename->text().trimmed().isEmpty()) {
        ShowInfo(u"请输入文件名！"_s, this);
        filename->setFocus();
        return;
    }
    BankExportService service;
    QString siteCode, error;
    bool present = false;
    // The site decides how the file is written, so a failed read ends the export here, before the
    // bank is locked or a file is begun.
    if (!service.readSiteCode(&siteCode, &present, &error)) {
        ReportFailed(u"数据输出失败，请检查原因！"_s, error, this);
        return;
    }
    const QString path = collectionFilePath(folder(), filename->text().trimmed(), m_fileType);
    // Written off the interface thread in the export's one transaction: a cancel leaves the bank
    // unlocked, the bills as they were and no file.
    auto result = std::make_shared<BankExportOutcome>();
    // Local copies let the worker's lambda capture values. Naming the members inside it would
    // capture the window itself and read its fields from another thread.
    const QString bank = m_bank, fileType = m_fileType;
    const BankSite site = bankSiteOf(siteCode);
    const QList<BankBill> bills = m_bills;
    const BusyOutcome run = RunWorkWithBusyWindow(
        [=](Database &db, QString *why) {
            *result = BankExportService(&db).exportCollection(bank, path, fileType, site, bills);
            if (result->kind == BankExportOutcome::Kind::Failed)
                *why = result->message;
            // Locked and Refused count as completed runs, since they are answers for the operator
            // with their own message. False is kept for real failures, whose text travels through
            // why.
            return result->kind != BankExportOutcome::Kind::Failed;
        },
        this, &error, u"正在输出数据"_s);
    if (run == BusyOutcome::Cancelled)
        return;
    // When the run itself failed, the shared result may not have been filled in, so a Failed
    // outcome is built from the run's error text.
    const BankExportOutcome outcome =
        run == BusyOutcome::Failed ? BankExportOutcome{BankExportOutcome::Kind::Failed, error, 0} : *result;
    switch (outcome.kind) {
    case BankExportOutcome::Kind::Written:
        ShowInfo(u"资料输出完毕！"_s, this);
        break;
    case BankExportOutcome::Kind::Locked:
    case BankExportOutcome::Kind::Refused:
        ShowInfo(outcome.message, this);
        break;
    case BankExportOutcome::Kind::Failed:
        ReportFailed(u"数据输出失败，请检查原因！"_s, outcome.message, this);
        break;
    }
}

// Works from the bank box, whether or not a list stands, and does not use m_bills. The file name
// is fixed, yhxx.xls in the chosen folder, and the export runs on the interface thread.
void Tyhdkoutfrm::cxButton1Click()
{
    const QVariant key = yhbh->keyValue();
    if (key.isNull() || key.toString().trimmed().isEmpty()) {
        ShowInfo(kChooseBank, this);
        yhbh->setFocus();
        return;
    }
    BankExportService service;
    const BankAgreementOutcome outcome =
        service.exportAgreements(key.toString(), xxrq->date(), QDir(folder()).filePath(u"yhxx.xls"_s));
    switch (outcome.kind) {
    case BankAgreementOutcome::Kind::Written:
        ShowInfo(u"协议输出完毕！"_s, this);
        break;
    case BankAgreementOutcome::Kind::Empty:
        ShowInfo(u"无新增的银行协议！"_s, this);
        break;
    case BankAgreementOutcome::Kind::Failed:
        ReportFailed(u"协议输出失败，请检查原因！"_s, outcome.message, this);
        break;
    }
}

void Tyhdkoutfrm::SpeedButton8Click()
{
    // The picker opens at the current folder, and dismissing it changes nothing. The choice lasts
    // as long as the window: FormCreate sets the Save folder again.
    TFrmDirPath picker(this);
    picker.setDirectory(folder());
    if (picker.exec() == QDialog::Accepted)
        L_path->setText(QDir::toNativeSeparators(picker.directory()));
}

} // namespace tapbill
