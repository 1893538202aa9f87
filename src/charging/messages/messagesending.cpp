/*
 * Lists notice batches, builds one message per customer and sends it through the gateway. Choosing
 * a batch in m_batches reloads m_notices, whose current row feeds both the preview and the
 * sending. Gateway calls go through callGateway(), which runs them on a worker thread under
 * m_busy; its callers sort the answer text into no network, no balance, refusal or success.
 * sendLoop() repeats sendCurrent() and reads m_failed and m_stopped between notices. FormCreate()
 * opens the data, fills the boxes and loads the codes that codeText() needs.
 */
#include "charging/messages/messagesending.h"

#include "charging/messages/rules/arrears_message.h"
#include "charging/messages/sms_records_service.h"
#include "charging/messages/smsgatewayhttp.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/forms/printmenu.h"
#include "core/helpers/formhelpers.h"
#include "core/settings/scrambler.h"
#include "core/settings/systemini.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/money.h"
#include "platform/ini/inifile.h"
#include "platform/report/printhook.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kNoNetwork = u"请检查网络！"_s;
const QString kNoBalance = u"当前账号余额不足！"_s;
const QString kOtherError = u"其它错误"_s;

// The gateway's result codes the window keeps in dxdm.
const QList<std::pair<QString, QString>> &resultCodes()
{
    // The numbers are compared as text, so "-01" keeps its leading zero. The meanings here only
    // fill gaps in dxdm: a number already stored there keeps its own wording, and codeText() reads
    // the table, not this list.
    static const QList<std::pair<QString, QString>> codes{
        {u"000"_s, u"成送成功"_s},          {u"-01"_s, u"当前账号余额不足"_s},
        {u"-02"_s, u"当前用户ID错误"_s},    {u"-03"_s, u"当前密码错误"_s},
        {u"-04"_s, u"参数不够或参数类型错误"_s}, {u"-05"_s, u"手机号码格式不对"_s},
        {u"-06"_s, u"短信内容编码不对"_s},  {u"-07"_s, u"短信内容含有敏感字符"_s},
        {u"-08"_s, u"无接收数据"_s},        {u"-09"_s, u"系统维护中.."_s},
        {u"-10"_s, u"手机号码数量超长"_s},  {u"-11"_s, u"短信内容超长(70个字符)"_s},
        {u"-12"_s, u"其它错误"_s},
    };
    return codes;
}

QLabel *statusLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(u"color: red; font-weight: bold;"_s);
    return l;
}

// An empty value counts as missing, so a text that was saved empty comes back as the kept one. The
// same fallback applies when there is no settings file.
QString settingsFileValue(const QString &key, const QString &kept)
{
    IniFile *ini = systemIni();
    const QString value = ini ? ini->readString(sysini::SecDX, key) : QString();
    return value.isEmpty() ? kept : value;
}

// Only "1" switches on once the key exists; "0" or other text switches off. cxButton5Click()
// writes these same two values.
bool settingsSwitch(const QString &key)
{
    IniFile *ini = systemIni();
    // Missing: on.
    return !ini || ini->readString(sysini::SecDX, key, u"1"_s).trimmed() == u"1"_s;
}

} // namespace

// readAccount() unscrambles with this key and cxButton8Click() scrambles with it. Changing it
// would make passwords that are already stored unreadable.
int Tdxdfqjfrm::passwordKey()
{
    return 0xB5; // bit 7 set: scrambled ASCII never holds a control byte or a blank
}

// Builds the widgets and connects the signals but opens no data; FormCreate() does that. The texts
// set here are also the defaults that readSettings() keeps when the settings file has none.
Tdxdfqjfrm::Tdxdfqjfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setObjectName(u"dxdfqjfrm"_s);
    setWindowTitle(u"欠费短信通知"_s);
    setProperty("tapbillMaximized", true);

    m_batches = new DataSet(this);
    m_batches->setObjectName(u"dxjl"_s);
    m_batches->setReadOnly(true);
    m_batches->setSql(u"select * from dxjl where rq >= :rq1 and rq <= :rq2 order by rq, dh"_s);
    // The notices are the window's own copy: a removal stays on screen and is never written back.
    m_notices = new DataSet(this);
    m_notices->setObjectName(u"dxtzmx"_s);
    m_notices->setSql(u"select * from dxtzmx where dh = :dh order by code"_s);
    // Rows stay local to this window, so the sent mark has to be written by a statement of its
    // own; see markSmsNoticeSent().
    m_notices->setBatchMode(true);
    m_notices->setParam(u"dh"_s, QString());
    m_codes = new DataSet(this);
    m_codes->setObjectName(u"dxdm"_s);
    m_codes->setReadOnly(true);
    m_codes->setSql(u"select * from dxdm order by bh"_s);
    m_batchSource = new DataSource(m_batches, this);

    hideEditCommands();

    const PrintMenu printMenu = attachPrintMenu(cmd_printer, this);
    PopupMenu_prn = printMenu.menu;
    Mu_prev = printMenu.preview;
    N_print = printMenu.print;
    N_design = printMenu.design;
    // Drops each handler connected to the button's click so far. Printing from here runs through
    // the three menu actions connected further down.
    disconnect(cmd_printer, &QToolButton::clicked, nullptr, nullptr);

    auto *top = new QWidget(this);
    top->setObjectName(u"Panel_top"_s);
    FormBuilder topBuilder(top);
    topBuilder.layout()->setContentsMargins(4, 2, 4, 2);
    std::vector<FormBuilder> panels = topBuilder.beside({2, 3, 2});

    // Batches.
    FormBuilder batchPanel = panels[0].group(u"GroupBox1"_s, u"短信资料"_s, 1);
    rq1 = batchPanel.make<QDateEdit>(u"rq1"_s);
    rq2 = batchPanel.make<QDateEdit>(u"rq2"_s);
    for (QDateEdit *date : {rq1, rq2}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    getda = commandButton(batchPanel.area(), u"getda"_s, u"查询"_s);
    batchPanel.place(u"日期：从"_s, batchPanel.cell({rq1, batchPanel.label(u"到"_s), rq2, getda}, -1));
    DBGridEh2 = new DataGrid(batchPanel.area());
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setDataSource(m_batchSource);
    DBGridEh2->setColumns({GridColumn(u"dh"_s, u"流水号"_s, 90), GridColumn(u"rq"_s, u"生成日期"_s, 84),
                           GridColumn(u"cyear"_s, u"年份"_s, 44), GridColumn(u"cmonth"_s, u"月份"_s, 40)});
    DBGridEh2->setMinimumHeight(150);
    DBGridEh2->setPopupMenu(PopupMenu1);
    batchPanel.addWide(DBGridEh2);

    // The message.
    FormBuilder text = panels[1].group(u"GroupBox2"_s, u"短信内容"_s, 1);
    text.layout()->setVerticalSpacing(3);
    dxstr_txt = text.add<QLineEdit>(u"dxstr_txt"_s, u"开头语"_s);
    dxstr_txt->setText(u"尊敬的"_s);
    dxend_txt = text.add<QLineEdit>(u"dxend_txt"_s, u"结束语"_s);
    dxend_txt->setText(u"，多谢您一直以来的支持。【XX供水】"_s);
    CHK_dxhm = text.makeCheck<QCheckBox>(u"CHK_dxhm"_s, u"户名"_s);
    chk_code = text.makeCheck<QCheckBox>(u"chk_code"_s, u"编号"_s);
    chk_month = text.makeCheck<QCheckBox>(u"chk_month"_s, u"月份"_s);
    cxButton5 = commandButton(text.area(), u"cxButton5"_s, u"保存系数"_s);
    text.place(QString(), text.cell({CHK_dxhm, chk_code, chk_month, cxButton5}, -1));
    cxMemo1 = new QPlainTextEdit(text.area());
    cxMemo1->setObjectName(u"cxMemo1"_s);
    // Read-only because the text is derived: it changes through the boxes, the switches and the
    // notice, and sending builds it afresh instead of reading this box.
    cxMemo1->setReadOnly(true);
    cxMemo1->setMaximumHeight(70);
    text.addWide(cxMemo1);
    L_dxts = text.label(QString(), u"L_dxts"_s);
    text.addWide(L_dxts);
    // openNotices() fills year and month from the batch, but they stay editable, and messageText()
    // takes whatever they show at the time of sending.
    year = text.make<QLineEdit>(u"year"_s);
    month = text.make<QLineEdit>(u"month"_s);
    year->setMaximumWidth(60);
    month->setMaximumWidth(40);
    text.place(u"所属："_s, text.cell({year, text.label(u"年"_s), month, text.label(u"月"_s)}, -1));
    cxButton1 = commandButton(text.area(), u"cxButton1"_s, u"全部发送短信"_s);
    cxButton4 = commandButton(text.area(), u"cxButton4"_s, u"当前记录开始发送"_s);
    cmd_stop = commandButton(text.area(), u"cmd_stop"_s, u"暂停"_s);
    cxButton3 = commandButton(text.area(), u"cxButton3"_s, u"单个发送短信"_s);
    text.placeWhole(text.cell({cxButton1, cxButton4, cmd_stop, cxButton3}, -1));
    Lmess = statusLabel(text.area(), u"Lmess"_s);
    text.addWide(Lmess);

    // The account.
    FormBuilder account = panels[2].group(u"GroupBox3"_s, u"短信帐号"_s, 1);
    account.layout()->setVerticalSpacing(3);
    euid = account.add<QLineEdit>(u"euid"_s, u"短信帐号"_s);
    epwd = account.add<QLineEdit>(u"epwd"_s, u"密码"_s);
    enewpwd = account.add<QLineEdit>(u"enewpwd"_s, u"新密码"_s);
    for (QLineEdit *box : {epwd, enewpwd})
        box->setEchoMode(QLineEdit::Password);
    ye = account.add<QLineEdit>(u"ye"_s, u"余额"_s);
    ye->setReadOnly(true);
    cxButton8 = commandButton(account.area(), u"cxButton8"_s, u"保存登陆信息"_s);
    cxButton7 = commandButton(account.area(), u"cxButton7"_s, u"修改密码"_s);
    cxButton2 = commandButton(account.area(), u"cxButton2"_s, u"查询余额"_s);
    // Two rows of buttons: the three side by side would make the three groups wider than a 1024 screen,
    // and this group has height to spare beside the message.
    account.placeWhole(account.cell({cxButton8, cxButton7}, -1));
    account.placeWhole(account.cell({cxButton2}, -1));
    Lerrmess = statusLabel(account.area(), u"Lerrmess"_s);
    Lerrmess->setAlignment(Qt::AlignCenter);
    account.addWide(Lerrmess);
    account.addStretch();
    bodyLayout()->insertWidget(1, top);

    GridColumns columns;
    const QString money = u",0.00"_s;
    columns.add(u"code"_s, u"编号"_s, 80);
    columns.add(u"hm"_s, u"户名"_s, 120);
    columns.add(u"phone"_s, u"电话"_s, 110);
    columns.add(u"qs"_s, u"期数"_s, 44);
    columns.add(u"sfje"_s, u"水费"_s, 76, money);
    columns.add(u"wwf"_s, u"卫生费"_s, 76, money);
    columns.add(u"pwje"_s, u"污处费"_s, 76, money);
    columns.add(u"cnje"_s, u"滞纳金"_s, 76, money);
    columns.add(u"zje"_s, u"总金额"_s, 84, money);
    columns.add(u"dtbj"_s, u"通知"_s, 40);
    columns.add(u"cs"_s, u"次数"_s, 40);
    columns.add(u"dtrq"_s, u"通知日期"_s, 84);
    DBGridEh1->setColumns(columns);
    // Keeps number and name in view while the amounts are scrolled sideways.
    DBGridEh1->setFrozenColumns(2);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { cxButton4Click(); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { cxButton3Click(); });
    connect(cmd_stop, &QPushButton::clicked, this, [this] { cmd_stopClick(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
    connect(cxButton8, &QPushButton::clicked, this, [this] { cxButton8Click(); });
    connect(cxButton7, &QPushButton::clicked, this, [this] { cxButton7Click(); });
    connect(cxButton5, &QPushButton::clicked, this, [this] { cxButton5Click(); });
    connect(Mu_prev, &QAction::triggered, this, [this] { printDocument(printJobOf(m_report, true), this); });
    connect(N_print, &QAction::triggered, this, [this] { printDocument(printJobOf(m_report), this); });
    connect(N_design, &QAction::triggered, this, [this] { m_report.design(this); });
    // A change signal that stays on the same row must not reload the notices, as that would put
    // their cursor back on the first one.
    connect(m_batches, &DataSet::currentChanged, this, [this](int row, int previous) {
        if (row != previous)
            openNotices();
    });
    // Moving to another notice and reloading the set both refresh the preview. Typing in the boxes
    // does not: the preview then catches up on the next move, on saving the settings or on
    // sending.
    connect(m_notices, &DataSet::currentChanged, this, [this] { rebuildPreview(); });
    connect(m_notices, &DataSet::reset, this, [this] { rebuildPreview(); });
    resize(1200, 720);
}

// Loads the window in an order that matters: the batches first, then settings, account and codes.
// The closing rebuildPreview() is needed because getdaClick() has already drawn a preview from the
// default texts, before readSettings() replaced them.
void Tdxdfqjfrm::FormCreate()
{
    cxMemo1->clear();
    L_dxts->clear();
    Lerrmess->clear();
    main_dbf->setDataSet(m_notices);
    RightCode = u"C040"_s;
    Tbaseform_one1::FormCreate();
    const QDate today = Clock::today();
    // The range includes both ends, so it starts as seven days: with today the 10th it runs from
    // the 4th to the 10th.
    rq1->setDate(today.addDays(-6));
    rq2->setDate(today);
    getdaClick();
    Lmess->clear();
    readSettings();
    readAccount();
    addMissingCodes();
    m_report.setDataSet(m_notices);
    rebuildPreview();
    UpdateToolbar();
}

void Tdxdfqjfrm::LoadRights()
{
    Tbaseform_one1::LoadRights();
    // Set after the base call so that the base's own rights cannot switch adding on again.
    CanNew = false;
}

void Tdxdfqjfrm::FormClose(CloseAction &action)
{
    // A send is under way: it stops before the next notice, and the window stays until it has.
    if (m_busy) {
        // Closing is refused rather than queued. The gateway call still running on the worker
        // needs this window for its answer, so only the stop mark is set here.
        m_stopped = true;
        action = CloseAction::None;
        return;
    }
    Tbaseform_one1::FormClose(action);
}

// Reloads the batches for the chosen dates and moves to the last row, which is the newest because
// the query sorts by rq and then dh.
void Tdxdfqjfrm::getdaClick()
{
    m_batches->close();
    m_batches->setParam(u"rq1"_s, rq1->date().startOfDay());
    m_batches->setParam(u"rq2"_s, rq2->date().startOfDay());
    if (!m_batches->open()) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, m_batches->lastError(), this);
        return;
    }
    // The newest batch, with its notices.
    m_batches->last();
    // Called directly because the currentChanged handler ignores an unchanged row, as when the
    // range holds a single batch or none.
    openNotices();
}

// Loads the notices of the current batch. Without a batch the query runs with an empty dh, and the
// year and month boxes keep what they showed.
void Tdxdfqjfrm::openNotices()
{
    const bool batch = m_batches->isActive() && !m_batches->isEmpty();
    m_notices->close();
    m_notices->setParam(u"dh"_s, batch ? m_batches->value(u"dh"_s).toString() : QString());
    if (!m_notices->open())
        ReportFailed(u"数据读取失败，请检查原因！"_s, m_notices->lastError(), this);
    else
        m_notices->first();
    if (batch) {
        // The raw value counts ten-thousandths, so a year of 2024 arrives as 20240000 and the
        // division gives 2024 without decimals.
        year->setText(QString::number(Money::fromVariant(m_batches->value(u"cyear"_s)).raw() / 10000));
        month->setText(QString::number(Money::fromVariant(m_batches->value(u"cmonth"_s)).raw() / 10000));
    }
    rebuildPreview();
    UpdateToolbar();
}

void Tdxdfqjfrm::readSettings()
{
    dxstr_txt->setText(settingsFileValue(sysini::KeyMessageStart, dxstr_txt->text()));
    dxend_txt->setText(settingsFileValue(sysini::KeyMessageEnd, dxend_txt->text()));
    CHK_dxhm->setChecked(settingsSwitch(sysini::KeyMessageName));
    chk_code->setChecked(settingsSwitch(sysini::KeyMessageCode));
    chk_month->setChecked(settingsSwitch(sysini::KeyMessageMonth));
}

// Fills the account boxes from the stored row and leaves them as they are when there is no
// database or no account.
void Tdxdfqjfrm::readAccount()
{
    Database *db = Database::current();
    if (!db)
        return;
    if (const std::optional<SmsAccount> account = readSmsAccount(*db)) {
        euid->setText(account->user);
        epwd->setText(unscrambleFromHex(account->scrambledPassword, passwordKey()));
    }
}

void Tdxdfqjfrm::addMissingCodes()
{
    Database *db = Database::current();
    if (!db)
        return;
    if (const SmsRecordsOutcome added = addMissingSmsCodes(*db, resultCodes()); !added.saved)
        ReportFailed(u"存盘失败，请检查原因！"_s, added.error, this);
    // Runs even when adding failed, so that the codes already stored can still be looked up. Until
    // this list is open, codeText() finds nothing.
    m_codes->close();
    m_codes->open();
}

// Looks for the exact text of the number. Callers get an empty string for an unknown code and show
// kOtherError in its place.
QString Tdxdfqjfrm::codeText(const QString &code) const
{
    if (!m_codes->isActive())
        return {};
    const int row = m_codes->findRow(u"bh"_s, {code});
    return row < 0 ? QString() : m_codes->valueAt(row, u"mess"_s).toString().trimmed();
}

// Reads the boxes and the current notice afresh on each call, so edits that were not saved with
// cxButton5 still go into the message.
QString Tdxdfqjfrm::messageText() const
{
    ArrearsMessageSettings settings;
    settings.opening = dxstr_txt->text();
    settings.closing = dxend_txt->text();
    settings.withName = CHK_dxhm->isChecked();
    settings.withCode = chk_code->isChecked();
    settings.withMonth = chk_month->isChecked();
    settings.year = year->text();
    settings.month = month->text();
    ArrearsNotice notice;
    if (m_notices->isActive() && !m_notices->isEmpty()) {
        notice.code = m_notices->value(u"code"_s).toString();
        notice.hm = m_notices->value(u"hm"_s).toString();
        notice.pwje = Money::fromVariant(m_notices->value(u"pwje"_s));
        notice.wwf = Money::fromVariant(m_notices->value(u"wwf"_s));
        notice.cnje = Money::fromVariant(m_notices->value(u"cnje"_s));
        notice.zje = Money::fromVariant(m_notices->value(u"zje"_s));
    }
    return arrearsMessageText(settings, notice);
}

// Clears the preview when there is no notice, so that the text of an earlier batch does not stay
// on screen.
void Tdxdfqjfrm::rebuildPreview()
{
    if (!m_notices->isActive() || m_notices->isEmpty()) {
        cxMemo1->clear();
        L_dxts->clear();
        return;
    }
    const QString text = messageText();
    cxMemo1->setPlainText(text);
    L_dxts->setText(arrearsMessageLengthText(text));
}

// Locks the controls that would start another call or swap the batch: getda and DBGridEh2 both
// reload m_notices, which a send is reading. cmd_stop is left out on purpose, because it must work
// while a call runs.
void Tdxdfqjfrm::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *w : {static_cast<QWidget *>(cxButton1), static_cast<QWidget *>(cxButton4),
                       static_cast<QWidget *>(cxButton3), static_cast<QWidget *>(cxButton2),
                       static_cast<QWidget *>(cxButton8), static_cast<QWidget *>(cxButton7),
                       static_cast<QWidget *>(getda), static_cast<QWidget *>(DBGridEh2)})
        w->setEnabled(!busy);
}

// Blocks its caller but not the window: a nested event loop runs until the worker has finished.
// The call runs on another thread, so it must not touch widgets; callers therefore copy the box
// texts into their lambda first.
QString Tdxdfqjfrm::callGateway(const std::function<QString(SmsGateway &)> &call)
{
    // Callers read an empty answer as a network failure. They test m_busy themselves beforehand,
    // so that a second click is ignored instead of reported as one.
    if (m_busy)
        return {};
    std::shared_ptr<SmsGateway> gateway = openSmsGateway();
    // Shared with the worker, which writes it once. It is read only after wait(), so the two
    // threads do not use it at the same time.
    auto answer = std::make_shared<QString>();
    QThread *worker = QThread::create([gateway, call, answer] { *answer = call(*gateway); });
    QEventLoop loop;
    // Connected before the start so that the signal cannot be missed. If the worker ends between
    // the check below and exec(), the quit is already queued and ends the loop at once.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    setBusy(true);
    worker->start();
    // The window goes on handling its events, so 暂停 is seen before the next notice.
    if (!worker->isFinished())
        loop.exec();
    // A QThread must not be deleted while it still runs, and leaving the loop alone does not prove
    // that it has ended.
    worker->wait();
    delete worker;
    setBusy(false);
    return answer->trimmed();
}

// Sorts the answer in a fixed order: empty, exactly "0", a leading minus, then the rest. An answer
// of "000" passes the second test because the whole text is compared, not its number.
bool Tdxdfqjfrm::sendCurrent()
{
    Lmess->clear();
    // Refreshes the preview so that the window shows the message that goes out now, even if the
    // boxes were edited since the last refresh.
    rebuildPreview();
    const QString text = messageText();
    const QString mobile = m_notices->value(u"phone"_s).toString().trimmed();
    const QString uid = euid->text(), pwd = epwd->text();
    const QString answer = callGateway([uid, pwd, mobile, text](SmsGateway &g) {
        return g.Sendsms(uid, pwd, mobile, text, QString(), QString());
    });
    if (answer.isEmpty()) {
        Lmess->setText(kNoNetwork);
        ShowInfo(kNoNetwork, this);
        return false;
    }
    if (answer == u"0"_s) {
        Lerrmess->setText(kNoBalance);
        ShowInfo(kNoBalance, this);
        return false;
    }
    if (answer.startsWith(u'-')) {
        // For "-05" this finds the meaning stored in dxdm. The reason stays in Lerrmess after the
        // message box is closed.
        QString reason = codeText(answer);
        if (reason.isEmpty())
            reason = kOtherError;
        Lerrmess->setText(reason);
        ShowInfo(u"短信发送失败！原因："_s + reason, this);
        return false;
    }
    // The code is the first three characters, so an answer that starts with "000" and carries more
    // text still counts as "000".
    const QString code = answer.left(3);
    if (const QString meaning = codeText(code); !meaning.isEmpty())
        Lmess->setText(meaning);
    if (code == u"000"_s) {
        Database *db = m_notices->database() ? m_notices->database() : Database::current();
        // Writes to the database directly, while the grid keeps its local copy; the new mark and
        // count appear when the batch is loaded again.
        const SmsRecordsOutcome marked = markSmsNoticeSent(*db, m_notices->value(u"id"_s), code, Clock::today());
        // The message has already gone out here. Returning false halts the run, so no further
        // notices are sent while their marks cannot be stored.
        if (!marked.saved) {
            ReportFailed(u"存盘失败，请检查原因！"_s, marked.error, this);
            return false;
        }
    }
    return true;
}

// Asks first, then clears both marks, so a stop from an earlier run does not end this one. A
// single send leaves before the loop and never moves the cursor.
void Tdxdfqjfrm::sendLoop(bool fromFirst, bool single)
{
    if (m_busy)
        return;
    if (!askYesNo(this, u"是否开始发送短信吗？"_s))
        return;
    if (!m_notices->isActive() || m_notices->isEmpty())
        return;
    m_failed = false;
    m_stopped = false;
    if (single) {
        m_failed = !sendCurrent();
        if (!m_failed)
            ShowInfo(u"短信发送完毕！"_s, this);
        return;
    }
    if (fromFirst)
        m_notices->first();
    QPointer<Tdxdfqjfrm> self(this);
    while (true) {
        m_failed = !sendCurrent();
        if (!self)
            return;
        // Read after the notice is finished: pressing 暂停 during the 3rd of 10 completes the 3rd
        // and leaves the 4th unsent. The closing message is skipped as well.
        if (m_failed || m_stopped)
            return;
        // Tested before moving on: with three notices the loop ends once record 3 has been sent.
        if (m_notices->recNo() >= m_notices->recordCount())
            break;
        m_notices->next();
    }
    ShowInfo(u"短信发送完毕！"_s, this);
}

void Tdxdfqjfrm::cxButton1Click()
{
    sendLoop(true, false);
}

void Tdxdfqjfrm::cxButton4Click()
{
    sendLoop(false, false);
}

void Tdxdfqjfrm::cxButton3Click()
{
    sendLoop(false, true);
}

// Only sets the mark; a gateway call in progress is not cut short.
void Tdxdfqjfrm::cmd_stopClick()
{
    m_stopped = true;
}

// Puts the raw answer into the balance box before judging it, so a refusal such as "-03" is
// visible there too. boxOnCode decides only about refusals; no network and no balance open a box
// in either case.
bool Tdxdfqjfrm::balanceAnswer(const QString &answer, bool boxOnCode)
{
    ye->setText(answer);
    if (answer.isEmpty()) {
        Lerrmess->setText(kNoNetwork);
        ShowInfo(kNoNetwork, this);
        return false;
    }
    if (answer == u"0"_s) {
        Lerrmess->setText(kNoBalance);
        ShowInfo(kNoBalance, this);
        return false;
    }
    if (answer.startsWith(u'-')) {
        QString reason = codeText(answer);
        if (reason.isEmpty())
            reason = kOtherError;
        Lerrmess->setText(reason);
        if (boxOnCode)
            ShowInfo(reason, this);
        return false;
    }
    return true;
}

void Tdxdfqjfrm::cxButton2Click()
{
    const QString uid = euid->text(), pwd = epwd->text();
    if (m_busy)
        return;
    const QString answer = callGateway([uid, pwd](SmsGateway &g) { return g.Remoney(uid, pwd); });
    if (balanceAnswer(answer, false)) {
        // Replaces the raw answer that balanceAnswer() left in the box, so "12.5" becomes "12.5元".
        ye->setText(answer + u"元"_s);
        Lerrmess->setText(u"余额查询成功！"_s);
    }
}

// Tries the typed account with a balance query first, and stores it only when the gateway answers
// with a balance. A mistyped password therefore does not replace the stored one.
void Tdxdfqjfrm::cxButton8Click()
{
    if (m_busy)
        return;
    if (epwd->text().isEmpty()) {
        ShowInfo(u"请输入密码！"_s, this);
        epwd->setFocus();
        return;
    }
    const QString uid = euid->text(), pwd = epwd->text();
    const QString answer = callGateway([uid, pwd](SmsGateway &g) { return g.Remoney(uid, pwd); });
    if (!balanceAnswer(answer, true))
        return;
    Lerrmess->setText(u"成功！"_s);
    Database *db = Database::current();
    if (!db || !saveSmsAccount(*db, {uid, scrambleToHex(pwd, passwordKey())}).saved) {
        ShowInfo(u"存盘失败！"_s, this);
        return;
    }
    // The shared data module has its own open copy of the account table, which would otherwise
    // still show the old row.
    ReopenDataSet(dataform().dxzh);
}

// Here success means a whole number of zero or more, unlike sending, where the first three
// characters are compared: "000" reads as 0 and passes, while "-03" reads as -3 and is refused.
void Tdxdfqjfrm::cxButton7Click()
{
    if (m_busy)
        return;
    if (enewpwd->text().isEmpty()) {
        ShowInfo(u"请输入新密码！"_s, this);
        enewpwd->setFocus();
        return;
    }
    const QString uid = euid->text(), pwd = epwd->text(), newPwd = enewpwd->text();
    const QString answer = callGateway([uid, pwd, newPwd](SmsGateway &g) { return g.Editpwd(uid, pwd, newPwd); });
    if (answer.isEmpty()) {
        Lerrmess->setText(kNoNetwork);
        ShowInfo(kNoNetwork, this);
        return;
    }
    bool number = false;
    const qlonglong value = answer.toLongLong(&number);
    if (!number) {
        // An answer that is no whole number is not a success.
        Lerrmess->setText(kOtherError);
        ShowInfo(kOtherError, this);
        return;
    }
    if (value < 0) {
        // Looks up the original text, since the number -3 would no longer match the stored "-03".
        const QString reason = codeText(answer);
        Lerrmess->setText(reason.isEmpty() ? kOtherError : reason);
        return;
    }
    Lerrmess->setText(u"密码修改成功！"_s);
}

void Tdxdfqjfrm::cxButton5Click()
{
    IniFile *ini = systemIni();
    const auto flag = [](const QCheckBox *box) { return box->isChecked() ? u"1"_s : u"0"_s; };
    // The chain ends at the first write that fails; values written before it stay in the file, and
    // a missing settings file fails at once.
    const bool ok = ini && ini->writeString(sysini::SecDX, sysini::KeyMessageName, flag(CHK_dxhm))
        && ini->writeString(sysini::SecDX, sysini::KeyMessageCode, flag(chk_code))
        && ini->writeString(sysini::SecDX, sysini::KeyMessageMonth, flag(chk_month))
        && ini->writeString(sysini::SecDX, sysini::KeyMessageStart, dxstr_txt->text().trimmed())
        && ini->writeString(sysini::SecDX, sysini::KeyMessageEnd, dxend_txt->text().trimmed());
    if (!ok)
        showError(this, u"设置保存失败，请检查 System.ini 是否可写！"_s);
    // Brings the preview in line with the boxes, whether or not the saving worked.
    rebuildPreview();
}

} // namespace tapbill
