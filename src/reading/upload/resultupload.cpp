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
#include "reading/handheld/leftoutlist.h"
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
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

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

// Lets go of a data set on a thread of the pool: twenty thousand fetched records take a noticeable
// moment to free, which the interface thread need not wait for.
void releaseRecordsOffThread(DataSet *records)
{
    records->setParent(nullptr);
    records->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([records] { delete records; });
}

} // namespace

Tcbinfrm::Tcbinfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"抄表结果上传到电脑"_s);
    CustomerLists &lists = customerLists();
    m_readers = lists.cbyk ? lists.cbyk->clone(this) : new DataSet(u"select * from cbyk order by bh"_s, this);
    Tcb = new DataSet(this);
    Tcb->setObjectName(u"Tcb"_s);
    main_dbf->setDataSet(Tcb);

    // --- the tool bar
    cmd_del = addToolButton(u"cmd_del"_s, u"删除"_s, ImgDelete);
    SpeedButton3 = addBackButton(u"SpeedButton3"_s);

    // --- the left side: month, reader, date, terminal, counters, category, commands
    FormBuilder side = sidePanel();
    sidePanelWidget()->setMaximumWidth(330);
    FormBuilder month = side.group(u"GroupBox_month"_s, u"所属月份"_s);
    cyear = month.make<QSpinBox>(u"cyear"_s);
    cyear->setRange(1999, 2050);
    cmonth = month.make<QComboBox>(u"cmonth"_s);
    for (int m = 1; m <= 12; ++m)
        cmonth->addItem(u"%1"_s.arg(m, 2, 10, QChar(u'0')));
    month.addWide(month.cell({cyear, month.label(u"年"_s), cmonth, month.label(u"月"_s)}, -1));
    cby = month.makeLookup(u"cby"_s, m_readers, u"bh"_s, u"name"_s);
    month.place(u"抄表员"_s, cby);
    cbrq = month.add<ReadingDateEdit>(u"cbrq"_s, u"抄表日期"_s);
    shyf = month.add<QLineEdit>(u"shyf"_s, u"所属月份"_s);
    shyf->setMaxLength(30);

    terminal = makeTerminalSettingsBox(this, u"57600"_s);
    side.addWide(terminal.group);

    FormBuilder counts = side.group(u"GroupBox_count"_s, u"统计"_s, 2);
    zhs = counter(u"zhs"_s, this);
    ych = counter(u"ych"_s, this);
    mch = counter(u"mch"_s, this);
    dxh = counter(u"dxh"_s, this);
    hbh = counter(u"hbh"_s, this);
    tch = counter(u"tch"_s, this);
    const QList<std::pair<QString, QLineEdit *>> shown{{u"应抄数"_s, zhs}, {u"已抄数"_s, ych}, {u"未抄数"_s, mch},
                                                       {u"回零数"_s, dxh}, {u"换表数"_s, hbh}, {u"停抄数"_s, tch}};
    for (const auto &[caption, box] : shown)
        counts.place(caption, box);
    lb = counts.make<QComboBox>(u"lb"_s);
    lb->addItems(uploadCategoryNames());
    counts.place(u"分类查询"_s, lb, 2);

    cmd_run = side.make<QPushButton>(u"cmd_run"_s);
    cmd_run->setText(u"取抄表机数据"_s);
    cmd_up = side.make<QPushButton>(u"cmd_up"_s);
    cmd_up->setText(u"数据上传服务器"_s);
    for (QPushButton *b : {cmd_run, cmd_up}) {
        b->setMinimumHeight(30);
        side.addWide(b);
    }
    side.addStretch();

    // --- the fetched records
    addMainGrid({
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
    addStatusBar();

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_up, &QPushButton::clicked, this, [this] { cmd_upClick(); });
    connect(lb, &QComboBox::activated, this, [this] { lbClick(); });
    connect(cmd_del, &QToolButton::clicked, this, [this] { cmd_delClick(); });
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
    ToolWindow::FormCreate();
    // The plain base reads no rights itself; 删除 follows the delete right of this window.
    applyRights();
}

void Tcbinfrm::LoadRights()
{
    ToolWindow::LoadRights();
    updateDelete();
}

void Tcbinfrm::updateDelete()
{
    // Deleting a fetched record is the delete right of this window.
    cmd_del->setEnabled(m_fetched && CanDelete && Tcb->isActive() && !Tcb->isEmpty());
}

void Tcbinfrm::cmd_runClick()
{
    // 1.-2. Nothing of an earlier fetch stays in reach: the grid shows an empty data set at once and the
    // earlier one goes away off the interface thread.
    m_fetched = false;
    cmd_up->setEnabled(false);
    const auto showRecords = [this](DataSet *records) {
        DataSet *previous = Tcb;
        Tcb = records;
        Tcb->setParent(this);
        Tcb->setObjectName(u"Tcb"_s);
        main_dbf->setDataSet(Tcb);
        return previous;
    };
    releaseRecordsOffThread(showRecords(new DataSet(this)));
    updateDelete();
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
    // The records are typed into a data set of their own there too, handed to this thread when ready.
    FetchedTable fetched;
    QString error;
    QThread *const interfaceThread = thread();
    DataSet *records = nullptr;
    const BusyOutcome marked = RunFileWorkWithBusyWindow(
        [&](FileWorkControl &control) {
            if (!markFetchedTable(path, &fetched, &error, [&control](qint64 done) {
                    control.setDone(done);
                    return !control.stopRequested();
                }))
                return false;
            auto held = std::make_unique<DataSet>();
            held->openResult(fetched.rows);
            held->moveToThread(interfaceThread);
            records = held.release();
            return true;
        },
        this, u"正在读取抄表数据"_s, u"已读取 %1 条"_s);
    if (marked != BusyOutcome::Opened) {
        if (records)
            releaseRecordsOffThread(records);
        if (marked != BusyOutcome::Cancelled)
            showFailure(this, u"数据下载到DBF文件失败！"_s, error);
        return;
    }
    delete showRecords(records);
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
    // The worker reads the records from its own copy of the data set, which shares the rows until one
    // side changes one (nothing does while the busy window is up): twenty thousand records copied
    // value by value would hold up the interface thread.
    std::unique_ptr<DataSet> shown(Tcb->clone());
    const QString filter = Tcb->isFiltered() ? Tcb->filter() : QString();
    // 2., 4.-6. The reading days, the staging and the carrying into the month's bills, off the
    // interface thread behind the busy window.
    UploadOutcome outcome;
    bool ran = false;
    QString error;
    const BusyOutcome busy = RunWorkWithBusyWindow(
        [&](Database &db, QString *) {
            if (!filter.isEmpty()) {
                shown->setFilter(filter);
                shown->setFiltered(true);
            }
            QList<QVariantList> records;
            records.reserve(shown->recordCount());
            for (int row = 0; row < shown->recordCount(); ++row) {
                QVariantList values;
                values.reserve(fields.size());
                for (int f = 0; f < fields.size(); ++f)
                    values.append(shown->valueAt(row, f));
                records.append(std::move(values));
            }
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
    // The list of an earlier upload no longer holds.
    if (leftOutList)
        leftOutList->close();
    leftOutList = showLeftOutList(this, u"以下记录没有上传"_s, lastLeftOut);
}

} // namespace tapbill
