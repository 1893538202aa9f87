/*
 * Reads a bank's result file into the workstation's stage, shows the staged rows with their
 * totals, and posts them as payments. cmd_getdataClick empties the stage, fixes the bank and site
 * and then clicks one of three hidden buttons, which call read with the right reader. read stages
 * the file and loadStage fills the grid from the stage, so the operator sees what will be posted.
 * m_staged tells whether there are rows to post and must be set before setRead, which derives the
 * upload button from it. Database work goes through the busy window, with results handed back in
 * shared pointers.
 */
#include "charging/bank/bankimport.h"

#include "charging/bank/bank_export_service.h"
#include "core/forms/formbuilder.h"
#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "core/windows/busywork.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

QLineEdit *countBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// The dialog's filter in the form "文本文件(.txt)|*.txt" as a Qt filter.
QString dialogFilter(const QString &filter)
{
    // The part before the bar becomes the name and the rest the pattern in brackets, so
    // "文本文件(.txt)|*.txt" turns into "文本文件(.txt) (*.txt)". Text without a bar is returned
    // unchanged.
    const qsizetype bar = filter.indexOf(u'|');
    return bar < 0 ? filter : filter.left(bar) + u" ("_s + filter.mid(bar + 1) + u")"_s;
}

} // namespace

Tyhdkinfrm::Tyhdkinfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setObjectName(u"yhdkinfrm"_s);
    setWindowTitle(u"读入银行代扣盘"_s);
    setProperty("tapbillMaximized", true);
    resize(1000, 640);

    // The clone is this window's own view of the shared bank list. An empty data set stands in
    // when there is no shared list, so later lookups have an object to work on.
    m_banks = customerLists().dkyh ? customerLists().dkyh->clone(this) : new DataSet(this);
    m_tmp = new DataSet(this);
    m_tmp->setObjectName(u"tmp"_s);
    // Kept as a replaceable function, so the spreadsheet path can be given a workbook without a
    // dialog. read tests that it is set before calling it.
    askWorkbook = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, u"选择文件"_s, Database::programFolder(),
                                            dialogFilter(u"Excel文件(.xls)|*.xls"_s));
    };

    // 打印预览, 打印 and 报表设计 print nothing here; the bank is chosen on the tool bar.
    cmd_preview = addToolButton(u"cmd_preview"_s, u"打印预览"_s, ImgPrint);
    cmd_print = addToolButton(u"cmd_print"_s, u"打印"_s, ImgPrint);
    cmd_design = addToolButton(u"cmd_design"_s, u"报表设计"_s, ImgEdit);
    FlatToolBar *bar = toolBar();
    bar->addSeparator();
    auto *bankLabel = new QLabel(u"输出银行"_s, bar);
    bankLabel->setObjectName(u"lbl_yhbh"_s);
    yhbh = new DbLookupComboBox(bar);
    yhbh->setObjectName(u"yhbh"_s);
    yhbh->setListDataSet(m_banks);
    yhbh->setKeyField(u"yhbh"_s);
    yhbh->setListFields(u"yhmc"_s);
    yhbh->setMinimumWidth(200);
    bankLabel->setBuddy(yhbh);
    bar->addWidget(bankLabel);
    bar->addWidget(yhbh);
    cmd_exit = addBackButton(u"cmd_exit"_s);
    bindReportButtons(cmd_preview, cmd_print, cmd_design);

    FormBuilder side = sidePanel(u"Panel1"_s);
    sidePanelWidget()->setFixedWidth(320);
    FormBuilder file = side.group(u"GroupBox1"_s, u"文件路径"_s, 1);
    filename = file.make<QLineEdit>(u"filename"_s);
    filename->setReadOnly(true);
    SpeedButton8 = commandButton(file.area(), u"SpeedButton8"_s, u"选择文件"_s);
    file.placeWhole(file.cell({filename, SpeedButton8}, 0));
    CHK_xls = file.makeCheck<QCheckBox>(u"CHK_xls"_s, u"Excel文件"_s);
    cmd_getdata = commandButton(file.area(), u"cmd_getdata"_s, u"读入数据"_s);
    cmd_canel = commandButton(file.area(), u"cmd_canel"_s, u"取消"_s);
    cmd_outdata = commandButton(file.area(), u"cmd_outdata"_s, u"数据上传"_s);
    file.placeWhole(CHK_xls);
    file.placeWhole(file.cell({cmd_getdata, cmd_canel, cmd_outdata}, -1));

    FormBuilder counts = side.group(u"GroupBox2"_s, u"代扣情况统计"_s, 2);
    chs = countBox(counts.area(), u"chs"_s);
    cje = countBox(counts.area(), u"cje"_s);
    bhs = countBox(counts.area(), u"bhs"_s);
    bje = countBox(counts.area(), u"bje"_s);
    counts.place(u"成功:户数"_s, chs);
    counts.place(u"金额"_s, cje, 1, u"lbl_cje"_s);
    counts.place(u"不成功:户数"_s, bhs);
    counts.place(u"金额"_s, bje, 1, u"lbl_bje"_s);

    cxRadioGroup1 = new QGroupBox(u"查看类别"_s, this);
    cxRadioGroup1->setObjectName(u"cxRadioGroup1"_s);
    auto *radios = new QHBoxLayout(cxRadioGroup1);
    rb_all = new QRadioButton(u"全部"_s, cxRadioGroup1);
    rb_all->setObjectName(u"rb_all"_s);
    rb_success = new QRadioButton(u"成功"_s, cxRadioGroup1);
    rb_success->setObjectName(u"rb_success"_s);
    rb_failed = new QRadioButton(u"不成功"_s, cxRadioGroup1);
    rb_failed->setObjectName(u"rb_failed"_s);
    // clicked is emitted for the operator's clicks but not for setChecked. That is why the rb_all
    // preset below filters nothing and why setViewKind has to call cxRadioGroup1Click itself.
    for (QRadioButton *r : {rb_all, rb_success, rb_failed}) {
        radios->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &Tyhdkinfrm::cxRadioGroup1Click);
    }
    rb_all->setChecked(true);
    side.placeWhole(cxRadioGroup1);
    side.addStretch();

    // These buttons are triggered from cmd_getdataClick and are not shown. They must stay enabled,
    // because click() does nothing on a disabled button.
    cmd_gettxt = commandButton(this, u"cmd_gettxt"_s, u"gettxt"_s);
    cmd_gettxt1 = commandButton(this, u"cmd_gettxt1"_s, u"gettxt1"_s);
    cmd_getxls = commandButton(this, u"cmd_getxls"_s, u"getxls"_s);
    for (QPushButton *hidden : {cmd_gettxt, cmd_gettxt1, cmd_getxls})
        hidden->setVisible(false);

    GridColumns columns;
    columns.tick(u"bj"_s, u"标记"_s, 40);
    columns.add(u"code"_s, u"用户编号"_s, 0, GridFooter::label(u"合   计"_s));
    columns.add(u"hm"_s, u"户名"_s, 120);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 0, GridFooter::count());
    columns.add(u"yhzh"_s, u"银行帐号"_s, 150);
    columns.add(u"kfmc"_s, u"开户名称"_s, 120);
    columns.money(u"ykje"_s, u"应付金额"_s, 0);
    columns.money(u"skje"_s, u"实付金额"_s, 0);
    columns.add(u"jkrq"_s, u"入帐日期"_s, 0);
    columns.add(u"yybh"_s, u"结果编号"_s, 0);
    columns.add(u"yyname"_s, u"说明"_s, 120);
    addMainGrid(columns);
    DBGridEh1->setFooterVisible(true);

    connect(cmd_getdata, &QPushButton::clicked, this, &Tyhdkinfrm::cmd_getdataClick);
    connect(cmd_canel, &QPushButton::clicked, this, &Tyhdkinfrm::cmd_canelClick);
    connect(cmd_outdata, &QPushButton::clicked, this, &Tyhdkinfrm::cmd_outdataClick);
    connect(SpeedButton8, &QPushButton::clicked, this, &Tyhdkinfrm::SpeedButton8Click);
    connect(CHK_xls, &QCheckBox::clicked, this, &Tyhdkinfrm::CHK_xlsClick);
    // The handlers use m_readingSite as it is at the moment of the click, so cmd_getdataClick has
    // to set it first. The second button fixes the site as QVB.
    connect(cmd_gettxt, &QPushButton::clicked, this, [this] { read(m_readingSite, false); });
    connect(cmd_gettxt1, &QPushButton::clicked, this, [this] { read(BankSite::QVB, false); });
    connect(cmd_getxls, &QPushButton::clicked, this, [this] { read(m_readingSite, true); });
    addStatusBar();
}

// Binds the grid's source to m_tmp before the base class's FormCreate runs, then starts in the
// choosing state: bank box open, cancel and upload disabled.
void Tyhdkinfrm::FormCreate()
{
    RightCode = u"C010"_s;
    main_dbf->setDataSet(m_tmp);
    ToolWindow::FormCreate();
    ReopenDataSet(m_banks);
    setRead(false);
}

// Gives 0 for the whole list, 1 for successful rows and 2 for unsuccessful ones; setViewKind takes
// the same numbers and treats others as 0.
int Tyhdkinfrm::viewKind() const
{
    return rb_success->isChecked() ? 1 : rb_failed->isChecked() ? 2 : 0;
}

void Tyhdkinfrm::setViewKind(int kind)
{
    (kind == 1 ? rb_success : kind == 2 ? rb_failed : rb_all)->setChecked(true);
    cxRadioGroup1Click();
}

// Success is judged by the amount actually paid, skje, not by the mark bj. A row with skje 0 is
// shown under 不成功 even if its bill was matched.
void Tyhdkinfrm::cxRadioGroup1Click()
{
    if (!m_tmp->isActive())
        return;
    const int kind = viewKind();
    const QString filter = kind == 1 ? u"skje <> 0 "_s : kind == 2 ? u"skje = 0 "_s : QString();
    // Only a real change: each one lays tens of thousands of rows out afresh and sums them again.
    if (filter.isEmpty()) {
        if (m_tmp->isFiltered())
            m_tmp->setFiltered(false);
        return;
    }
    if (m_tmp->isFiltered() && m_tmp->filter() == filter)
        return;
    m_tmp->setFilter(filter);
    m_tmp->setFiltered(true);
}

// Upload needs both a finished read and staged rows. After a file without rows, cancel is enabled
// but upload stays disabled.
void Tyhdkinfrm::setRead(bool read)
{
    yhbh->setEnabled(!read);
    cmd_canel->setEnabled(read);
    cmd_outdata->setEnabled(read && m_staged);
}

void Tyhdkinfrm::SpeedButton8Click()
{
    // The dialog offers the type last chosen through CHK_xlsClick. Dismissing it gives an empty
    // name, and the earlier file name is kept.
    const QString chosen = QFileDialog::getOpenFileName(this, u"选择文件"_s, QString(), dialogFilter(fileFilter));
    if (!chosen.isEmpty())
        filename->setText(QDir::toNativeSeparators(chosen));
}

void Tyhdkinfrm::CHK_xlsClick()
{
    fileFilter = CHK_xls->isChecked() ? u"Excel文件(.xls)|*.xls"_s : u"文本文件(.txt)|*.txt"_s;
    // The spreadsheet reader asks for its workbook itself.
    SpeedButton8->setEnabled(!CHK_xls->isChecked());
}

void Tyhdkinfrm::showCounts(const ResultCounts &c)
{
    chs->setText(QString::number(c.successful));
    cje->setText(c.successfulSum.toShortestString());
    bhs->setText(QString::number(c.failed));
    bje->setText(c.failedSum.toShortestString());
}

// Fills the grid from the stage and reports a failure itself, so callers need just the outcome.
// read stops unless it is Opened, while cmd_outdataClick goes on regardless.
BusyOutcome Tyhdkinfrm::loadStage()
{
    // Tens of thousands of rows: read and typed off the interface thread, which only takes them over.
    m_tmp->setReadOnly(true);
    const BusyOutcome loaded =
        OpenWithBusyWindow(m_tmp, BankImportService::stageStatement(), m_service.stageParams(), this);
    if (loaded == BusyOutcome::Failed)
        ReportFailed(u"数据读取失败，请检查原因！"_s, m_tmp->lastError(), this);
    if (loaded == BusyOutcome::Opened) {
        // Applies the chosen view to the newly opened rows, then moves to the first row that view
        // shows.
        cxRadioGroup1Click();
        m_tmp->first();
    }
    return loaded;
}

// Emptying the stage comes before the bank and site are checked, so a click that ends at one of
// those checks still leaves stage and grid empty.
void Tyhdkinfrm::cmd_getdataClick()
{
    // Goes back to the full view first, so the new file's rows are not hidden by a filter left
    // from the last one.
    setViewKind(0);
    if (m_tmp->isFiltered())
        m_tmp->setFiltered(false);
    QString error;
    // Cleared before the work starts, so that a cancelled or failed run also leaves nothing marked
    // as ready to post. A new read has to succeed before upload is enabled again.
    m_staged = false;
    // The stage is emptied now, so there is nothing left to post whatever follows.
    cmd_outdata->setEnabled(false);
    // The last file's rows may run to tens of thousands: emptied off the interface thread, where the
    // site's code is read as well.
    const QString workstation = m_service.workstation();
    auto siteCode = std::make_shared<QString>();
    auto present = std::make_shared<bool>(false);
    const BusyOutcome cleared = RunWorkWithBusyWindow(
        [workstation, siteCode, present](Database &db, QString *why) {
            // The site code is read after the stage has been emptied successfully; if clearing
            // fails, && skips the second step and why holds the clearing error.
            return BankImportService(&db, workstation).clearStage(why)
                && BankExportService(&db).readSiteCode(siteCode.get(), present.get(), why);
        },
        this, &error, u"正在清空数据"_s);
    if (cleared == BusyOutcome::Cancelled)
        return;
    if (cleared == BusyOutcome::Failed) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
        return;
    }
    // The stage is empty: so is the grid.
    m_tmp->close();
    const QVariant key = yhbh->keyValue();
    if (key.isNull() || key.toString().trimmed().isEmpty()) {
        ShowInfo(u"请选择代口银行！"_s, this);
        yhbh->setFocus();
        return;
    }
    if (m_banks->findRow(u"yhbh"_s, {key}) < 0)
        return;
    // The bank is fixed here. Staging and posting both use m_bank and not the box, so a file is
    // posted for the bank it was read for.
    m_bank = key.toString();

    const BankSite site = bankSiteOf(*siteCode);
    // A site without a code and a site whose result files are not read get the same message, and
    // no file is opened.
    if (!*present || !siteReadsResultFiles(site)) {
        ShowInfo(bankSiteErrorText(), this);
        return;
    }
    m_readingSite = site;
    // QVB is tested first, so at such a site the text reader is used even when the Excel box is
    // ticked.
    if (site == BankSite::QVB)
        cmd_gettxt1->click();
    else if (CHK_xls->isChecked())
        cmd_getxls->click();
    else
        cmd_gettxt->click();
}

// Stages one file and shows it. m_staged is false on entry when called through cmd_getdataClick,
// and an early return leaves it so, which keeps upload disabled.
void Tyhdkinfrm::read(BankSite site, bool spreadsheet)
{
    QString path = filename->text();
    if (spreadsheet)
        path = askWorkbook ? askWorkbook(this) : QString();
    path = QDir::fromNativeSeparators(path);
    // The file is read and staged, and its totals counted, off the interface thread.
    auto reading = std::make_shared<ResultReading>();
    auto counts = std::make_shared<ResultCounts>();
    const QString bank = m_bank, workstation = m_service.workstation();
    QString error;
    const BusyOutcome outcome = RunWorkWithBusyWindow(
        [=](Database &db, QString *why) {
            // The totals are counted from the rows just read, so they do not depend on the grid or
            // its filter. They are skipped when staging fails.
            if (!BankImportService(&db, workstation).readAndStage(site, spreadsheet, path, bank, reading.get(), why))
                return false;
            *counts = countResult(reading->rows);
            return true;
        },
        this, &error, u"正在读入数据"_s);
    if (outcome == BusyOutcome::Cancelled)
        return;
    if (outcome == BusyOutcome::Failed) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
        return;
    }
    if (!reading->error.isEmpty() && !spreadsheet) {
        // A text line that cannot be read stages nothing: the file is to be corrected first.
        ShowInfo(reading->error, this);
        return;
    }
    // A spreadsheet's error text does not end the read: the operator is told, and the rows that
    // were staged are then loaded and can be posted.
    if (!reading->error.isEmpty())
        ShowInfo(reading->error, this);
    if (loadStage() != BusyOutcome::Opened)
        return;
    // Must come before setRead, which looks at m_staged to decide on the upload button.
    m_staged = !reading->rows.isEmpty();
    showCounts(*counts);
    setRead(true);
    ShowInfo(u"数据读入完毕！"_s, this);
}

void Tyhdkinfrm::cmd_canelClick()
{
    // Reopens the bank box and disables upload. The staged rows stay in the stage and the grid
    // until the next read empties them.
    setRead(false);
}

void Tyhdkinfrm::cmd_outdataClick()
{
    // Repeats the button's condition for calls that do not come from a click.
    if (!m_staged)
        return;
    // Matched and posted off the interface thread in one transaction: a cancel rolls it all back.
    auto outcome = std::make_shared<BankImportService::PostOutcome>(BankImportService::PostOutcome::Failed);
    auto message = std::make_shared<QString>();
    const QString bank = m_bank, workstation = m_service.workstation();
    QString error;
    const BusyOutcome run = RunWorkWithBusyWindow(
        [=](Database &db, QString *why) {
            *outcome = BankImportService(&db, workstation).post(bank, message.get());
            // Failed alone makes the run fail. Faulty returns true, since it is a finished check
            // with a message for the operator, and the code below goes on to reload the marks.
            if (*outcome == BankImportService::PostOutcome::Failed) {
                *why = *message;
                return false;
            }
            return true;
        },
        this, &error, u"正在上传数据"_s);
    // The buttons and m_staged are unchanged, so the same rows can be uploaded again without
    // reading the file anew.
    if (run == BusyOutcome::Cancelled)
        return;
    if (run == BusyOutcome::Failed) {
        ReportFailed(u"数据上传失败，请检查原因！"_s, error, this);
        return;
    }
    // The marks as the trial left them; whatever becomes of reading them, the posting stands.
    loadStage();
    // After Posted, upload is disabled, so posting again takes another read. After Faulty the
    // window stays as it is, with the bank closed and upload enabled. Failed has already returned
    // above and is listed to complete the switch.
    switch (*outcome) {
    case BankImportService::PostOutcome::Posted:
        ShowInfo(u"数据上传完毕！"_s, this);
        setRead(false);
        break;
    case BankImportService::PostOutcome::Faulty:
        ShowInfo(*message, this);
        break;
    case BankImportService::PostOutcome::Failed:
        break;
    }
}

} // namespace tapbill
