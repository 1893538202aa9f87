#include "reading/largeexchange/largemeterdownload.h"

#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "core/windows/busywork.h"
#include "core/windows/windowregistry.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/largeexchange/largeexchange_service.h"
#include "reading/largeexchange/rules/largeexchange_rules.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

Tdbcboutfrm::Tdbcboutfrm(QWidget *parent)
    : Tbaseform(parent)
{
    setWindowTitle(u"大表抄表任务下载到抄表机"_s);
    CustomerLists &lists = customerLists();
    m_readers = lists.cbyk ? lists.cbyk->clone(this) : new DataSet(u"select * from cbyk order by bh"_s, this);
    Tjmda = new DataSet(this);
    Tjmda->setObjectName(u"Tjmda"_s);
    Tjmda->setReadOnly(true);
    main_dbf->setDataSet(Tjmda);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);

    const TaskToolBar tools = makeTaskToolBar(this);
    SpeedButton1 = tools.preview;
    SpeedButton2 = tools.print;
    SpeedButton4 = tools.design;
    SpeedButton3 = tools.back;
    root->addWidget(tools.bar);

    // The reader, the terminal, the counter and the two steps in one row above the task.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(6, 2, 6, 2);
    auto *readerBox = new QGroupBox(u"抄表员"_s, this);
    readerBox->setObjectName(u"GroupBox_cby"_s);
    auto *readerRow = new QHBoxLayout(readerBox);
    cby = new DbLookupComboBox(readerBox);
    cby->setObjectName(u"cby"_s);
    cby->setListDataSet(m_readers);
    cby->setKeyField(u"bh"_s);
    cby->setListFields(u"name"_s);
    cby->setMinimumWidth(140);
    readerRow->addWidget(cby);
    top->addWidget(readerBox);
    terminal = makeTerminalSettingsBox(this, u"38400"_s);
    top->addWidget(terminal.group);
    auto *countBox = new QVBoxLayout;
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(u"总户数"_s, this));
    zhs = new QLineEdit(this);
    zhs->setObjectName(u"zhs"_s);
    zhs->setReadOnly(true);
    zhs->setMaximumWidth(80);
    zhs->setAlignment(Qt::AlignRight);
    countRow->addWidget(zhs);
    countRow->addStretch();
    countBox->addLayout(countRow);
    cmd_run = new QPushButton(u"生成大表抄表数据"_s, this);
    cmd_run->setObjectName(u"cmd_run"_s);
    cmd_send = new QPushButton(u"数据发送到抄表机"_s, this);
    cmd_send->setObjectName(u"cmd_send"_s);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmd_run, cmd_send}) {
        b->setMinimumHeight(30);
        buttons->addWidget(b);
    }
    countBox->addLayout(buttons);
    top->addLayout(countBox);
    top->addStretch();
    root->addLayout(top);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(main_dbf);
    DBGridEh1->setColumns({
        GridColumn(u"code"_s, u"用户编号"_s, 80),
        GridColumn(u"zbxh"_s, u"抄表序号"_s, 80),
        GridColumn(u"hm"_s, u"户名"_s, 140),
        GridColumn(u"dz"_s, u"地址"_s, 180),
        GridColumn(u"cbrq"_s, u"抄表日期"_s, 84),
        GridColumn(u"syxzds"_s, u"上期行度"_s, 70),
        GridColumn(u"byxzds"_s, u"本期行度"_s, 70),
        GridColumn(u"sysl"_s, u"上期水量"_s, 70),
        GridColumn(u"yhlb"_s, u"用水性质"_s, 90),
        GridColumn(u"sbxh"_s, u"口径"_s, 50),
        GridColumn(u"bj"_s, u"备注"_s, 160),
    });
    DBGridEh1->setColumnDisplayFormat(u"cbrq"_s, u"yyyy-mm-dd"_s);
    DBGridEh1->setRowSelect(true);
    root->addWidget(DBGridEh1, 1);

    StatusBar1 = new PanelStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setPanelWidths({260, 100, 200});
    root->addWidget(StatusBar1);

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_send, &QPushButton::clicked, this, [this] { cmd_sendClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    resize(1100, 680);
}

void Tdbcboutfrm::FormCreate()
{
    RightCode = u"D020"_s;
    cb_port->setCurrentText(u"COM1"_s);
    cb_baud->setCurrentText(u"38400"_s);
    cmd_send->setEnabled(false);
    m_readers->reopen();
    cby->clearValue();
    Tbaseform::FormCreate();
}

QString Tdbcboutfrm::readerCode() const
{
    const QVariant key = cby->keyValue();
    return key.isNull() ? QString() : key.toString().trimmed();
}

void Tdbcboutfrm::cmd_runClick()
{
    cmd_send->setEnabled(false);
    const BusyOutcome outcome = RunProcedureWithBusyWindow(Tjmda, u"N_getdbcbzl"_s, ProcParams(), this);
    if (outcome == BusyOutcome::Cancelled)
        return;
    if (outcome == BusyOutcome::Failed || !Tjmda->isActive()) {
        ReportFailed(u"大表抄表资料生成失败！"_s, Tjmda->lastError(), this);
        return;
    }
    zhs->setText(QString::number(Tjmda->recordCount()));
    Tjmda->first();
    cmd_send->setEnabled(true);
}

bool Tdbcboutfrm::prepareReport()
{
    if (!report.loadTemplate(u"cbmx.apt"_s)) {
        showError(this, report.errorString());
        return false;
    }
    report.setDataSet(Tjmda);
    return Tjmda->isActive();
}

void Tdbcboutfrm::SpeedButton1Click()
{
    if (prepareReport())
        report.preview(this);
}

void Tdbcboutfrm::SpeedButton2Click()
{
    if (prepareReport())
        report.print();
}

void Tdbcboutfrm::SpeedButton4Click()
{
    if (prepareReport())
        report.design(this);
}

void Tdbcboutfrm::cmd_sendClick()
{
    const QString reader = readerCode();
    if (reader.isEmpty()) {
        ShowInfo(u"请选择抄表员！"_s, this);
        cby->setFocus();
        return;
    }
    if (!Tjmda->isActive())
        return;
    const QList<QVariantList> rows = taskRowValues(Tjmda);
    const QStringList names = Tjmda->fieldNames();
    // The records made and the file written off the interface thread, behind the busy window.
    const QString path = largeMeterTaskPath();
    LargeTaskFileResult written;
    const BusyOutcome busy = RunFileWorkWithBusyWindow(
        [&](FileWorkControl &control) {
            QList<QVariantMap> records;
            records.reserve(rows.size());
            for (const QVariantList &row : rows) {
                QVariantMap values;
                for (int f = 0; f < names.size() && f < row.size(); ++f)
                    values.insert(names.at(f), row.at(f));
                records.append(largeMeterTaskRecord(values, reader));
            }
            written = writeLargeMeterTaskFile(path, records, [&control](qint64 done) {
                control.setDone(done);
                return !control.stopRequested();
            });
            return written.outcome == LargeTaskFileOutcome::Written;
        },
        this, u"正在写抄表文件"_s, u"已写入 %1 条"_s);
    if (busy == BusyOutcome::Cancelled && written.outcome != LargeTaskFileOutcome::Written)
        return;
    switch (written.outcome) {
    case LargeTaskFileOutcome::Cancelled:
        return;
    case LargeTaskFileOutcome::OpenFailed:
        ShowInfo(u"数据下载到DBF文件失败！"_s, this);
        return;
    case LargeTaskFileOutcome::PackFailed:
    case LargeTaskFileOutcome::RecordRefused:
        showFailure(this, u"数据下载到DBF文件失败！"_s, written.detail);
        return;
    case LargeTaskFileOutcome::Written:
        break;
    }
    runTerminalTransfer(this, StatusBar1, TransferDirection::Send, largeMeterTaskPath(), terminal);
}

void Tdbcboutfrm::SpeedButton3Click()
{
    close();
}

} // namespace tapbill
