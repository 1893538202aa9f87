#include "reading/handheld/taskdownload.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formwidgets.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "core/windows/busywork.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/handheld/rules/exchange_rules.h"
#include "reading/handheld/taskfile_service.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kBooks = u"select 0 AS sele, bh, name, cby, parent from cbjda where lb = 1 order by parent, bh"_s;
// The categories of the task rows, in the order of the category box.
const QStringList kCategoryFilters{{}, u"post_Flag = ' '"_s, u"post_Flag = '4'"_s, u"post_Flag = '3'"_s};

QLineEdit *counter(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMaximumWidth(80);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QRadioButton *radio(const QString &name, const QString &text, QWidget *parent)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

} // namespace

Tcboutfrm::Tcboutfrm(QWidget *parent)
    : Tbaseform(parent)
{
    setWindowTitle(u"抄表任务下载到抄表机"_s);
    CustomerLists &lists = customerLists();
    m_readers = lists.cbyk ? lists.cbyk->clone(this) : new DataSet(u"select * from cbyk order by bh"_s, this);
    m_bookList = lists.cbch ? lists.cbch->clone(this) : new DataSet(u"select * from cbjda where lb = 1 order by parent, bh"_s, this);
    cbch = new DataSet(kBooks, this);
    cbch->setObjectName(u"cbch"_s);
    // Ticks live in the window until a build writes them: the rows are never written back.
    cbch->setBatchMode(true);
    m_booksSource = new DataSource(cbch, this);
    Tjmda = new DataSet(this);
    Tjmda->setObjectName(u"Tjmda"_s);
    Tjmda->setReadOnly(true);
    main_dbf->setDataSet(Tjmda);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);

    // --- the top bar
    const TaskToolBar tools = makeTaskToolBar(this);
    SpeedButton1 = tools.preview;
    SpeedButton2 = tools.print;
    SpeedButton4 = tools.design;
    SpeedButton3 = tools.back;
    root->addWidget(tools.bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    root->addWidget(split, 1);

    // --- the left side: month, order, how the task is chosen, the terminal
    auto *left = new QWidget(split);
    left->setObjectName(u"Panel_left"_s);
    auto *side = new QVBoxLayout(left);
    side->setContentsMargins(4, 2, 2, 2);

    auto *monthBox = new QGroupBox(u"所属月份"_s, left);
    monthBox->setObjectName(u"GroupBox_month"_s);
    auto *monthRow = new QHBoxLayout(monthBox);
    cyear = new QSpinBox(monthBox);
    cyear->setObjectName(u"cyear"_s);
    cyear->setRange(1999, 2050);
    cmonth = new QComboBox(monthBox);
    cmonth->setObjectName(u"cmonth"_s);
    for (int m = 1; m <= 12; ++m)
        cmonth->addItem(u"%1"_s.arg(m, 2, 10, QChar(u'0')));
    monthRow->addWidget(cyear);
    monthRow->addWidget(new QLabel(u"年"_s, monthBox));
    monthRow->addWidget(cmonth);
    monthRow->addWidget(new QLabel(u"月"_s, monthBox));
    monthRow->addStretch();
    side->addWidget(monthBox);

    auto *orderBox = new QGroupBox(u"抄表顺序排列方式"_s, left);
    orderBox->setObjectName(u"GroupBox_order"_s);
    auto *orderRow = new QHBoxLayout(orderBox);
    RDB_id = radio(u"RDB_id"_s, u"按抄表ID排列"_s, orderBox);
    RDB_code = radio(u"RDB_code"_s, u"按用户编号排列"_s, orderBox);
    RDB_id->setChecked(true);
    orderRow->addWidget(RDB_id);
    orderRow->addWidget(RDB_code);
    side->addWidget(orderBox);

    auto *modeBox = new QGroupBox(u"生成数据方式"_s, left);
    modeBox->setObjectName(u"GroupBox_mode"_s);
    auto *mode = new QGridLayout(modeBox);
    mode->setVerticalSpacing(3);
    // The mode radio buttons form a group of their own, apart from the order ones.
    auto *modeRadios = new QWidget(modeBox);
    auto *modeRow = new QHBoxLayout(modeRadios);
    modeRow->setContentsMargins(0, 0, 0, 0);
    RD_cbch = radio(u"RD_cbch"_s, u"按抄表册"_s, modeRadios);
    RD_code = radio(u"RD_code"_s, u"按用户编号"_s, modeRadios);
    RD_cbch->setChecked(true);
    modeRow->addWidget(RD_cbch);
    modeRow->addWidget(RD_code);
    modeRow->addStretch();
    mode->addWidget(modeRadios, 0, 0, 1, 4);
    cby = new DbLookupComboBox(modeBox);
    cby->setObjectName(u"cby"_s);
    cby->setListDataSet(m_readers);
    cby->setKeyField(u"bh"_s);
    cby->setListFields(u"name"_s);
    SpeedButton6 = new QPushButton(u"全选"_s, modeBox);
    SpeedButton6->setObjectName(u"SpeedButton6"_s);
    cmd_undo = new QPushButton(u"取销"_s, modeBox);
    cmd_undo->setObjectName(u"cmd_undo"_s);
    auto *cbyLabel = new QLabel(u"抄表员"_s, modeBox);
    cbyLabel->setBuddy(cby);
    mode->addWidget(cbyLabel, 1, 0);
    mode->addWidget(cby, 1, 1);
    mode->addWidget(SpeedButton6, 1, 2);
    mode->addWidget(cmd_undo, 1, 3);
    DBGridEh2 = new DataGrid(modeBox);
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setDataSource(m_booksSource);
    GridColumn tick(u"sele"_s, u"选"_s, 30);
    tick.checkBox = true;
    tick.alignment = Qt::AlignCenter;
    // Only the tick is the operator's; the books are shown as they are.
    GridColumn book(u"bh"_s, u"册号"_s, 60);
    GridColumn bookName(u"name"_s, u"册名"_s, 150);
    book.readOnly = true;
    bookName.readOnly = true;
    DBGridEh2->setColumns({tick, book, bookName});
    DBGridEh2->setRowSelect(false);
    DBGridEh2->setReadOnly(false);
    DBGridEh2->setMinimumHeight(180);
    mode->addWidget(DBGridEh2, 2, 0, 1, 4);
    cbch1 = new DbLookupComboBox(modeBox);
    cbch2 = new DbLookupComboBox(modeBox);
    cbch1->setObjectName(u"cbch1"_s);
    cbch2->setObjectName(u"cbch2"_s);
    for (DbLookupComboBox *book : {cbch1, cbch2}) {
        book->setListDataSet(m_bookList);
        book->setKeyField(u"bh"_s);
        book->setListFields(u"bh;name"_s);
        book->setDisplayField(u"bh"_s);
        book->installEventFilter(this);
    }
    mode->addWidget(new QLabel(u"抄表册：从"_s, modeBox), 3, 0);
    mode->addWidget(cbch1, 3, 1);
    mode->addWidget(new QLabel(u"到"_s, modeBox), 3, 2, Qt::AlignRight);
    mode->addWidget(cbch2, 3, 3);
    code1 = new QLineEdit(modeBox);
    code2 = new QLineEdit(modeBox);
    code1->setObjectName(u"code1"_s);
    code2->setObjectName(u"code2"_s);
    mode->addWidget(new QLabel(u"用户编号：从"_s, modeBox), 4, 0);
    mode->addWidget(code1, 4, 1);
    mode->addWidget(new QLabel(u"到"_s, modeBox), 4, 2, Qt::AlignRight);
    mode->addWidget(code2, 4, 3);
    mode->setColumnStretch(1, 1);
    mode->setColumnStretch(3, 1);
    side->addWidget(modeBox, 1);

    terminal = makeTerminalSettingsBox(left, u"57600"_s);
    side->addWidget(terminal.group);

    cmd_run = new QPushButton(u"生成抄表数据"_s, left);
    cmd_run->setObjectName(u"cmd_run"_s);
    cmd_send = new QPushButton(u"数据发送到抄表机"_s, left);
    cmd_send->setObjectName(u"cmd_send"_s);
    for (QPushButton *b : {cmd_run, cmd_send})
        b->setMinimumHeight(30);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmd_run);
    buttons->addWidget(cmd_send);
    side->addLayout(buttons);

    // --- the right side: the task rows, the counters and the category
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(2, 2, 4, 2);
    auto *counters = new QHBoxLayout;
    zhs = counter(u"zhs"_s, right);
    ych = counter(u"ych"_s, right);
    tch = counter(u"tch"_s, right);
    tbh = counter(u"tbh"_s, right);
    const QList<std::pair<QString, QLineEdit *>> shown{
        {u"总户数"_s, zhs}, {u"应抄户"_s, ych}, {u"停抄户"_s, tch}, {u"停表户"_s, tbh}};
    for (const auto &[caption, edit] : shown) {
        counters->addWidget(new QLabel(caption, right));
        counters->addWidget(edit);
    }
    counters->addSpacing(16);
    counters->addWidget(new QLabel(u"分类查询"_s, right));
    lb = new QComboBox(right);
    lb->setObjectName(u"lb"_s);
    lb->addItems({u"全部"_s, u"应抄户"_s, u"停抄户"_s, u"停表户"_s});
    counters->addWidget(lb);
    counters->addStretch();
    rightLayout->addLayout(counters);
    DBGridEh1 = new DataGrid(right);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(main_dbf);
    DBGridEh1->setColumns({
        GridColumn(u"cbid"_s, u"抄表ID"_s, 50),
        GridColumn(u"code"_s, u"用户编号"_s, 80),
        GridColumn(u"zbxh"_s, u"抄表序号"_s, 80),
        GridColumn(u"hm"_s, u"户名"_s, 120),
        GridColumn(u"dz"_s, u"地址"_s, 180),
        GridColumn(u"cbrq"_s, u"抄表日期"_s, 84),
        GridColumn(u"byxzds"_s, u"水表底度"_s, 70),
        GridColumn(u"syxd"_s, u"上期用水量"_s, 70),
        GridColumn(u"yhlb"_s, u"用水性质"_s, 80),
        GridColumn(u"sbxh"_s, u"口径"_s, 50),
        GridColumn(u"cnys"_s, u"欠交期数"_s, 60),
        GridColumn(u"bj"_s, u"备注"_s, 160),
    });
    DBGridEh1->setColumnDisplayFormat(u"cbrq"_s, u"yyyy-mm-dd"_s);
    rightLayout->addWidget(DBGridEh1, 1);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    StatusBar1 = new PanelStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setPanelWidths({260, 100, 200});
    root->addWidget(StatusBar1);

    connect(cby, &DbLookupComboBox::keyValueChanged, this, [this] { cbyPropertiesChange(); });
    for (QRadioButton *r : {RDB_id, RDB_code, RD_cbch, RD_code})
        connect(r, &QRadioButton::clicked, this, [this] { RD_cbchClick(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(cmd_undo, &QPushButton::clicked, this, [this] { cmd_undoClick(); });
    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_send, &QPushButton::clicked, this, [this] { cmd_sendClick(); });
    connect(lb, &QComboBox::activated, this, [this] { lbClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    resize(1180, 720);
}

void Tcboutfrm::FormCreate()
{
    RightCode = u"D020"_s;
    const QDate today = Clock::today();
    cyear->setValue(today.year());
    cmonth->setCurrentIndex(today.month() - 1);
    const int codelen = dataform().syscscodelen();
    for (QLineEdit *bound : {code1, code2})
        bound->setMaxLength(codelen > 0 ? codelen : 10);
    cb_baud->setCurrentText(u"57600"_s);
    cb_port->setCurrentText(u"COM1"_s);
    cmd_send->setEnabled(false);
    m_readers->reopen();
    m_bookList->reopen();
    reopenBooks(false);
    cby->clearValue();
    RD_cbchClick();
    Tbaseform::FormCreate();
}

bool Tcboutfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == cbch1 || watched == cbch2))
        cbch1Exit();
    return Tbaseform::eventFilter(watched, event);
}

QString Tcboutfrm::readerCode() const
{
    const QVariant key = cby->keyValue();
    return key.isNull() ? QString() : key.toString().trimmed();
}

void Tcboutfrm::cbyPropertiesChange()
{
    const QString reader = readerCode();
    if (reader.isEmpty()) {
        cbch->setFiltered(false);
        return;
    }
    cbch->setFilter(u"cby = "_s + sqlStringLiteral(reader));
    cbch->setFiltered(true);
}

void Tcboutfrm::cbch1Exit()
{
    const QVariant first = cbch1->keyValue();
    const QVariant reader = first.isNull()
        ? QVariant()
        : m_bookList->lookup(u"bh"_s, {first}, u"cby"_s);
    if (reader.isNull() || reader.toString().trimmed().isEmpty())
        cby->clearValue();
    else
        cby->setKeyValue(reader.toString().trimmed());
}

void Tcboutfrm::RD_cbchClick()
{
    const bool byBooks = RD_cbch->isChecked();
    cbch1->setEnabled(byBooks);
    cbch2->setEnabled(byBooks);
    code1->setEnabled(!byBooks);
    code2->setEnabled(!byBooks);
}

void Tcboutfrm::reopenBooks(bool tickAll)
{
    if (!cbch->reopen()) {
        ReportFailed(u"抄表册读取失败，请检查原因！"_s, cbch->lastError(), this);
        return;
    }
    cbyPropertiesChange();
    if (!tickAll)
        return;
    cbch->disableControls();
    for (int row = 0; row < cbch->recordCount(); ++row) {
        cbch->setRecNo(row + 1);
        cbch->edit();
        cbch->setValue(u"sele"_s, 1);
        cbch->post();
    }
    cbch->first();
    cbch->enableControls();
}

void Tcboutfrm::SpeedButton6Click()
{
    reopenBooks(true);
}

void Tcboutfrm::cmd_undoClick()
{
    reopenBooks(false);
}

void Tcboutfrm::cmd_runClick()
{
    Database *db = Database::current();
    // 1. The ticked books of the grid become this workstation's selection.
    cbch->post();
    QStringList books;
    for (int row = 0; row < cbch->recordCount(); ++row)
        if (cbch->valueAt(row, u"sele"_s).toInt() != 0)
            books.append(cbch->valueAt(row, u"bh"_s).toString().trimmed());
    QString error;
    if (!db || !selectTaskBooks(*db, books, Clock::now().time().toString(u"HH:mm:ss"_s), &error)) {
        showFailure(this, u"抄表资料生成失败！"_s, error);
        return;
    }
    // 2.
    cmd_send->setEnabled(false);
    // 3.-6.
    const bool byBooks = RD_cbch->isChecked();
    if (byBooks && books.isEmpty()) {
        ShowInfo(u"请选择抄表册号！"_s, this);
        cbch1->setFocus();
        return;
    }
    if (!byBooks && (code1->text().trimmed().isEmpty() || code2->text().trimmed().isEmpty())) {
        ShowInfo(u"请输入用户编号！"_s, this);
        code1->setFocus();
        return;
    }
    if (cbch2->keyValue().isNull())
        cbch2->setKeyValue(cbch1->keyValue());
    if (readerCode().isEmpty()) {
        ShowInfo(u"请选择抄表员！"_s, this);
        cby->setFocus();
        return;
    }
    // 7. The task rows behind the busy window.
    ProcParams params;
    params.set(u"year"_s, cyear->text());
    params.set(u"month"_s, cmonth->currentText());
    if (byBooks) {
        params.set(u"cbch1"_s, cbch1->keyValue().toString());
        params.set(u"cbch2"_s, cbch2->keyValue().toString());
        params.set(u"lb"_s, 1);
    } else {
        params.set(u"cbch1"_s, code1->text().trimmed());
        params.set(u"cbch2"_s, code2->text().trimmed());
        params.set(u"lb"_s, 2);
    }
    params.set(u"pxlb"_s, RDB_id->isChecked() ? 1 : 2);
    Tjmda->setFiltered(false);
    const BusyOutcome outcome = RunProcedureWithBusyWindow(Tjmda, u"N_getcbzl2"_s, params, this);
    if (outcome == BusyOutcome::Cancelled)
        return;
    if (outcome == BusyOutcome::Failed || !Tjmda->isActive()) {
        showFailure(this, u"抄表资料生成失败！"_s, Tjmda->lastError());
        return;
    }
    // 8. The counters always count the whole task.
    int toRead = 0;
    int stopped = 0;
    int suspended = 0;
    for (int row = 0; row < Tjmda->recordCount(); ++row) {
        const QString flag = Tjmda->valueAt(row, u"post_Flag"_s).toString().trimmed();
        if (flag.isEmpty())
            ++toRead;
        else if (flag == PostFlag::ReadingStopped)
            ++stopped;
        else if (flag == PostFlag::MeterStopped)
            ++suspended;
    }
    zhs->setText(QString::number(Tjmda->recordCount()));
    ych->setText(QString::number(toRead));
    tch->setText(QString::number(stopped));
    tbh->setText(QString::number(suspended));
    // The category shown is the rows shown.
    lb->setCurrentIndex(0);
    Tjmda->first();
    cmd_send->setEnabled(true);
}

void Tcboutfrm::applyCategory()
{
    const QString filter = kCategoryFilters.value(lb->currentIndex());
    if (filter.isEmpty()) {
        Tjmda->setFiltered(false);
        return;
    }
    Tjmda->setFilter(filter);
    Tjmda->setFiltered(true);
}

void Tcboutfrm::lbClick()
{
    if (Tjmda->isActive())
        applyCategory();
}

bool Tcboutfrm::prepareReport()
{
    if (!report.loadTemplate(u"cbmx.apt"_s)) {
        showError(this, report.errorString());
        return false;
    }
    report.setVariable(u"年份"_s, cyear->text());
    report.setVariable(u"月份"_s, cmonth->currentText());
    report.setVariable(u"册号"_s, cbch1->keyValue().isNull() ? QString() : cbch1->keyValue().toString());
    report.setDataSet(Tjmda);
    return Tjmda->isActive();
}

void Tcboutfrm::SpeedButton1Click()
{
    if (prepareReport())
        report.preview(this);
}

void Tcboutfrm::SpeedButton2Click()
{
    if (prepareReport())
        report.print();
}

void Tcboutfrm::SpeedButton4Click()
{
    if (prepareReport())
        report.design(this);
}

void Tcboutfrm::cmd_sendClick()
{
    if (!Tjmda->isActive())
        return;
    // Every task row goes to the terminal, whatever the category shows.
    const bool filtered = Tjmda->isFiltered();
    Tjmda->setFiltered(false);
    const QList<QVariantList> rows = taskRowValues(Tjmda);
    const QStringList names = Tjmda->fieldNames();
    if (filtered)
        Tjmda->setFiltered(true);

    // The records made and the file written off the interface thread, behind the busy window.
    const QString reader = readerCode();
    const QString templatePath = ordinaryTemplatePath();
    const QString taskPath = ordinaryTaskPath();
    TaskFileResult written;
    const BusyOutcome busy = RunFileWorkWithBusyWindow(
        [&](FileWorkControl &control) {
            QList<QVariantMap> records;
            records.reserve(rows.size());
            for (const QVariantList &row : rows) {
                QVariantMap values;
                for (int f = 0; f < names.size() && f < row.size(); ++f)
                    values.insert(names.at(f), row.at(f));
                records.append(ordinaryTaskRecord(values, reader));
            }
            written = writeTaskFile(templatePath, taskPath, records, [&control](qint64 done) {
                control.setDone(done);
                return !control.stopRequested();
            });
            return written.outcome == TaskFileOutcome::Written;
        },
        this, u"正在写抄表文件"_s, u"已写入 %1 条"_s);
    if (busy == BusyOutcome::Cancelled && written.outcome != TaskFileOutcome::Written)
        return;
    switch (written.outcome) {
    case TaskFileOutcome::Cancelled:
        return;
    case TaskFileOutcome::TemplateMissing:
        ShowInfo(u"抄表机所需的抄表文件不存在！！"_s, this);
        return;
    case TaskFileOutcome::CopyFailed:
        ShowInfo(u"抄表文件复制失败！"_s, this);
        return;
    case TaskFileOutcome::OpenFailed:
        showFailure(this, u"数据下载数据失败(文件打不开)！"_s, written.detail);
        return;
    case TaskFileOutcome::RecordRefused:
        showFailure(this, u"数据下载数据失败！"_s, written.detail);
        return;
    case TaskFileOutcome::Written:
        break;
    }
    runTerminalTransfer(this, StatusBar1, TransferDirection::Send, ordinaryTaskPath(), terminal);
}

void Tcboutfrm::SpeedButton3Click()
{
    close();
}

} // namespace tapbill
