#include "reading/upload/resultupload.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/session/session.h"
#include "core/windows/busyopen.h"
#include "core/windows/busywork.h"
#include "core/windows/waitform.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/entry/readingentry.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

QLineEdit *counter(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMaximumWidth(70);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// A list of what was left out, short enough for one box.
QString leftOutText(const QStringList &lines)
{
    constexpr int kShown = 30;
    QString text = u"以下记录没有上传：\n"_s + lines.mid(0, kShown).join(u'\n');
    if (lines.size() > kShown)
        text += u"\n……共 %1 条"_s.arg(lines.size());
    return text;
}

} // namespace

Tcbinfrm::Tcbinfrm(QWidget *parent)
    : Tbaseform(parent)
{
    setWindowTitle(u"抄表结果上传到电脑"_s);
    CustomerLists &lists = customerLists();
    m_readers = lists.cbyk ? lists.cbyk->clone(this) : new DataSet(u"select * from cbyk order by bh"_s, this);
    Tcb = new DataSet(this);
    Tcb->setObjectName(u"Tcb"_s);
    main_dbf->setDataSet(Tcb);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);

    // --- the top bar
    auto *bar = new FlatToolBar(this);
    bar->setObjectName(u"ToolBar1"_s);
    bar->setButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmd_del = new ImageToolButton(u"删除"_s, ImgDelete, bar);
    cmd_del->setObjectName(u"cmd_del"_s);
    SpeedButton3 = new ImageToolButton(u"返回(&H)"_s, ImgReturn, bar);
    SpeedButton3->setObjectName(u"SpeedButton3"_s);
    bar->addWidget(cmd_del);
    bar->addSeparator();
    bar->addWidget(SpeedButton3);
    root->addWidget(bar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(4, 2, 4, 2);
    root->addLayout(body, 1);

    // --- the left side: month, reader, date, terminal, counters, category, commands
    auto *left = new QWidget(this);
    left->setObjectName(u"Panel_left"_s);
    left->setMaximumWidth(330);
    auto *side = new QVBoxLayout(left);
    side->setContentsMargins(0, 0, 0, 0);

    auto *monthBox = new QGroupBox(u"所属月份"_s, left);
    monthBox->setObjectName(u"GroupBox_month"_s);
    auto *month = new QGridLayout(monthBox);
    cyear = new QSpinBox(monthBox);
    cyear->setObjectName(u"cyear"_s);
    cyear->setRange(1999, 2050);
    cmonth = new QComboBox(monthBox);
    cmonth->setObjectName(u"cmonth"_s);
    for (int m = 1; m <= 12; ++m)
        cmonth->addItem(u"%1"_s.arg(m, 2, 10, QChar(u'0')));
    auto *monthRow = new QHBoxLayout;
    monthRow->addWidget(cyear);
    monthRow->addWidget(new QLabel(u"年"_s, monthBox));
    monthRow->addWidget(cmonth);
    monthRow->addWidget(new QLabel(u"月"_s, monthBox));
    monthRow->addStretch();
    month->addLayout(monthRow, 0, 0, 1, 2);
    cby = new DbLookupComboBox(monthBox);
    cby->setObjectName(u"cby"_s);
    cby->setListDataSet(m_readers);
    cby->setKeyField(u"bh"_s);
    cby->setListFields(u"name"_s);
    auto *cbyLabel = new QLabel(u"抄表员"_s, monthBox);
    cbyLabel->setBuddy(cby);
    month->addWidget(cbyLabel, 1, 0);
    month->addWidget(cby, 1, 1);
    cbrq = new ReadingDateEdit(monthBox);
    cbrq->setObjectName(u"cbrq"_s);
    auto *cbrqLabel = new QLabel(u"抄表日期"_s, monthBox);
    cbrqLabel->setBuddy(cbrq);
    month->addWidget(cbrqLabel, 2, 0);
    month->addWidget(cbrq, 2, 1);
    shyf = new QLineEdit(monthBox);
    shyf->setObjectName(u"shyf"_s);
    shyf->setMaxLength(30);
    auto *shyfLabel = new QLabel(u"所属月份"_s, monthBox);
    shyfLabel->setBuddy(shyf);
    month->addWidget(shyfLabel, 3, 0);
    month->addWidget(shyf, 3, 1);
    month->setColumnStretch(1, 1);
    side->addWidget(monthBox);

    terminal = makeTerminalSettingsBox(left, u"57600"_s);
    side->addWidget(terminal.group);

    auto *countBox = new QGroupBox(u"统计"_s, left);
    countBox->setObjectName(u"GroupBox_count"_s);
    auto *counts = new QGridLayout(countBox);
    zhs = counter(u"zhs"_s, countBox);
    ych = counter(u"ych"_s, countBox);
    mch = counter(u"mch"_s, countBox);
    dxh = counter(u"dxh"_s, countBox);
    hbh = counter(u"hbh"_s, countBox);
    tch = counter(u"tch"_s, countBox);
    const QList<std::pair<QString, QLineEdit *>> shown{{u"应抄数"_s, zhs}, {u"已抄数"_s, ych}, {u"未抄数"_s, mch},
                                                       {u"回零数"_s, dxh}, {u"换表数"_s, hbh}, {u"停抄数"_s, tch}};
    for (int i = 0; i < shown.size(); ++i) {
        counts->addWidget(new QLabel(shown.at(i).first, countBox), i / 2, (i % 2) * 2);
        counts->addWidget(shown.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    lb = new QComboBox(countBox);
    lb->setObjectName(u"lb"_s);
    lb->addItems(uploadCategoryNames());
    counts->addWidget(new QLabel(u"分类查询"_s, countBox), 3, 0);
    counts->addWidget(lb, 3, 1, 1, 3);
    side->addWidget(countBox);

    cmd_run = new QPushButton(u"取抄表机数据"_s, left);
    cmd_run->setObjectName(u"cmd_run"_s);
    cmd_up = new QPushButton(u"数据上传服务器"_s, left);
    cmd_up->setObjectName(u"cmd_up"_s);
    for (QPushButton *b : {cmd_run, cmd_up}) {
        b->setMinimumHeight(30);
        side->addWidget(b);
    }
    side->addStretch();
    body->addWidget(left);

    // --- the fetched records
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(main_dbf);
    DBGridEh1->setColumns({
        GridColumn(u"BH"_s, u"用户编号"_s, 80),
        GridColumn(u"ZBXH"_s, u"抄表序号"_s, 80),
        GridColumn(u"HM"_s, u"用户名称"_s, 120),
        GridColumn(u"DZ"_s, u"地址"_s, 180),
        GridColumn(u"RQ"_s, u"抄表日期"_s, 84),
        GridColumn(u"SYXZDS"_s, u"上期行度"_s, 70),
        GridColumn(u"BYXZDS"_s, u"本月行度"_s, 70),
        GridColumn(u"SYXD"_s, u"实用水量"_s, 70),
        GridColumn(u"POST_FLAG"_s, u"标记"_s, 40),
        GridColumn(u"BJ"_s, u"备注"_s, 90),
    });
    DBGridEh1->setColumnDisplayFormat(u"RQ"_s, u"yyyy-mm-dd"_s);
    body->addWidget(DBGridEh1, 1);

    StatusBar1 = new PanelStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setPanelWidths({260, 100, 200});
    root->addWidget(StatusBar1);

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_up, &QPushButton::clicked, this, [this] { cmd_upClick(); });
    connect(lb, &QComboBox::activated, this, [this] { lbClick(); });
    connect(cmd_del, &QToolButton::clicked, this, [this] { cmd_delClick(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    resize(1180, 680);
}

void Tcbinfrm::FormCreate()
{
    RightCode = u"D030"_s;
    // The month before this one.
    const QDate previous = Clock::today().addMonths(-1);
    cyear->setValue(previous.year());
    cmonth->setCurrentIndex(previous.month() - 1);
    cb_baud->setCurrentText(u"57600"_s);
    cb_port->setCurrentText(u"COM1"_s);
    cmd_up->setEnabled(false);
    cmd_del->setEnabled(false);
    m_readers->reopen();
    cby->clearValue();
    cbrq->setDate(Clock::today());
    Tbaseform::FormCreate();
    // The plain base reads no rights itself; 删除 follows the delete right of this window.
    applyRights();
}

void Tcbinfrm::LoadRights()
{
    Tbaseform::LoadRights();
    updateDelete();
}

void Tcbinfrm::updateDelete()
{
    // Deleting a fetched record is the delete right of this window.
    cmd_del->setEnabled(m_fetched && CanDelete && Tcb->isActive() && !Tcb->isEmpty());
}

void Tcbinfrm::cmd_runClick()
{
    // 1.-2. Nothing of an earlier fetch stays in reach.
    m_fetched = false;
    cmd_up->setEnabled(false);
    updateDelete();
    Tcb->close();
    const QString path = fetchedTablePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFile::exists(path) && !QFile::remove(path)) {
        showFailure(this, u"数据下载到DBF文件失败！"_s, u"旧的抄表数据文件删除不了：%1"_s.arg(path));
        return;
    }
    // 3.
    if (runTerminalTransfer(this, StatusBar1, TransferDirection::Receive, path, terminal) != TransferCode::Ok)
        return;
    // 4.-5. The records read and marked off the interface thread: a long table keeps the window
    // answering, and 取消 stops it.
    FetchedTable fetched;
    QString error;
    const BusyOutcome marked = RunFileWorkWithBusyWindow(
        [&](FileWorkControl &control) {
            return markFetchedTable(path, &fetched, &error, [&control](qint64 done) {
                control.setDone(done);
                return !control.stopRequested();
            });
        },
        this, u"正在读取抄表数据"_s, u"已读取 %1 条"_s);
    if (marked == BusyOutcome::Cancelled)
        return;
    if (marked != BusyOutcome::Opened) {
        showFailure(this, u"数据下载到DBF文件失败！"_s, error);
        return;
    }
    Tcb->setFiltered(false);
    Tcb->openResult(fetched.rows);
    // 6.
    zhs->setText(QString::number(fetched.counts.total));
    ych->setText(QString::number(fetched.counts.read));
    mch->setText(QString::number(fetched.counts.unread));
    dxh->setText(QString::number(fetched.counts.rolledOver));
    hbh->setText(QString::number(fetched.counts.meterChanged));
    tch->setText(QString::number(fetched.counts.stopped));
    lb->setCurrentIndex(0);
    Tcb->first();
    const QString reader = Tcb->isEmpty() ? QString() : Tcb->valueAt(0, u"CBYDH"_s).toString().trimmed();
    if (reader.isEmpty())
        cby->clearValue();
    else
        cby->setKeyValue(reader);
    m_fetched = true;
    cmd_up->setEnabled(true);
    updateDelete();
}

void Tcbinfrm::lbClick()
{
    if (!Tcb->isActive())
        return;
    const QString filter = uploadCategoryFilter(lb->currentIndex());
    if (filter.isEmpty()) {
        Tcb->setFiltered(false);
    } else {
        Tcb->setFilter(filter);
        Tcb->setFiltered(true);
    }
    updateDelete();
}

void Tcbinfrm::cmd_delClick()
{
    if (!m_fetched || !CanDelete || !Tcb->isActive() || Tcb->isEmpty())
        return;
    if (!askYesNo(this, u"是否删除当前记录资料；确认吗?"_s))
        return;
    QString error;
    if (!deleteFetchedRecord(fetchedTablePath(), Tcb->value(u"RECNO"_s).toInt(), &error)) {
        showFailure(this, u"删除失败，请检查原因！"_s, error);
        return;
    }
    Tcb->deleteRecord();
    updateDelete();
}

void Tcbinfrm::cmd_upClick()
{
    // 1.
    const QVariant reader = cby->keyValue();
    if (reader.isNull() || reader.toString().trimmed().isEmpty()) {
        ShowInfo(u"请选择抄表员！"_s, this);
        cby->setFocus();
        return;
    }
    if (cbrq->isEmpty()) {
        ShowInfo(u"请输入抄表日期！"_s, this);
        cbrq->setFocus();
        return;
    }
    if (!Tcb->isActive())
        return;

    // 3. The records shown under the category, as the grid holds them.
    StagingContext context;
    context.cyear = cyear->value();
    context.cmonth = cmonth->currentIndex() + 1;
    context.cbrq = cbrq->value().startOfDay();
    context.shyf = shyf->text();
    context.cby = reader.toString().trimmed();
    context.jby = OperatorCode.trimmed();
    const QStringList fields = Tcb->fieldNames();
    QList<QVariantList> records;
    records.reserve(Tcb->recordCount());
    for (int row = 0; row < Tcb->recordCount(); ++row) {
        QVariantList values;
        values.reserve(fields.size());
        for (int f = 0; f < fields.size(); ++f)
            values.append(Tcb->valueAt(row, f));
        records.append(std::move(values));
    }

    // 2., 4.-6. The reading days, the staging and the carrying into the month's bills, off the
    // interface thread behind the busy window.
    UploadOutcome outcome;
    bool ran = false;
    QString error;
    const BusyOutcome busy = RunWorkWithBusyWindow(
        [&](Database &db, QString *) {
            outcome = uploadReadings(db, fields, records, context);
            // Twenty thousand records are let go here rather than on the interface thread afterwards.
            records = {};
            ran = true;
            return true;
        },
        this, &error, u"正在上传抄表数据"_s);
    // Stopped before the bills were written: nothing was carried and nothing needs saying.
    if (busy == BusyOutcome::Cancelled && !(ran && outcome.step == UploadStep::Carried))
        return;
    if (!ran) {
        showFailure(this, u"处理数据失败(保存)！"_s, error);
        return;
    }
    switch (outcome.step) {
    case UploadStep::DaysFailed:
        ReportFailed(u"数据读取失败，请检查原因！"_s, outcome.detail, this);
        return;
    case UploadStep::SaveFailed:
        showFailure(this, u"处理数据失败(保存)！"_s, outcome.detail);
        return;
    case UploadStep::CompleteFailed:
        showFailure(this, u"处理数据失败！(更新a)"_s, outcome.detail);
        return;
    case UploadStep::TierFault:
        showFailure(this, u"阶梯水价设置有问题，请检查！"_s, u"用户编号：%1"_s.arg(outcome.detail));
        return;
    case UploadStep::CarryFailed:
        showFailure(this, u"处理数据失败！(更新b)"_s, outcome.detail);
        return;
    case UploadStep::Carried:
        break;
    }
    // 7.
    lastLeftOut = outcome.leftOut;
    cmd_up->setEnabled(false);
    ShowInfo(u"处理数据完毕！"_s, this);
    if (!lastLeftOut.isEmpty())
        ShowInfo(leftOutText(lastLeftOut), this);
}

void Tcbinfrm::SpeedButton3Click()
{
    close();
}

} // namespace tapbill
